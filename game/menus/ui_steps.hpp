#pragma once
// Steps the menu behaviours share beyond the common scene steps (game/common/scene_calls.hpp).
#include "platform/core/object.hpp"
#include "platform/core/types.hpp"

#include <string_view>

namespace ape {
class AudioSource;
class World;
} // namespace ape

namespace game::menu {

// The audio source on the object with its volume at 1, and the clip it had (the menus' set-up).
ape::AudioSource* takeAudio(ape::GameObject& o, ape::SoundRef* clipBefore);
// Every road into the loading scene names its target first, under "Scene".
void loadThroughLoading(ape::World& w, std::string_view target);

} // namespace game::menu
