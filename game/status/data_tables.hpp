/*
 * Defines plain records with defaults and the four behaviours that own them in vectors. Each
 * record type has a static reflect that names its fields, and some records contain others, as a
 * recipe holds its ingredients and its result. The vectors start with default records instead of
 * being empty, so code that walks an unfilled table meets entries with blank names.
 */
#pragma once
// The record layouts of the character kit's data tables: items, skills, selectable characters and
// crafting recipes. The scene fills them; the kit's windows read them.
#include "platform/core/world.hpp"

#include <string>
#include <vector>

namespace game {

class ItemDataC : public ape::Behaviour {
    APE_TYPE(ItemDataC)
  public:
    // The order has to agree with the name lists at the end, which pair with the enumerators by
    // position.
    enum class EqType { Weapon, Armor };
    enum class whileAtk { MeleeFwd, Immobile, WalkFree };

    struct Usable {
        std::string itemName;
        std::string icon; // texture name
        ape::TemplateRef model;
        std::string description;
        int price = 10;
        int hpRecover = 0;
        int mpRecover = 0;
        int atkPlus = 0;
        int defPlus = 0;
        int matkPlus = 0;
        int mdefPlus = 0;
        bool unusable = false;
        static void reflect(ape::RecordBuilder<Usable>& r);
    };
    struct Equip {
        std::string itemName;
        std::string icon;
        ape::TemplateRef model;
        bool assignAllWeapon = true;
        std::string description;
        int price = 10;
        int weaponType = 0;
        int attack = 5;
        int defense = 0;
        int magicAttack = 0;
        int magicDefense = 0;
        EqType EquipmentType = EqType::Weapon;
        ape::TemplateRef attackPrefab; // the attack object this weapon swings or fires
        // Starts with three unset clips, so an entry has to be tested before it is played. The
        // count is in parentheses because braces could be read as a list of elements.
        std::vector<ape::AnimClipRef> attackCombo = std::vector<ape::AnimClipRef>(3);
        ape::AnimClipRef idleAnimation;
        ape::AnimClipRef runAnimation;
        ape::AnimClipRef rightAnimation;
        ape::AnimClipRef leftAnimation;
        ape::AnimClipRef backAnimation;
        ape::AnimClipRef jumpAnimation;
        whileAtk whileAttack = whileAtk::MeleeFwd;
        float attackSpeed = 0.18f;
        float attackDelay = 0.12f;
        static void reflect(ape::RecordBuilder<Equip>& r);
    };

    // Three default items, each with price 10 and no recovery or bonus.
    std::vector<Usable> usableItem = std::vector<Usable>(3);
    std::vector<Equip> equipment = std::vector<Equip>(3);
};

class SkillDataC : public ape::Behaviour {
    APE_TYPE(SkillDataC)
  public:
    struct Skil {
        std::string skillName;
        std::string icon;
        ape::TemplateRef skillPrefab; // the skill's attack object
        ape::AnimClipRef skillAnimation;
        int manaCost = 10;
        std::string description;
        static void reflect(ape::RecordBuilder<Skil>& r);
    };
    std::vector<Skil> skill = std::vector<Skil>(3);
};

class CharacterDataC : public ape::Behaviour {
    APE_TYPE(CharacterDataC)
  public:
    struct TextDialogue {
        std::string textLine1;
        std::string textLine2;
        std::string textLine3;
        std::string textLine4;
        static void reflect(ape::RecordBuilder<TextDialogue>& r);
    };
    struct PlayerData {
        std::string playerName;
        ape::TemplateRef playerPrefab; // the character's object template
        // Refers to an object, whereas playerPrefab is a template that has to be instantiated
        // first.
        ape::Ref<ape::GameObject> characterSelectModel;
        TextDialogue description;
        std::string guiDescription; // texture name
        static void reflect(ape::RecordBuilder<PlayerData>& r);
    };
    std::vector<PlayerData> player = std::vector<PlayerData>(3);
};

class CraftingDataC : public ape::Behaviour {
    APE_TYPE(CraftingDataC)
  public:
    enum class ItType { Usable, Equipment };
    struct Ingredients {
        // The id alone does not tell which kind of item is meant; itemType does. The defaults
        // describe one piece of usable item 1, not an empty slot.
        int itemId = 1;
        ItType itemType = ItType::Usable;
        int quantity = 1;
        static void reflect(ape::RecordBuilder<Ingredients>& r);
    };
    struct CraftData {
        std::string itemName;
        // An untouched recipe therefore asks for usable item 1 twice, one piece each, and gotItem
        // yields one piece of the same item. Recipes with another number of ingredients must
        // resize the list.
        std::vector<Ingredients> ingredient = std::vector<Ingredients>(2);
        Ingredients gotItem;
        static void reflect(ape::RecordBuilder<CraftData>& r);
    };
    std::vector<CraftData> craftingData = std::vector<CraftData>(3);
};

} // namespace game

// A value inserted in the middle of an enum needs its name at the same position here.
APE_ENUM(game::ItemDataC::EqType, "Weapon", "Armor")
APE_ENUM(game::ItemDataC::whileAtk, "MeleeFwd", "Immobile", "WalkFree")
APE_ENUM(game::CraftingDataC::ItType, "Usable", "Equipment")
