/*
 * Computes world poses along the parent chain and manages the hierarchy, activity and behaviours
 * of scene objects. Transforms store local values only: world getters combine the ancestors on
 * each call, and world setters convert back into the parent's space. A change of activity or
 * parent first updates flags through World::refreshActive, which lists the objects affected, and
 * then runs their hooks. Behaviour's services, routines and delayed calls forward to the World
 * through the owning object, so a behaviour must be attached before using them.
 */
#include "platform/core/object.hpp"

#include "platform/core/world.hpp"

#include <glm/gtc/matrix_transform.hpp>

namespace ape {

// ---- Transform

Mat4 Transform::localMatrix() const {
    // A point is scaled first, then rotated, then moved: with scale 2 and position (5, 0, 0),
    // local (1, 0, 0) becomes (7, 0, 0), not (12, 0, 0).
    Mat4 m = glm::translate(Mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    return glm::scale(m, localScale);
}

Mat4 Transform::localToWorld() const {
    Mat4 m = localMatrix();
    for (GameObject* p = owner_.parent(); p; p = p->parent())
        m = p->transform.localMatrix() * m;
    return m;
}

// An object's own rotation and scale do not move its origin, so only the parent's matrix is
// applied.
Vec3 Transform::position() const {
    GameObject* p = owner_.parent();
    if (!p) return localPosition;
    return Vec3(p->transform.localToWorld() * Vec4(localPosition, 1.0f));
}

// Inverts the parent's matrix, so no ancestor may have a zero scale component.
void Transform::setPosition(Vec3 pos) {
    GameObject* p = owner_.parent();
    localPosition = p ? p->transform.inverseTransformPoint(pos) : pos;
}

Quat Transform::rotation() const {
    Quat q = localRotation;
    for (GameObject* p = owner_.parent(); p; p = p->parent())
        q = p->transform.localRotation * q;
    return q;
}

void Transform::setRotation(Quat q) {
    GameObject* p = owner_.parent();
    // Removes the parent's turn: world yaw 90 under a parent at yaw 30 gives local yaw 60.
    // Normalizing stops rounding errors from building up.
    localRotation = p ? glm::normalize(glm::inverse(p->transform.rotation()) * q) : glm::normalize(q);
}

// A per-axis product that ignores rotation. It is only approximate when a rotated child sits under
// a non-uniformly scaled parent, since that shear does not fit in three numbers.
Vec3 Transform::lossyScale() const {
    Vec3 s = localScale;
    for (GameObject* p = owner_.parent(); p; p = p->parent())
        s *= p->transform.localScale;
    return s;
}

Vec3 Transform::transformPoint(Vec3 p) const {
    return Vec3(localToWorld() * Vec4(p, 1.0f));
}
Vec3 Transform::inverseTransformPoint(Vec3 p) const {
    return Vec3(worldToLocal() * Vec4(p, 1.0f));
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    Quat q = angleAxis(degrees, axis);
    // Swings the offset from the point, then applies the same turn to the facing: 180 degrees
    // about Y around the origin takes (2, 0, 0) to (-2, 0, 0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 d = target - position();
    // A target within about a millionth of a unit gives no usable direction, so the rotation stays
    // as it was.
    if (glm::dot(d, d) < 1e-12f) return;
    d = glm::normalize(d);
    // Within about 0.8 degrees of the up axis the sideways direction is undefined. With the
    // default up, this covers looking straight up or down.
    if (std::abs(glm::dot(d, glm::normalize(worldUp))) > 0.9999f) worldUp = Vec3(0, 0, 1);
    setRotation(glm::quatLookAtLH(d, worldUp));
}

// ---- GameObject

GameObject::GameObject(World& world, std::string n) : name(std::move(n)), world_(world) {}

// Liveness blocks are shared and can outlive the object, so whoever holds one sees that the object
// and its behaviours are gone.
GameObject::~GameObject() {
    life_->alive = false;
    for (auto& b : behaviours_)
        b->life_->alive = false;
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    // Outside the world only the flag is stored; it counts once the object is attached.
    if (!inWorld_) return;
    std::vector<GameObject*> changed;
    world_.refreshActive(*this, parent_ ? parent_->activeInHierarchy_ : true, changed);
    // Flags below this object are already updated, so hooks see the final state. For an object
    // being built, Instantiator::finish brings it live later.
    if (building_) return;
    if (active)
        world_.bringLive(changed);
    else
        world_.runDisable(changed);
}

void GameObject::setParent(GameObject* parent, bool worldPositionStays) {
    // Refuses, silently, a move that changes nothing or would make the object its own ancestor.
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(*this))) return;
    // The world pose must be read before detaching, while the old ancestors still contribute to
    // it.
    Vec3 pos = transform.position();
    Quat rot = transform.rotation();
    Vec3 scale = transform.lossyScale();
    // Ownership passes through self; the object would be destroyed if it were dropped before
    // attach.
    auto self = world_.detach(*this);
    world_.attach(std::move(self), parent);
    if (worldPositionStays) {
        transform.setPosition(pos);
        transform.setRotation(rot);
        // Divides per axis: world scale 6 under a parent of scale 2 becomes local scale 3.
        Vec3 ps = parent ? parent->transform.lossyScale() : Vec3(1.0f);
        transform.localScale = scale / ps;
    }
    std::vector<GameObject*> changed;
    world_.refreshActive(*this, parent ? parent->activeInHierarchy_ : true, changed);
    if (building_ || changed.empty()) return;
    if (activeInHierarchy_)
        world_.bringLive(changed);
    else
        world_.runDisable(changed);
}

GameObject* GameObject::findChild(std::string_view n) const {
    for (auto& c : children_)
        if (c->name == n) return c.get();
    return nullptr;
}

// Empty and "." parts are skipped and ".." climbs, so "Arm//Hand/../Foot" ends at Arm's child
// Foot, provided Hand exists. A leading slash is ignored, an empty path gives this object, and
// climbing past a root gives null.
GameObject* GameObject::find(std::string_view path) const {
    const GameObject* o = this;
    while (!path.empty() && o) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            o = o->parent_;
            continue;
        }
        o = o->findChild(part);
    }
    return const_cast<GameObject*>(o);
}

// Siblings may share a name, so a path need not identify one object.
std::string GameObject::path() const {
    std::string p = "/" + name;
    for (GameObject* o = parent_; o; o = o->parent_)
        p = "/" + o->name + p;
    return p;
}

bool GameObject::isChildOf(const GameObject& ancestor) const {
    for (GameObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

GameObject* GameObject::root() {
    GameObject* o = this;
    while (o->parent_)
        o = o->parent_;
    return o;
}

Behaviour* GameObject::getByType(const TypeInfo& type) const {
    for (auto& b : behaviours_)
        if (b->typeInfo().isA(type)) return b.get();
    return nullptr;
}

Behaviour& GameObject::addBehaviour(std::unique_ptr<Behaviour> b) {
    // Taken before the move below empties b.
    Behaviour& ref = *b;
    b->object_ = this;
    behaviours_.push_back(std::move(b));
    if (live_ && activeInHierarchy_ && !building_ && !destroyed_) {
        world_.createBehaviour(ref);
        // Creation may have disabled the behaviour or deactivated the object, so both are read
        // again.
        if (ref.enabled_ && ref.object_->activeInHierarchy_) world_.enableBehaviour(ref);
    }
    return ref;
}

int GameObject::sendMessage(std::string_view method, std::span<const Value> args) {
    int n = 0;
    auto keep = life_;
    // Goes by index because a called method may add behaviours and reallocate the list; those
    // added are visited too.
    for (std::size_t i = 0; i < behaviours_.size() && keep->alive; ++i) {
        Behaviour* b = behaviours_[i].get();
        if (const MethodInfo* m = b->typeInfo().findMethod(method, args)) {
            m->call(*b, args);
            ++n;
        }
    }
    return n;
}

// ---- Behaviour

const Time& Behaviour::time() const {
    return world().time();
}
Input& Behaviour::input() const {
    return world().input();
}
SettingsStore& Behaviour::store() const {
    return world().store();
}
Random& Behaviour::random() const {
    return world().random();
}

void Behaviour::setEnabled(bool e) {
    if (enabled_ == e) return;
    enabled_ = e;
    // Outside a live, active object, or before creation, only the flag changes; addBehaviour reads
    // it after creation to decide on enabling.
    if (!object_ || !object_->live_ || !object_->activeInHierarchy_ || object_->building_ || !created_)
        return;
    if (e)
        world().enableBehaviour(*this);
    else
        world().disableBehaviour(*this);
}

Behaviour::RoutineId Behaviour::start(Routine r, std::string_view name) {
    return world().startRoutine(*this, std::move(r), name);
}
// The three stop functions share one World call: by id with an empty name, by name with id 0, or
// everything with the last flag true.
void Behaviour::stopRoutine(RoutineId id) {
    world().stopRoutines(*this, id, {}, false);
}
void Behaviour::stopRoutine(std::string_view name) {
    world().stopRoutines(*this, 0, name, false);
}
void Behaviour::stopAllRoutines() {
    world().stopRoutines(*this, 0, {}, true);
}
void Behaviour::invoke(std::string_view method, float seconds) {
    world().invoke(*this, method, seconds);
}
void Behaviour::cancelInvoke(std::string_view method) {
    world().cancelInvoke(*this, method, false);
}
// The flag selects every pending call of this behaviour, so the empty name is not used as a match.
void Behaviour::cancelInvoke() {
    world().cancelInvoke(*this, {}, true);
}
bool Behaviour::isInvoking(std::string_view method) const {
    return world().isInvoking(*this, method);
}

} // namespace ape
