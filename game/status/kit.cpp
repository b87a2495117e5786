/*
 * Registers the inventory, quest and skill components' fields by name, and grants skills by
 * comparing a level with the learnSkill table.
 */
#include "game/status/kit.hpp"

#include <algorithm>

namespace game {

void SkillWindowC::LearnSkill::reflect(ape::RecordBuilder<LearnSkill>& r) {
    r.field("level", &LearnSkill::level).field("skillId", &LearnSkill::skillId);
}

// The search of skillListSlot makes repeat calls harmless: with skill 7 from level 1 and skill 9
// from level 3, level 3 adds both and a second call adds nothing. Testing for "at most lv" also
// catches up on levels that were skipped.
void SkillWindowC::LearnSkillByLevel(int lv) {
    for (const LearnSkill& l : learnSkill)
        if (l.level <= lv &&
            std::find(skillListSlot.begin(), skillListSlot.end(), l.skillId) == skillListSlot.end())
            skillListSlot.push_back(l.skillId);
}

APE_REGISTER(InventoryC, t) {
    t.field("cash", &InventoryC::cash)
        .field("itemSlot", &InventoryC::itemSlot)
        .field("itemQuantity", &InventoryC::itemQuantity)
        .field("equipment", &InventoryC::equipment)
        .field("weaponEquip", &InventoryC::weaponEquip)
        .field("armorEquip", &InventoryC::armorEquip);
}

APE_REGISTER(QuestStatC, t) {
    t.field("questProgress", &QuestStatC::questProgress).field("questSlot", &QuestStatC::questSlot);
}

APE_REGISTER(SkillWindowC, t) {
    t.field("skill", &SkillWindowC::skill)
        .field("skillListSlot", &SkillWindowC::skillListSlot)
        .field("learnSkill", &SkillWindowC::learnSkill);
    t.method("LearnSkillByLevel", &SkillWindowC::LearnSkillByLevel);
}

} // namespace game
