#pragma once
// Small null-safe steps the menu behaviours repeat on scene objects: show or hide, set a label, fill
// a bar, play the click, change scene. A missing object or component is skipped.
#include "platform/core/object.hpp"
#include "platform/core/types.hpp"

#include <string_view>

namespace ape {
class AudioSource;
class Text;
class World;
} // namespace ape

namespace game::menu {

inline void show(ape::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
// The label on the object itself, else its first text child (inactive ones included).
ape::Text* label(ape::GameObject* o);
void setText(ape::GameObject* o, std::string_view text);
void setFill(ape::GameObject* o, float fill);
float fill(ape::GameObject* o);
// One shot of `clip` at `volume` on the source, else on a fresh voice; an unset clip plays nothing.
void playClick(ape::World& w, ape::AudioSource* source, const ape::SoundRef& clip, float volume = 0.7f);
// The audio source on the object with its volume at 1, and the clip it had (the menus' set-up).
ape::AudioSource* takeAudio(ape::GameObject& o, ape::SoundRef* clipBefore);
// The scene manager logs why a scene cannot be loaded.
void loadScene(ape::World& w, std::string_view scene);
// Every road into the loading scene names its target first, under "Scene".
void loadThroughLoading(ape::World& w, std::string_view target);

} // namespace game::menu
