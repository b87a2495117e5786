#pragma once
// A small arena for the brain tests: a player, guards and allies with status records, an attack
// template whose instances are recorded, and frames at 60 a second.
#include "game/npc/ai_friend_c.hpp"
#include "game/npc/ai_set_c.hpp"
#include "game/status/bullet_status_c.hpp"
#include "game/status/status_c.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace npctest {

// Rides on every attack object: notes when it came out.
class HitProbe : public ape::Behaviour {
    APE_TYPE(HitProbe)
  public:
    void onCreate() override;
};

struct Hit {
    double time = 0;
    ape::Ref<ape::GameObject> object;
    game::BulletStatusC* carrier() const { return object ? object->get<game::BulletStatusC>() : nullptr; }
};

class Arena : public ::testing::Test {
  protected:
    Arena();
    ~Arena() override;

    ape::World world;
    ape::GameObject* player = nullptr;
    ape::TemplateRef hitTemplate;

    // A guard at `pos` facing +z, with a status record; its brain starts on the next frame.
    game::AIsetC& guard(ape::Vec3 pos, const std::string& name = "Guard");
    // An ally at `pos` whose master is the player.
    game::AIfriendC& ally(ape::Vec3 pos, const std::string& name = "Mate");
    // An object tagged "Enemy" that only stands there.
    ape::GameObject& dummyEnemy(ape::Vec3 pos, const std::string& name = "Dummy");

    // Hits `victim` with a flinching attack object of the other side carrying `amount`.
    void blow(ape::GameObject& victim, int amount);

    void frames(int n);
    // Runs whole frames for this many seconds.
    void run(float seconds);
    double now() const { return world.time().time; }
    // Attack objects that came out since the arena was made (or since clearHits).
    const std::vector<Hit>& hits() const;
    void clearHits();
    static game::StatusC& status(ape::Behaviour& b) { return *b.gameObject().get<game::StatusC>(); }
    static float flat(ape::Vec3 a, ape::Vec3 b) { return glm::length(ape::Vec2(a.x - b.x, a.z - b.z)); }
};

} // namespace npctest
