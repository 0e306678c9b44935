#pragma once
#include <exception>
#include <utility>

namespace engine {

class Object;

namespace detail {
// Logs a failure inside a callback of `target` ("Update", "event", ...), naming the field when a Ref was absent.
void ReportCallbackFailure(const Object* target, const char* callback, std::exception_ptr error);
}  // namespace detail

// Runs one callback into game code; a fault abandons this callback only, never the frame.
template <class F>
void CallGuarded(const Object* target, const char* callback, F&& f) {
    try {
        std::forward<F>(f)();
    } catch (...) {
        detail::ReportCallbackFailure(target, callback, std::current_exception());
    }
}

}  // namespace engine
