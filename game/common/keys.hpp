#pragma once
// Every settings-store key the game reads or writes, and the scene names it loads. Keys are exact,
// case-sensitive literals; keep them here so that writers and readers cannot drift apart.
#include <string>
#include <string_view>

namespace game::keys {

// Mission and progress.
inline constexpr std::string_view Quest = "Quest";
inline constexpr std::string_view SavedQuest = "SavedQuest";
inline constexpr std::string_view FreeMode = "FreeMode";
inline constexpr std::string_view FreeModeLock = "FreeModeLock";
inline constexpr std::string_view Tutorial = "Tutorial";
inline constexpr std::string_view Scene = "Scene";

// Economy and store.
inline constexpr std::string_view TotalScore = "TotalScore";
inline constexpr std::string_view SavedWeapons = "SavedWeapons";
// "Item" followed by the item id in decimal: item 3 is "Item3".
inline std::string item(int itemId) {
    return "Item" + std::to_string(itemId);
}

// Interface and menus.
inline constexpr std::string_view PrivacyPolicy = "PrivacyPolicy";
inline constexpr std::string_view tutorialAccess = "tutorialAccess";
inline constexpr std::string_view stars = "stars";
inline constexpr std::string_view video = "video";

// The character snapshot (written by the status code, never read back).
inline constexpr std::string_view PreviousSave = "PreviousSave";
inline constexpr std::string_view TempName = "TempName";
inline constexpr std::string_view TempID = "TempID";
inline constexpr std::string_view TempPlayerLevel = "TempPlayerLevel";
inline constexpr std::string_view TempPlayerATK = "TempPlayerATK";
inline constexpr std::string_view TempPlayerDEF = "TempPlayerDEF";
inline constexpr std::string_view TempPlayerMATK = "TempPlayerMATK";
inline constexpr std::string_view TempPlayerMDEF = "TempPlayerMDEF";
inline constexpr std::string_view TempPlayerEXP = "TempPlayerEXP";
inline constexpr std::string_view TempPlayerMaxEXP = "TempPlayerMaxEXP";
inline constexpr std::string_view TempPlayerMaxHP = "TempPlayerMaxHP";
inline constexpr std::string_view TempPlayerMaxMP = "TempPlayerMaxMP";
inline constexpr std::string_view TempPlayerSTP = "TempPlayerSTP";
inline constexpr std::string_view TempCash = "TempCash";
inline constexpr std::string_view TempWeaEquip = "TempWeaEquip";
inline constexpr std::string_view TempArmoEquip = "TempArmoEquip";
inline constexpr std::string_view TempQuestSize = "TempQuestSize";
inline constexpr std::string_view TempQuestSlotSize = "TempQuestSlotSize";
// Indexed families: the prefix followed by the index in decimal, from 0.
inline constexpr std::string_view TempItem = "TempItem";
inline constexpr std::string_view TempItemQty = "TempItemQty";
inline constexpr std::string_view TempEquipm = "TempEquipm";
inline constexpr std::string_view TempQuestp = "TempQuestp";
inline constexpr std::string_view TempQuestslot = "TempQuestslot";
inline constexpr std::string_view TempSkill = "TempSkill";
inline constexpr std::string_view TempSkillList = "TempSkillList";
inline std::string indexed(std::string_view prefix, int index) {
    return std::string(prefix) + std::to_string(index);
}

} // namespace game::keys

namespace game::scenes {
inline constexpr std::string_view MainMenu = "MainMenu";
inline constexpr std::string_view InAppPurchase = "InAppPurchase";
inline constexpr std::string_view Loading = "Loading";
inline constexpr std::string_view CutScene = "CutScene";
inline constexpr std::string_view MainScene = "MainScene";
} // namespace game::scenes
