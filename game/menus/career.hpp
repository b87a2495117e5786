#pragma once
// Career progress: the mission to play next ("Quest") and the highest one reached ("SavedQuest"),
// advanced when a mission is won, and the level screen that lets the player replay any open one.
#include "platform/core/object.hpp"

#include <string>
#include <vector>

namespace game {

class CLProgress : public ape::Behaviour {
    APE_TYPE(CLProgress)
  public:
    void updateLevel(std::string key, int currentLevel);
    int getUpdatedLevel(std::string key, int currentLevel);
    void ResetData();

  private:
    int advance(const std::string& key, int currentLevel, bool logIt);
};

class CLManager : public ape::Behaviour {
    APE_TYPE(CLManager)
  public:
    int level = 0;
    std::string levelKey = "Quest";
    std::vector<std::string> levelIcons;    // pictures of the open level buttons, by index
    ape::Ref<ape::GameObject> container;    // child i is the button of level i
    std::string lockImage;                  // picture of a locked level button
    ape::Ref<ape::GameObject> lockedNotice; // says why a locked level did not start

    void onCreate() override;
    void onUpdate() override;
    void setLevel(int selectedLevel);
};

} // namespace game
