/*
 * Turns a request on a scene object into a component lookup and one small change or read. Nothing
 * is cached: the component is looked up again on each call, so one added or removed between calls
 * is noticed. Setters do nothing on a null object or a missing component, and getters then return
 * an empty string, 0 or false. The calls that take a world pass straight to its scene manager or
 * desktop.
 */
#include "game/common/scene_calls.hpp"

#include "game/common/constants.hpp"
#include "platform/anim/animator.hpp"
#include "platform/audio/audio.hpp"
#include "platform/camera/camera.hpp"
#include "platform/desktop/desktop.hpp"
#include "platform/log/log.hpp"
#include "platform/scene/scene_manager.hpp"
#include "platform/touch/touch.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>
#include <sstream>

namespace game::fx {

namespace {
// Text on the object itself wins over text in its children, so a button with both has its own
// changed. The reading and writing overloads share this lookup and so agree on the label.
ape::Text* label(ape::GameObject* o) {
    if (!o) return nullptr;
    if (auto* t = o->get<ape::Text>()) return t;
    return o->getInChildren<ape::Text>(true);
}
} // namespace

void setText(ape::GameObject* o, std::string_view text) {
    if (auto* t = label(o)) t->setText(std::string(text));
}

std::string text(ape::GameObject* o) {
    auto* t = label(o);
    return t ? t->text : std::string();
}

// An object goes through the label search. A behaviour that is itself a text is written directly,
// which matters when its object has several; another behaviour only leads to its object. Other
// kinds of value are ignored.
void setText(const ape::Value& labelRef, std::string_view text) {
    if (labelRef.kind == ape::Kind::Object) {
        setText(labelRef.obj, text);
    } else if (labelRef.kind == ape::Kind::Behaviour && labelRef.beh) {
        if (auto* t = dynamic_cast<ape::Text*>(labelRef.beh))
            t->setText(std::string(text));
        else
            setText(&labelRef.beh->gameObject(), text);
    }
}

void setFill(ape::GameObject* o, float fill) {
    // Clamped to 0 to 1, so a caller may pass a raw ratio: 130 of 100 gives 1.3 and shows a full
    // bar.
    if (auto* img = o ? o->get<ape::Image>() : nullptr) img->fillAmount = std::clamp(fill, 0.0f, 1.0f);
}

float fill(ape::GameObject* o) {
    auto* img = o ? o->get<ape::Image>() : nullptr;
    return img ? img->fillAmount : 0.0f;
}

// Tells a missing image from an empty bar, since fill returns 0 for both.
bool hasImage(const ape::GameObject* o) {
    return o && o->get<ape::Image>();
}

void setSprite(ape::GameObject* o, std::string_view sprite) {
    if (auto* img = o ? o->get<ape::Image>() : nullptr) img->sprite = std::string(sprite);
}

std::string sprite(ape::GameObject* o) {
    auto* img = o ? o->get<ape::Image>() : nullptr;
    return img ? img->sprite : std::string();
}

void setOpacity(ape::GameObject* o, float alpha) {
    if (auto* img = o ? o->get<ape::Image>() : nullptr) img->colour.a = std::clamp(alpha, 0.0f, 1.0f);
}

float opacity(ape::GameObject* o) {
    auto* img = o ? o->get<ape::Image>() : nullptr;
    return img ? img->colour.a : 0.0f;
}

void growRect(ape::GameObject* o, float width, float height) {
    // Adds to the present size, so calling twice with 10 widens by 20.
    if (auto* r = o ? o->get<ape::RectTransform>() : nullptr) r->sizeDelta += ape::Vec3(width, height, 0);
}

void playClip(ape::GameObject* o, std::string_view clip) {
    if (auto* a = o ? o->getInChildren<ape::Animation>(true) : nullptr) a->play(clip);
}

// Returned as the base type, so callers need not know Animator. The casts back in playState and
// setAnimatorBool are valid because the pointer can only come from this lookup.
ape::Behaviour* animatorOf(ape::GameObject* model) {
    return model ? model->getInChildren<ape::Animator>(true) : nullptr;
}

void playState(ape::GameObject* model, std::string_view state) {
    if (auto* a = static_cast<ape::Animator*>(animatorOf(model))) a->play(state);
}

void setAnimatorBool(ape::GameObject* model, std::string_view parameter, bool value) {
    if (auto* a = static_cast<ape::Animator*>(animatorOf(model))) a->setBool(parameter, value);
}

void playOneShot(ape::GameObject* o, const ape::SoundRef& sound, float volume) {
    if (!o || !sound) return;
    // Without an audio source on the object, the world's audio system plays the sound by name, so
    // it is still heard.
    if (auto* src = o->get<ape::AudioSource>())
        src->playOneShot(sound, volume);
    else
        ape::AudioSystem::of(o->world()).playOnce(sound.name, volume);
}

void setCameraEnabled(ape::GameObject* o, bool on) {
    if (auto* c = o ? o->get<ape::Camera>() : nullptr) c->setEnabled(on);
}

bool cameraEnabled(ape::GameObject* o) {
    auto* c = o ? o->get<ape::Camera>() : nullptr;
    return c && c->enabled();
}

// Map and canvas are switched separately, so an object with just one of them still works.
void setMapEnabled(ape::GameObject* o, bool on) {
    if (!o) return;
    if (auto* map = o->get<ape::Minimap>()) map->setEnabled(on);
    if (auto* c = o->get<ape::Canvas>()) c->setEnabled(on);
}

std::string number(float v) {
    // Default stream formatting drops trailing zeros and keeps six significant digits, so 1234567
    // would read "1.23457e+06".
    std::ostringstream os;
    os << v;
    return os.str();
}

std::string packageName() {
    return Constants::PACKAGE_NAME();
}

// The scene manager logs why a scene cannot be loaded.
void loadScene(ape::World& world, std::string_view scene) {
    ape::SceneManager::of(world).loadScene(world, scene);
}

void openURL(ape::World& world, std::string_view url) {
    ape::Desktop::of(world).openURL(url);
}

void lockCursor(ape::World& world) {
    ape::Desktop::of(world).lockCursor(true);
}

void setLandscapeLeft(ape::World& world) {
    ape::Desktop::of(world).setLandscapeLeft();
}

} // namespace game::fx
