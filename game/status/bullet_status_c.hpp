/*
 * Declares behaviours that act through trigger contacts and share damage through BulletStatusC. A
 * BulletShotC takes its hit effect from a BulletStatusC on the same object, and a
 * BulletChildGetDamageC fills the one beside it from its master's.
 */
#pragma once
// Attack objects: the hit carrier every blow travels with, straight projectiles, fragments that
// inherit their parent's damage, and damaging areas.
#include "game/status/glue.hpp"
#include "platform/core/world.hpp"

#include <string>

namespace game {

class StatusC;

class BulletStatusC : public ape::Behaviour {
    APE_TYPE(BulletStatusC)
  public:
    enum class AtkType { Physic, Magic };
    // Passed to StatusC as a plain int, so reordering the values changes what victims receive.
    enum class Elementala { Normal, Fire, Ice, Earth, Lightning };

    // damage and damageMax bound the random roll that Setting adds to the attack value.
    int damage = 0;
    int damageMax = 0;
    int playerAttack = 0;
    // Rolled once per Setting, so each victim of a penetrating attack is dealt the same total.
    int totalDamage = 0;
    // Percent either way: 15 lets the damage vary between 85 and 115 percent.
    int variance = 0;
    std::string shooterTag;
    ape::Ref<ape::GameObject> shooter;
    ape::TemplateRef Popup;
    ape::TemplateRef hitEffect;
    ape::TemplateRef woodEffect;
    bool flinch = false;
    bool penetrate = false;
    std::string popDamage;
    AtkType AttackType = AtkType::Physic;
    Elementala element = Elementala::Normal;

    void Setting(int str, int mag, std::string tag, ape::GameObject* owner);
    // One contact of the trigger volume with another object.
    void hit(ape::GameObject& other);

    void onStart() override;
    void onTriggerEnter(ape::Collider& other) override;
    void onTriggerExit(ape::Collider& other) override;

  private:
    std::string damageVictim(StatusC& victim);
    void afterHit(ape::GameObject& victim);
    ContactCount contacts_;
};

class BulletShotC : public ape::Behaviour {
    APE_TYPE(BulletShotC)
  public:
    float Speed = 20;
    // In the object's own space; the default flies along its local z axis.
    ape::Vec3 relativeDirection{0, 0, 1};
    float duration = 1;
    std::string shooterTag = "Player";
    ape::TemplateRef hitEffect;
    ape::TemplateRef wallEffect;

    void hit(ape::GameObject& other);

    void onStart() override;
    void onUpdate() override;
    void onTriggerEnter(ape::Collider& other) override;
    void onTriggerExit(ape::Collider& other) override;

  private:
    ContactCount contacts_;
};

class BulletChildGetDamageC : public ape::Behaviour {
    APE_TYPE(BulletChildGetDamageC)
  public:
    ape::Ref<ape::GameObject> master;
    void onStart() override;
};

class DamageAreaC : public ape::Behaviour {
    APE_TYPE(DamageAreaC)
  public:
    int damage = 50;
    void hit(ape::GameObject& other);
    void onTriggerEnter(ape::Collider& other) override;
    void onTriggerExit(ape::Collider& other) override;

  private:
    ContactCount contacts_;
};

} // namespace game

// The names follow the order of the enumerators, so a new value needs its name in the same place.
APE_ENUM(game::BulletStatusC::AtkType, "Physic", "Magic")
APE_ENUM(game::BulletStatusC::Elementala, "Normal", "Fire", "Ice", "Earth", "Lightning")
