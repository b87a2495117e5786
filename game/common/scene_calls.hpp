#pragma once
// Small null-safe steps the mission code repeats on scene objects: show or hide, set a label,
// fill a bar, play a clip or a sound, load a scene. A missing object or component is skipped.
#include "platform/core/object.hpp"
#include "platform/core/types.hpp"

#include <string>
#include <string_view>

namespace ape {
class World;
}

namespace game::fx {

inline void show(ape::GameObject* o, bool on) {
    if (o) o->setActive(on);
}
// The text label on the object itself, else its first text child (inactive ones included).
void setText(ape::GameObject* o, std::string_view text);
std::string text(ape::GameObject* o);
// A label referred to by a value of a reflected field (an object or a text behaviour).
void setText(const ape::Value& labelRef, std::string_view text);
void setFill(ape::GameObject* o, float fill);
float fill(ape::GameObject* o);
// The picture of the image on the object, by name.
void setSprite(ape::GameObject* o, std::string_view sprite);
std::string sprite(ape::GameObject* o);
bool hasImage(const ape::GameObject* o);
// Opacity of the image on the object, keeping its colour.
void setOpacity(ape::GameObject* o, float alpha);
float opacity(ape::GameObject* o);
// A clip of the legacy animation component on the object.
void playClip(ape::GameObject* o, std::string_view clip);
// State machine of a model: play a state by name, set a bool parameter.
void playState(ape::GameObject* model, std::string_view state);
void setAnimatorBool(ape::GameObject* model, std::string_view parameter, bool value);
// The animation state machine of a model (null when it has none), for bindings by field.
ape::Behaviour* animatorOf(ape::GameObject* model);
// One shot on the audio source of the object; an unset sound plays nothing.
void playOneShot(ape::GameObject* o, const ape::SoundRef& sound, float volume);
// Enables or disables the camera component on the object.
void setCameraEnabled(ape::GameObject* o, bool on);
bool cameraEnabled(ape::GameObject* o);
// Enables or disables the canvas of the minimap on the object.
void setMapEnabled(ape::GameObject* o, bool on);
// A float as a label shows it: 140 reads "140", 2.5 reads "2.5".
std::string number(float v);
// Grows the rectangle of a user-interface element by these amounts.
void growRect(ape::GameObject* o, float width, float height);
// The app's store package identifier (a build setting).
std::string packageName();
void loadScene(ape::World& world, std::string_view scene);
void openURL(ape::World& world, std::string_view url);
void lockCursor(ape::World& world);
// Landscape-left orientation: phones turn the screen; the desktop has nothing to turn and says so once.
void setLandscapeLeft(ape::World& world);

} // namespace game::fx
