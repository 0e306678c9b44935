// The two-hand gesture: each hand records the path it is dragged along within its budget, and
// once both are done they play in turns, the right hand first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Features/IKControlPoint.h"
#include "Scripts/Features/LeftRightHandler.h"
#include "Scripts/Features/RecordPositionOverTime.h"
#include "engine/constraints/PositionConstraint.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// Checks how two hands record paths of local positions and then play them back in turns. Pair
// builds one handler with two fully linked hands and runs a frame before a test touches them. The
// tests fill a path through Record or by writing positions directly, and end a recording by using
// up its time budget or by releasing the control point. The handler is the state both hands share:
// it counts the finished ones and decides whose PlayBack is scheduled. Most checks therefore read
// that schedule through Playing, next to the positions the hands reach.
struct Hand {
    RecordPositionOverTime* rec = nullptr;
    IKControlPoint* point = nullptr;
    PositionConstraint* follow = nullptr;
};

// Two hands of one handler; each hand target follows its control point through a constraint.
struct Pair {
    // The world comes first because the constructor creates every object in it; the pointers below
    // merely refer to those objects, and nothing here deletes them.
    TestWorld w;
    LeftRightHandler* handler = nullptr;
    Hand left, right;

    // The handler has to exist before MakeHand runs, which parents each target under it and stores
    // it in the recorder. The frame comes last, so whatever the components do in their first frame
    // finds all links set.
    Pair() {
        handler = w.Create("Hands")->AddComponent<LeftRightHandler>();
        left = MakeHand("Left");
        right = MakeHand("Right");
        handler->left = left.rec;
        handler->right = right.rec;
        w.Frames(1);
    }
    // Recorder and control point are linked both ways, since a release arrives at the point and
    // has to end the recording. A punchSpeed of 100 gives steps of about 1.67 units at 1/60 s,
    // longer than any leg of the path in the out-and-back test.
    Hand MakeHand(const std::string& name) {
        Hand h;
        GameObject* point = w.Create(name + "Point");
        h.point = point->AddComponent<IKControlPoint>();
        GameObject* target = w.Create(name + "Target", handler->transform());
        h.follow = target->AddComponent<PositionConstraint>();
        h.follow->AddSource(point->transform());
        h.rec = target->AddComponent<RecordPositionOverTime>();
        h.rec->positionConstraint = h.follow;
        h.rec->ik = h.point;
        h.rec->lrHandler = handler;
        h.rec->timeToRecord = 1.0f;
        h.rec->punchSpeed = 100.0f;
        h.point->rec = h.rec;
        return h;
    }
    // Playing means that a PlayBack call is scheduled on the recorder under that name; it does not
    // say that the hand has moved yet.
    bool Playing(const Hand& h) const { return h.rec->IsInvoking("PlayBack"); }
};

TEST(HandRecorder, AOneSecondBudgetAtAQuarterSecondADragTakesFiveSamplesAndEndsOnTheSixth) {
    Pair p;
    p.w.rt().clock().frameTime = 0.25;
    RecordPositionOverTime* rec = p.left.rec;
    p.w.Frames(1);  // every Time.deltaTime from here on is 0.25 s
    // A sample is still taken when the used time equals the budget: event 5 arrives with 1.0 s
    // used and is stored, which brings the total to 1.25 s. Event 6 finds the budget exceeded and
    // ends the recording. Quarters add up exactly in floating point, so the boundary is hit
    // without rounding.
    for (int event = 1; event <= 6; ++event) {
        // x carries the event number, so a stored position tells which event it came from: 5 at
        // the back proves that the sixth position was not added.
        rec->transform()->set_localPosition(Vector3(static_cast<float>(event), 0, 0));
        rec->Record();
        const bool finished = event == 6;
        EXPECT_EQ(p.left.point->gameObject()->activeSelf(), !finished) << "event " << event;
        EXPECT_EQ(p.left.follow->enabled(), !finished) << "event " << event;
        if (!finished) {
            EXPECT_EQ(rec->positions.size(), static_cast<size_t>(event));
            EXPECT_FLOAT_EQ(rec->timeSpent, 0.25f * static_cast<float>(event));
        }
    }
    ASSERT_EQ(rec->positions.size(), 5u) << "samples at 0, 0.25, 0.5, 0.75 and 1 s of used time";
    EXPECT_EQ(rec->positions.back(), Vector3(5, 0, 0));
    EXPECT_EQ(rec->transform()->localPosition(), Vector3(1, 0, 0)) << "back at the first sample";
    EXPECT_EQ(p.handler->readyHands(), 1);
    EXPECT_FALSE(p.Playing(p.left) || p.Playing(p.right)) << "one hand alone does not play";
}

// Three samples use about 0.05 s of the 1 s budget, so it is OnRelease that ends these recordings.
// Both release orders must lead to the same first player.
TEST(HandRecorder, TheRightHandPlaysFirstWhicheverHandIsReleasedLast) {
    for (bool leftFirst : {true, false}) {
        SCOPED_TRACE(leftFirst ? "left released first" : "right released first");
        Pair p;
        for (Hand* h : {&p.left, &p.right}) {
            for (float x : {0.0f, 1.0f, 2.0f}) {
                h->rec->transform()->set_localPosition(Vector3(x, 0, 0));
                h->rec->Record();
            }
        }
        Hand& first = leftFirst ? p.left : p.right;
        Hand& second = leftFirst ? p.right : p.left;
        first.point->OnRelease();
        EXPECT_FALSE(p.Playing(p.left) || p.Playing(p.right)) << "after the first release";
        second.point->OnRelease();
        EXPECT_TRUE(p.Playing(p.right));
        EXPECT_FALSE(p.Playing(p.left));
        EXPECT_FALSE(first.point->gameObject()->activeSelf());
        EXPECT_FALSE(second.point->gameObject()->activeSelf());
    }
}

TEST(HandRecorder, AHandVisitsItsPointsOutAndBackThenHandsTheTurnOver) {
    Pair p;
    RecordPositionOverTime* rec = p.right.rec;
    // The path is written directly, so the hand is also put on its first point by hand, where a
    // finished recording would have left it.
    rec->positions = {Vector3(0, 0, 0), Vector3(0, 0, 0.5f), Vector3(0, 0.2f, 1)};
    rec->transform()->set_localPosition(rec->positions[0]);
    // The left hand needs at least two points here; with fewer it would give the turn straight
    // back instead of playing.
    p.left.rec->positions = {Vector3(0, 0, 0), Vector3(1, 0, 0)};
    // Fast enough to land on each point in one step.
    std::vector<Vector3> visited;
    for (int call = 0; call < 3; ++call) {
        // Playback heads for index 1 first, because the hand already stands on index 0. The three
        // calls reach indices 1, 2 and 0, and the return goes straight from the last point to the
        // first without passing the middle one again.
        rec->PlayBack();
        visited.push_back(rec->transform()->localPosition());
        if (call < 2) {
            EXPECT_FALSE(p.Playing(p.left)) << "the left hand waits until the right is back, call " << call;
        }
    }
    EXPECT_EQ(visited, (std::vector<Vector3>{rec->positions[1], rec->positions[2], rec->positions[0]}));
    EXPECT_TRUE(p.Playing(p.left)) << "back at its start, the right hand hands over";
    EXPECT_EQ(rec->playbackIndex(), 1) << "ready for its next turn";

    // Slowly, a step moves it punchSpeed x frame time and no further.
    rec->punchSpeed = 6.0f;  // 0.1 units at 1/60 s
    p.w.Frames(1);
    rec->PlayBack();
    // The target is index 1 at z 0.5, so a step of 0.1 stops well short of it.
    EXPECT_NEAR(rec->transform()->localPosition().z, 0.1f, 1e-4f);
}

TEST(HandRecorder, TheHandsTakeTurnsWithoutEnd) {
    Pair p;
    p.right.rec->positions = {Vector3(0, 0, 0), Vector3(0, 0, 1)};
    p.left.rec->positions = {Vector3(0, 0, 0), Vector3(0, 0.5f, 1), Vector3(0, 1, 1)};
    // Steps are 30 / 60 = 0.5 units. The right hand's path takes 2 steps out and 2 back, the left
    // hand's 3 + 1 + 3, so a round is about 11 steps and 240 frames leave ample room for six
    // turns.
    p.right.rec->punchSpeed = p.left.rec->punchSpeed = 30.0f;
    p.left.rec->timeSpent = p.right.rec->timeSpent = 5.0f;  // past the budget: the next Record ends
    p.left.rec->Record();
    p.right.rec->Record();
    std::string turns;
    char playing = ' ';
    for (int frame = 0; frame < 240; ++frame) {
        p.w.Frames(1);
        const bool r = p.Playing(p.right), l = p.Playing(p.left);
        ASSERT_FALSE(r && l) << "one hand at a time, frame " << frame;
        const char now = r ? 'R' : l ? 'L' : ' ';
        // A letter is added when a hand starts to play, so a long turn still counts once and
        // frames without a player add nothing. A hand that stopped and started again by itself
        // would show up as a doubled letter.
        if (now != playing && now != ' ') turns += now;
        playing = now;
    }
    ASSERT_GE(turns.size(), 6u) << turns;
    EXPECT_EQ(turns.substr(0, 6), "RLRLRL");
}

TEST(HandRecorder, AHandWithoutAPathGivesItsTurnStraightBack) {
    struct Case {
        const char* what;
        std::vector<Vector3> leftPath;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"nothing recorded", {}, "nothing was recorded"},
        {"a single point", {Vector3(0, 1, 0)}, "one point recorded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pair p;
        p.left.rec->positions = c.leftPath;
        p.right.rec->positions = {Vector3(0, 0, 0), Vector3(0, 0, 1)};
        p.right.rec->punchSpeed = 60.0f;
        p.left.rec->timeSpent = p.right.rec->timeSpent = 5.0f;
        p.left.rec->Record();
        p.right.rec->Record();
        // The warning is expected as soon as both recordings have ended, before any frame has run.
        EXPECT_TRUE(p.w.log.Contains(c.warning));
        int rightTurns = 0;
        bool wasPlaying = false;
        for (int frame = 0; frame < 120; ++frame) {
            p.w.Frames(1);
            const bool now = p.Playing(p.right);
            // Counts changes from not playing to playing as seen after each frame, so two turns
            // are told apart by at least one frame in which the right hand is not scheduled.
            if (now && !wasPlaying) ++rightTurns;
            wasPlaying = now;
        }
        EXPECT_GE(rightTurns, 3) << "the right hand keeps its turns";
        // With no samples the hand stays where it was created. With one sample, ending the
        // recording puts it on that point, as the test itself never moves it there.
        EXPECT_EQ(p.left.rec->transform()->localPosition(), c.leftPath.empty() ? Vector3::zero : c.leftPath[0]);
    }
}

}  // namespace
