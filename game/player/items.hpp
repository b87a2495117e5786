#pragma once
// Small data behaviours of the interaction objects: what a pick-up is, the hand-held items and
// weapon lists of a player model, and a store item's record.
#include "game/status/seams.hpp"
#include "platform/core/world.hpp"

#include <string>
#include <vector>

namespace game {

enum class ItemType { Weapon, Food, Water, Wood, Ingredient, OnHand, Object };

class PickUpItemType : public ape::Behaviour {
    APE_TYPE(PickUpItemType)
  public:
    int itemID = 0;
    ItemType itemType = ItemType::Weapon;
};

class ItemsManager : public ape::Behaviour {
    APE_TYPE(ItemsManager)
  public:
    // The model's hand-held items by index: 0 "Book1", 1 "Test", 2 "Bag".
    std::vector<ape::Ref<ape::GameObject>> itemsOnHand;

    // Shows one item and, given the mission manager, reveals the next destination for it.
    void EnableItem(int index, ape::GameObject* item, ape::GameObject* manager);
    void DisableItem(int index);
};

class PlayerInventory : public ape::Behaviour, public HolsterRack {
    APE_TYPE(PlayerInventory)
  public:
    std::vector<ape::Ref<ape::GameObject>> weapons;
    std::vector<ape::Ref<ape::GameObject>> holster;

    std::vector<ape::GameObject*> holsters() const override;
};

class ItemEntity : public ape::Behaviour {
    APE_TYPE(ItemEntity)
  public:
    int itemID = 0;
    std::string status = "No";
    int price = 0;
    std::string description = "null";
};

} // namespace game

APE_ENUM(game::ItemType, "Weapon", "Food", "Water", "Wood", "Ingredient", "OnHand", "Object")
