#include "game/menus/ui_steps.hpp"

#include "game/mission/keys.hpp"
#include "platform/audio/audio.hpp"
#include "platform/core/world.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/store/settings_store.hpp"
#include "platform/ui/ui.hpp"

namespace game::menu {

ape::Text* label(ape::GameObject* o) {
    if (!o) return nullptr;
    if (auto* t = o->get<ape::Text>()) return t;
    return o->getInChildren<ape::Text>(true);
}

void setText(ape::GameObject* o, std::string_view text) {
    if (auto* t = label(o)) t->setText(std::string(text));
}

void setFill(ape::GameObject* o, float f) {
    if (auto* img = o ? o->get<ape::Image>() : nullptr) img->setFillAmount(f);
}

float fill(ape::GameObject* o) {
    auto* img = o ? o->get<ape::Image>() : nullptr;
    return img ? img->fillAmount : 0.0f;
}

void playClick(ape::World& w, ape::AudioSource* source, const ape::SoundRef& clip, float volume) {
    if (!clip) return;
    if (source)
        source->playOneShot(clip, volume);
    else
        ape::AudioSystem::of(w).playOnce(clip.name, volume);
}

ape::AudioSource* takeAudio(ape::GameObject& o, ape::SoundRef* clipBefore) {
    auto* src = o.get<ape::AudioSource>();
    if (src) {
        src->setVolume(1);
        if (clipBefore) *clipBefore = src->clip;
    }
    return src;
}

void loadScene(ape::World& w, std::string_view scene) {
    ape::SceneManager::of(w).loadScene(w, scene);
}

void loadThroughLoading(ape::World& w, std::string_view target) {
    w.store().setString(keys::Scene, target);
    loadScene(w, scenes::Loading);
}

} // namespace game::menu
