/*
 * Checks the frame clock: how scaled time, unscaled time and fixed steps advance together, how a
 * long frame is capped, and where the fixed step length comes from. A StepCounter component
 * samples the clock from inside its callbacks, and the tests compare its totals with the clock's
 * state after a run. Time settings are changed after the world is built and before its frames run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;

namespace {

// Counts fixed steps and what the clock says inside them.
class StepCounter : public Behaviour {
public:
    int fixedSteps = 0, updates = 0;
    // Each flag gathers over the whole run, so a single wrong callback flips it for good. With no
    // fixed step at all, as in the paused case, the first three simply stay true.
    bool deltaWasFixedStep = true, timeWasFixedTime = true, flaggedInStep = true, flaggedOutsideStep = false;
    void FixedUpdate() override {
        ++fixedSteps;
        // Compared exactly: within a fixed step, deltaTime must be the fixed step itself, not a
        // value close to it.
        deltaWasFixedStep = deltaWasFixedStep && Time::deltaTime() == Time::fixedDeltaTime();
        timeWasFixedTime = timeWasFixedTime && Time::time() == Time::fixedTime();
        flaggedInStep = flaggedInStep && Time::inFixedTimeStep();
    }
    void Update() override {
        ++updates;
        flaggedOutsideStep = flaggedOutsideStep || Time::inFixedTimeStep();
    }
};

// Expected steps are frames / 60 * scale / step: 60 frames at double speed are 2 s, and 2 / 0.02 =
// 100. Updates follow the frame count whatever the scale.
TEST(TimeTest, FixedStepsFollowScaledTime) {
    struct Case {
        const char* what;
        float timeScale;
        float fixedStep;
        int frames;
        int steps;
        double time;
    };
    const std::vector<Case> cases = {
        {"normal speed", 1.0f, 0.02f, 60, 50, 1.0},
        {"half speed", 0.5f, 0.02f, 60, 25, 0.5},
        {"double speed", 2.0f, 0.02f, 60, 100, 2.0},
        {"paused", 0.0f, 0.02f, 60, 0, 0.0},
        {"finer step", 1.0f, 0.01f, 60, 100, 1.0},
        // 0.05f is a little over 0.05: a second must still give its 20 steps.
        {"coarser step", 1.0f, 0.05f, 60, 20, 1.0},
        {"ten seconds", 1.0f, 0.02f, 600, 500, 10.0},
    };
    for (const Case& c : cases) {
        zorvan::test::TestWorld w;
        auto* counter = w.Create("clock")->AddComponent<StepCounter>();
        Time::set_timeScale(c.timeScale);
        Time::set_fixedDeltaTime(c.fixedStep);
        w.Frames(c.frames);
        EXPECT_EQ(counter->fixedSteps, c.steps) << c.what;
        EXPECT_EQ(counter->updates, c.frames) << c.what;
        EXPECT_NEAR(Time::time(), c.time, 1e-4) << c.what;
        EXPECT_NEAR(Time::unscaledTime(), c.frames / 60.0, 1e-4) << c.what;
        // Read between frames, deltaTime is the last frame's scaled length again, for example
        // 1/120 s at half speed, and no longer the fixed step seen in FixedUpdate.
        EXPECT_NEAR(Time::deltaTime(), c.timeScale / 60.0f, 1e-6f) << c.what;
        EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 60.0f, 1e-6f) << c.what;
        EXPECT_EQ(Time::frameCount(), c.frames) << c.what;
        EXPECT_TRUE(counter->deltaWasFixedStep) << c.what;
        EXPECT_TRUE(counter->timeWasFixedTime) << c.what;
        EXPECT_TRUE(counter->flaggedInStep) << c.what;
        EXPECT_FALSE(counter->flaggedOutsideStep) << c.what;
    }
}

// The cap limits the time a frame adds, and only whole steps run: 0.1 / 0.02 gives 5, and 0.05 /
// 0.02 = 2.5 gives 2.
TEST(TimeTest, MaximumDeltaTimeCapsALongFrame) {
    struct Case {
        float maximumDeltaTime;
        double measured;
        int steps;
    };
    const std::vector<Case> cases = {
        {1.0f / 3.0f, 2.0, 16},  // 0.333 s of 0.02 s steps
        {0.1f, 2.0, 5},
        {0.1f, 0.05, 2},  // under the cap: the measured time counts
    };
    for (const Case& c : cases) {
        zorvan::test::TestWorld w;
        auto* counter = w.Create("clock")->AddComponent<StepCounter>();
        w.rt().clock().maximumDeltaTime = c.maximumDeltaTime;
        // Makes the clock use the duration passed to Step.
        w.rt().clock().fixedClock = false;
        w.rt().Step(0.0);  // the first measured frame counts as one nominal frame
        // Clears the 1/60 s left from the first frame. Otherwise the 0.05 s case would have about
        // 0.067 s to spend and run 3 steps.
        w.rt().clock().accumulator = 0.0;
        const int before = counter->fixedSteps;
        w.rt().Step(c.measured);
        EXPECT_EQ(counter->fixedSteps - before, c.steps) << "cap " << c.maximumDeltaTime << ", frame " << c.measured;
        EXPECT_NEAR(Time::deltaTime(), std::min<double>(c.measured, c.maximumDeltaTime), 1e-6);
    }
}

// The requested 0.5 s are unscaled, 30 frames of 1/60 s. Scaled time stands still at scale 0 and
// would never get there.
TEST(TimeTest, StepSecondsAdvancesUnscaledTimeEvenWhenPaused) {
    zorvan::test::TestWorld w;
    Time::set_timeScale(0.0f);
    w.Seconds(0.5);
    EXPECT_EQ(Time::frameCount(), 30);
    EXPECT_EQ(Time::time(), 0.0f);
}

TEST(TimeTest, ProjectSettingsSetTheFixedStep) {
    zorvan::test::TempDir assets;
    // Written before the world is built, since the world is given this folder in its constructor.
    // One second at 0.04 s a step then makes 25 steps.
    assets.Write("ProjectSettings.json", R"({"fixedTimestep": 0.04})");
    zorvan::test::TestWorld w(assets.path());
    auto* counter = w.Create("clock")->AddComponent<StepCounter>();
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.04f);
    w.Frames(60);
    EXPECT_EQ(counter->fixedSteps, 25);
}

}  // namespace
