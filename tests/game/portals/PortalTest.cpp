// The persistent portal pair: the twin link, the crossing effect and when it plays, the re-arming
// at Play, turning toward the pointer, and the placement line.
#include <cmath>

#include "Scripts/Zorvan/LaserLine.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/view/Material.h"
#include "tests/game/flow/FlowWorld.h"

namespace zorvan::test::flow {
namespace {

using engine::Quaternion;

// Compares component by component, so a failure tells which axis is off; the tolerance applies to
// each axis, not to the distance.
void ExpectNear(Vector3 a, Vector3 b, float tol, const char* what) {
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

// Shows a portal at a point with the placement orientation, as a tap would.
void Place(Portal* p, Vector3 at) {
    // The pose is set before activation, so a hidden portal is already in its place when it
    // appears.
    p->transform()->SetPositionAndRotation(at, Quaternion::Euler(0, 90, 0));
    p->gameObject()->SetActive(true);
}

// Something that can enter a portal's trigger: a small kinematic box with a tag, far away.
class EnterProbe : public engine::Behaviour {
public:
    // Counts entries into colliders tagged Portal and ignores other triggers. The tests use it as
    // proof that a contact happened, apart from whether the portal reacted to it.
    int portalEnters = 0;
    void OnTriggerEnter(engine::Collider* other) override { portalEnters += other->CompareTag("Portal"); }
};

// Starts at height 30, out of reach of the portals placed near the ground, so nothing is entered
// until a test moves it. Being kinematic, it does not fall and stays where the test puts it.
EnterProbe* Visitor(TestWorld& w, const std::string& tag) {
    engine::GameObject* go = w.Create("Visitor");
    go->transform()->set_position({0, 30, 0});
    go->set_tag(tag);
    go->AddComponent<engine::BoxCollider>();
    go->AddComponent<engine::Rigidbody>()->set_isKinematic(true);
    return go->AddComponent<EnterProbe>();
}

// A snapshot of all that a crossing sets off, compared as one value so that a partial effect fails
// too. The particle counts and sounds add up over repeated crossings.
struct Effect {
    bool shown;
    int flare, ember;
    size_t sounds;
    bool teleporting;
    bool operator==(const Effect&) const = default;
};
// Lets gtest print both snapshots in words when a comparison fails.
std::ostream& operator<<(std::ostream& os, const Effect& e) {
    return os << "{shown " << e.shown << ", flare " << e.flare << ", ember " << e.ember << ", sounds " << e.sounds
              << ", teleporting " << e.teleporting << "}";
}
// Counts the logged plays whose source is this portal's own sfx, so a sound from the twin or from
// anything else in the level does not show up here.
Effect EffectOf(Portal* p) {
    size_t sounds = 0;
    for (auto& play : engine::AudioPlayLog::Find()->plays()) sounds += play.source.get() == p->sfx.get();
    return {p->portalEffect->activeSelf(), p->psFlare->particleCount(), p->psEmber->particleCount(), sounds,
            p->animator->GetCurrentAnimatorStateInfo(0).IsName("PortalTeleport")};
}
const Effect kNoEffect{false, 0, 0, 0, false};
// One crossing: a burst of 5 flare and 50 ember particles, one sound and the teleport animation. A
// second crossing while the first burst is alive gives 10 and 100.
const Effect kOneEffect{true, 5, 50, 1, true};

// The link is made when the second portal appears, and it is set on both sides at once. It must
// also outlast the change of level, since the same two portals are carried over.
TEST(Portals, FirstPlacementHasNoTwinTheSecondLinksBoth) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    f.Tap({-1.5f, 1, 0});
    ASSERT_TRUE(f.portal1()->gameObject()->activeSelf());
    EXPECT_FALSE(f.portal1()->linkedPortal) << "a hidden portal cannot be a twin yet";
    f.Tap({1.5f, 1, 0});
    ASSERT_TRUE(f.portal2()->gameObject()->activeSelf());
    EXPECT_EQ(f.portal1()->linkedPortal.get(), f.portal2());
    EXPECT_EQ(f.portal2()->linkedPortal.get(), f.portal1());

    f.WinLevel();  // both hidden by the win; the pair is the same in the next level
    ASSERT_EQ(f.ActiveName(), "LevelB");
    EXPECT_EQ(f.portal1()->linkedPortal.get(), f.portal2());
    EXPECT_EQ(f.portal2()->linkedPortal.get(), f.portal1());
}

TEST(Portals, CrossingEffectOnlyDuringExecuteAndOnlyForCrossingTags) {
    struct Case {
        const char* tag;
        GameState state;
        bool plays;
    };
    // The first eight rows vary the tag while the level runs; the last three take tags that do
    // cross and vary the state instead, so each condition is seen to fail by itself.
    const std::vector<Case> cases = {
        {"Player", GameState::execute, true},      {"Hostage", GameState::execute, true},
        {"Enemy", GameState::execute, true},       {"Obstacle", GameState::execute, true},
        {"Projectile", GameState::execute, true},  {"Untagged", GameState::execute, false},
        {"GetAway", GameState::execute, false},    {"ShootThrough", GameState::execute, false},
        {"Projectile", GameState::planning, false}, {"Projectile", GameState::won, false},
        {"Player", GameState::lost, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tag) + " in state " + std::to_string(static_cast<int>(c.state)));
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        Place(f.portal1(), {0, 1, 0});
        EnterProbe* visitor = Visitor(f.w, c.tag);
        f.w.Frames(2);
        // Written directly instead of through ExecuteGame, which would also re-arm the portal
        // triggers. It comes before the move, so the entry happens in the state under test.
        f.gc()->state = c.state;
        visitor->transform()->set_position({0, 1, 0});
        f.w.Frames(3);
        // Without this check the rows that expect no effect would also pass if the visitor had
        // never touched the trigger.
        ASSERT_EQ(visitor->portalEnters, 1) << "the visitor never reached the portal";
        EXPECT_EQ(EffectOf(f.portal1()), c.plays ? kOneEffect : kNoEffect);
    }
}

// Play re-arms both triggers: something already inside when the level starts running is entered
// again, and this time the portal reacts.
TEST(Portals, PlayRearmsTheTriggersForWhatIsAlreadyInside) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    Place(f.portal1(), {0, 1, 0});
    EnterProbe* visitor = Visitor(f.w, "Obstacle");
    visitor->transform()->set_position({0, 1, 0});
    f.w.Frames(3);
    ASSERT_EQ(visitor->portalEnters, 1);
    EXPECT_EQ(EffectOf(f.portal1()), kNoEffect) << "planning";

    // The visitor has not moved, so a second entry can come only from the re-arming. The state is
    // now execute, so the same contact that did nothing in planning plays the effect.
    f.gc()->ExecuteGame();
    f.w.Frames(3);
    EXPECT_EQ(visitor->portalEnters, 2);
    EXPECT_EQ(EffectOf(f.portal1()), kOneEffect);
    EXPECT_FALSE(f.portal2()->gameObject()->activeSelf()) << "re-arming showed the hidden portal";
    EXPECT_EQ(EffectOf(f.portal2()), kNoEffect);

    // Re-arming by itself, without a change of state, is enough for another entry. The first burst
    // is still alive, so the counts double from 5 and 50.
    PortalHolderInstance::instance->ActivatePortalsColliders();
    f.w.Frames(3);
    EXPECT_EQ(visitor->portalEnters, 3);
    EXPECT_EQ(f.portal1()->psFlare->particleCount(), 10);
    EXPECT_EQ(f.portal1()->psEmber->particleCount(), 100);
}

// Worked numbers: the pointer at an angle θ from the portal's centre gives the target Euler angles
// (90° − θ, 90°, 0°), whose up axis points at the pointer and whose exit axis is up turned 90°
// clockwise. A speed of 100 closes the whole way in one 1/60 s frame.
TEST(Portals, RotateAimsTheTopAtThePointer) {
    struct Case {
        const char* name;
        Vector3 pointer;  // from the portal's centre
        Vector3 euler, up, forward;
    };
    // h is the sine and cosine of 45°. For the 60° row the pointer (1, √3) gives 90 − 60 = 30 as
    // the first Euler angle, up (0.5, √3/2) and the exit axis (√3/2, −0.5).
    const float h = std::sqrt(0.5f), s3 = std::sqrt(3.0f);
    const std::vector<Case> cases = {
        {"straight above: the placement orientation", {0, 2, 0}, {0, 90, 0}, {0, 1, 0}, {1, 0, 0}},
        {"straight right: exit pointing down", {2, 0, 0}, {90, 90, 0}, {1, 0, 0}, {0, -1, 0}},
        {"above and to the right at 45°", {1.5f, 1.5f, 0}, {45, 90, 0}, {h, h, 0}, {h, -h, 0}},
        {"above and to the right at 60°", {1, s3, 0}, {30, 90, 0}, {0.5f, s3 / 2, 0}, {s3 / 2, -0.5f, 0}},
        {"straight left: exit pointing up", {-2, 0, 0}, {-90, 90, 0}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        // Away from the origin, so an angle measured from the world's centre instead of the
        // portal's would miss the expected values.
        const Vector3 at{0.5f, 1, 0};
        Place(f.portal1(), at);
        f.MovePx(FlowWorld::Screen(at + c.pointer));
        f.portal1()->Rotate(100.0f);
        engine::Transform* t = f.portal1()->transform();
        EXPECT_LT(Quaternion::Angle(t->rotation(), Quaternion::Euler(c.euler)), 0.05f);
        ExpectNear(t->up(), c.up, 1e-3f, "up");
        ExpectNear(t->forward(), c.forward, 1e-3f, "forward");
        ExpectNear(t->position(), at, 1e-6f, "position");
    }
}

TEST(Portals, RotateEasesBySpeedTimesFrameTimeAndSnapsFromOne) {
    struct Case {
        float speed;
        // For speed 1 an even turn gives 90 / 60 = 1.5° and a normalised linear blend about 1.36°;
        // the range accepts both. At halfway the two agree on 45°.
        float minTurn, maxTurn;  // degrees turned in one 1/60 s frame, out of 90
    };
    const std::vector<Case> cases = {
        {1.0f, 1.0f, 1.6f},     // about a sixtieth of the way
        {30.0f, 44.9f, 45.1f},  // halfway
        {60.0f, 89.99f, 90.0f},  // frame time × speed = 1
        {600.0f, 89.99f, 90.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        FlowWorld f;
        f.Open("Scenes/LevelA.json");
        Place(f.portal1(), {0, 1, 0});
        // At the portal's own height and to its right, so the full turn from the placement
        // orientation is exactly the 90° that the ranges are based on.
        f.MovePx(FlowWorld::Screen({3, 1, 0}));
        const Quaternion start = f.portal1()->transform()->rotation();
        f.portal1()->Rotate(c.speed);
        const float turned = Quaternion::Angle(start, f.portal1()->transform()->rotation());
        EXPECT_GE(turned, c.minTurn);
        EXPECT_LE(turned, c.maxTurn + 0.01f);
    }
}

TEST(Portals, PlacementLineRunsFromTheRaisedAvatarToThePortalAndHidesAfterTenSeconds) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    const Vector3 at{-1, 1.5f, 0};
    f.Tap(at);
    LaserLine* line = f.portal1()->line.get();
    ASSERT_TRUE(line->gameObject()->activeSelf());
    engine::LineRenderer* rend = line->lineRend.get();
    ASSERT_EQ(rend->positionCount(), 3);
    const Vector3 start = f.hero()->transform()->position() + Vector3(0, 0.5f, 0);
    ExpectNear(rend->GetPosition(0), start, 1e-5f, "start at the raised avatar");
    ExpectNear(rend->GetPosition(2), at, 1e-4f, "end at the portal");
    // Worked out from the line's own end points, so it can be held to a tighter tolerance than the
    // end, which went through the screen position of the tap.
    ExpectNear(rend->GetPosition(1), (rend->GetPosition(0) + rend->GetPosition(2)) * 0.5f, 1e-6f, "middle halfway");

    // A quarter of the ten seconds; the tolerance of 0.01 is a tenth of a second.
    f.w.Seconds(2.5);
    EXPECT_NEAR(line->globalProgress, 0.25f, 0.01f);
    // Compared with the line's own curves at its current progress, so changing the curves' shape
    // does not break these two checks. The width check after them makes sure that the line is
    // really visible at this point.
    EXPECT_FLOAT_EQ(rend->material()->GetFloat("_Progress"), line->shaderProgressCurve.Evaluate(line->globalProgress));
    EXPECT_FLOAT_EQ(rend->widthMultiplier, line->lineWidthCurve.Evaluate(line->globalProgress));
    EXPECT_GT(rend->widthMultiplier, 0.5f);

    f.portal1()->Move({2, 2, 0});  // a later drag leaves the line where it was laid out
    f.w.Frames(1);
    ExpectNear(rend->GetPosition(2), at, 1e-4f, "end after the portal moved");

    f.w.Seconds(7.3);  // 9.8 s since the placement
    EXPECT_TRUE(line->gameObject()->activeSelf());
    // Brings the total to about 10.1 s, just past the end.
    f.w.Seconds(0.3);
    EXPECT_FALSE(line->gameObject()->activeSelf());
    EXPECT_GE(line->globalProgress, 1.0f);

    // Progress has to go back to zero here: left at 1 or more, the line would count as finished
    // and not last the second that follows.
    f.portal1()->ShowLine();  // shown again from the start
    EXPECT_TRUE(line->gameObject()->activeSelf());
    EXPECT_EQ(line->globalProgress, 0.0f);
    f.w.Seconds(1.0);
    EXPECT_TRUE(line->gameObject()->activeSelf());
}

TEST(Portals, LineWithoutARendererSaysSoEachFrame) {
    FlowWorld f;
    f.Open("Scenes/LevelA.json");
    auto* line = f.w.Create("BareLine")->AddComponent<LaserLine>();
    line->CastLaserRay();
    EXPECT_EQ(line->globalProgress, 0.0f);
    f.w.Frames(3);
    // Exactly one message for each of the three frames, so neither creating the line nor
    // CastLaserRay adds one. It is not logged as an error.
    EXPECT_EQ(f.w.log.Count("We have null ref here"), 3u);
    EXPECT_EQ(ErrorCount(f.w.log), 0u);
}

}  // namespace
}  // namespace zorvan::test::flow
