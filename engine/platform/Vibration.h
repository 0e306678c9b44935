#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

// The platform's vibration back end. Every request is recorded (tests read them); the desktop
// renderer listens and shakes the view briefly.
class HapticsDevice final : public RuntimeModule {
public:
    struct Request {
        uint64_t frame;
        double time;
        int milliseconds;
    };
    void Vibrate(int milliseconds);
    const std::vector<Request>& requests() const { return requests_; }
    Event<int> onVibrate;

private:
    std::vector<Request> requests_;
};

// A plain (not patterned) vibration of the given length.
struct Vibration {
    static void Vibrate(int milliseconds);
};

}  // namespace engine
