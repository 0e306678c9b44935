#include "engine/platform/Vibration.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

void HapticsDevice::Vibrate(int milliseconds) {
    Clock& c = Runtime::current().clock();
    requests_.push_back({c.frameCount, c.time, std::max(0, milliseconds)});
    onVibrate.Raise(milliseconds);
}

void Vibration::Vibrate(int milliseconds) {
    if (auto* d = Runtime::current().module<HapticsDevice>()) d->Vibrate(milliseconds);
}

}  // namespace engine
