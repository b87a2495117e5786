#pragma once
// The character kit's inventory, quest status and skill window, as far as the game's own code
// reads them: the character snapshot saves them and a level-up asks for new skills.
#include "platform/core/world.hpp"

#include <vector>

namespace game {

class InventoryC : public ape::Behaviour {
    APE_TYPE(InventoryC)
  public:
    int cash = 0;
    std::vector<int> itemSlot;     // item id per inventory slot
    std::vector<int> itemQuantity; // quantity per inventory slot
    std::vector<int> equipment;    // item id per equipment slot
    int weaponEquip = 0;
    int armorEquip = 0;
};

class QuestStatC : public ape::Behaviour {
    APE_TYPE(QuestStatC)
  public:
    std::vector<int> questProgress;
    std::vector<int> questSlot;
};

class SkillWindowC : public ape::Behaviour {
    APE_TYPE(SkillWindowC)
  public:
    // A skill granted from a level on.
    struct LearnSkill {
        int level = 1;
        int skillId = 0;
        static void reflect(ape::RecordBuilder<LearnSkill>& r);
    };

    std::vector<int> skill = std::vector<int>(3); // the three shortcuts
    std::vector<int> skillListSlot;               // skills learnt
    std::vector<LearnSkill> learnSkill;

    // Adds every skill granted up to this level that is not learnt yet.
    void LearnSkillByLevel(int lv);
};

} // namespace game
