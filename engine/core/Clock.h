#pragma once
#include <cstdint>

namespace engine {

// The runtime's clock. Headless runs use a fixed frame time so the same input gives the same log.
class Clock {
public:
    double frameTime = 1.0 / 60.0;  // fixed-clock frame length (unscaled)
    bool fixedClock = true;

    float timeScale = 1.0f;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;
    int targetFrameRate = -1;

    // Frame values.
    double time = 0.0;          // scaled time at the start of this frame
    double unscaledTime = 0.0;
    float deltaTime = 0.0f;     // scaled
    float unscaledDeltaTime = 0.0f;
    uint64_t frameCount = 0;

    // Fixed-step values.
    double fixedTime = 0.0;
    bool inFixedStep = false;
    double accumulator = 0.0;

    // Starts a frame; `measuredSeconds` is used when the clock is not fixed.
    void BeginFrame(double measuredSeconds = 0.0);
    // Number of fixed steps owed this frame (capped by maximumDeltaTime).
    int TakeFixedSteps();
};

// Engine-vocabulary facade over the current runtime's clock.
struct Time {
    static float deltaTime();  // the fixed step length inside FixedUpdate and physics callbacks
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void set_fixedDeltaTime(float v);
    static float timeScale();
    static void set_timeScale(float v);
    static float time();  // fixedTime inside a fixed step
    static double timeAsDouble();
    static float fixedTime();
    static float unscaledTime();
    static float realtimeSinceStartup();
    static int frameCount();
    static float maximumDeltaTime();
    static bool inFixedTimeStep();
};

}  // namespace engine
