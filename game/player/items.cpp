/*
 * Registers the item behaviours and gives index-based access to a model's hand-held items and
 * holsters. Showing an item can also advance the mission's destination chain.
 */
#include "game/player/items.hpp"

#include "game/common/seams.hpp"
#include "platform/log/log.hpp"

namespace game {

APE_REGISTER(PickUpItemType, t) {
    t.field("itemID", &PickUpItemType::itemID).field("itemType", &PickUpItemType::itemType);
}

APE_REGISTER(ItemsManager, t) {
    t.field("itemsOnHand", &ItemsManager::itemsOnHand);
    t.method("EnableItem", &ItemsManager::EnableItem).method("DisableItem", &ItemsManager::DisableItem);
}

APE_REGISTER(PlayerInventory, t) {
    t.field("weapons", &PlayerInventory::weapons).field("holster", &PlayerInventory::holster);
}

APE_REGISTER(ItemEntity, t) {
    t.field("itemID", &ItemEntity::itemID)
        .field("status", &ItemEntity::status)
        .field("price", &ItemEntity::price)
        .field("description", &ItemEntity::description);
}

namespace {
// Out-of-range indexes and empty slots both give null, so callers need a single check.
ape::GameObject* entry(const std::vector<ape::Ref<ape::GameObject>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}
} // namespace

void ItemsManager::EnableItem(int index, ape::GameObject* item, ape::GameObject* manager) {
    ape::GameObject* held = entry(itemsOnHand, index);
    // Returns before the chain is touched, so a missing item does not reveal the next destination.
    if (!held) {
        ape::log("ItemsManager on ", gameObject().name, ": no hand-held item ", index);
        return;
    }
    held->setActive(true);
    if (!manager) return;
    if (auto* chain = ape::seamOn<DestinationChain>(manager, *this)) chain->showNext(item);
}

// Empty slots are kept as null, so positions in the result match those in holster. Callers must
// check each entry.
std::vector<ape::GameObject*> PlayerInventory::holsters() const {
    std::vector<ape::GameObject*> out;
    for (auto& h : holster)
        out.push_back(h.get());
    return out;
}

void ItemsManager::DisableItem(int index) {
    // Unlike EnableItem, a missing item is ignored without a log line.
    if (ape::GameObject* held = entry(itemsOnHand, index)) held->setActive(false);
}

} // namespace game
