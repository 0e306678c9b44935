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
        int viewFeedback = -1;  // the view's feedback constant for a view haptic; -1 for a plain vibration
    };
    void Vibrate(int milliseconds);
    // The platform view's own short feedback (a key tap); recorded with its constant.
    bool PerformViewHaptic(int feedbackConstant);
    const std::vector<Request>& requests() const { return requests_; }
    Event<int> onVibrate;

private:
    std::vector<Request> requests_;
};

// A plain (not patterned) vibration of the given length.
struct Vibration {
    static void Vibrate(int milliseconds);
};

// The feedback kinds a platform view knows; only the key tap is used.
struct HapticFeedbackConstants {
    static constexpr int VIRTUAL_KEY = 1;
};

// The running game's view: its haptic call answers whether the feedback was given.
struct PlayerView {
    static bool PerformHapticFeedback(int feedbackConstant);
};

}  // namespace engine
