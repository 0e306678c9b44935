// A UI rectangle stretched over the screen's safe area.
#include <gtest/gtest.h>

#include "Scripts/Features/SafeArea.h"
#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// Checks that a panel's anchors become the edges of the safe area divided by the screen size. Each
// case sets the screen, builds a panel and reads the anchors without running a frame, so the
// screen and the rectangle have to be in place before SafeArea is added.
TEST(SafeArea, AnchorsAreTheSafeAreaAsFractionsOfTheScreen) {
    struct Case {
        const char* name;
        Vector2 screen;
        Rect safe;  // empty: the device has no cut-outs
        Vector2 min, max;
    };
    // The maximum anchor is position plus size: (68 + 1784) / 1920 for the notch case and (96 +
    // 2208) / 2400 = 0.96 for the landscape one. An empty safe area counts as the whole screen, 0
    // to 1.
    const std::vector<Case> cases = {
        {"the whole screen", {540, 960}, Rect(), {0, 0}, {1, 1}},
        {"a notch above, a bar below", {1080, 1920}, Rect(0, 68, 1080, 1784), {0, 68.0f / 1920}, {1, 1852.0f / 1920}},
        {"a landscape phone's rounded sides", {2400, 1080}, Rect(96, 0, 2208, 1080), {0.04f, 0}, {0.96f, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Screen::SetResolution(static_cast<int>(c.screen.x), static_cast<int>(c.screen.y));
        Screen::SetSafeArea(c.safe);
        GameObject* panel = w.Create("Panel");
        auto* rect = panel->AddComponent<RectTransform>();
        panel->AddComponent<SafeArea>();
        EXPECT_NEAR(rect->anchorMin.x, c.min.x, 1e-6f);
        EXPECT_NEAR(rect->anchorMin.y, c.min.y, 1e-6f);
        EXPECT_NEAR(rect->anchorMax.x, c.max.x, 1e-6f);
        EXPECT_NEAR(rect->anchorMax.y, c.max.y, 1e-6f);
    }
}

TEST(SafeArea, WithoutARectangleItSaysSo) {
    TestWorld w;
    GameObject* plain = w.Create("Plain");
    plain->AddComponent<SafeArea>();
    w.Frames(1);
    EXPECT_EQ(w.log.Count("SafeArea on \"Plain\": needs a RectTransform on its object"), 1u);
}

}  // namespace
