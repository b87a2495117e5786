#pragma once
// Values that live for the whole process and survive scene loads (lost when the app ends). The
// store scene's behaviours (gameplay, CharacterSelection), the menu's logo and the running apes read
// and write these same values; nothing here is persisted.

namespace game::process {

struct GameplayValues {
    int count = 0;                // the store's selected item: which of the three apes (0 to 2)
    int skipCount = 0;            // failures since the last skip offer
    bool startCrazyLevel = false; // the store opens straight on its next panel after a won mission
};
inline GameplayValues gameplay;

struct CharacterSelectionValues {
    int characterID = 0; // the character family (0 or 1)
};
inline CharacterSelectionValues CharacterSelection;

struct LogoPresetationValues {
    bool firstLaunch = true; // the logo has not been shown yet in this run
};
inline LogoPresetationValues LogoPresetation;

struct RunAtPointValues {
    bool startRun = false; // releases the running apes of the jail break
};
inline RunAtPointValues RunAtPoint;

// Back to the values of a fresh process (tests, the automation runner).
inline void resetAll() {
    gameplay = {};
    CharacterSelection = {};
    RunAtPoint = {};
    LogoPresetation = {};
}

} // namespace game::process
