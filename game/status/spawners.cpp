/*
 * Runs once per component at its first frame, when each onStart settles one matter of who is in
 * the scene. Three of them create objects from templates, while the other two only act on objects
 * that exist. The player spawner prefers a player already present and creates one only as a
 * fallback. The pet spawner shares a static list across its instances, because each carrier
 * destroys itself in the frame in which it summons. Only the monster spawner spreads its work over
 * time, through a routine started from onStart.
 */
#include "game/status/spawners.hpp"

#include "game/common/process_wide.hpp"
#include "game/status/bullet_status_c.hpp"
#include "game/status/seams.hpp"
#include "game/status/status_c.hpp"
#include "platform/desktop/desktop.hpp"
#include "platform/log/log.hpp"

#include <algorithm>

namespace game {

namespace {
// Each summoner's current pet, so that a new one replaces it.
struct PetOf {
    // An entry counts while both references still resolve. The next SpawnPetC to start with a
    // summoner drops the others.
    ape::Ref<ape::GameObject> summoner;
    ape::Ref<ape::GameObject> pet;
};
// Created on first use and shared by all SpawnPetC instances, so the list outlives the carriers
// and a later summon can find the earlier pet.
std::vector<PetOf>& summonedPets() {
    static std::vector<PetOf> pets;
    return pets;
}
} // namespace

// ---- SpawnPlayerC

void SpawnPlayerC::onStart() {
    // The player; a mission's cut-scene may have tagged it out of the fight for the while.
    ape::GameObject* existing = world().findWithTag("Player");
    // Without a tagged player, the object holding the PlayerCamera seam stands in, so a second
    // player is not created beside it.
    if (!existing) existing = ape::Seam<PlayerCamera>(ape::findSeam<PlayerCamera>(world())).object();
    if (existing) {
        // A player this scene built stands where the scene and its mission put it (a quest's start
        // point is applied before this first frame); only one carried over from another scene
        // comes in at its spawn point.
        auto* status = existing->get<StatusC>();
        std::string point = status ? status->spawnPointName : std::string("PlayerRespawn");
        // When no object has the spawn point's name, the player keeps the place it arrived with.
        if (ape::GameObject* at = existing->root()->keepAcrossLoads ? world().findByName(point) : nullptr) {
            existing->transform.setPosition(at->transform.position());
            existing->transform.setRotation(at->transform.rotation());
        }
        // The player's own camera wins over other main cameras. An ancestor of that camera is
        // spared as well, because destroying it would take the player's camera along. A player
        // without its own camera leaves the others alone.
        auto* rig = ape::seamOn<PlayerCamera>(existing);
        if (ape::GameObject* own = rig ? rig->ownCamera() : nullptr)
            for (ape::GameObject* cam : world().findAllWithTag("MainCamera"))
                if (cam != own && !own->isChildOf(*cam)) world().destroy(cam);
        return;
    }
    if (!player) {
        ape::log("SpawnPlayerC on ", gameObject().name, ": no player to create");
        return;
    }
    ape::GameObject* created =
        world().instantiate(*player.ptr, transform().position(), transform().rotation());
    mainCam = world().findWithTag("MainCamera");
    ape::Desktop::of(world()).lockCursor(true);
    // Enemies already in the scene learn of the new player here. This runs only on the creation
    // path, since the branch for an existing player has returned.
    for (ape::GameObject* e : world().findAllWithTag("Enemy"))
        if (auto* brain = ape::seamOn<ChaseTarget>(e)) brain->setFollowTarget(created);
}

// ---- SpawnPetC

void SpawnPetC::onStart() {
    // The summoner is whoever fired the attack object that carries this component. Without one
    // there is nobody to own a pet, so the carrier just goes.
    auto* carrier = get<BulletStatusC>();
    ape::GameObject* summoner = carrier ? carrier->shooter.get() : nullptr;
    if (!summoner) {
        ape::log("SpawnPetC on ", gameObject().name, ": no summoner");
        world().destroy(&gameObject());
        return;
    }
    auto& pets = summonedPets();
    // Pruning comes before the search because erasing from the vector would invalidate the
    // iterator kept in mine.
    std::erase_if(pets, [](const PetOf& p) { return !p.summoner || !p.pet; });
    auto mine =
        std::find_if(pets.begin(), pets.end(), [&](const PetOf& p) { return p.summoner.get() == summoner; });
    ape::GameObject* previous = mine != pets.end() ? mine->pet.get() : nullptr;
    // The old pet dies through StatusC::Death, so it gets the usual death handling, such as the
    // mission report and the death body, instead of just vanishing.
    if (previous)
        if (auto* status = previous->get<StatusC>()) status->Death();
    if (!petPrefab) {
        ape::log("SpawnPetC on ", gameObject().name, ": no pet to create");
        world().destroy(&gameObject());
        return;
    }
    // The pet appears additionY above the carrier and faces as the summoner does. With the default
    // 0.3, a carrier at height 1 gives a pet at height 1.3.
    ape::GameObject* pet = world().instantiate(
        *petPrefab.ptr, transform().position() + ape::Vec3(0, additionY, 0), summoner->transform.rotation());
    if (auto* brain = ape::seamOn<PetBrain>(pet, *this)) brain->setMaster(summoner);
    // Reusing the entry keeps one record per summoner, which the single find_if above relies on.
    if (mine != pets.end())
        mine->pet = pet;
    else
        pets.push_back({summoner, pet});
    world().destroy(&gameObject());
}

// ---- RespawnMonsterC

void RespawnMonsterC::onStart() {
    start(Delay(), "Delay");
}

// Chooses the spawn point before the wait and tests it again afterwards, since the point may be
// gone by then. A lost point ends the respawn silently, while a missing template is logged.
ape::Routine RespawnMonsterC::Delay() {
    std::vector<ape::GameObject*> points = world().findAllWithTag(pointName);
    if (points.empty()) {
        // With the default delay of 3 the spawner stays for 4 seconds and then goes without
        // creating anything.
        world().destroy(&gameObject(), delay + 1);
        co_return;
    }
    // The result is used directly as an index, so this relies on range leaving out its upper
    // bound.
    ape::Ref<ape::GameObject> point = points[random().range(0, static_cast<int>(points.size()))];
    co_await ape::waitSeconds(delay);
    if (point && enemy) {
        // The offset runs from the point towards positive x and z. With randomPoint 10, a point at
        // x 5 gives an x between 5 and 15, and the height stays that of the point.
        ape::Vec3 at = point->transform.position() +
                       ape::Vec3(random().range(0.0f, randomPoint), 0, random().range(0.0f, randomPoint));
        ape::GameObject* created = world().instantiate(*enemy.ptr, at, ape::Quat(1, 0, 0, 0));
        // Its death counts for the mission under the template's own name.
        created->name = enemy.ptr->name;
    } else if (!enemy) {
        ape::log("RespawnMonsterC on ", gameObject().name, ": no enemy to create");
    }
    world().destroy(&gameObject(), 1);
}

// ---- GainEXPC

void GainEXPC::onStart() {
    // A player set beforehand is kept, and the tag search is just the fallback. If no player or no
    // StatusC is found, the experience is dropped.
    if (!player) player = world().findWithTag("Player");
    if (auto* status = player ? player->get<StatusC>() : nullptr) status->gainEXP(expGain);
}

// ---- DeathActivator

void DeathActivator::onStart() {
    int id = process::CharacterSelection.characterID;
    int index = process::gameplay.count;
    // The character id picks the list and the count picks the entry. With id 1 and count 2,
    // squad2death needs at least three entries. Other ids show nothing and log nothing.
    std::vector<ape::Ref<ape::GameObject>>* list = id == 0 ? &squad1death : id == 1 ? &squad2death : nullptr;
    if (!list) return;
    // The range tests must stand before the element test, which would otherwise read outside the
    // list.
    if (index < 0 || static_cast<std::size_t>(index) >= list->size() || !(*list)[index]) {
        ape::log("DeathActivator on ", gameObject().name, ": no death presentation for character ", index);
        return;
    }
    (*list)[index]->setActive(true);
}

APE_REGISTER(SpawnPlayerC, t) {
    t.field("player", &SpawnPlayerC::player).field("mainCam", &SpawnPlayerC::mainCam);
}
APE_REGISTER(SpawnPetC, t) {
    t.field("petPrefab", &SpawnPetC::petPrefab).field("additionY", &SpawnPetC::additionY);
}
APE_REGISTER(RespawnMonsterC, t) {
    t.field("enemy", &RespawnMonsterC::enemy)
        .field("pointName", &RespawnMonsterC::pointName)
        .field("delay", &RespawnMonsterC::delay)
        .field("randomPoint", &RespawnMonsterC::randomPoint);
    t.method("Delay", &RespawnMonsterC::Delay);
}
APE_REGISTER(GainEXPC, t) {
    t.field("expGain", &GainEXPC::expGain).field("player", &GainEXPC::player);
}
APE_REGISTER(DeathActivator, t) {
    t.field("squad1death", &DeathActivator::squad1death).field("squad2death", &DeathActivator::squad2death);
}

} // namespace game
