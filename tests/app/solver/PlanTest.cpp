/*
 * Plans are checked as values, as trial scripts and as bytes. Angles, distance and swapping come
 * first, since comparing two plans depends on all three. Scripts are then checked through the
 * input parser or as exact text, and a plan is written to the wire and read back. The last case
 * moves a finished script later by whole frames without disturbing the rest of its text.
 */
#include <gtest/gtest.h>

#include "app/solver/Plan.h"
#include "engine/input/InputScript.h"

namespace {

using namespace zorvan::solver;

Plan TwoPortals(double ax, double ay, double aTurn, double bx, double by, double bTurn) {
    Plan p;
    p.a = {ax, ay, aTurn};
    p.b = {bx, by, bTurn};
    return p;
}

TEST(Plan, AnglesCompareAroundTheCircle) {
    struct Case {
        double a, b, difference;
    };
    // Results lie above -180 and go up to 180 inclusive, so opposite directions give +180 in
    // either order. For 10 and 350 the plain difference is -340, and one full turn added makes it
    // 20.
    const Case cases[] = {{10, 350, 20}, {350, 10, -20}, {180, 0, 180}, {0, 180, 180}, {720, 0, 0}, {-90, 90, 180}, {-10, 0, -10}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(AngleDifference(c.a, c.b), c.difference) << c.a << " vs " << c.b;
    EXPECT_DOUBLE_EQ(NormalizeDegrees(-30), 330);
    EXPECT_DOUBLE_EQ(NormalizeDegrees(360), 0);
}

TEST(Plan, DistanceIgnoresWhichPortalWasPlacedFirst) {
    const Plan p = TwoPortals(-3, 1, 0, 2, 5, 270);
    const Plan q = TwoPortals(2.2, 5, 275, -3, 1.1, 0);
    // The portals match crosswise: p.a and q.b are 0.1 apart, p.b and q.a are 0.2 apart and differ
    // by 5 degrees. The result is the largest of these gaps, not their sum, with 20 degrees worth
    // one unit.
    EXPECT_NEAR(PlanDistance(p, q), 0.25, 1e-9) << "the turn of 5 degrees counts a quarter unit, the larger gap";
    EXPECT_DOUBLE_EQ(PlanDistance(p, Swapped(p)), 0.0);
    Plan withMove = p;
    withMove.hasMove = true;
    EXPECT_GT(PlanDistance(p, withMove), 1e6) << "a plan with a move is no neighbour of one without";
}

TEST(Plan, SwappingExchangesPortalsAndTheMovedOne) {
    Plan p = TwoPortals(1, 2, 30, 3, 4, 60);
    p.hasMove = true;
    p.move.portal = 0;
    const Plan q = Swapped(p);
    EXPECT_DOUBLE_EQ(q.a.x, 3);
    EXPECT_DOUBLE_EQ(q.b.exitDeg, 30);
    // The move names its portal by index, so the index must flip with the swap or the move would
    // drag the other portal.
    EXPECT_EQ(q.move.portal, 1);
}

TEST(Plan, TrialScriptTapsPlaysAndMovesOnWholeFrames) {
    Plan p = TwoPortals(-1.5, 1.25, 90, 0.5, 4, 0);
    p.hasMove = true;
    // Index 1 means portal b, which is why the drag is expected to start at x 0.5. The delay after
    // Play comes next, then the target position.
    p.move = {1, 0.9, -3.5, 4.5};
    const std::string text = TrialScript(p);
    engine::InputScript script;
    std::string error;
    ASSERT_TRUE(engine::ParseInputScript(text, "trial", script, error)) << error << "\n" << text;
    ASSERT_EQ(script.events.size(), 4u) << text;
    EXPECT_EQ(script.events[0].kind, engine::ScriptEvent::Kind::Tap);
    EXPECT_FLOAT_EQ(script.events[0].point.value.x, -1.5f);
    EXPECT_EQ(script.events[2].point.element, "PlayButton");
    const engine::ScriptEvent& drag = script.events[3];
    EXPECT_EQ(drag.kind, engine::ScriptEvent::Kind::Drag);
    EXPECT_FLOAT_EQ(drag.point.value.x, 0.5f) << "the drag starts on the moved portal";
    EXPECT_FLOAT_EQ(drag.to.value.y, 4.5f);
    // 0.9 s is 54 frames after Play; the written time falls inside that frame, never the next.
    const double frame = (kTrialPlayAt + 54 * kFrameSeconds) * 60.0;
    EXPECT_LE(drag.time * 60.0, frame + 1e-9);
    // Together the two bounds allow a time after frame 53 and up to frame 54 counted from Play, so
    // rounding up to a whole frame gives 54.
    EXPECT_GT(drag.time * 60.0, frame - 1.0);
}

TEST(Plan, FewerPortalsTapLess) {
    Plan none;
    none.portals = 0;
    // The whole text is compared, so a script without portals holds the Play tap and nothing else,
    // not even a comment.
    EXPECT_EQ(TrialScript(none), "0.35 tap ui PlayButton\n");
    Plan one = TwoPortals(1, 1, 0, 2, 2, 0);
    one.portals = 1;
    EXPECT_EQ(TrialScript(one).find("2 2"), std::string::npos) << "the second portal is never tapped";
}

TEST(Plan, CrossesTheWireUnchanged) {
    Plan p = TwoPortals(-1.25, 2.5, 123.5, 4, -2, 359);
    p.hasMove = true;
    p.move = {0, 1.5, 2, 3};
    WireWriter w;
    Write(w, p);
    WireReader r(w.bytes());
    const Plan q = ReadPlan(r);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(Describe(q), Describe(p));
    // The descriptions compare the plan as text; the delay is compared as a number as well.
    EXPECT_DOUBLE_EQ(q.move.afterPlay, 1.5);
    const std::string shortened = w.bytes().substr(0, 20);
    WireReader cut(shortened);
    // ReadPlan returns a plan even when the bytes run out. The failure shows in ok(), so a reader
    // must be asked after the read and before the plan is used.
    ReadPlan(cut);
    EXPECT_FALSE(cut.ok()) << "a message cut short is noticed";
}

}  // namespace

namespace {

TEST(Plan, AShiftedScriptKeepsItsCommentsAndStartsEachEventSoManyFramesLater) {
    const std::string text = "# a comment\n0.50  tap world 1 2 0\n\n1.5 drag world 0 0 0 to world 1 1 0 over 0.4  # why\n2.00  tap ui PlayButton\n";
    // Two frames are 2/60 s, about 0.033, so 0.50 becomes 0.533 and 2.00 becomes 2.033. The drag's
    // length of 0.4 is a duration, not a start time, and must stay as it is.
    const std::string shifted = ShiftScript(text, 2);
    EXPECT_EQ(shifted, "# a comment\n0.533  tap world 1 2 0\n\n1.533 drag world 0 0 0 to world 1 1 0 over 0.4  # why\n2.033  tap ui PlayButton\n");
    // A shift of zero still rewrites each start time with three decimals, so the text is not
    // returned byte for byte.
    EXPECT_EQ(ShiftScript(text, 0).substr(0, 30), "# a comment\n0.500  tap world 1");
}

}  // namespace
