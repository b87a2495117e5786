/*
 * Readies a menu object's audio source and sends the game to the loading scene; the target's name
 * is stored before the scene change is requested, so it is already there when loading starts.
 */
#include "game/menus/ui_steps.hpp"

#include "game/common/keys.hpp"
#include "game/common/scene_calls.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/world.hpp"
#include "platform/store/settings_store.hpp"

namespace game::menu {

ape::AudioSource* takeAudio(ape::GameObject& o, ape::SoundRef* clipBefore) {
    auto* src = o.get<ape::AudioSource>();
    if (src) {
        src->setVolume(1);
        if (clipBefore) *clipBefore = src->clip;
    }
    return src;
}

void loadThroughLoading(ape::World& w, std::string_view target) {
    w.store().setString(keys::Scene, target);
    fx::loadScene(w, scenes::Loading);
}

} // namespace game::menu
