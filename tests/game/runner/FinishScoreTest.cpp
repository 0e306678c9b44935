// The finish column: score to multiplier step, the path stacked up to the reached step, the
// heights of the finish run, the fail box and the steps' colour fade.
#include <gtest/gtest.h>

#include "Scripts/Features/FinishScore.h"
#include "engine/physics/Collider.h"
#include "engine/view/Renderer.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// Builds a finish column on a two-point spline and checks how a score becomes a step index, a
// factor and extra spline points. MakeColumn returns the FinishScore after one frame, with the
// spline's end at local z = 4. OnGetFinishSpline changes that same spline in place, so repeated
// calls add up, and OnSetFinishValues reads the end as the calls before it left it. The fail box
// and the colour fade are tested separately, the fade on an object of its own without a column.
FinishScore* MakeColumn(TestWorld& w, Vector3 splineAt = {0, 0, 0}) {
    GameObject* pathGo = w.Create("FinishPath");
    pathGo->transform()->set_position(splineAt);
    auto* spline = pathGo->AddComponent<Spline>();
    SplinePoint a, b;
    a.position = {0, 0, 0};
    b.position = {0, 0, 4};
    b.color = Color(1, 0.5f, 0, 1);
    b.normal = Vector3(0, 0, -1);
    b.size = 2.0f;
    // A tangent that is not zero, so that a new point made by copying this whole point would be
    // noticed.
    b.tangent = {0, 0, -1};
    spline->points = {a, b};
    GameObject* go = w.Create("FinishLine");
    auto* fs = go->AddComponent<FinishScore>();
    fs->finishSpline = spline;
    w.Frames(1);
    return fs;
}

TEST(FinishScore, ScoresMapToStepsAndFactors) {
    TestWorld w;
    FinishScore* fs = MakeColumn(w);
    EXPECT_FLOAT_EQ(fs->stepValue, 0.125f);
    struct Case {
        float score;
        int index;
        float factor;
    };
    // A step includes its upper edge: 0.125 is still index 0, while 0.13 / 0.125 = 1.04 rounds up
    // to the second step, index 1. The factor grows by 0.5 a step from 1.0, so index 6 gives 1 + 7
    // * 0.5 = 4.5. A score of 0 reaches no step and gives -1.
    const std::vector<Case> cases = {{0.0f, -1, 1.0f}, {0.01f, 0, 1.5f}, {0.125f, 0, 1.5f}, {0.13f, 1, 2.0f},
                                     {0.25f, 1, 2.0f}, {0.875f, 6, 4.5f}, {0.9f, 7, 5.0f}, {1.0f, 7, 5.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        // A value that no case expects, so the check fails if the call does not write its out
        // parameter.
        int index = 99;
        EXPECT_FLOAT_EQ(fs->OnGetMultiplier(c.score, index), c.factor);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(fs->GetScoreMultiplierIndex(c.score), c.index);
    }
    // The part of the score above two whole steps: 0.3 - 2 * 0.125 = 0.05. The subtraction is
    // inexact in floats, hence the tolerance.
    EXPECT_NEAR(fs->OnGetOverValue(0.3f, 2), 0.05f, 1e-6f);
}

TEST(FinishScore, TheFinishPathGainsOnePointPerStepWithAShortLastRise) {
    struct Case {
        float score;
        std::vector<float> addedHeights;  // above the old end, in local units
    };
    // The number of added points is the step index plus one. For 0.35 the index is 2: two full
    // rises reach 1.0 and 2.0, and the remaining 0.35 - 0.25 = 0.1 earns a last rise of 0.5. For
    // 0.26 only 0.01 remains, so the last rise is 0.25.
    const std::vector<Case> cases = {
        {0.0f, {}},
        {-0.5f, {}},                  // below the range: the path keeps its points
        {0.125f, {0.5f}},             // exactly on a step: rise 0.5
        {0.13f, {1.0f, 1.25f}},       // just past a step: one full step, then 0.25
        {0.35f, {1.0f, 2.0f, 2.5f}},  // within 0.1 of the third step's top: 0.5
        {0.26f, {1.0f, 2.0f, 2.25f}}, // just into the third step: 0.25
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        TestWorld w;
        // The spline object is moved off the origin so that mixing up local and world space would
        // show; a world position would have x = 5 where the checks expect 0.
        FinishScore* fs = MakeColumn(w, {5, 2, 0});
        Spline* path = fs->OnGetFinishSpline(c.score);
        ASSERT_EQ(path, fs->finishSpline.get());
        // Checked as fatal because the loop below reads points by index, from 2 up to this count.
        ASSERT_EQ(path->pointCount(), static_cast<int>(2 + c.addedHeights.size()));
        EXPECT_EQ(path->GetPoint(1).position, Vector3(0, 0, 4)) << "the old points stay as they were";
        for (size_t k = 0; k < c.addedHeights.size(); ++k) {
            const SplinePoint p = path->GetPoint(static_cast<int>(2 + k));
            EXPECT_NEAR(p.position.x, 0.0f, 1e-6f);
            EXPECT_NEAR(p.position.z, 4.0f, 1e-6f);
            EXPECT_NEAR(p.position.y, c.addedHeights[k], 1e-6f) << k;
            EXPECT_EQ(p.color.g, 0.5f) << "colour, normal and size come from the old end";
            EXPECT_EQ(p.normal, Vector3(0, 0, -1));
            EXPECT_EQ(p.size, 2.0f);
            EXPECT_EQ(p.tangent, Vector3::zero) << "new points start from a blank point";
            EXPECT_EQ(p.type, SplinePoint::Type::Smooth);
        }
    }
}

TEST(FinishScore, ASecondExtensionStacksOnTheFirst) {
    TestWorld w;
    FinishScore* fs = MakeColumn(w);
    // Doubling the segment height shows which rises scale with it: the full step becomes 2, while
    // the short last rises stay at 0.25 and 0.5.
    fs->segmentSizeHeight = 2.0f;
    fs->OnGetFinishSpline(0.13f);  // +2, then +0.25
    fs->OnGetFinishSpline(0.125f); // +0.5 on top
    Spline* path = fs->finishSpline.get();
    // Two original points, two from the first call and one from the second.
    ASSERT_EQ(path->pointCount(), 5);
    EXPECT_NEAR(path->GetPoint(4).position.y, 2.75f, 1e-6f);
    // Holds the end that the second call started from, 2 + 0.25, and not the new end at 2.75.
    EXPECT_NEAR(fs->startPointVec.y, 2.25f, 1e-6f);
}

TEST(FinishScore, FinishHeightsAreTheCountLineAndThePathsWorldEnd) {
    TestWorld w;
    FinishScore* fs = MakeColumn(w, {0, 3, 0});
    GameObject* line = w.Create("PowerCountLine");
    line->transform()->set_position({0, 1.5f, 0});
    fs->powerCountLine = line->transform();
    // Raises the local end by 0.5; with the spline object at y = 3 the world height becomes 3.5.
    fs->OnGetFinishSpline(0.125f);
    float start = 0, end = 0;
    fs->OnSetFinishValues(start, end);
    EXPECT_FLOAT_EQ(start, 1.5f);
    EXPECT_FLOAT_EQ(end, 3.5f) << "the raised end, in world space";
}

TEST(FinishScore, TheFailBoxSwitchesTheListedCollidersTheOtherWay) {
    TestWorld w;
    FinishScore* fs = MakeColumn(w);
    GameObject* box = w.Create("FailBox");
    // Starts inactive, so that the first call has a visible change to make.
    box->SetActive(false);
    fs->failBox = box;
    auto* a = w.Create("StepA")->AddComponent<BoxCollider>();
    auto* b = w.Create("StepB")->AddComponent<BoxCollider>();
    fs->listOfCollidersToDisableOnFail = {a, b};
    fs->OnManageFailBox(true);
    EXPECT_TRUE(box->activeSelf());
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(b->enabled());
    // The switch works both ways: clearing the fail state hides the box and gives the listed
    // colliders back.
    fs->OnManageFailBox(false);
    EXPECT_FALSE(box->activeSelf());
    EXPECT_TRUE(a->enabled());
    EXPECT_TRUE(b->enabled());
}

TEST(FinishColorTrigger, FadesOnceFromOffToOnInAFifthOfASecond) {
    TestWorld w;
    GameObject* step = w.Create("Step");
    auto* rend = step->AddComponent<MeshRenderer>();
    auto* trigger = step->AddComponent<BoxCollider>();
    trigger->set_isTrigger(true);
    auto* fade = step->AddComponent<FinishColorTrigger>();
    fade->_collider = trigger;
    fade->_meshRenderer = rend;
    fade->ColorOff = Color(0, 0, 0, 0);
    fade->ColorOn = Color(1, 1, 1, 1);
    auto* other = w.Create("Passer")->AddComponent<SphereCollider>();
    w.Frames(1);
    fade->OnTriggerEnter(other);
    // The trigger goes off on entry, before any frame of the fade, so a later passer cannot start
    // the fade again.
    EXPECT_FALSE(trigger->enabled());
    w.Frames(6);  // 0.1 s
    const Color mid = rend->material()->color;
    // Six of the fade's twelve frames give about 0.5; the wide range leaves room for a frame more
    // or less.
    EXPECT_GT(mid.r, 0.3f);
    EXPECT_LT(mid.r, 0.7f);
    // Eighteen frames in all, 0.3 s, which is well past the end of the fade.
    w.Frames(12);
    EXPECT_EQ(rend->material()->color.a, 1.0f);
    EXPECT_FALSE(fade->switchColors);
    // Plants a colour with no red; a fade still running would write ColorOn and bring red back to
    // 1.
    rend->material()->color = Color(0, 1, 0, 1);
    w.Frames(3);
    EXPECT_EQ(rend->material()->color.r, 0.0f) << "a finished fade writes no more";
}

}  // namespace
