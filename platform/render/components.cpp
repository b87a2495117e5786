/*
 * Registers the render components for reflection and works out what they should look like at a
 * given moment; nothing is drawn here. Decals, popups and bursts add up their age in onUpdate, and
 * their opacity, scale or positions are computed from that age on request. Once past a positive
 * lifetime, they destroy their object if told to. LightingSettings moves a blend amount between 0
 * for day and 1 for night, and writes the blended set to the sun, render settings and cameras when
 * that amount changes.
 */
#include "platform/render/components.hpp"

#include "platform/log/log.hpp"
#include "platform/ui/ui.hpp"

#include <algorithm>
#include <cmath>

namespace ape {

void PartColour::reflect(RecordBuilder<PartColour>& b) {
    b.field("part", &PartColour::part);
    b.field("colour", &PartColour::colour);
}

void LightSet::reflect(RecordBuilder<LightSet>& b) {
    b.field("sunColour", &LightSet::sunColour);
    b.field("sunIntensity", &LightSet::sunIntensity);
    b.field("sunAngles", &LightSet::sunAngles);
    b.field("ambient", &LightSet::ambient);
    b.field("sky", &LightSet::sky);
    b.field("fog", &LightSet::fog);
    b.field("fogColour", &LightSet::fogColour);
    b.field("fogStart", &LightSet::fogStart);
    b.field("fogEnd", &LightSet::fogEnd);
}

APE_REGISTER(ModelRenderer, t) {
    t.field("model", &ModelRenderer::model);
    t.field("tint", &ModelRenderer::tint);
    t.field("colours", &ModelRenderer::colours);
    t.field("offset", &ModelRenderer::offset);
    t.field("scale", &ModelRenderer::scale);
    t.field("pose", &ModelRenderer::pose);
    t.field("castShadows", &ModelRenderer::castShadows);
}

APE_REGISTER(Material, t) {
    t.field("emission", &Material::emission);
}

APE_REGISTER(LineRenderer, t) {
    t.field("positions", &LineRenderer::positions);
    t.field("useWorldSpace", &LineRenderer::useWorldSpace);
    t.field("width", &LineRenderer::width);
    t.field("startColour", &LineRenderer::startColour);
    t.field("endColour", &LineRenderer::endColour);
    t.field("loop", &LineRenderer::loop);
    t.method("setPosition", &LineRenderer::setPosition);
    t.method("setPositionCount", &LineRenderer::setPositionCount);
}

APE_REGISTER(Billboard, t) {
    t.field("size", &Billboard::size);
    t.field("offset", &Billboard::offset);
    t.field("colour", &Billboard::colour);
    t.field("shape", &Billboard::shape);
    t.field("upright", &Billboard::upright);
    t.field("text", &Billboard::text);
    t.field("textColour", &Billboard::textColour);
    t.field("fontSize", &Billboard::fontSize);
}

APE_REGISTER(Decal, t) {
    t.field("shape", &Decal::shape);
    t.field("size", &Decal::size);
    t.field("colour", &Decal::colour);
    t.field("lifetime", &Decal::lifetime);
    t.field("fadeTime", &Decal::fadeTime);
    t.field("destroyWhenDone", &Decal::destroyWhenDone);
}

APE_REGISTER(HitFlash, t) {
    t.field("colour", &HitFlash::colour);
    t.field("duration", &HitFlash::duration);
    t.method("Flash", &HitFlash::Flash);
    t.method("Flinch", &HitFlash::Flinch);
}

APE_REGISTER(PopupText, t) {
    t.field("text", &PopupText::text);
    t.field("colour", &PopupText::colour);
    t.field("fontSize", &PopupText::fontSize);
    t.field("riseSpeed", &PopupText::riseSpeed);
    t.field("lifetime", &PopupText::lifetime);
    t.field("destroyWhenDone", &PopupText::destroyWhenDone);
}

APE_REGISTER(BurstEffect, t) {
    t.field("colour", &BurstEffect::colour);
    t.field("shape", &BurstEffect::shape);
    t.field("count", &BurstEffect::count);
    t.field("speed", &BurstEffect::speed);
    t.field("pieceSize", &BurstEffect::pieceSize);
    t.field("lifetime", &BurstEffect::lifetime);
    t.field("gravity", &BurstEffect::gravity);
    t.field("destroyWhenDone", &BurstEffect::destroyWhenDone);
    t.field("seed", &BurstEffect::seed);
}

APE_REGISTER(LightingSettings, t) {
    t.field("day", &LightingSettings::day);
    t.field("night", &LightingSettings::night);
    t.field("isNight", &LightingSettings::isNight);
    t.field("blendTime", &LightingSettings::blendTime);
    t.field("sun", &LightingSettings::sun);
    t.method("SetNight", &LightingSettings::SetNight);
    t.method("Day", &LightingSettings::Day);
    t.method("Night", &LightingSettings::Night);
    t.method("Toggle", &LightingSettings::Toggle);
}

// ---- ModelRenderer

void ModelRenderer::onCreate() {
    // Checked once, at creation, so a model name assigned later gets no warning from here. An
    // empty name is accepted silently.
    if (!model.empty() && !findModel(model))
        log("ModelRenderer on ", gameObject().path(), ": no model named \"", model, "\"; it draws nothing");
}

Colour ModelRenderer::partColour(const ModelPart& part) const {
    Colour c = part.colour;
    // The role's value is used as an index, so names() must list the roles in enum order from 0.
    const std::string& role = EnumNames<PartRole>::names()[static_cast<std::size_t>(part.role)];
    // There is no break, so the last matching entry wins. To override one part of a role, put the
    // entry for its name after the entry for the role.
    for (auto& o : colours)
        if (o.part == part.name || o.part == role) c = o.colour;
    // The tint multiplies overrides too, alpha included: a red of 0.8 under a tint of 0.5 gives
    // 0.4.
    return {c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a};
}

// ---- LineRenderer

void LineRenderer::setPositionCount(int n) {
    // Negative counts become 0. Growing adds points at zero, and shrinking drops points from the
    // end.
    positions.resize(static_cast<std::size_t>(std::max(0, n)), Vec3(0.0f));
}

void LineRenderer::setPosition(int i, Vec3 p) {
    if (i < 0) return;
    // Writing past the end grows the line: setPosition(4, p) on two points leaves five, with
    // points 2 and 3 at zero.
    if (static_cast<std::size_t>(i) >= positions.size())
        positions.resize(static_cast<std::size_t>(i) + 1, Vec3(0.0f));
    positions[static_cast<std::size_t>(i)] = p;
}

Vec3 LineRenderer::position(int i) const {
    return i >= 0 && static_cast<std::size_t>(i) < positions.size() ? positions[static_cast<std::size_t>(i)]
                                                                    : Vec3(0.0f);
}

std::vector<Vec3> LineRenderer::worldPositions() const {
    // Local points are transformed on each call, so the line follows its object.
    if (useWorldSpace) return positions;
    std::vector<Vec3> out;
    out.reserve(positions.size());
    for (auto& p : positions)
        out.push_back(transform().transformPoint(p));
    return out;
}

// ---- Decal

float Decal::opacity() const {
    // A lifetime of zero or less means the decal never fades or expires.
    if (lifetime <= 0) return 1;
    float left = lifetime - age_;
    // Avoids dividing by zero: with no fade time the decal stays full until its lifetime ends,
    // then vanishes at once.
    if (fadeTime <= 0) return left > 0 ? 1.0f : 0.0f;
    // With a lifetime of 10 and a fade time of 2, opacity is 1 up to age 8 and 0.5 at age 9.
    return std::clamp(left / fadeTime, 0.0f, 1.0f);
}

void Decal::onUpdate() {
    age_ += time().deltaTime;
    if (lifetime > 0 && age_ >= lifetime && destroyWhenDone) world().destroy(&gameObject());
}

// ---- HitFlash

void HitFlash::Flash() {
    // Restarts the countdown at full length, so repeated hits do not add up.
    left_ = std::max(duration, 0.0f);
}
// The vector is ignored; a flinch flashes the same way from any direction.
void HitFlash::Flinch(Vec3) {
    Flash();
}

float HitFlash::amount() const {
    // With a duration of 0.2 and 0.05 left, the amount is 0.25. The clamp matters if duration is
    // shortened during a flash, when the ratio would pass 1.
    return duration > 0 ? std::clamp(left_ / duration, 0.0f, 1.0f) : 0.0f;
}

void HitFlash::onUpdate() {
    left_ = std::max(0.0f, left_ - time().deltaTime);
}

// ---- PopupText

std::string PopupText::shownText() const {
    // The component's own text wins over a Text found on the object or its children; with neither,
    // the result is empty.
    if (!text.empty()) return text;
    if (auto* t = gameObject().getInChildren<Text>(true)) return t->plainText();
    return {};
}

float PopupText::opacity() const {
    // Without a positive lifetime the popup stays opaque. With a lifetime of 2, opacity is 1 up to
    // age 1, 0.5 at age 1.5 and 0 at age 2.
    if (lifetime <= 0) return 1;
    // Full for the first half, then fading out.
    return std::clamp(2 * (1 - age_ / lifetime), 0.0f, 1.0f);
}

void PopupText::onUpdate() {
    float dt = time().deltaTime;
    age_ += dt;
    if (riseSpeed != 0) transform().translate(Vec3(0, riseSpeed * dt, 0));
    if (lifetime > 0 && age_ >= lifetime && destroyWhenDone) world().destroy(&gameObject());
}

// ---- BurstEffect

namespace {
// A small fixed hash, so a burst looks the same every time it plays.
float hash01(std::uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    // Keeps 24 bits, which a float holds exactly, so the result runs from 0 to 1 with both ends
    // possible.
    return static_cast<float>(x & 0xffffff) / static_cast<float>(0xffffff);
}
} // namespace

// Computed directly from the age, with no state kept per piece, so pieces can be asked for in any
// order and the same seed, index and age give the same path.
Vec3 BurstEffect::piecePosition(int i) const {
    // Unsigned arithmetic wraps on large seeds, where signed overflow would be undefined. Adding
    // 0, 1 and 2 to s gives yaw, rise and speed their own hash values.
    auto s = static_cast<std::uint32_t>(seed) * 7919U + static_cast<std::uint32_t>(i) * 104729U;
    float yaw = hash01(s) * 6.2831853f;
    // At least 0.3, so with a positive speed every piece starts upwards.
    float up = 0.3f + 0.7f * hash01(s + 1);
    // Between half and full speed: a speed of 4 gives 2 to 4.
    float v = speed * (0.5f + 0.5f * hash01(s + 2));
    // Steeper pieces spread less: the sideways part falls from 0.85 at up 0.3 to 0.5 at up 1. The
    // direction is not unit length.
    Vec3 dir{std::cos(yaw) * (1 - up * 0.5f), up, std::sin(yaw) * (1 - up * 0.5f)};
    float t = age_;
    // Starts from the object's current position, so a moving object carries its burst along; its
    // rotation and scale play no part. With gravity 10, a piece has dropped 5 after one second.
    return transform().position() + dir * v * t - Vec3(0, 0.5f * gravity * t * t, 0);
}

float BurstEffect::pieceScale() const {
    return lifetime > 0 ? std::clamp(1 - age_ / lifetime, 0.0f, 1.0f) : 1.0f;
}

void BurstEffect::onUpdate() {
    age_ += time().deltaTime;
    if (lifetime > 0 && age_ >= lifetime && destroyWhenDone) world().destroy(&gameObject());
}

// ---- LightingSettings

LightSet nightDefaults() {
    LightSet n;
    n.sunColour = {0.55f, 0.62f, 0.9f, 1};
    n.sunIntensity = 0.35f;
    n.sunAngles = {35, 150, 0};
    n.ambient = {0.12f, 0.14f, 0.24f, 1};
    n.sky = {0.04f, 0.06f, 0.14f, 1};
    n.fog = true;
    n.fogColour = {0.05f, 0.07f, 0.14f, 1};
    n.fogStart = 25;
    n.fogEnd = 120;
    return n;
}

namespace {
Colour mix(Colour a, Colour b, float t) {
    // Returning the ends directly keeps them exact and stops t outside 0 to 1 from overshooting.
    if (t <= 0) return a;
    if (t >= 1) return b;
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
} // namespace

LightSet LightingSettings::current() const {
    float t = amount_;
    if (t <= 0) return day;
    if (t >= 1) return night;
    LightSet o;
    o.sunColour = mix(day.sunColour, night.sunColour, t);
    o.sunIntensity = day.sunIntensity + (night.sunIntensity - day.sunIntensity) * t;
    // The angles and the fog switch are not blended; they jump at the halfway point, while the
    // other values move smoothly. With a fogEnd of 200 by day and 120 by night, t of 0.25 gives
    // 180.
    o.sunAngles = t < 0.5f ? day.sunAngles : night.sunAngles;
    o.ambient = mix(day.ambient, night.ambient, t);
    o.sky = mix(day.sky, night.sky, t);
    o.fog = t < 0.5f ? day.fog : night.fog;
    o.fogColour = mix(day.fogColour, night.fogColour, t);
    o.fogStart = day.fogStart + (night.fogStart - day.fogStart) * t;
    o.fogEnd = day.fogEnd + (night.fogEnd - day.fogEnd) * t;
    return o;
}

void LightingSettings::SetNight(bool on) {
    isNight = on;
    // With a positive blend time only the target changes here and onUpdate does the rest.
    // Otherwise the light switches within this call.
    if (blendTime <= 0) {
        amount_ = on ? 1.0f : 0.0f;
        apply();
    }
}

void LightingSettings::onCreate() {
    // Starts at the chosen end with no blend. Since apply is not called, and onUpdate returns
    // early at the target, neither writes to the scene until isNight changes.
    amount_ = isNight ? 1.0f : 0.0f;
}

void LightingSettings::onUpdate() {
    float target = isNight ? 1.0f : 0.0f;
    // Exact comparison works because the min and max below land precisely on the target.
    if (amount_ == target) return;
    // Unscaled: the light still changes behind a pause window.
    float step = blendTime > 0 ? time().unscaledDeltaTime / blendTime : 1.0f;
    // A change of mind halfway turns back from the current amount. With a blend time of 2, a frame
    // of 0.1 moves it by 0.05.
    amount_ = amount_ < target ? std::min(target, amount_ + step) : std::max(target, amount_ - step);
    apply();
}

void LightingSettings::apply() {
    LightSet s = current();
    Light* light = nullptr;
    if (GameObject* o = sun.get()) light = o->get<Light>();
    // Also reached when the chosen sun object exists but has no Light.
    if (!light) light = Light::sun(world());
    if (light) {
        light->colour = s.sunColour;
        light->intensity = s.sunIntensity;
        light->transform().setRotation(quatFromEuler(s.sunAngles));
    }
    if (RenderSettings* rs = RenderSettings::current(world())) {
        rs->ambient = s.ambient;
        rs->fog = s.fog;
        rs->fogColour = s.fogColour;
        rs->fogStart = s.fogStart;
        rs->fogEnd = s.fogEnd;
    }
    // Orthographic cameras keep their own background.
    for (Camera* c : world().findAll<Camera>())
        if (!c->orthographic) c->background = s.sky;
}

} // namespace ape
