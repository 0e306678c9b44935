/*
 * Advances the frame clock and works out how many fixed steps each frame owes. BeginFrame adds the
 * scaled frame length to an accumulator, and TakeFixedSteps then pays it out in whole steps, so it
 * belongs after BeginFrame. The Time functions read the current runtime's clock, some switching to
 * fixed-step values while inFixedStep is set.
 */
#include "engine/core/Clock.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Runtime.h"

namespace engine {

void Clock::BeginFrame(double measuredSeconds) {
    double raw = fixedClock ? frameTime : std::max(0.0, measuredSeconds);
    raw = std::min<double>(raw, maximumDeltaTime);
    // The first measured frame has no earlier frame to measure against, so it takes the nominal
    // length.
    if (frameCount == 0 && !fixedClock) raw = frameTime;
    ++frameCount;
    unscaledDeltaTime = static_cast<float>(raw);
    deltaTime = static_cast<float>(raw * timeScale);
    unscaledTime += raw;
    time += raw * timeScale;
    // Scaled time feeds the steps, so a timeScale of 0 stops them too.
    accumulator += raw * timeScale;
}

int Clock::TakeFixedSteps() {
    if (fixedDeltaTime <= 0.0f) return 0;
    // A small tolerance keeps steps from coming a frame late through rounding: frame times add up
    // in double while the step length is a float (0.05f is a little over 0.05).
    const double eps = 1e-6;
    // With the defaults, 0.333 / 0.02 rounds up to 17 steps at most.
    int maxSteps = std::max(1, static_cast<int>(std::ceil(maximumDeltaTime / fixedDeltaTime)));
    int steps = 0;
    while (accumulator + eps >= fixedDeltaTime && steps < maxSteps) {
        accumulator -= fixedDeltaTime;
        ++steps;
    }
    // At the cap, a backlog of more than one step is dropped rather than carried into later
    // frames.
    if (steps == maxSteps && accumulator > fixedDeltaTime) accumulator = 0.0;
    // A step taken on the tolerance can leave a tiny negative remainder.
    if (accumulator < 0.0) accumulator = 0.0;
    return steps;
}

namespace {
Clock& C() { return Runtime::current().clock(); }
}  // namespace

float Time::deltaTime() { return C().inFixedStep ? C().fixedDeltaTime : C().deltaTime; }
float Time::unscaledDeltaTime() { return C().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return C().fixedDeltaTime; }
void Time::set_fixedDeltaTime(float v) { C().fixedDeltaTime = std::max(0.0001f, v); }
float Time::timeScale() { return C().timeScale; }
void Time::set_timeScale(float v) { C().timeScale = std::max(0.0f, v); }
float Time::time() { return static_cast<float>(C().inFixedStep ? C().fixedTime : C().time); }
double Time::timeAsDouble() { return C().inFixedStep ? C().fixedTime : C().time; }
float Time::fixedTime() { return static_cast<float>(C().fixedTime); }
float Time::unscaledTime() { return static_cast<float>(C().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(C().unscaledTime); }
int Time::frameCount() { return static_cast<int>(C().frameCount); }
float Time::maximumDeltaTime() { return C().maximumDeltaTime; }
bool Time::inFixedTimeStep() { return C().inFixedStep; }

}  // namespace engine
