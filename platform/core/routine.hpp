#pragma once
// Timed routines as C++20 coroutines. A behaviour starts one with start(someRoutine(args)); the frame
// loop resumes it after the per-frame hooks once what it waits for has come:
//   co_await waitSeconds(0.5f);   // scaled time; 0 waits exactly one frame
//   co_await waitRealtime(1.0f);  // unscaled time
//   co_await nextFrame();
//   co_await waitUntil([&] { return done; });   // tested once per frame from the next frame on
//   co_await otherRoutine();      // runs the child at once and resumes when it ends
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace ape {

struct WaitState {
    enum class Type : std::uint8_t { None, Frame, Scaled, Unscaled, Until, Child };
    Type type = Type::None;
    double until = 0;        // clock value to reach (Scaled, Unscaled)
    std::uint64_t frame = 0; // frame of suspension; nothing resumes in the frame it suspended
    std::function<bool()> pred;
};

// The clocks a routine reads when it suspends; set by the scheduler around every resume.
struct RoutineClock {
    double scaled = 0;
    double unscaled = 0;
    std::uint64_t frame = 0;
};
RoutineClock& currentRoutineClock();

class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle h) noexcept {
            Handle parent = h.promise().parent;
            if (!parent) return std::noop_coroutine();
            parent.promise().child = {};
            parent.promise().wait = {};
            return parent;
        }
        void await_resume() noexcept {}
    };

    struct promise_type {
        WaitState wait;
        Handle child{};
        Handle parent{};
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    Handle release() { return std::exchange(h_, {}); }
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }

    // Awaiting a routine runs it as a child.
    bool await_ready() const noexcept { return !h_ || h_.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        h_.promise().parent = parent;
        parent.promise().child = h_;
        parent.promise().wait = {WaitState::Type::Child};
        return h_;
    }
    void await_resume() noexcept {}

  private:
    Handle h_{};
};

namespace detail {
struct TimedWait {
    float seconds;
    bool scaled;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& c = currentRoutineClock();
        auto& w = h.promise().wait;
        w.type = scaled ? WaitState::Type::Scaled : WaitState::Type::Unscaled;
        w.until = (scaled ? c.scaled : c.unscaled) + static_cast<double>(seconds);
        w.frame = c.frame;
    }
    void await_resume() const noexcept {}
};
struct FrameWait {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept {
        auto& w = h.promise().wait;
        w.type = WaitState::Type::Frame;
        w.frame = currentRoutineClock().frame;
    }
    void await_resume() const noexcept {}
};
struct UntilWait {
    std::function<bool()> pred;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) noexcept {
        auto& w = h.promise().wait;
        w.type = WaitState::Type::Until;
        w.frame = currentRoutineClock().frame;
        w.pred = std::move(pred);
    }
    void await_resume() const noexcept {}
};
} // namespace detail

inline detail::TimedWait waitSeconds(float s) {
    return {s, true};
}
inline detail::TimedWait waitRealtime(float s) {
    return {s, false};
}
inline detail::FrameWait nextFrame() {
    return {};
}
inline detail::UntilWait waitUntil(std::function<bool()> pred) {
    return {std::move(pred)};
}

} // namespace ape
