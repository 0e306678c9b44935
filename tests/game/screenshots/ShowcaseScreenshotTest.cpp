// The feature showcases played with their own scripted input, as a level designer sees them: the
// switch flips its two sets, the recorded fists punch in turns with the right first, and the
// stream leaves spills on the table but none on the drain.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/GameTypes.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

using namespace engine;

const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";

struct Showcase {
    std::unique_ptr<gl::OffscreenSession> session;
    std::string why;

    explicit Showcase(const std::string& name) {
        RegisterGameTypes();
        session = OpenSession(kAssets, 540, 960, why);
        if (!session) return;
        if (!session->LoadScene("Showcase/" + name, why) ||
            !session->PlayInput(kAssets + "/Scenes/Showcase/" + name + ".input.txt", why))
            session.reset();
    }
    bool noGl() const { return !session && why.rfind("no GL", 0) == 0; }
    double now() const { return session->runtime().clock().unscaledTime; }
    // The picture of the frame that ends at `t` seconds of the scene, as `zorvan screenshot --at` takes it.
    gl::Picture At(double t) {
        session->Advance(t - now() - session->runtime().clock().frameTime);
        return session->Capture();
    }
};

#define OPEN_SHOWCASE(var, name)                   \
    Showcase var(name);                            \
    if (var.noGl()) GTEST_SKIP() << var.why;       \
    ASSERT_TRUE(var.session) << var.why

// The share of a square's pixels in any of `hues`.
float ShareOf(const gl::Picture& p, Vector2 at, int r, std::initializer_list<Hue> hues) {
    int in = 0, n = 0;
    for (int y = static_cast<int>(at.y) - r; y <= static_cast<int>(at.y) + r; ++y)
        for (int x = static_cast<int>(at.x) - r; x <= static_cast<int>(at.x) + r; ++x) {
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            ++n;
            const Hue h = Classify(p.At(x, y));
            for (Hue want : hues) in += h == want;
        }
    return n ? static_cast<float>(in) / static_cast<float>(n) : 0.0f;
}

TEST(ShowcaseScreenshot, TheSwitchFlipsItsTwoSetsAndItsCallbackSwitchesTheFirstOff) {
    OPEN_SHOWCASE(s, "Switch");
    const float xs[] = {-2.6f, 0.0f, 2.6f};
    const struct Step {
        double at;
        const char* after;
        bool red, green;
    } steps[] = {
        {0.5, "the start", true, false},
        {1.5, "FLIP", false, true},
        {2.5, "BACK", true, false},
        {3.5, "OFF", false, false},
    };
    for (const Step& step : steps) {
        const gl::Picture p = s.At(step.at);
        for (float x : xs) {
            const auto red = WorldToScreen(Vector3(x, 4.2f, 0));
            const auto green = WorldToScreen(Vector3(x, 0.8f, -0.3f));
            ASSERT_TRUE(red && green);
            EXPECT_EQ(Dominant(p, *red).dominant == Hue::Red, step.red) << "red block at x " << x << " after " << step.after;
            EXPECT_EQ(Dominant(p, *green).dominant == Hue::Green, step.green) << "green sphere at x " << x << " after " << step.after;
        }
    }
}

TEST(ShowcaseScreenshot, TheRecordedFistsPunchInTurnsTheRightFirst) {
    OPEN_SHOWCASE(s, "Punch");
    const Vector3 leftRest(-1, 1.6f, 0), rightRest(1, 1.6f, 0);
    auto fist = [](const char* hand) { return GameObject::Find(hand)->transform()->position(); };
    auto away = [&](const char* hand, Vector3 rest) { return Vector3::Distance(fist(hand), rest) > 0.05f; };

    // Mid-drag the left fist follows its handle; the right waits at rest.
    gl::Picture p = s.At(0.8);
    EXPECT_TRUE(away("LeftHand", leftRest));
    ExpectColours(p,
                  {{"the dragged left fist", WorldToScreen(fist("LeftHand") + Vector3(0, 0, -0.3f)), Hue::Blue},
                   {"the right fist at rest", WorldToScreen(rightRest + Vector3(0, 0, -0.3f)), Hue::Red}},
                  "while the left is recorded");
    // Let go, the left fist is back at its start and stays there while only it is recorded.
    s.At(1.4);
    EXPECT_FALSE(away("LeftHand", leftRest)) << "released, the left fist returns to where its path began";

    // The right is recorded from 1.5 to 2.1 s; from then the first fist to move must be the right.
    s.At(2.1);
    const char* first = nullptr;
    for (int frame = 0; frame < 90 && !first; ++frame) {
        s.session->AdvanceFrames(1);
        if (away("LeftHand", leftRest)) first = "left";
        if (away("RightHand", rightRest)) first = first ? "both" : "right";
    }
    ASSERT_TRUE(first) << "no fist moved after both were recorded";
    EXPECT_STREQ(first, "right");

    p = s.At(2.5);
    EXPECT_TRUE(away("RightHand", rightRest));
    EXPECT_FALSE(away("LeftHand", leftRest));
    ExpectColours(p,
                  {{"the punching right fist", WorldToScreen(fist("RightHand") + Vector3(0, 0, -0.3f)), Hue::Red},
                   {"the left fist waiting", WorldToScreen(leftRest + Vector3(0, 0, -0.3f)), Hue::Blue}},
                  "the right's turn");
    EXPECT_NE(Dominant(p, *WorldToScreen(rightRest + Vector3(0, 0, -0.3f))).dominant, Hue::Red) << "the right fist left its rest";

    // The right's turn ends at its start; then the left goes.
    p = s.At(3.2);
    EXPECT_FALSE(away("RightHand", rightRest));
    EXPECT_TRUE(away("LeftHand", leftRest));
    ExpectColours(p, {{"the punching left fist", WorldToScreen(fist("LeftHand") + Vector3(0, 0, -0.3f)), Hue::Blue}}, "the left's turn");
}

TEST(ShowcaseScreenshot, TheStreamLeavesSpillsOnTheTableButNoneOnTheDrain) {
    OPEN_SHOWCASE(s, "Spill");
    const Vector3 underJug(0.5f, 1.12f, 0), onDrain(1.75f, 1.12f, 0);
    const auto jugSpot = WorldToScreen(underJug), drainSpot = WorldToScreen(onDrain);
    ASSERT_TRUE(jugSpot && drainSpot);
    auto* spills = GameObject::Find("Spills")->GetComponent<ParticleSystem>();
    ASSERT_TRUE(spills);

    gl::Picture p = s.At(0.4);
    EXPECT_EQ(spills->particleCount(), 0) << "nothing poured yet";
    EXPECT_LT(ShareOf(p, *jugSpot, 6, {Hue::Orange, Hue::Red}), 0.1f) << "the bare table before the pour";

    // Well after STOP, when the last drops have landed: the spills stay where they fell.
    p = s.At(5.0);
    const int count = spills->particleCount();
    EXPECT_GT(count, 20) << "a few seconds of pouring leave many spills";
    EXPECT_GT(ShareOf(p, *jugSpot, 6, {Hue::Orange, Hue::Red}), 0.6f) << "the spills under the jug in the stream's colours";
    EXPECT_LT(ShareOf(p, *drainSpot, 6, {Hue::Orange, Hue::Red}), 0.05f) << "the drain wipes what lands on it";

    std::vector<Particle> marks;
    spills->GetParticles(marks);
    for (const Particle& m : marks) {
        EXPECT_NEAR(m.position.y, 1.1f, 0.02f) << "a spill lies on the table's top";
        EXPECT_LT(m.position.x, 1.0f) << "no spill is left on the drain";
    }
    s.At(8.0);
    EXPECT_EQ(spills->particleCount(), count) << "the spills outlast the pour";
}

}  // namespace
}  // namespace zorvan::test::render
