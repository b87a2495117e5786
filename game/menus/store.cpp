/*
 * Sells character models for coins, with ownership and balance kept in the settings store.
 * CharacterSelection hands a family of models to gameplay and calls initialSetting, which has
 * PurchaseManager load each item's ownership before the first one is shown. From there gameplay
 * moves the selection and passes purchases to PurchaseManager, which looks up the gameplay on its
 * own object to refresh the coin count. The selected index and the chosen family are process-wide.
 * A bonus break pays out either coins or the shown item, depending on the buyingCoins flag.
 */
#include "game/menus/store.hpp"

#include "game/common/keys.hpp"
#include "game/common/process_wide.hpp"
#include "game/common/scene_calls.hpp"
#include "game/menus/ui_steps.hpp"
#include "game/player/items.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/world.hpp"
#include "platform/log/log.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>
#include <set>

namespace game {

namespace {
// Null both for a null item and for an object without an ItemEntity, so callers need to test only
// the result.
ItemEntity* entity(ape::GameObject* item) {
    return item ? item->get<ItemEntity>() : nullptr;
}
const char* kNotEnoughCoins = "Not enough coins. You can watch a video instead";
const char* kNoVideo = "Video not available. Try again later";
} // namespace

// ---- gameplay

void gameplay::UnlockingItem::reflect(ape::RecordBuilder<UnlockingItem>& r) {
    r.field("failedBuy", &UnlockingItem::failedBuy).field("failedText", &UnlockingItem::failedText);
}

APE_REGISTER(gameplay, t) {
    t.field("bikes", &gameplay::bikes)
        .field("cam", &gameplay::cam)
        .field("pos1", &gameplay::pos1)
        .field("pos2", &gameplay::pos2)
        .field("pos3", &gameplay::pos3)
        .field("score", &gameplay::score)
        .field("itemName", &gameplay::itemName)
        .field("itemPriceText", &gameplay::itemPriceText)
        .field("itemDescription", &gameplay::itemDescription)
        .field("maincanvas", &gameplay::maincanvas)
        .field("crazyLevelCanvas", &gameplay::crazyLevelCanvas)
        .field("buy", &gameplay::buy)
        .field("play", &gameplay::play)
        .field("navButtons", &gameplay::navButtons)
        .field("unlockingItem", &gameplay::unlockingItem)
        .field("bonusPanel", &gameplay::bonusPanel)
        .field("sound_touch", &gameplay::sound_touch)
        .field("speed", &gameplay::speed);
    t.method("nextteam", &gameplay::nextteam)
        .method("backteam", &gameplay::backteam)
        .method("BuyItem", &gameplay::BuyItem)
        .method("BuyCoins", &gameplay::BuyCoins)
        .method("watchVideo", &gameplay::watchVideo)
        .method("playlevel", &gameplay::playlevel)
        .method("OK", &gameplay::OK)
        .method("CloseFailedBuy", &gameplay::CloseFailedBuy)
        .method("ifVideoWatched", &gameplay::ifVideoWatched)
        .method("ifVideoNotWatched", &gameplay::ifVideoNotWatched)
        .method("backToMenu", &gameplay::backToMenu);
}

void gameplay::onCreate() {
    // Looked up on the same object, just as PurchaseManager looks up gameplay; the two have to sit
    // side by side for the coin count to follow a purchase.
    purchaseManager = get<PurchaseManager>();
    if (!purchaseManager) ape::log("gameplay on ", gameObject().name, ": no PurchaseManager beside it");
    fx::show(crazyLevelCanvas, false);
}

void gameplay::onUpdate() {
    if (input().getKey("Escape")) fx::loadScene(world(), scenes::MainMenu);
}

void gameplay::clickSound() {
    fx::playOneShot(&gameObject(), sound_touch, 0.7f);
}

// The index is process-wide and can outlive the list it was made for, so it is checked against the
// current bikes; out of range gives null.
ape::GameObject* gameplay::selected() const {
    int c = process::gameplay.count;
    return c >= 0 && c < static_cast<int>(bikes.size()) ? bikes[static_cast<std::size_t>(c)].get() : nullptr;
}

void gameplay::showModel(int index, bool on) {
    if (index >= 0 && index < static_cast<int>(bikes.size()))
        fx::show(bikes[static_cast<std::size_t>(index)], on);
}

void gameplay::showScore(int coins) {
    fx::setText(score, std::to_string(coins));
}

// Needs bikes to be filled already. InitializeItems has to run before CurrentItemSetting, because
// it sets the status that decides between the play and buy buttons.
void gameplay::initialSetting() {
    world().setTimeScale(1);
    audio = menu::takeAudio(gameObject(), &defaultClip);
    if (cam && pos2) journeyLength = glm::length(pos2->transform.position() - cam->transform.position());
    startTime = static_cast<float>(time().time);
    scorecount = purchaseManager ? purchaseManager->coins() : 0;
    if (purchaseManager) purchaseManager->InitializeItems(bikes);
    // A new family or a new visit starts on its first ape.
    p = q = 0;
    CurrentItemSetting(bikes.empty() ? nullptr : bikes[0].get());
    process::gameplay.count = 0;
    showScore(scorecount);
    // The first item is given to the player by FirstItemSetting, so there is nothing to buy yet.
    fx::show(buy, false);
}

// An item without an ItemEntity leaves the panel as it was. Otherwise play and buy exclude each
// other: only the exact status "YES" counts as owned, and then the price is hidden too.
void gameplay::CurrentItemSetting(ape::GameObject* item) {
    ItemEntity* e = entity(item);
    if (!e) return;
    fx::setText(itemName, item->name);
    fx::setText(itemPriceText, std::to_string(e->price) + " coins");
    fx::setText(itemDescription, e->description);
    bool owned = e->status == "YES";
    fx::show(play, owned);
    fx::show(buy, !owned);
    fx::show(itemPriceText, !owned);
}

void gameplay::nextteam() {
    clickSound();
    // At most three items can be reached: five bikes give last = 2, two give 1, and an empty list
    // gives -1, so the test below returns before any indexing.
    int last = std::min(2, static_cast<int>(bikes.size()) - 1);
    if (p >= last) return;
    q = p;
    p += 1;
    // Moves in step with p. BuyItem and the bonus break go by this count through selected(), so if
    // the two drifted apart the player would get a different item from the one shown.
    process::gameplay.count += 1;
    ape::log("Count : ", process::gameplay.count);
    CurrentItemSetting(bikes[static_cast<std::size_t>(p)].get());
    // From p = 0 this shows model 1 and hides model 0, which q remembers.
    showModel(p, true);
    showModel(q, false);
}

void gameplay::backteam() {
    clickSound();
    // Stops at the first item, so neither p nor the shared count goes below 0 here.
    if (p <= 0) return;
    q = p;
    p -= 1;
    process::gameplay.count -= 1;
    CurrentItemSetting(bikes[static_cast<std::size_t>(p)].get());
    showModel(p, true);
    showModel(q, false);
}

void gameplay::BuyItem() {
    ape::GameObject* item = selected();
    if (purchaseManager && purchaseManager->PurchaseItem(item))
        CurrentItemSetting(item);
    else
        UnlockingFailed(kNotEnoughCoins);
}

void gameplay::BuyCoins() {
    // Only marks what the next break is for. The flag lasts until an outcome arrives, and
    // ifVideoWatched or ifVideoNotWatched clears it.
    buyingCoins = true;
    clickSound();
}

void gameplay::watchVideo() {
    clickSound();
    if (!bonusPanel) {
        ape::log("gameplay on ", gameObject().name, ": no bonus panel to show");
        // Reported as a break that was not watched, so that buyingCoins is cleared, or the failure
        // pop-up shown, just as after a real one.
        rewardFinished(ape::RewardOutcome::NotWatched);
        return;
    }
    bonusPanel->begin(*this, *this);
}

void gameplay::rewardFinished(ape::RewardOutcome outcome) {
    if (outcome == ape::RewardOutcome::Watched)
        ifVideoWatched();
    else
        ifVideoNotWatched();
}

void gameplay::ifVideoWatched() {
    if (buyingCoins) {
        // Goes through coins(), so a stored value that cannot be used counts as 0: a balance of
        // 120 becomes 620, an unreadable one 500.
        int coins = (purchaseManager ? purchaseManager->coins() : 0) + 500;
        store().setInt(keys::TotalScore, coins);
        showScore(coins);
        buyingCoins = false;
        return;
    }
    ape::GameObject* item = selected();
    // The break pays for the item, so the balance is not touched.
    if (purchaseManager) purchaseManager->UnlockItem(item);
    CurrentItemSetting(item);
}

void gameplay::ifVideoNotWatched() {
    // A missed coin break ends quietly; only a break for an item brings up the failure pop-up.
    if (buyingCoins) {
        buyingCoins = false;
        return;
    }
    UnlockingFailed(kNoVideo);
}

void gameplay::playlevel() {
    clickSound();
    fx::show(crazyLevelCanvas, true);
    gameObject().setActive(false);
    world().setTimeScale(1);
}

void gameplay::OK() {
    clickSound();
    if (ape::GameObject* c = maincanvas.get()) {
        c->setActive(true);
        // The object and its Canvas can be off independently, so both are switched on.
        if (auto* canvas = c->get<ape::Canvas>()) canvas->setEnabled(true);
    }
}

void gameplay::CloseFailedBuy() {
    fx::show(unlockingItem.failedBuy, false);
    fx::show(buy, true);
    for (auto& b : navButtons)
        fx::show(b, true);
}

// The navigation buttons go away with buy while the pop-up is open, so the selection cannot move
// behind it; CloseFailedBuy brings them back.
void gameplay::UnlockingFailed(std::string reason) {
    fx::setText(unlockingItem.failedText, reason);
    fx::show(unlockingItem.failedBuy, true);
    fx::show(buy, false);
    for (auto& b : navButtons)
        fx::show(b, false);
}

void gameplay::backToMenu() {
    clickSound();
    fx::loadScene(world(), scenes::MainMenu);
}

// ---- PurchaseManager

APE_REGISTER(PurchaseManager, t) {
    t.field("items", &PurchaseManager::items);
    t.method("ResetItemDatabase", &PurchaseManager::ResetItemDatabase);
}

int PurchaseManager::coins() const {
    ape::SettingsStore& s = store();
    int v = s.getInt(keys::TotalScore);
    // A 0 may be a real balance or text that getInt could not turn into a number. A non-empty
    // string under the same key marks the second case, which is logged; both read as 0.
    if (v == 0 && s.hasKey(keys::TotalScore) && !s.getString(keys::TotalScore).empty()) {
        ape::log("PurchaseManager: the stored ", keys::TotalScore, " holds \"", s.getString(keys::TotalScore),
                 "\", not a number of coins; read as 0");
        return 0;
    }
    if (v < 0) {
        ape::log("PurchaseManager: the stored ", keys::TotalScore, " holds ", v,
                 "; coins cannot be negative, read as 0");
        return 0;
    }
    return v;
}

void PurchaseManager::onUpdate() {
    if (input().getKeyDown("J")) ResetItemDatabase();
    if (input().getKeyDown("E")) {
        int c = coins() + 500;
        store().setInt(keys::TotalScore, c);
        if (auto* g = get<gameplay>()) g->showScore(c);
    }
}

void PurchaseManager::InitializeItems(const std::vector<ape::Ref<ape::GameObject>>& theItems) {
    items = theItems;
    // Before the loop, so that SetStatus already finds a 1 for the first item and marks it as
    // owned.
    FirstItemSetting();
    std::set<int> ids;
    for (auto& ref : items) {
        ape::GameObject* item = ref.get();
        ItemEntity* e = entity(item);
        if (!e) {
            ape::log("<color=red> Item : ", item ? item->name : std::string("(none)"),
                     " not identified. Purchase execution stopped </color>");
            // Items after this one are not looked at and keep the status they had.
            return;
        }
        if (e->price < 0) {
            ape::log("InAppPurchase: ", item->path(), ": ItemEntity.price is ", e->price,
                     "; a price cannot be negative, so it is sold for 0 coins");
            // PurchaseItem subtracts the price, so a price of -50 would add 50 coins to the
            // balance.
            e->price = 0;
        }
        // insert reports false for an ID seen before. Both items then read and write one key, so
        // buying either makes the other owned the next time the statuses are loaded.
        if (!ids.insert(e->itemID).second)
            ape::log("InAppPurchase: ", item->path(), ": ItemEntity.itemID ", e->itemID,
                     " is used by another item too; they share one ownership key");
        SetStatus(item);
    }
}

void PurchaseManager::FirstItemSetting() {
    if (items.empty()) return;
    // Written on each call, so each family has a free first item, and one lost to a reset comes
    // back on the next visit.
    if (ItemEntity* e = entity(items[0].get())) store().setInt(keys::item(e->itemID), 1);
}

// The item must have an ItemEntity; InitializeItems checks that before calling.
void PurchaseManager::SetStatus(ape::GameObject* item) {
    ItemEntity* e = entity(item);
    ape::SettingsStore& s = store();
    std::string key = keys::item(e->itemID);
    int v = s.getInt(key);
    if (v == 0 && s.hasKey(key) && !s.getString(key).empty())
        ape::log("PurchaseManager: the stored ", key, " holds \"", s.getString(key),
                 "\", not 0 or 1; read as not bought");
    else if (v != 0 && v != 1)
        ape::log("PurchaseManager: the stored ", key, " holds ", v, ", not 0 or 1; read as not bought");
    if (v == 1) {
        e->status = "YES";
        ape::log("is already Bought ", key);
    } else {
        // Anything but 1 is replaced by 0, so an odd value such as 2 is logged once and is an
        // ordinary "not bought" from then on.
        s.setInt(key, 0);
        ape::log("Created new prefs for ", key);
        e->status = "NO";
    }
}

std::string PurchaseManager::GetItemStatus(ape::GameObject* item) const {
    ItemEntity* e = entity(item);
    return e ? e->status : std::string();
}

// Changes both copies of the ownership: status for the panel now, the stored 1 for later visits.
// It asks for no payment; PurchaseItem checks the price before coming here.
void PurchaseManager::UnlockItem(ape::GameObject* item) {
    ItemEntity* e = entity(item);
    if (!e) {
        ape::log("<color=red> Item : ", item ? item->name : std::string("(none)"),
                 " not identified </color>");
        return;
    }
    e->status = "YES";
    store().setInt(keys::item(e->itemID), 1);
}

bool PurchaseManager::PurchaseItem(ape::GameObject* item) {
    ItemEntity* e = entity(item);
    if (!e) {
        UnlockItem(item); // logs that the item is not identified
        return false;
    }
    int c = coins();
    // A balance equal to the price is enough: 300 coins buy an item at 300 and leave 0. On a
    // refusal nothing has been changed yet.
    if (c < e->price) return false;
    store().setInt(keys::TotalScore, c - e->price);
    if (auto* g = get<gameplay>()) g->showScore(c - e->price);
    UnlockItem(item);
    return true;
}

// Reaches only the items last given to InitializeItems, so purchases in the other family stay. The
// first item loses its ownership too, until FirstItemSetting gives it back.
void PurchaseManager::ResetItemDatabase() {
    ape::SettingsStore& s = store();
    for (auto& ref : items) {
        ItemEntity* e = entity(ref.get());
        if (!e) continue;
        std::string key = keys::item(e->itemID);
        // Keys that hold 0 are left alone; their items already count as not bought.
        if (s.getInt(key) != 1) continue;
        s.deleteKey(key);
        e->status = "NO";
        ape::log(key, " is deleted");
    }
    s.setInt(keys::TotalScore, 0);
    // What the panel shows follows at once.
    if (auto* g = get<gameplay>()) {
        g->showScore(0);
        g->CurrentItemSetting(g->selected());
    }
}

// ---- CharacterSelection

APE_REGISTER(CharacterSelection, t) {
    t.field("gameplayCanvas", &CharacterSelection::gameplayCanvas)
        .field("characterCanvas", &CharacterSelection::characterCanvas)
        .field("lockedPanel", &CharacterSelection::lockedPanel)
        .field("locked", &CharacterSelection::locked)
        .field("mode1Models", &CharacterSelection::mode1Models)
        .field("mode2Models", &CharacterSelection::mode2Models);
    t.method("playAsCharacter1", &CharacterSelection::playAsCharacter1)
        .method("playAsCharacter2", &CharacterSelection::playAsCharacter2)
        .method("OnClickLock", &CharacterSelection::OnClickLock)
        .method("CloseLockedPanel", &CharacterSelection::CloseLockedPanel);
}

void CharacterSelection::onCreate() {
    gameplay* g = gameplayCanvas ? gameplayCanvas->get<gameplay>() : nullptr;
    if (process::gameplay.startCrazyLevel) {
        if (g) fx::show(g->crazyLevelCanvas, true);
        fx::show(characterCanvas, false);
    }
    // The store opens on the first family in either case; the flag above only adds the panel that
    // "play" would open.
    playAsCharacter1();
}

void CharacterSelection::choose(int id, const std::vector<ape::Ref<ape::GameObject>>& family) {
    process::CharacterSelection.characterID = id;
    // Only the chosen family's first ape stands on the pedestal.
    for (auto* list : {&mode1Models, &mode2Models})
        for (auto& m : *list)
            fx::show(m, false);
    // Has to follow the loop, which hid this model along with the rest.
    if (!family.empty()) fx::show(family[0], true);
    gameplay* g = gameplayCanvas ? gameplayCanvas->get<gameplay>() : nullptr;
    if (!g) {
        ape::log("CharacterSelection on ", gameObject().name, ": no gameplay on the store panel");
        return;
    }
    // Set before initialSetting, which passes bikes on to PurchaseManager and shows the first
    // entry. The list is copied, so the model lists here stay as the scene set them.
    g->bikes = family;
    fx::show(characterCanvas, false);
    fx::show(gameplayCanvas, true);
    g->initialSetting();
}

void CharacterSelection::playAsCharacter1() {
    choose(0, mode1Models);
}

void CharacterSelection::playAsCharacter2() {
    choose(1, mode2Models);
}

void CharacterSelection::OnClickLock() {
    fx::show(lockedPanel, true);
}

void CharacterSelection::CloseLockedPanel() {
    fx::show(lockedPanel, false);
}

} // namespace game
