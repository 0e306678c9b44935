// The tutorial's hints: one shown at a time, each passed by what the player does with the portals
// or by Play, at most one per frame.
#include <functional>

#include "Scripts/Zorvan/TutorialSteps.h"
#include "tests/game/flow/FlowWorld.h"

namespace zorvan::test::flow {
namespace {

using engine::Quaternion;

struct Tutorial {
    TutorialSteps* steps = nullptr;
    std::vector<engine::GameObject*> hints;  // step1 … step5, then the dependent object

    // What is on screen: the shown hints' numbers, "dep" for step 5's dependent object.
    std::string Showing() const {
        // Walks the hints in order and joins the shown ones with spaces. Indexes 0 to 4 print as 1
        // to 5 and index 5 prints as "dep", so step 5 with its extra object gives "5 dep".
        std::string out;
        for (size_t i = 0; i < hints.size(); ++i) {
            if (!hints[i]->activeSelf()) continue;
            if (!out.empty()) out += " ";
            out += i < 5 ? std::to_string(i + 1) : "dep";
        }
        return out;
    }
};

// The hints as a level would carry them; `shown` is the one visible at the start.
Tutorial MakeTutorial(FlowWorld& f, int shown) {
    // Builds six objects under one root and wires them to the component before the caller runs a
    // frame. `shown` counts from 1, while the list counts from 0.
    Tutorial t;
    engine::GameObject* root = f.w.Create("TutorialHints");
    for (int i = 1; i <= 6; ++i) {
        engine::GameObject* h = f.w.Create(i <= 5 ? "Step" + std::to_string(i) : "Step5Extra", root->transform());
        h->SetActive(i == shown);
        t.hints.push_back(h);
    }
    t.steps = root->AddComponent<TutorialSteps>();
    t.steps->step1 = t.hints[0];
    t.steps->step2 = t.hints[1];
    t.steps->step3 = t.hints[2];
    t.steps->step4 = t.hints[3];
    t.steps->step5 = t.hints[4];
    t.steps->step5_dependentObject = t.hints[5];
    return t;
}

// Puts a portal in place directly, without a tap. The y angle of 90 is the same one Turn() keeps,
// so a later turn changes x alone.
void Place(Portal* p, Vector3 at) {
    p->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, 90, 0));
    p->gameObject()->SetActive(true);
}
void Shift(Portal* p, Vector3 by) { p->transform()->set_position(p->transform()->position() + by); }
void Turn(Portal* p, float eulerX) { p->transform()->set_rotation(Quaternion::Euler(eulerX, 90, 0)); }

struct TutorialCase {
    const char* name;
    // The hint visible at the start, counted from 1; it lets a case begin at a later step without
    // playing through the earlier ones.
    int shownFrom;
    std::function<void(FlowWorld&, Tutorial&)> act;  // frames run inside as needed
    const char* showing;
};

// Both portals placed 0.2 apart through step 2, so step 3 measures from 0.2. 0.4f is exactly twice
// 0.2f, so moving the twin to 0.4 changes the distance by exactly the threshold in float.
void PlaceCloseTogether(FlowWorld& f) {
    // Meant for a tutorial that starts at step 2: the first portal alone leaves that hint up, and
    // the second passes it and records the distance.
    Place(FlowWorld::portal1(), {0, 1, 0});
    f.w.Frames(1);
    Place(FlowWorld::portal2(), {0.2f, 1, 0});
    f.w.Frames(1);
}

TEST(Tutorial, EachHintWaitsForItsOwnAction) {
    const Vector3 a{-1.5f, 1, 0}, b{1.5f, 1, 0};
    // Takes a tutorial from step 1 to step 3. Only one hint passes per frame, so the two hints
    // rely on frames run by the taps as well as the one here.
    auto placeBoth = [a, b](FlowWorld& f, Tutorial&) {
        f.Tap(a);
        f.Tap(b);
        f.w.Frames(1);
    };
    const std::vector<TutorialCase> cases = {
        {"nothing done", 1, [](FlowWorld& f, Tutorial&) { f.w.Frames(3); }, "1"},
        {"the first portal placed by a tap", 1, [a](FlowWorld& f, Tutorial&) { f.Tap(a), f.w.Frames(1); }, "2"},
        {"the second placed: the distance is recorded", 1,
         [&](FlowWorld& f, Tutorial& t) {
             placeBoth(f, t);
             // The portals stand at x -1.5 and 1.5, so the recorded distance is 3.
             EXPECT_NEAR(t.steps->initDst, 3.0f, 1e-3f);
         },
         "3"},
        {"both portals moved by the same offset", 1,
         [&](FlowWorld& f, Tutorial& t) {
             placeBoth(f, t);
             // Equal shifts leave the distance at 3, and step 3 looks at the distance, not at the
             // positions.
             Shift(FlowWorld::portal1(), {0.7f, -0.4f, 0});
             Shift(FlowWorld::portal2(), {0.7f, -0.4f, 0});
             f.w.Frames(3);
         },
         "3"},
        {"a portal dragged apart from its twin", 1,
         [&](FlowWorld& f, Tutorial& t) {
             placeBoth(f, t);
             // The grab is 0.4 above the portal's centre and goes 1.5 sideways, which moves the
             // portal. The later drag that starts 1.1 above the centre turns it instead.
             f.Drag(b + Vector3(0, 0.4f, 0), b + Vector3(1.5f, 0.4f, 0));
             f.w.Frames(1);
         },
         "4"},
        {"a distance change of exactly 0.2", 2,
         [](FlowWorld& f, Tutorial& t) {
             PlaceCloseTogether(f);
             // The distance goes from 0.2 to 0.4, a change of exactly 0.2, and the hint stays: the
             // change must be greater than the threshold.
             FlowWorld::portal2()->Move({0.4f, 1, 0});
             const float d = Vector3::Distance(FlowWorld::portal1()->transform()->position(), FlowWorld::portal2()->transform()->position());
             EXPECT_EQ(std::fabs(d - t.steps->initDst), 0.2f) << "the case must sit on the threshold";
             f.w.Frames(3);
         },
         "3"},
        {"a distance change of 0.21", 2,
         [](FlowWorld& f, Tutorial&) {
             PlaceCloseTogether(f);
             // From 0.2 to 0.41 is a change of 0.21, just enough to pass.
             FlowWorld::portal2()->Move({0.41f, 1, 0});
             f.w.Frames(1);
         },
         "4"},
        {"a distance change of 0.2 toward the twin", 2,
         [](FlowWorld& f, Tutorial&) {
             PlaceCloseTogether(f);
             // The twin lands on the first portal, so the distance falls from 0.2 to 0. That is
             // again a change of exactly 0.2, now in the other direction, and it does not pass
             // either.
             FlowWorld::portal2()->Move({0, 1, 0});
             f.w.Frames(3);
         },
         "3"},
        {"turning during step 3 neither passes it nor records the angles", 1,
         [a, b](FlowWorld& f, Tutorial& t) {
             f.Tap(a);
             Turn(FlowWorld::portal1(), 15);  // a turn before the twin is placed is not recorded either
             f.Tap(b);
             f.w.Frames(1);
             EXPECT_EQ(t.Showing(), "3");
             EXPECT_EQ(t.steps->initX1, 0.0f);
             // The distance is still 3, so even a turn of 30 degrees leaves step 3 up.
             Turn(FlowWorld::portal1(), 30);
             f.w.Frames(3);
             EXPECT_EQ(t.Showing(), "3");
             EXPECT_EQ(t.steps->initX1, 0.0f);
             // Moves the twin from x 1.5 to 2.5, so the distance grows from 3 to 4 and step 3
             // passes.
             Shift(FlowWorld::portal2(), {1, 0, 0});
             f.w.Frames(1);
             EXPECT_NEAR(t.steps->initX1, 30.0f, 1e-3f) << "the angles are taken when step 3 is passed";
             // Step 4 measures from the recorded 30 degrees, so a portal that stays at 30 has not
             // turned for it.
             f.w.Frames(3);  // the turn before step 4 does not count for it
         },
         "4"},
        {"turning the second portal passes step 4 and shows the extra object", 1,
         [&](FlowWorld& f, Tutorial& t) {
             placeBoth(f, t);
             Shift(FlowWorld::portal2(), {1, 0, 0});
             f.w.Frames(1);
             // The second portal stood at 0 degrees when step 3 passed, so 10 counts as a turn;
             // either portal will do.
             Turn(FlowWorld::portal2(), 10);
             f.w.Frames(1);
         },
         "5 dep"},
        {"turning by a drag at the top passes step 4", 4,
         [a](FlowWorld& f, Tutorial&) {
             Place(FlowWorld::portal1(), a);
             Place(FlowWorld::portal2(), {1.5f, 1, 0});
             // Gives step 4 a frame with the portals unturned, so that the drag is what passes it.
             f.w.Frames(1);
             f.Drag(a + Vector3(0, 1.1f, 0), a + Vector3(2, 0, 0));
         },
         "5 dep"},
        {"Play passes step 5; the extra object stays", 5,
         [](FlowWorld& f, Tutorial& t) {
             // MakeTutorial() shows a single object, so the extra one that normally arrives with
             // step 5 is switched on by hand.
             t.hints[5]->SetActive(true);
             f.w.Frames(2);
             EXPECT_EQ(t.Showing(), "5 dep");
             f.gc()->ExecuteGame();
             f.w.Frames(1);
         },
         "dep"},
        {"turning on after step 4 does not hold step 5 up against Play", 4,
         [](FlowWorld& f, Tutorial& t) {
             Place(FlowWorld::portal1(), {-1, 1, 0});
             Place(FlowWorld::portal2(), {1, 1, 0});
             // This tutorial began at step 4, so no angles were recorded by step 3; the turn to 25
             // still passes within one frame.
             Turn(FlowWorld::portal1(), 25);
             f.w.Frames(1);
             EXPECT_EQ(t.Showing(), "5 dep");
             // A further turn while step 5 is up must neither bring step 4 back nor keep Play from
             // passing step 5.
             Turn(FlowWorld::portal1(), 50);
             f.w.Frames(1);
             f.gc()->ExecuteGame();
             f.w.Frames(1);
         },
         "dep"},
        {"Play while step 4 is up leaves it up", 4,
         [](FlowWorld& f, Tutorial&) {
             Place(FlowWorld::portal1(), {-1, 1, 0});
             Place(FlowWorld::portal2(), {1, 1, 0});
             // Step 4 waits for a turn, and the portals have not been turned, so Play alone does
             // not move it on.
             f.gc()->ExecuteGame();
             f.w.Frames(3);
         },
         "4"},
        {"a level starting at step 2 passes it with the second portal alone", 2,
         [](FlowWorld& f, Tutorial&) {
             // The first portal is never placed here: step 2 asks only for the second.
             Place(FlowWorld::portal2(), {1, 1, 0});
             f.w.Frames(1);
         },
         "3"},
        {"a level starting at step 4 passes it with a turn", 4,
         [](FlowWorld& f, Tutorial&) {
             Place(FlowWorld::portal1(), {-1, 1, 0});
             Place(FlowWorld::portal2(), {1, 1, 0});
             f.w.Frames(2);
             EXPECT_EQ(f.gc()->state, GameState::planning);
             // A turn the other way counts as well.
             Turn(FlowWorld::portal1(), -20);
             f.w.Frames(1);
         },
         "5 dep"},
        {"one hint per frame even when two are done at once", 1,
         [](FlowWorld& f, Tutorial& t) {
             Place(FlowWorld::portal1(), {-1, 1, 0});
             Place(FlowWorld::portal2(), {1, 1, 0});
             // Both portals are already up, yet the first frame passes step 1 only; the second
             // frame then passes step 2.
             f.w.Frames(1);
             EXPECT_EQ(t.Showing(), "2");
             f.w.Frames(1);
         },
         "3"},
    };
    for (const TutorialCase& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        Tutorial t = MakeTutorial(f, c.shownFrom);
        // Runs the component for a frame before the case touches the portals, so each case starts
        // from a tutorial already under way.
        f.w.Frames(1);
        c.act(f, t);
        EXPECT_EQ(t.Showing(), c.showing);
    }
}

}  // namespace
}  // namespace zorvan::test::flow
