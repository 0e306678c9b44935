#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind { NextFrame, Seconds, SecondsRealtime, EndOfFrame, FixedUpdate, Until };

struct RoutineWait {
    WaitKind kind = WaitKind::NextFrame;
    double until = 0.0;  // Seconds: scaled time; SecondsRealtime: unscaled time
    uint64_t frame = 0;  // the frame in which the routine suspended
    std::function<bool()> condition;
};

// The return type of a timed routine: `Routine Blink() { co_await WaitForSeconds(1); ... }`.
// Start it with Behaviour::StartCoroutine; it runs at once up to its first wait.
class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    ~Routine() {
        if (h_) h_.destroy();
    }
    Handle release() { return std::exchange(h_, {}); }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle h_;
};

// Identifies a started routine for StopCoroutine and for waiting on it.
struct Coroutine {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const Coroutine&) const = default;
};

namespace detail {
void SuspendRoutine(Routine::Handle h, RoutineWait wait);
double CurrentTime();
double CurrentUnscaledTime();
bool RoutineRunning(Coroutine c);
}  // namespace detail

struct WaitAwaiterBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};

// Resumes in the frame whose time has reached now + seconds (scaled time), never the same frame.
struct WaitForSeconds : WaitAwaiterBase {
    explicit WaitForSeconds(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) const {
        detail::SuspendRoutine(h, {WaitKind::Seconds, detail::CurrentTime() + seconds, 0, {}});
    }
};

struct WaitForSecondsRealtime : WaitAwaiterBase {
    explicit WaitForSecondsRealtime(float s) : seconds(s) {}
    float seconds;
    void await_suspend(Routine::Handle h) const {
        detail::SuspendRoutine(h, {WaitKind::SecondsRealtime, detail::CurrentUnscaledTime() + seconds, 0, {}});
    }
};

// One frame: resumes after the next frame's Update.
struct NextFrame : WaitAwaiterBase {
    void await_suspend(Routine::Handle h) const { detail::SuspendRoutine(h, {WaitKind::NextFrame, 0, 0, {}}); }
};

// Resumes after this frame's rendering, before deferred destroys.
struct WaitForEndOfFrame : WaitAwaiterBase {
    void await_suspend(Routine::Handle h) const { detail::SuspendRoutine(h, {WaitKind::EndOfFrame, 0, 0, {}}); }
};

// Resumes after the next fixed step's physics.
struct WaitForFixedUpdate : WaitAwaiterBase {
    void await_suspend(Routine::Handle h) const { detail::SuspendRoutine(h, {WaitKind::FixedUpdate, 0, 0, {}}); }
};

// Checked each frame after Update, from the next frame on.
struct WaitUntil : WaitAwaiterBase {
    explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    void await_suspend(Routine::Handle h) const { detail::SuspendRoutine(h, {WaitKind::Until, 0, 0, predicate}); }
};

struct WaitWhile : WaitAwaiterBase {
    explicit WaitWhile(std::function<bool()> p) : predicate(std::move(p)) {}
    std::function<bool()> predicate;
    void await_suspend(Routine::Handle h) const {
        auto p = predicate;
        detail::SuspendRoutine(h, {WaitKind::Until, 0, 0, [p] { return !p(); }});
    }
};

// Waits until another started routine has finished or been stopped.
struct WaitForRoutine : WaitAwaiterBase {
    explicit WaitForRoutine(Coroutine c) : routine(c) {}
    Coroutine routine;
    void await_suspend(Routine::Handle h) const {
        Coroutine c = routine;
        detail::SuspendRoutine(h, {WaitKind::Until, 0, 0, [c] { return !detail::RoutineRunning(c); }});
    }
};

}  // namespace engine
