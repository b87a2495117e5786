#pragma once
// The coin store: the choice of character family, the panel that shows one ape at a time with its
// price and description, buying with coins, the bonus break for coins or for the shown ape, and the
// ownership of each item in the settings store.
#include "platform/core/object.hpp"
#include "platform/reward/reward.hpp"

#include <string>
#include <vector>

namespace ape {
class AudioSource;
}

namespace game {

class PurchaseManager;

class gameplay : public ape::Behaviour, public ape::RewardReceiver {
    APE_TYPE(gameplay)
  public:
    // The failure pop-up.
    struct UnlockingItem {
        ape::Ref<ape::GameObject> failedBuy;
        ape::Ref<ape::GameObject> failedText;
        static void reflect(ape::RecordBuilder<UnlockingItem>& r);
    };

    std::vector<ape::Ref<ape::GameObject>> bikes; // the items on offer, filled by CharacterSelection
    ape::Ref<ape::GameObject> cam, pos1, pos2, pos3;
    ape::Ref<ape::GameObject> score;            // the coin count
    ape::Ref<ape::GameObject> itemName;         // the shown ape's name (its object's name)
    ape::Ref<ape::GameObject> itemPriceText;    // its price
    ape::Ref<ape::GameObject> itemDescription;  // its description
    ape::Ref<ape::GameObject> maincanvas;       // the store panel
    ape::Ref<ape::GameObject> crazyLevelCanvas; // the panel "play" opens
    ape::Ref<ape::GameObject> buy, play;
    std::vector<ape::Ref<ape::GameObject>> navButtons; // next and previous
    UnlockingItem unlockingItem;
    ape::Ref<ape::BonusPanel> bonusPanel; // the break that stands in for a rewarded video
    ape::SoundRef sound_touch;
    float speed = 0.1f; // not used by the store

    void onCreate() override;
    void onUpdate() override;

    void initialSetting();
    void CurrentItemSetting(ape::GameObject* item);
    void nextteam();
    void backteam();
    void BuyItem();
    void BuyCoins();
    void watchVideo();
    void playlevel();
    void OK();
    void CloseFailedBuy();
    void UnlockingFailed(std::string reason);
    void ifVideoWatched();
    void ifVideoNotWatched();
    // The back button: the main menu, as Escape does.
    void backToMenu();
    void rewardFinished(ape::RewardOutcome outcome) override;

    // The coin count as the store shows it.
    void showScore(int coins);
    int shownItem() const { return p; }
    // The item at the selected index (gameplay.count), null when there is none.
    ape::GameObject* selected() const;

  private:
    void clickSound();
    void showModel(int index, bool on);
    PurchaseManager* purchaseManager = nullptr;
    ape::AudioSource* audio = nullptr;
    ape::SoundRef defaultClip;
    bool buyingCoins = false;
    float startTime = 0, journeyLength = 0;
    int scorecount = 0;
    int i = 0, p = 0, q = 0;
    friend class CharacterSelection;
};

class PurchaseManager : public ape::Behaviour {
    APE_TYPE(PurchaseManager)
  public:
    std::vector<ape::Ref<ape::GameObject>> items;

    void onUpdate() override;
    void InitializeItems(const std::vector<ape::Ref<ape::GameObject>>& theItems);
    std::string GetItemStatus(ape::GameObject* item) const;
    void UnlockItem(ape::GameObject* item);
    bool PurchaseItem(ape::GameObject* item);
    void ResetItemDatabase();
    // The balance as stored; a value that is not a whole number of coins, or below zero, reads 0.
    int coins() const;

  private:
    void FirstItemSetting();
    void SetStatus(ape::GameObject* item);
};

class CharacterSelection : public ape::Behaviour {
    APE_TYPE(CharacterSelection)
  public:
    ape::Ref<ape::GameObject> gameplayCanvas;  // the store panel, carrying gameplay
    ape::Ref<ape::GameObject> characterCanvas; // the family choice
    ape::Ref<ape::GameObject> lockedPanel;     // the "locked" notice
    bool locked = false;                       // not used
    std::vector<ape::Ref<ape::GameObject>> mode1Models, mode2Models;

    void onCreate() override;
    void playAsCharacter1();
    void playAsCharacter2();
    void OnClickLock();
    void CloseLockedPanel();

  private:
    void choose(int id, const std::vector<ape::Ref<ape::GameObject>>& family);
};

} // namespace game
