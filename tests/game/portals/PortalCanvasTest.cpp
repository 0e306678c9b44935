// A portal's local canvas: shown with a grow from nothing over 0.2 s, hidden at once.
#include "Scripts/Zorvan/PortalCanvasController.h"
#include "engine/ui/Canvas.h"
#include "tests/game/flow/FlowWorld.h"

namespace zorvan::test::flow {
namespace {

// Both pointers stay null when the scene does not load, which is why the tests assert the canvas
// before using anything else. They point into objects of the loaded world, so they must not
// outlive w.
struct CanvasScene {
    TestWorld w{FlowAssets()};
    PortalCanvasController* controller = nullptr;
    engine::Canvas* canvas = nullptr;
    CanvasScene() {
        if (!w.Load("Scenes/PortalCanvas.json")) return;
        controller = engine::Object::FindObjectOfType<PortalCanvasController>();
        canvas = controller->localCanvas.get();
    }
    float scale() const { return canvas->transform()->localScale().x; }
    // Counts the routines of the whole runtime. The tests can read it as the number of running
    // grows because this scene has no other routine going.
    size_t routines() { return w.rt().routines().count(); }
};

TEST(PortalCanvas, ControllerEnablesItsCanvasAndHidesItWhenDisabled) {
    CanvasScene s;
    ASSERT_NE(s.canvas, nullptr);
    EXPECT_TRUE(s.canvas->enabled()) << "the file has it off; creation turns it on";
    s.controller->set_enabled(false);
    EXPECT_FALSE(s.canvas->enabled());
    s.controller->set_enabled(true);
    s.controller->ShowLocalCanvas(false);
    EXPECT_FALSE(s.canvas->enabled());
    EXPECT_EQ(s.routines(), 0u) << "hiding starts nothing";
}

TEST(PortalCanvas, ShowingStartsAtZeroAndGrowsForTwoTenthsOfASecond) {
    CanvasScene s;
    ASSERT_NE(s.canvas, nullptr);
    s.controller->ShowLocalCanvas(false);
    // Full size beforehand, so the zero checked below must have been written by the show itself.
    s.canvas->transform()->set_localScale({1, 1, 1});
    s.controller->ShowLocalCanvas(true);
    EXPECT_TRUE(s.canvas->enabled());
    EXPECT_EQ(s.canvas->transform()->localScale(), Vector3(0, 0, 0)) << "the first scale is written at once";
    std::vector<float> scales;
    int frames = 0;
    // The cap of 60 turns a grow that never ends into a failed frame count instead of a hang.
    while (s.routines() > 0 && frames < 60) {
        s.w.Frames(1);
        ++frames;
        scales.push_back(s.scale());
    }
    // 0.2 s at 60 frames a second is 12 frames; a thirteenth allows for rounding in the summed
    // frame times.
    EXPECT_GE(frames, 12);
    EXPECT_LE(frames, 13) << "the grow ran past 0.2 s and a frame";
    for (size_t i = 1; i < scales.size(); ++i) EXPECT_GE(scales[i], scales[i - 1]);
    const float last = scales.back();
    EXPECT_LT(last, 1.0f) << "the routine never writes the full size";
    // One frame adds (1/60) / 0.2, about 0.083, so the last value written is at least about 0.917.
    EXPECT_GE(last, 1.0f - (1.0f / 60.0f) / 0.2f - 1e-4f);
    const Vector3 v = s.canvas->transform()->localScale();
    EXPECT_EQ(v.y, last);
    EXPECT_EQ(v.z, last);
    s.w.Frames(5);
    EXPECT_EQ(s.scale(), last);
}

// The show writes zero, and the one frame after it already uses up the whole 0.2 s, so the routine
// ends before it writes a larger scale.
TEST(PortalCanvas, AFrameOfTwoTenthsEndsTheGrowAtZero) {
    CanvasScene s;
    ASSERT_NE(s.canvas, nullptr);
    s.w.rt().clock().frameTime = 0.2;
    s.w.Frames(1);  // the frame time the show sees
    s.controller->ShowLocalCanvas(true);
    EXPECT_EQ(s.scale(), 0.0f);
    s.w.Frames(1);
    EXPECT_EQ(s.routines(), 0u);
    s.w.Frames(3);
    EXPECT_EQ(s.scale(), 0.0f);
}

// Hiding does not stop a grow; showing again starts a second one beside it.
TEST(PortalCanvas, OverlappingShowsRunTwoGrows) {
    CanvasScene s;
    ASSERT_NE(s.canvas, nullptr);
    s.controller->ShowLocalCanvas(true);
    s.w.Frames(3);
    s.controller->ShowLocalCanvas(false);
    const float hiddenAt = s.scale();
    s.w.Frames(2);
    EXPECT_FALSE(s.canvas->enabled());
    EXPECT_GT(s.scale(), hiddenAt) << "the grow stopped when the canvas was hidden";
    EXPECT_EQ(s.routines(), 1u);

    s.controller->ShowLocalCanvas(true);
    EXPECT_EQ(s.scale(), 0.0f);
    EXPECT_EQ(s.routines(), 2u);
    int bothRunning = 0;
    while (s.routines() == 2 && bothRunning < 60) s.w.Frames(1), ++bothRunning;
    // Five of the first grow's 12 frames have passed, three shown and two hidden, so about seven
    // are left.
    EXPECT_GE(bothRunning, 6);
    EXPECT_LE(bothRunning, 8) << "the first grow should end 0.2 s after its own start";
    int secondAlone = 0;
    while (s.routines() == 1 && secondAlone < 60) s.w.Frames(1), ++secondAlone;
    EXPECT_EQ(s.routines(), 0u);
    // The second grow is timed from its own show, so it takes the usual 12 or 13 frames whatever
    // the first one does.
    EXPECT_GE(bothRunning + secondAlone, 12);
    EXPECT_LE(bothRunning + secondAlone, 13);
    EXPECT_LT(s.scale(), 1.0f);
    EXPECT_GT(s.scale(), 0.9f);
}

}  // namespace
}  // namespace zorvan::test::flow
