/*
 * Builds the scene the brain tests run in and keeps a log of the attack objects that appear in it.
 * A brain is handed hitTemplate as its attack; the HitProbe on each instance adds an entry to
 * gHits, and the test reads that log through hits(). The log outlives a single Arena, so the
 * constructor empties it before anything else happens.
 */
#include "fixture.hpp"

#include <cmath>

namespace npctest {

namespace {
std::vector<Hit> gHits;
ape::World* gWorld = nullptr;
} // namespace

APE_REGISTER(HitProbe, t) {
    (void)t;
}

void HitProbe::onCreate() {
    gHits.push_back({world().time().time, &gameObject()});
}

Arena::Arena() {
    gHits.clear();
    gWorld = &world;
    player = &world.createObject("Player");
    player->tag = "Player";
    player->add<game::StatusC>();

    auto t = std::make_shared<ape::Template>();
    t->name = "Hit";
    t->root.name = "Hit";
    t->root.behaviours.push_back({"BulletStatusC", true, {}});
    t->root.behaviours.push_back({"HitProbe", true, {}});
    world.addTemplate(t);
    hitTemplate = {world.findTemplate("Hit"), "Hit"};

    // Blow carries no HitProbe, so what blow() sends out stays out of hits() and cannot be
    // mistaken for a brain's own attack.
    auto b = std::make_shared<ape::Template>();
    b->name = "Blow";
    b->root.name = "Blow";
    b->root.behaviours.push_back({"BulletStatusC", true, {{"flinch", ape::Value::of(true)}}});
    world.addTemplate(b);
}

void Arena::blow(ape::GameObject& victim, int amount) {
    ape::GameObject* o = world.instantiate(
        *world.findTemplate("Blow"), victim.transform.position() - ape::Vec3(0, 0, 1), ape::Quat(1, 0, 0, 0));
    auto* c = o->get<game::BulletStatusC>();
    // The attacking side follows from the victim's tag at this moment: a victim tagged Enemy is
    // struck as by Player, and one with another tag as by Enemy.
    c->Setting(amount, 0, victim.tag == "Enemy" ? "Player" : "Enemy", nullptr);
    c->hit(victim);
}

Arena::~Arena() {
    gWorld = nullptr;
}

game::AIsetC& Arena::guard(ape::Vec3 pos, const std::string& name) {
    ape::GameObject& o = world.createObject(name);
    o.transform.setPosition(pos);
    auto& s = o.add<game::StatusC>();
    s.atk = 12;
    s.matk = 7;
    auto& ai = o.add<game::AIsetC>();
    ai.attackTemplate = hitTemplate;
    return ai;
}

game::AIfriendC& Arena::ally(ape::Vec3 pos, const std::string& name) {
    ape::GameObject& o = world.createObject(name);
    o.transform.setPosition(pos);
    auto& s = o.add<game::StatusC>();
    s.atk = 9;
    s.matk = 4;
    auto& ai = o.add<game::AIfriendC>();
    ai.attackTemplate = hitTemplate;
    ai.master = player;
    return ai;
}

ape::GameObject& Arena::dummyEnemy(ape::Vec3 pos, const std::string& name) {
    ape::GameObject& o = world.createObject(name);
    o.tag = "Enemy";
    o.transform.setPosition(pos);
    o.add<game::StatusC>();
    return o;
}

void Arena::frames(int n) {
    for (int i = 0; i < n; ++i)
        world.frame();
}

void Arena::run(float seconds) {
    // Rounds instead of truncating, so a product just under a whole number does not lose a frame:
    // 0.2 s gives 12 frames.
    frames(static_cast<int>(std::lround(seconds * 60.0f)));
}

const std::vector<Hit>& Arena::hits() const {
    return gHits;
}
void Arena::clearHits() {
    gHits.clear();
}

} // namespace npctest
