/*
 * Lists the fields of the data tables by name, so that scene data can be matched to members. Each
 * record type describes itself in a static reflect, and each table behaviour registers the vectors
 * that hold its records. Nothing is computed or checked here; defaults come from the member
 * initialisers in the header.
 */
#include "game/status/data_tables.hpp"

namespace game {

// The list is kept by hand, so a new member of Usable needs a line here as well as its
// declaration.
void ItemDataC::Usable::reflect(ape::RecordBuilder<Usable>& r) {
    r.field("itemName", &Usable::itemName)
        .field("icon", &Usable::icon)
        .field("model", &Usable::model)
        .field("description", &Usable::description)
        .field("price", &Usable::price)
        .field("hpRecover", &Usable::hpRecover)
        .field("mpRecover", &Usable::mpRecover)
        .field("atkPlus", &Usable::atkPlus)
        .field("defPlus", &Usable::defPlus)
        .field("matkPlus", &Usable::matkPlus)
        .field("mdefPlus", &Usable::mdefPlus)
        .field("unusable", &Usable::unusable);
}

// EquipmentType and whileAttack are enums with names given through APE_ENUM, while weaponType is a
// bare number. attackCombo is a list, unlike the single clips after it.
void ItemDataC::Equip::reflect(ape::RecordBuilder<Equip>& r) {
    r.field("itemName", &Equip::itemName)
        .field("icon", &Equip::icon)
        .field("model", &Equip::model)
        .field("assignAllWeapon", &Equip::assignAllWeapon)
        .field("description", &Equip::description)
        .field("price", &Equip::price)
        .field("weaponType", &Equip::weaponType)
        .field("attack", &Equip::attack)
        .field("defense", &Equip::defense)
        .field("magicAttack", &Equip::magicAttack)
        .field("magicDefense", &Equip::magicDefense)
        .field("EquipmentType", &Equip::EquipmentType)
        .field("attackPrefab", &Equip::attackPrefab)
        .field("attackCombo", &Equip::attackCombo)
        .field("idleAnimation", &Equip::idleAnimation)
        .field("runAnimation", &Equip::runAnimation)
        .field("rightAnimation", &Equip::rightAnimation)
        .field("leftAnimation", &Equip::leftAnimation)
        .field("backAnimation", &Equip::backAnimation)
        .field("jumpAnimation", &Equip::jumpAnimation)
        .field("whileAttack", &Equip::whileAttack)
        .field("attackSpeed", &Equip::attackSpeed)
        .field("attackDelay", &Equip::attackDelay);
}

void SkillDataC::Skil::reflect(ape::RecordBuilder<Skil>& r) {
    r.field("skillName", &Skil::skillName)
        .field("icon", &Skil::icon)
        .field("skillPrefab", &Skil::skillPrefab)
        .field("skillAnimation", &Skil::skillAnimation)
        .field("manaCost", &Skil::manaCost)
        .field("description", &Skil::description);
}

// Four separate strings rather than a list, so each line of text has its own field name and the
// number of lines is fixed.
void CharacterDataC::TextDialogue::reflect(ape::RecordBuilder<TextDialogue>& r) {
    r.field("textLine1", &TextDialogue::textLine1)
        .field("textLine2", &TextDialogue::textLine2)
        .field("textLine3", &TextDialogue::textLine3)
        .field("textLine4", &TextDialogue::textLine4);
}

// description is a nested TextDialogue with its own reflect, while guiDescription is a plain
// string.
void CharacterDataC::PlayerData::reflect(ape::RecordBuilder<PlayerData>& r) {
    r.field("playerName", &PlayerData::playerName)
        .field("playerPrefab", &PlayerData::playerPrefab)
        .field("characterSelectModel", &PlayerData::characterSelectModel)
        .field("description", &PlayerData::description)
        .field("guiDescription", &PlayerData::guiDescription);
}

// Serves two roles in CraftData: the elements of ingredient and the single gotItem. A field added
// here therefore appears in both.
void CraftingDataC::Ingredients::reflect(ape::RecordBuilder<Ingredients>& r) {
    r.field("itemId", &Ingredients::itemId)
        .field("itemType", &Ingredients::itemType)
        .field("quantity", &Ingredients::quantity);
}

void CraftingDataC::CraftData::reflect(ape::RecordBuilder<CraftData>& r) {
    r.field("itemName", &CraftData::itemName)
        .field("ingredient", &CraftData::ingredient)
        .field("gotItem", &CraftData::gotItem);
}

// Usable items and equipment are separate lists, so an index has a meaning only together with the
// list it belongs to.
APE_REGISTER(ItemDataC, t) {
    t.field("usableItem", &ItemDataC::usableItem).field("equipment", &ItemDataC::equipment);
}
APE_REGISTER(SkillDataC, t) {
    t.field("skill", &SkillDataC::skill);
}
APE_REGISTER(CharacterDataC, t) {
    t.field("player", &CharacterDataC::player);
}
// Only the outer list is registered; recipes and their ingredients are reached through the reflect
// of each record.
APE_REGISTER(CraftingDataC, t) {
    t.field("craftingData", &CraftingDataC::craftingData);
}

} // namespace game
