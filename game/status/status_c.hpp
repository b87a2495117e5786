#pragma once
// The statistics record every combatant carries: where damage lands, healing, experience and
// levels, death, the timed status effects and the character snapshot.
#include "game/common/seams.hpp"
#include "platform/core/world.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace game {

// The abnormal states an attack can inflict, as ApplyAbnormalStat numbers them.
enum class AbStat { Poison, Silence, Stun, WebbedUp };

class StatusC : public ape::Behaviour {
    APE_TYPE(StatusC)
  public:
    // Damage multiplier of one element against this character, in percent.
    struct elem {
        std::string elementName;
        int effective = 100;
        static void reflect(ape::RecordBuilder<elem>& r);
    };
    // Chances, in percent, of shrugging off each abnormal state.
    struct resist {
        int poisonResist = 0;
        int silenceResist = 0;
        int webResist = 0;
        int stunResist = 0;
        static void reflect(ape::RecordBuilder<resist>& r);
    };

    std::string characterName;
    ape::Ref<ape::GameObject> questProgress;
    int characterId = 0;
    int level = 1;
    int atk = 0;
    int def = 0;
    int matk = 0;
    int mdef = 0;
    int exp = 0;
    int maxExp = 100;
    int maxHealth = 100;
    int health = 100;
    int maxMana = 100;
    int mana = 100;
    int statusPoint = 0;
    ape::Ref<ape::GameObject> minimapMark;
    ape::Ref<ape::GameObject> mainModel;
    int addAtk = 0;
    int addDef = 0;
    int addMatk = 0;
    int addMdef = 0;
    int addHPpercent = 0;
    int addMPpercent = 0;
    ape::TemplateRef deathBody;
    ape::Seam<MissionEvents> questM; // the scene's mission manager
    std::string spawnPointName = "PlayerRespawn";
    int buffAtk = 0;
    int buffDef = 0;
    int buffMatk = 0;
    int buffMdef = 0;
    int weaponAtk = 0;
    int weaponMatk = 0;
    bool poison = false;
    bool silence = false;
    bool web = false;
    bool stun = false;
    bool freeze = false;
    bool dodge = false;
    bool brave = false;
    bool barrier = false;
    bool mbarrier = false;
    bool faith = false;
    ape::TemplateRef poisonEffect;
    ape::TemplateRef silenceEffect;
    ape::TemplateRef stunEffect;
    ape::TemplateRef webbedUpEffect;
    ape::AnimClipRef stunAnimation;
    ape::AnimClipRef webbedUpAnimation;
    std::vector<elem> elementEffective = std::vector<elem>(5);
    resist statusResist;
    bool useKinemo = false;

    bool isDead() const { return dead; }

    // Combat.
    std::string OnDamage(int amount, int element);
    std::string OnMagicDamage(int amount, int element);
    void Heal(int hp, int mp);
    void gainEXP(int gain);
    void LevelUp(int remainingEXP);
    void CalculateStatus();
    // The attack totals alone (addAtk, addMatk), for a change of weapon or buff.
    void CalculateAttack();
    void Death();
    void Death(std::string deathReason);
    void FuriousKill(ape::GameObject* prey, ape::GameObject* deathModel);

    // Status effects.
    void ApplyAbnormalStat(int statId, float dur);
    void ApplyBuff(int statId, float dur, int amount);
    ape::Routine OnPoison(int hurtTime);
    ape::Routine OnSilence(float dur);
    ape::Routine OnStun(float dur);
    ape::Routine OnWebbedUp(float dur);
    ape::Routine OnBarrier(int amount, float dur);
    ape::Routine OnMagicBarrier(int amount, float dur);
    ape::Routine OnBrave(int amount, float dur);
    ape::Routine OnFaith(int amount, float dur);

    // The character snapshot in the settings store; nothing in the game calls it.
    void SaveData();

    void onStart() override;

  private:
    bool dead = false;

    int stepLevels();
    void levelStep(int remainingEXP);
    void learnSkills(int steps);
    std::string applyHit(int amount, int element, long long defence, bool physical);
    int effectiveOf(int element) const;
    void die(const std::string* reason);
    bool chanceTest(int resistance);
    ape::Ref<ape::GameObject> placeEffect(const ape::TemplateRef& effect, bool takeOwnRotation);
    ape::Routine holdState(bool StatusC::*flag, int resistance, const ape::TemplateRef& effect,
                           const ape::AnimClipRef& clip, float dur);
    ape::Routine holdBuff(bool StatusC::*flag, int StatusC::*buff, int amount, float dur);
    void playStateClip(const ape::AnimClipRef& clip);
    void stopStateClip(const ape::AnimClipRef& clip);
};

} // namespace game

APE_ENUM(game::AbStat, "Poison", "Silence", "Stun", "WebbedUp")
