/*
 * Counts melee hits down to a break, then spawns the drops and retires the object. Trigger
 * contacts go through contacts_ first, so a weapon touching with several colliders costs one
 * health per touch.
 */
#include "game/status/resource_status.hpp"

#include "game/common/helpers.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/rigidbody.hpp"

namespace game {

void ResourceStatus::setTreeGravity(bool on) {
    if (resourceType != ResourceType::Tree) return;
    if (auto* rb = get<ape::Rigidbody>()) {
        rb->useGravity = on;
        // A sleeping body is not simulated, so without the wake-up the broken tree could stay
        // standing.
        if (on) rb->wakeUp();
    }
}

// A tree stands until broken. Also at creation, so that the physics steps of the first frame,
// which run before the start hooks, do not already pull it down.
void ResourceStatus::onCreate() {
    setTreeGravity(false);
}
void ResourceStatus::onStart() {
    setTreeGravity(false);
}

void ResourceStatus::onTriggerEnter(ape::Collider& other) {
    ape::GameObject& o = colliderObject(other);
    if (contacts_.enter(o)) hit(o);
}

void ResourceStatus::onTriggerExit(ape::Collider& other) {
    contacts_.exit(colliderObject(other));
}

void ResourceStatus::hit(ape::GameObject& other) {
    if (!allow || (other.name != "Melee" && other.name != "Melee(Clone)")) return;
    --health;
    // The default 4 health breaks on the fourth hit; allow then turns false, so later contacts
    // cannot drop the items again.
    if (health > 0) return;
    setTreeGravity(true);
    if (dropItem)
        for (int i = 0; i < dropAmount; ++i)
            world().instantiate(*dropItem.ptr, transform().position() + ape::Vec3(0, 5, 0),
                                ape::Quat(1, 0, 0, 0));
    allow = false;
    setEnabled(false);
    // With destroy set, the whole object goes after destroyTime seconds, which gives a tree time
    // to fall. Otherwise only this component is removed and the object stays.
    if (destroy)
        start(delay(), "delay");
    else
        world().destroy(this);
}

ape::Routine ResourceStatus::delay() {
    co_await ape::waitSeconds(destroyTime);
    world().destroy(&gameObject());
}

APE_REGISTER(ResourceStatus, t) {
    t.field("health", &ResourceStatus::health)
        .field("resourceType", &ResourceStatus::resourceType)
        .field("dropItem", &ResourceStatus::dropItem)
        .field("dropAmount", &ResourceStatus::dropAmount)
        .field("destroy", &ResourceStatus::destroy)
        .field("destroyTime", &ResourceStatus::destroyTime);
    t.method("delay", &ResourceStatus::delay);
}

} // namespace game
