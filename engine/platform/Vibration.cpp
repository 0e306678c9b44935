#include "engine/platform/Vibration.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

void HapticsDevice::Vibrate(int milliseconds) {
    Clock& c = Runtime::current().clock();
    requests_.push_back({c.frameCount, c.time, std::max(0, milliseconds)});
    onVibrate.Raise(milliseconds);
}

bool HapticsDevice::PerformViewHaptic(int feedbackConstant) {
    // A view tap is a short pulse; the desktop shows it as the lightest shake.
    constexpr int kTapMs = 10;
    Clock& c = Runtime::current().clock();
    requests_.push_back({c.frameCount, c.time, kTapMs, feedbackConstant});
    onVibrate.Raise(kTapMs);
    return true;
}

void Vibration::Vibrate(int milliseconds) {
    if (auto* d = Runtime::current().module<HapticsDevice>()) d->Vibrate(milliseconds);
}

}  // namespace engine

namespace engine {

bool PlayerView::PerformHapticFeedback(int feedbackConstant) {
    auto* d = Runtime::current().module<HapticsDevice>();
    return d && d->PerformViewHaptic(feedbackConstant);
}

}  // namespace engine
