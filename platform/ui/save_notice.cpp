/*
 * Retries refused saves at intervals of real time and, as long as anything is unsaved, adds a
 * centred banner to the GUI list.
 */
#include "platform/ui/save_notice.hpp"

#include "platform/store/settings_store.hpp"
#include "platform/ui/gui.hpp"

#include <algorithm>

namespace ape {

void SaveNotice::beginFrame(World& w) {
    SettingsStore& store = w.store();
    double now = w.time().unscaledTime;
    if (!store.hasUnsavedChanges()) {
        // Keeps moving while all is saved, so the first retry waits the full interval: with 2
        // seconds, changes unsaved since 10 are retried at about 12.
        lastTry_ = now;
        return;
    }
    if (now - lastTry_ < retrySeconds) return;
    lastTry_ = now;
    store.retryUnsaved();
}

void SaveNotice::draw(World& w, Gui& gui) {
    if (!w.store().hasUnsavedChanges()) return;
    float screenWidth = static_cast<float>(w.screen().width);
    float width = std::min(660.0f, screenWidth - 24);
    Rect r{(screenWidth - width) / 2, 12, width, 40};
    gui.texture(r, Colour{0.55f, 0.05f, 0.05f, 0.88f});
    GuiStyle style;
    style.fontSize = 16;
    style.bold = true;
    style.alignment = TextAlign::MiddleCenter;
    gui.label(r, kText, style);
}

} // namespace ape
