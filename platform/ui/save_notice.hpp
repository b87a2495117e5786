#pragma once
// While the settings store holds changes the disk refused, every scene shows a notice above the
// game's UI saying that progress could not be saved, and the store tries again every few seconds
// of real time. The notice goes as soon as a retry writes everything. The app adds the system at
// start-up (SaveNotice::of(world)); the GUI pass draws the notice last, whether or not it exists.
#include "platform/core/world.hpp"

namespace ape {

class Gui;

class SaveNotice : public System {
  public:
    static SaveNotice& of(World& w) { return w.systemOrAdd<SaveNotice>(); }

    static constexpr const char* kText =
        "Progress could not be saved. Free some disk space; the game keeps trying.";
    // Real seconds between retries while something is unsaved.
    double retrySeconds = 2;

    void beginFrame(World& w) override;
    // Adds the notice to the GUI list when something is unsaved.
    static void draw(World& w, Gui& gui);

  private:
    double lastTry_ = 0;
};

} // namespace ape
