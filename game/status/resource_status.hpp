#pragma once
// A breakable world object, a box or a tree: a fixed number of melee hits breaks it, drops its
// items and makes it fall or disappear.
#include "game/status/glue.hpp"
#include "platform/core/world.hpp"

namespace game {

class ResourceStatus : public ape::Behaviour {
    APE_TYPE(ResourceStatus)
  public:
    enum class ResourceType { Box, Tree };

    int health = 4;
    ResourceType resourceType = ResourceType::Box;
    ape::TemplateRef dropItem;
    int dropAmount = 2;
    bool destroy = true;
    float destroyTime = 2;

    bool intact() const { return allow; }
    // One contact of another object with the trigger volume.
    void hit(ape::GameObject& other);
    ape::Routine delay();

    void onCreate() override;
    void onStart() override;
    void onTriggerEnter(ape::Collider& other) override;
    void onTriggerExit(ape::Collider& other) override;

  private:
    bool allow = true;
    ContactCount contacts_;
    void setTreeGravity(bool on);
};

} // namespace game

APE_ENUM(game::ResourceStatus::ResourceType, "Box", "Tree")
