// The character snapshot's keys and values in the settings store, and the data tables as a scene
// file fills them.
#include "fixture.hpp"

#include "game/status/data_tables.hpp"
#include "game/status/kit.hpp"
#include "platform/store/settings_store.hpp"

using game::StatusC;

namespace {

class Snapshot : public statustest::World {
  protected:
    ape::SettingsStore& store() { return world.store(); }
    // SaveData() must write the maxima, 160 and 130, and not the current 20 and 5; they differ so
    // that a mix-up shows.
    StatusC& hero() {
        StatusC& s = status("Player", "Player");
        s.characterName = "Koko";
        s.characterId = 2;
        s.level = 4;
        s.atk = 11;
        s.def = 12;
        s.matk = 13;
        s.mdef = 14;
        s.exp = 15;
        s.maxExp = 195;
        s.maxHealth = 160;
        s.health = 20; // current values are not saved
        s.maxMana = 130;
        s.mana = 5;
        s.statusPoint = 15;
        return s;
    }
};

TEST_F(Snapshot, WritesTheStatisticsTheMissionAndTheKitsSlots) {
    questManager().questId = 6;
    StatusC& s = hero();
    auto& inv = s.gameObject().add<game::InventoryC>();
    inv.cash = 900;
    // An empty slot, 0, keeps its place: slot 1 is saved as 0, so the later slots hold their
    // numbers 2 and 3.
    inv.itemSlot = {4, 0, 7, 9};
    inv.itemQuantity = {2, 0, 1, 5};
    inv.equipment = {3, 8};
    inv.weaponEquip = 3;
    inv.armorEquip = 8;
    auto& quests = s.gameObject().add<game::QuestStatC>();
    quests.questProgress = {1, 0, 2};
    quests.questSlot = {5};
    auto& skills = s.gameObject().add<game::SkillWindowC>();
    // Five skills, of which the first three are saved; `skillListSlot` is saved to its own length,
    // here two.
    skills.skill = {21, 22, 23, 24, 25};
    skills.skillListSlot = {21, 22};
    ape::LogCapture log;
    s.SaveData();

    // Lists are saved under numbered keys from 0. The two quest lists also save their size, 3 and
    // 1, next to the entries.
    std::vector<std::pair<std::string, int>> ints = {
        {"PreviousSave", 10},
        {"Quest", 6},
        {"TempID", 2},
        {"TempPlayerLevel", 4},
        {"TempPlayerATK", 11},
        {"TempPlayerDEF", 12},
        {"TempPlayerMATK", 13},
        {"TempPlayerMDEF", 14},
        {"TempPlayerEXP", 15},
        {"TempPlayerMaxEXP", 195},
        {"TempPlayerMaxHP", 160},
        {"TempPlayerMaxMP", 130},
        {"TempPlayerSTP", 15},
        {"TempCash", 900},
        {"TempItem0", 4},
        {"TempItemQty0", 2},
        {"TempItem1", 0},
        {"TempItemQty1", 0},
        {"TempItem2", 7},
        {"TempItemQty2", 1},
        {"TempItem3", 9},
        {"TempItemQty3", 5},
        {"TempEquipm0", 3},
        {"TempEquipm1", 8},
        {"TempWeaEquip", 3},
        {"TempArmoEquip", 8},
        {"TempQuestSize", 3},
        {"TempQuestp0", 1},
        {"TempQuestp1", 0},
        {"TempQuestp2", 2},
        {"TempQuestSlotSize", 1},
        {"TempQuestslot0", 5},
        {"TempSkill0", 21},
        {"TempSkill1", 22},
        {"TempSkill2", 23},
        {"TempSkillList0", 21},
        {"TempSkillList1", 22},
    };
    for (auto& [key, value] : ints) {
        // A stored 0, as in TempItem1, could look the same as a key that was not written, so the
        // key's presence is tested by itself.
        EXPECT_TRUE(store().hasKey(key)) << key;
        EXPECT_EQ(store().getInt(key), value) << key;
    }
    EXPECT_EQ(store().getString("TempName"), "Koko");
    // One past the end of each saved list, then the current health and mana. Cash is a single
    // number, so it takes no index.
    for (const char* absent : {"TempItem4", "TempItemQty4", "TempEquipm2", "TempQuestp3", "TempQuestslot1",
                               "TempSkill3", "TempSkillList2", "TempPlayerHP", "TempPlayerMP", "TempCash0"})
        EXPECT_FALSE(store().hasKey(absent)) << absent;
    EXPECT_EQ(log.lines().back(), "Saved");
}

TEST_F(Snapshot, ExactlyThreeSkillShortcutsWhateverTheWindowHolds) {
    questManager();
    StatusC& s = hero();
    // One skill fills TempSkill0, yet keys 1 and 2 are written too, so short and long windows both
    // give three keys.
    s.gameObject().add<game::SkillWindowC>().skill = {9};
    s.SaveData();
    EXPECT_EQ(store().getInt("TempSkill0"), 9);
    EXPECT_TRUE(store().hasKey("TempSkill1"));
    EXPECT_TRUE(store().hasKey("TempSkill2"));
    EXPECT_FALSE(store().hasKey("TempSkill3"));
}

// Item slots and the skill list save no entries, so TempItem0 has no key, while single values, the
// quest sizes and the three skill shortcuts are written regardless.
TEST_F(Snapshot, WithoutTheKitsComponentsTheSlotsSaveAsEmpty) {
    questManager().questId = 3;
    StatusC& s = hero();
    s.SaveData();
    EXPECT_EQ(store().getInt("TempCash"), 0);
    EXPECT_EQ(store().getInt("TempQuestSize"), 0);
    EXPECT_EQ(store().getInt("TempQuestSlotSize"), 0);
    EXPECT_TRUE(store().hasKey("TempWeaEquip"));
    EXPECT_TRUE(store().hasKey("TempSkill2"));
    EXPECT_FALSE(store().hasKey("TempItem0"));
    EXPECT_FALSE(store().hasKey("TempSkillList0"));
    EXPECT_EQ(store().getInt("Quest"), 3);
}

TEST_F(Snapshot, WithoutAMissionManagerTheStoredMissionIsKept) {
    // With no manager there is no mission number to write. Quest must stay 8, not become 0, and
    // the rest of the snapshot is saved as usual.
    store().setInt("Quest", 8);
    ape::LogCapture log;
    hero().SaveData();
    EXPECT_EQ(store().getInt("Quest"), 8);
    EXPECT_EQ(store().getInt("PreviousSave"), 10);
    EXPECT_TRUE(log.contains("Saved"));
}

TEST_F(Snapshot, ALevelUpTeachesTheSkillsOfTheLevelsReached) {
    StatusC& s = hero();
    auto& skills = s.gameObject().add<game::SkillWindowC>();
    // Pairs of level and skill. At level 5 the entries for 2 and 5 are reached: 100 is known
    // already and must not appear twice, 101 is added, and 102 waits for level 6.
    skills.learnSkill = {{2, 100}, {5, 101}, {6, 102}};
    skills.skillListSlot = {100};
    // hero() starts with 15 points; from 0, the gain of 195 meets `maxExp` exactly, which is
    // enough for one level.
    s.exp = 0;
    s.gainEXP(195); // level 5
    EXPECT_EQ(s.level, 5);
    EXPECT_EQ(skills.skillListSlot, (std::vector<int>{100, 101}));
}

TEST_F(Snapshot, DataTablesStartWithTheirDefaultsAndTakeSceneValues) {
    ape::ObjectDesc d;
    d.name = "Tables";
    ape::BehaviourDesc items;
    items.type = "ItemDataC";
    using V = ape::Value;
    // This is the one list the scene fills; the record leaves out fields such as the combo, which
    // must keep their defaults.
    V equip =
        V::record({"itemName", "attack", "EquipmentType", "whileAttack", "attackSpeed"},
                  {V::of("Rifle"), V::of(40), V::ofEnum(0, "Armor"), V::ofEnum(0, "WalkFree"), V::of(0.3f)});
    items.fields.push_back({"equipment", V::list({equip})});
    d.behaviours.push_back(items);
    // No fields are given here or for the two tables below, so their defaults must stand.
    ape::BehaviourDesc craft;
    craft.type = "CraftingDataC";
    d.behaviours.push_back(craft);
    ape::BehaviourDesc skills;
    skills.type = "SkillDataC";
    d.behaviours.push_back(skills);
    ape::BehaviourDesc chars;
    chars.type = "CharacterDataC";
    d.behaviours.push_back(chars);
    ape::Instantiator inst(world);
    ape::GameObject* o = inst.add(d);
    EXPECT_TRUE(inst.finish().empty());

    auto* item = o->get<game::ItemDataC>();
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->equipment.size(), 1u);
    EXPECT_EQ(item->equipment[0].itemName, "Rifle");
    EXPECT_EQ(item->equipment[0].attack, 40);
    EXPECT_EQ(item->equipment[0].EquipmentType, game::ItemDataC::EqType::Armor);
    EXPECT_EQ(item->equipment[0].whileAttack, game::ItemDataC::whileAtk::WalkFree);
    // The record's attackSpeed of 0.3 does not show up here: attackDelay is expected at 0.12.
    EXPECT_FLOAT_EQ(item->equipment[0].attackDelay, 0.12f);
    EXPECT_EQ(item->equipment[0].attackCombo.size(), 3u);
    // `usableItem` was not in the scene, so filling `equipment` leaves its three default items in
    // place.
    ASSERT_EQ(item->usableItem.size(), 3u);
    EXPECT_EQ(item->usableItem[0].price, 10);

    auto* c = o->get<game::CraftingDataC>();
    ASSERT_EQ(c->craftingData.size(), 3u);
    ASSERT_EQ(c->craftingData[0].ingredient.size(), 2u);
    EXPECT_EQ(c->craftingData[0].ingredient[1].itemId, 1);
    EXPECT_EQ(c->craftingData[0].gotItem.quantity, 1);
    EXPECT_EQ(o->get<game::SkillDataC>()->skill[2].manaCost, 10);
    EXPECT_EQ(o->get<game::CharacterDataC>()->player.size(), 3u);
}

} // namespace
