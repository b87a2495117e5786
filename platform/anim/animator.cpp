/*
 * Advances play times, fades and events for two kinds of component: Animator, a state machine
 * driven by named parameters, and Animation, a set of layered clips with weights and a queue. Both
 * join the world's AnimationSystem when first enabled, and its update calls advance on those that
 * are active. An advance moves time, fires the events crossed, then settles what plays next. Event
 * handlers run in the middle of that and may destroy the object or change its lists, so the code
 * checks liveness and looks entries up again afterwards.
 */
#include "platform/anim/animator.hpp"

#include "platform/log/log.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

namespace ape {

void AnimEvent::reflect(RecordBuilder<AnimEvent>& b) {
    b.field("time", &AnimEvent::time);
    b.field("method", &AnimEvent::method);
    b.field("intArg", &AnimEvent::intArg);
    b.field("floatArg", &AnimEvent::floatArg);
    b.field("stringArg", &AnimEvent::stringArg);
}
void AnimatorState::reflect(RecordBuilder<AnimatorState>& b) {
    b.field("name", &AnimatorState::name);
    b.field("clip", &AnimatorState::clip);
    b.field("length", &AnimatorState::length);
    b.field("loop", &AnimatorState::loop);
    b.field("speed", &AnimatorState::speed);
    b.field("next", &AnimatorState::next);
    b.field("events", &AnimatorState::events);
}
void AnimatorParameter::reflect(RecordBuilder<AnimatorParameter>& b) {
    b.field("name", &AnimatorParameter::name);
    b.field("type", &AnimatorParameter::type);
    b.field("value", &AnimatorParameter::value);
}
void AnimatorTransition::reflect(RecordBuilder<AnimatorTransition>& b) {
    b.field("from", &AnimatorTransition::from);
    b.field("to", &AnimatorTransition::to);
    b.field("parameter", &AnimatorTransition::parameter);
    b.field("mode", &AnimatorTransition::mode);
    b.field("threshold", &AnimatorTransition::threshold);
    b.field("exitTime", &AnimatorTransition::exitTime);
    b.field("duration", &AnimatorTransition::duration);
}
void BoneBinding::reflect(RecordBuilder<BoneBinding>& b) {
    b.field("bone", &BoneBinding::bone);
    b.field("object", &BoneBinding::object);
}
void AnimationClipInfo::reflect(RecordBuilder<AnimationClipInfo>& b) {
    b.field("name", &AnimationClipInfo::name);
    b.field("clip", &AnimationClipInfo::clip);
    b.field("length", &AnimationClipInfo::length);
    b.field("loop", &AnimationClipInfo::loop);
    b.field("wrapMode", &AnimationClipInfo::wrapMode);
    b.field("events", &AnimationClipInfo::events);
}

APE_REGISTER(Animator, t) {
    t.field("states", &Animator::states);
    t.field("parameters", &Animator::parameters);
    t.field("transitions", &Animator::transitions);
    t.field("defaultState", &Animator::defaultState);
    t.field("speed", &Animator::speed);
    t.field("humanoid", &Animator::humanoid);
    t.field("bones", &Animator::bones);
    t.field("applyRootMotion", &Animator::applyRootMotion);
    t.method("play", &Animator::playByName);
    t.method("crossFade", &Animator::crossFadeByName);
    t.method("setBool", &Animator::setBoolByName);
    t.method("setInt", &Animator::setIntByName);
    t.method("setFloat", &Animator::setFloatByName);
    t.method("setTrigger", &Animator::setTriggerByName);
}

APE_REGISTER(Animation, t) {
    t.field("clips", &Animation::clips);
    t.field("defaultClip", &Animation::defaultClip);
    t.field("playAutomatically", &Animation::playAutomatically);
    t.method("play", &Animation::playByName);
    t.method("crossFade", &Animation::crossFadeByName);
    t.method("playQueued", &Animation::playQueuedByName);
    t.method("stop", &Animation::stopAll);
}

namespace {

// Calls each event whose time lies in (from, to] on the object's behaviours (and those at 0 when a
// play starts); for looping clips the events of every cycle crossed. A little slack keeps frame
// times that add up to an event's time from missing it.
void fireEventsIn(GameObject& o, const std::vector<AnimEvent>& events, float length, bool loop, float from,
                  float to) {
    // Paused or backward play (to not beyond from) fires nothing.
    if (events.empty() || to <= from) return;
    if (!loop) {
        // A one-shot that has already reached its end does not fire its last events again;
        // otherwise the span is cut at the end, with a hair of room for an event placed exactly
        // there.
        if (from >= length) return;
        to = std::min(to, length + 1e-6f);
    }
    auto keep = o.liveness();
    // For length 2, from 1.5 and to 4.5, cycles 0 to 2 are visited; an event at 0.5 is tried at
    // 0.5, 2.5 and 4.5, and the last two fire.
    float cycleFrom = loop && length > 0 ? std::floor(from / length) : 0;
    float cycleTo = loop && length > 0 ? std::floor(to / length) : 0;
    for (float c = cycleFrom; c <= cycleTo; c += 1) {
        for (const AnimEvent& e : events) {
            float at = c * length + e.time;
            constexpr float slack = 1e-5f;
            // An event at time 0 would fail the "after from" test below, so the first step of a
            // play lets it through.
            bool starting = from == 0 && at <= slack;
            if (!starting && (at <= from + slack || at > to + slack)) continue;
            // A handler may have destroyed or deactivated the object, in which case the remaining
            // events are dropped.
            if (!keep->alive || !o.activeInHierarchy()) return;
            BoundArgs a;
            a.i = e.intArg;
            a.f = e.floatArg;
            a.s = e.stringArg;
            if (sendBound(o, e.method, a) == 0)
                log("AnimationEvent '", e.method, "' on object '", o.name, "' has no receiver!");
        }
    }
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Searches depth first, so a match deep under the first child wins over one directly under the
// second. With suffix set, the ending is compared ignoring case: "Rig_LeftHand" matches
// "lefthand".
GameObject* findBone(const GameObject& o, std::string_view name, bool suffix) {
    for (auto& c : o.childList()) {
        if (c->name == name) return c.get();
        if (suffix) {
            std::string n = lower(c->name), want = lower(name);
            if (n.size() >= want.size() && n.compare(n.size() - want.size(), want.size(), want) == 0)
                return c.get();
        }
        if (GameObject* f = findBone(*c, name, suffix)) return f;
    }
    return nullptr;
}

} // namespace

// ---- Animator

const AnimatorState* Animator::state(std::string_view name) const {
    for (auto& s : states)
        if (s.name == name) return &s;
    return nullptr;
}

const AnimatorState* Animator::currentState() const {
    return state(current_);
}

void Animator::onEnable() {
    if (!registered_) {
        registered_ = true;
        world().systemOrAdd<AnimationSystem>().add(*this);
    }
    // Parameters and the starting state are set up once, so disabling and enabling again resumes
    // the current state instead of restarting it.
    if (initialised_) return;
    initialised_ = true;
    for (auto& p : parameters) {
        types_[p.name] = p.type;
        // A value set by code before the first enable wins over the declared default.
        if (!values_.count(p.name)) values_[p.name] = p.value;
    }
    // A play call made before the first enable has already chosen a state, and it is kept.
    if (current_.empty()) {
        const AnimatorState* s =
            defaultState.empty() ? (states.empty() ? nullptr : &states.front()) : state(defaultState);
        if (s) enter(s, 0, 0);
    }
}

// Restarts the clock even if s is already the current state. With no previous state there is
// nothing to fade from, so the fade length is 0. s must not be null.
void Animator::enter(const AnimatorState* s, float normalizedTime, float fade) {
    previous_ = current_;
    current_ = s->name;
    time_ = normalizedTime * s->length;
    fadeTime_ = 0;
    fadeDuration_ = previous_.empty() ? 0 : std::max(0.0f, fade);
}

// Switches without a fade; an unknown name is logged and the current state goes on.
void Animator::play(std::string_view name, float normalizedTime) {
    const AnimatorState* s = state(name);
    if (!s) {
        log("Animator.play: state could not be found: ", name, " on ", gameObject().path());
        return;
    }
    enter(s, normalizedTime, 0);
}

void Animator::crossFade(std::string_view name, float duration, float normalizedTime) {
    const AnimatorState* s = state(name);
    if (!s) {
        log("Animator.crossFade: state could not be found: ", name, " on ", gameObject().path());
        return;
    }
    enter(s, normalizedTime, duration);
}

std::string Animator::currentStateName() const {
    return current_;
}

// Looping states count whole cycles, so 2.5 means halfway through the third; one-shots stop at 1.
// A missing state or a length of 0 gives 0, which also avoids the division.
float Animator::normalizedTime() const {
    const AnimatorState* s = currentState();
    if (!s || s->length <= 0) return 0;
    float n = time_ / s->length;
    return s->loop ? n : std::min(n, 1.0f);
}

// Weight of the current state against the previous one, growing as advance adds to fadeTime_;
// advance ends a fade by zeroing fadeDuration_.
float Animator::transitionWeight() const {
    if (!isInTransition()) return 1;
    return fadeTime_ / fadeDuration_;
}

void Animator::setBool(std::string_view n, bool v) {
    values_[std::string(n)] = v ? 1.0f : 0.0f;
    // Parameters of each type share one float map. try_emplace leaves a type declared earlier
    // alone, so setting a trigger parameter through here still lets a transition consume it.
    types_.try_emplace(std::string(n), ParamType::Bool);
}
void Animator::setInt(std::string_view n, int v) {
    values_[std::string(n)] = static_cast<float>(v);
    types_.try_emplace(std::string(n), ParamType::Int);
}
void Animator::setFloat(std::string_view n, float v) {
    values_[std::string(n)] = v;
    types_.try_emplace(std::string(n), ParamType::Float);
}
void Animator::setTrigger(std::string_view n) {
    values_[std::string(n)] = 1;
    // Unlike the other setters this overwrites the type, because advance clears only parameters
    // marked as triggers when a transition uses them.
    types_[std::string(n)] = ParamType::Trigger;
}
void Animator::resetTrigger(std::string_view n) {
    values_[std::string(n)] = 0;
}
// An unknown parameter reads as 0, so an unset bool is false and IfNot holds for it.
float Animator::param(std::string_view n) const {
    auto it = values_.find(n);
    return it == values_.end() ? 0.0f : it->second;
}
bool Animator::getBool(std::string_view n) const {
    return param(n) != 0;
}
int Animator::getInt(std::string_view n) const {
    // Rounds to nearest rather than cutting off: a stored 2.6 reads as 3.
    return static_cast<int>(std::lround(param(n)));
}
float Animator::getFloat(std::string_view n) const {
    return param(n);
}

bool Animator::conditionHolds(const AnimatorTransition& t) const {
    // Without a parameter the transition depends on time alone; advance has already checked that
    // the exit time was reached. A negative exit time with no parameter means it does not fire.
    if (t.parameter.empty()) return t.exitTime >= 0;
    float v = param(t.parameter);
    switch (t.mode) {
    case ConditionMode::If:
        return v != 0;
    case ConditionMode::IfNot:
        return v == 0;
    case ConditionMode::Greater:
        return v > t.threshold;
    case ConditionMode::Less:
        return v < t.threshold;
    case ConditionMode::Equals:
        return v == t.threshold;
    case ConditionMode::NotEqual:
        return v != t.threshold;
    }
    return false;
}

void Animator::fireEvents(const AnimatorState& s, float from, float to) {
    fireEventsIn(gameObject(), s.events, s.length, s.loop, from, to);
}

void Animator::advance(float dt) {
    // Parameters and the default state must exist before the first step, even if advance is called
    // before onEnable.
    if (!initialised_) onEnable();
    auto keep = liveness();
    if (isInTransition()) {
        fadeTime_ += dt;
        // A zero duration marks the fade as finished.
        if (fadeTime_ >= fadeDuration_) fadeDuration_ = 0;
    }
    if (const AnimatorState* s = currentState()) {
        float from = time_;
        time_ += dt * speed * s->speed;
        // Holds a one-shot at its end. Taking the larger of from and the length keeps a start
        // beyond the end from being pulled back.
        if (!s->loop && time_ > s->length) time_ = std::max(from, s->length);
        std::string name = s->name;
        fireEvents(*s, from, from + dt * speed * s->speed);
        if (!keep->alive) return;
        s = state(name); // an event may have changed the state list
        // Comparing with the saved name makes sure an event that switched state is not overridden
        // by this automatic follow-on.
        if (s && current_ == name && !s->loop && time_ >= s->length && !s->next.empty()) {
            if (const AnimatorState* n = state(s->next)) enter(n, 0, 0.1f);
        }
    }
    // List order is priority: the first transition that passes every test is taken, and at most
    // one per advance.
    for (const AnimatorTransition& t : transitions) {
        bool any = t.from.empty() || t.from == "Any";
        if (!any && t.from != current_) continue;
        // Keeps an "Any" transition whose condition stays true from restarting its own target
        // state each frame.
        if (t.to == current_) continue;
        // A negative exit time means no waiting. With 0.9 on a state of length 2, the transition
        // is held until 1.8 seconds.
        if (t.exitTime >= 0 && normalizedTime() < t.exitTime) continue;
        if (!conditionHolds(t)) continue;
        const AnimatorState* to = state(t.to);
        if (!to) continue;
        if (!t.parameter.empty()) {
            auto ty = types_.find(t.parameter);
            // A trigger is used up only when its transition is really taken; until then it stays
            // set and can fire later.
            if (ty != types_.end() && ty->second == ParamType::Trigger) values_[t.parameter] = 0;
        }
        enter(to, 0, t.duration);
        break;
    }
    // The inverse-kinematics pass, for behaviours that place hands and look targets.
    Value layer = Value::of(0);
    gameObject().sendMessage("OnAnimatorIK", layer);
}

// An explicit binding with a live object wins; otherwise the bone's enum name is searched for
// below this object.
GameObject* Animator::getBoneTransform(HumanBone bone) const {
    for (auto& b : bones)
        if (b.bone == bone && b.object) return b.object.get();
    const auto& names = EnumNames<HumanBone>::names();
    int i = static_cast<int>(bone);
    if (i < 0 || i >= static_cast<int>(names.size())) return nullptr;
    return getBoneTransform(names[i]);
}

// Tries the bindings first, then an exact object name, and only then a name ending, so that a
// loose match cannot hide an exact one.
GameObject* Animator::getBoneTransform(std::string_view boneName) const {
    const auto& names = EnumNames<HumanBone>::names();
    for (std::size_t k = 0; k < names.size(); ++k)
        if (names[k] == boneName)
            for (auto& b : bones)
                if (static_cast<std::size_t>(b.bone) == k && b.object) return b.object.get();
    if (GameObject* f = findBone(gameObject(), boneName, false)) return f;
    return findBone(gameObject(), boneName, true);
}

// ---- Legacy clips

const AnimationClipInfo* Animation::info(std::string_view name) const {
    for (auto& c : clips)
        if (c.name == name) return &c;
    return nullptr;
}

void Animation::ensureStates() {
    // Clips may be added by code after creation: new ones get states, old states keep their play state.
    for (auto& c : clips) {
        // as_const picks the lookup that only reads; the other overload calls ensureStates itself
        // and would recurse.
        if (std::as_const(*this).findState(c.name)) continue;
        AnimationState s;
        s.name = c.name;
        s.length = c.length;
        // A clip with the default wrap mode takes it from its loop flag; an explicit mode
        // overrides the flag.
        s.wrapMode =
            c.wrapMode == WrapMode::Default ? (c.loop ? WrapMode::Loop : WrapMode::Once) : c.wrapMode;
        // Growing the list can move its elements, so pointers from findState must not be kept
        // across a call that adds states.
        states_.push_back(s);
    }
}

AnimationState* Animation::findState(std::string_view name) {
    for (auto& s : states_)
        if (s.name == name) return &s;
    // Clips added since the last call get their state here on first lookup; the size test skips
    // that work when each clip already has one.
    if (info(name) && states_.size() < clips.size()) {
        ensureStates();
        for (auto& s : states_)
            if (s.name == name) return &s;
    }
    return nullptr;
}

const AnimationState* Animation::findState(std::string_view name) const {
    for (auto& s : states_)
        if (s.name == name) return &s;
    return nullptr;
}

void Animation::onCreate() {
    ensureStates();
}

void Animation::onEnable() {
    if (!registered_) {
        registered_ = true;
        world().systemOrAdd<AnimationSystem>().add(*this);
    }
    // Clips still enabled from before carry on, so enabling again does not restart them.
    if (playAutomatically && !isPlaying() && !clips.empty()) play();
}

void Animation::start(AnimationState& s) {
    s.enabled = true;
    s.time = 0;
    s.weight = 1;
    s.targetWeight = 1;
    s.fadeSpeed = 0;
}

bool Animation::play(std::string_view name) {
    ensureStates();
    // An empty name means the default clip, or the first clip if no default is set.
    std::string n(name.empty() ? (defaultClip.empty() && !clips.empty() ? clips.front().name : defaultClip)
                               : name);
    AnimationState* s = findState(n);
    if (!s) {
        log("The animation state ", n, " could not be played because it couldn't be found!");
        return false;
    }
    // Only clips on the same layer are stopped; other layers go on playing.
    for (auto& o : states_)
        if (&o != s && o.layer == s->layer) {
            o.enabled = false;
            o.weight = 0;
            o.time = 0;
        }
    // A clip that is already playing keeps its time, so calling play each frame does not restart
    // it; any fade on it is cancelled below at full weight.
    if (!s->enabled) start(*s);
    s->weight = 1;
    s->targetWeight = 1;
    s->fadeSpeed = 0;
    return true;
}

void Animation::crossFade(std::string_view name, float fade) {
    ensureStates();
    AnimationState* s = findState(name);
    if (!s) {
        log("The animation state ", name, " could not be played because it couldn't be found!");
        return;
    }
    // No fade time means a plain play, which also keeps 1 / fade from dividing by zero.
    if (fade <= 0) {
        play(name);
        return;
    }
    // A stopped clip enters at weight 0; one already playing keeps its time and ramps from its
    // present weight.
    if (!s->enabled) {
        s->enabled = true;
        s->time = 0;
        s->weight = 0;
    }
    s->targetWeight = 1;
    // Weight change per second: a fade of 0.25 gives 4, so full weight is reached in a quarter
    // second.
    s->fadeSpeed = 1 / fade;
    for (auto& o : states_)
        if (&o != s && o.layer == s->layer && o.enabled) {
            o.targetWeight = 0;
            o.fadeSpeed = 1 / fade;
        }
}

void Animation::playQueued(std::string_view name, QueueMode mode) {
    crossFadeQueued(name, 0, mode);
}

void Animation::crossFadeQueued(std::string_view name, float fade, QueueMode mode) {
    ensureStates();
    AnimationState* s = findState(name);
    if (!s) {
        log("The animation state ", name, " could not be queued because it couldn't be found!");
        return;
    }
    if (mode == QueueMode::PlayNow || !isPlaying()) {
        // Starts at once from its beginning; the others of its layer fade out (or stop).
        if (fade > 0) {
            // crossFade rewinds only a stopped clip, so it is marked stopped first to begin at 0.
            s->enabled = false;
            crossFade(name, fade);
        } else {
            play(name);
            // play leaves the time of a running clip alone, so it is rewound here.
            s->time = 0;
        }
        return;
    }
    // Waits until no clip on any layer is playing; a looping clip therefore holds the queue until
    // it is stopped or faded out.
    queue_.push_back({std::string(name), fade});
}

// Also empties the queue, or the next advance would start a waiting clip; stopping by name leaves
// the queue in place.
void Animation::stop() {
    for (auto& s : states_) {
        s.enabled = false;
        s.weight = 0;
        s.time = 0;
    }
    queue_.clear();
}

void Animation::stop(std::string_view name) {
    if (AnimationState* s = findState(name)) {
        s->enabled = false;
        s->weight = 0;
        s->time = 0;
    }
}

void Animation::rewind(std::string_view name) {
    if (AnimationState* s = findState(name)) s->time = 0;
}

bool Animation::isPlaying() const {
    return std::any_of(states_.begin(), states_.end(), [](const AnimationState& s) { return s.enabled; });
}

bool Animation::isPlaying(std::string_view name) const {
    const AnimationState* s = findState(name);
    return s && s->enabled;
}

void Animation::setLayer(std::string_view name, int l) {
    if (AnimationState* s = findState(name)) s->layer = l;
}

int Animation::layer(std::string_view name) const {
    const AnimationState* s = findState(name);
    return s ? s->layer : 0;
}

void Animation::setSpeed(std::string_view name, float sp) {
    if (AnimationState* s = findState(name)) s->speed = sp;
}

// Picks the highest layer, then the greatest weight within it; on a tie the earlier state stays.
// Empty if nothing with weight is playing.
std::string Animation::currentClip() const {
    const AnimationState* best = nullptr;
    for (auto& s : states_) {
        if (!s.enabled || s.weight <= 0) continue;
        if (!best || s.layer > best->layer || (s.layer == best->layer && s.weight > best->weight)) best = &s;
    }
    return best ? best->name : std::string();
}

void Animation::advance(float dt) {
    ensureStates();
    auto keep = liveness();
    // Walks by index and reads the size each round, since an event handler may add states and move
    // the list.
    for (std::size_t k = 0; k < states_.size(); ++k) {
        AnimationState& s = states_[k];
        if (!s.enabled) continue;
        float from = s.time;
        float to = from + dt * s.speed;
        s.time = to;
        std::string name = s.name;
        bool loop = s.wrapMode == WrapMode::Loop || s.wrapMode == WrapMode::PingPong;
        float length = s.length;
        if (const AnimationClipInfo* ci = info(name))
            fireEventsIn(gameObject(), ci->events, length, loop, from, to);
        if (!keep->alive) return;
        // Fetched again because the handlers may have made the earlier reference invalid.
        AnimationState& st = states_[k];
        if (st.fadeSpeed > 0) {
            float step = st.fadeSpeed * dt;
            // Steps toward the goal without passing it: at fade speed 4 and a 0.1 s frame, a
            // weight fading out goes 1, 0.6, 0.2, 0. Hitting the goal exactly is what ends the
            // fade below.
            st.weight = st.weight < st.targetWeight ? std::min(st.targetWeight, st.weight + step)
                                                    : std::max(st.targetWeight, st.weight - step);
            if (st.weight == st.targetWeight) st.fadeSpeed = 0;
            // A clip that has faded out is stopped and rewound, so it no longer holds up the
            // queue.
            if (st.weight <= 0 && st.targetWeight <= 0) {
                st.enabled = false;
                st.time = 0;
                continue;
            }
        }
        if (!loop && st.time >= st.length) {
            // ClampForever stays enabled on its last frame, so it still counts as playing and
            // blocks the queue; other one-shot modes stop and rewind.
            if (st.wrapMode == WrapMode::ClampForever) {
                st.time = st.length;
            } else {
                st.enabled = false;
                st.time = 0;
                st.weight = 0;
            }
        }
    }
    // Starts one queued entry per advance. It is copied and removed before it starts, so it cannot
    // be started twice.
    if (!queue_.empty() && !isPlaying()) {
        Queued q = queue_.front();
        queue_.erase(queue_.begin());
        if (q.fade > 0)
            crossFade(q.name, q.fade);
        else
            play(q.name);
    }
}

void AnimationSystem::update(World& w) {
    float dt = w.time().deltaTime;
    // Indexing instead of iterators lets handlers create animated objects during the loop without
    // breaking it.
    for (std::size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (a && a->isActiveAndEnabled()) a->advance(dt);
    }
    for (std::size_t i = 0; i < animations_.size(); ++i) {
        Animation* a = animations_[i].get();
        if (a && a->isActiveAndEnabled()) a->advance(dt);
    }
    // Destroyed components are dropped only after both loops, so no index shifts while they run.
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    std::erase_if(animations_, [](const Ref<Animation>& r) { return !r; });
}

} // namespace ape
