/*
 * Runs a humanoid ragdoll through its life in a simulated world: built by the rig, held to an
 * animated skeleton, killed, struck, frozen, woken, resurrected, copied and damaged. Most tests
 * take the same path: make a world and a hero, let it settle for some frames, change the puppet or
 * the skeleton, step the world and measure how far bodies are from their targets or from where
 * they were. The order matters, since a kill or a hit shows in the bodies after the world has
 * stepped. Expected values are mostly ranges, because the motion comes out of the physics; exact
 * equality is kept for frozen bodies, weights that are set outright and repeated runs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/physics/Physics.h"
#include "engine/view/Renderer.h"
#include "tests/engine/puppet/PuppetTestRig.h"

using namespace engine;
using namespace zorvan::test::puppet;
using zorvan::test::TestWorld;

namespace {

// Game code after a kill: eases muscle weight toward 0.1 over about a second, then drops it.
void GameGoesLimp(TestWorld& w, Puppet* p) {
    // One frame takes off at most 1/60, so a weight of 1 needs 54 of the 60 frames to reach 0.1,
    // and MoveTowards then holds it there without passing it. The frames run inside the loop
    // because the puppet has to simulate while its muscles weaken.
    for (int i = 0; i < 60; ++i) {
        p->muscleWeight = Mathf::MoveTowards(p->muscleWeight, 0.1f, 1.0f / 60.0f);
        w.Frames(1);
    }
    p->muscleWeight = 0.03f;
}

// Moves the animated skeleton in Update, as an animator or game code would.
class Walker final : public Behaviour {
public:
    Transform* skeleton = nullptr;
    Transform* spine = nullptr;
    Vector3 velocity;
    float t = 0.0f;
    void Update() override {
        t += Time::deltaTime();
        skeleton->set_localPosition(velocity * t);
        if (spine) spine->set_localRotation(Quaternion::Euler(15.0f * std::sin(3.0f * t), 20.0f * std::sin(2.0f * t), 0));
    }
};

// The rotation of child as seen from parent, which stays the same when both turn together. The two
// need not be parent and child in the scene; the tests also pass a target and its ragdoll body.
Quaternion Relative(Transform* parent, Transform* child) { return Quaternion::Inverse(parent->rotation()) * child->rotation(); }

bool FiniteVec(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

TEST(Puppet, RigBuildsAHumanoidRagdollOnItsOwnLayer) {
    TestWorld w;
    Hero h = MakeHero(w);
    ASSERT_TRUE(h.rig->built());
    ASSERT_EQ(h.puppet->muscles.size(), 11u);
    for (const char* name : PuppetRig::kBoneNames) {
        Rigidbody* rb = h.Body(name);
        ASSERT_NE(rb, nullptr) << name;
        EXPECT_TRUE(rb->transform()->IsChildOf(h.rig->ragdollRoot())) << name;
        EXPECT_NE(rb->GetComponent<Collider>(), nullptr) << name;
        EXPECT_NE(rb->GetComponent<MuscleHitReceiver>(), nullptr) << name;
        EXPECT_GT(rb->mass(), 0.0f) << name;
        // The ragdoll bone starts on its animated bone.
        EXPECT_LT(Vector3::Distance(rb->transform()->position(), h.Target(name)->position()), 1e-5f) << name;
        // The hips are the root of the ragdoll, so they have no joint; the other bones each hang
        // on one. The joint checks after the loop sample that chain: the shin on its thigh, the
        // head and an upper arm on the spine.
        const bool root = std::string(name) == "Hips";
        auto* joint = rb->GetComponent<ConfigurableJoint>();
        EXPECT_EQ(joint != nullptr, !root) << name;
    }
    EXPECT_EQ(h.Body("LowerLeg.L")->GetComponent<ConfigurableJoint>()->connectedBody.get(), h.Body("UpperLeg.L"));
    EXPECT_EQ(h.Body("Head")->GetComponent<ConfigurableJoint>()->connectedBody.get(), h.Body("Spine"));
    EXPECT_EQ(h.Body("UpperArm.R")->GetComponent<ConfigurableJoint>()->connectedBody.get(), h.Body("Spine"));
    float mass = 0.0f;
    for (auto& m : h.puppet->muscles) mass += m.body->mass();
    EXPECT_NEAR(mass, h.rig->totalMass, 1e-3f);

    // A rig with a missing bone builds nothing and says which.
    GameObject* broken = w.Create("Broken");
    w.Create("Hips", broken->transform());
    auto* rig = broken->AddComponent<PuppetRig>();
    EXPECT_FALSE(rig->built());
    EXPECT_TRUE(w.log.Contains("PuppetRig on 'Broken': the skeleton has no Spine, Head, UpperArm.L"));
}

TEST(Puppet, ActivePuppetTracksAMovingSkeleton) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    w.Frames(30);
    EXPECT_FALSE(h.Body("Hips")->isKinematic());
    EXPECT_LT(h.TrackingError(), 0.03f) << "standing still";

    // Keeps the largest error of any frame, so a ragdoll that lags in mid-swing and catches up
    // later still fails.
    float worst = 0.0f;
    Transform* armL = h.Target("UpperArm.L");
    Transform* armR = h.Target("UpperArm.R");
    Transform* knee = h.Target("LowerLeg.R");
    // 180 frames are 3 s, which takes the skeleton 2.25 m forward and turns it by 60 degrees.
    for (int f = 1; f <= 180; ++f) {
        const float t = f / 60.0f;
        // Walks forward at 0.75 m/s swinging its arms, turning and bending a knee.
        h.skeleton->set_localPosition({0, 0, 0.75f * t});
        h.skeleton->set_localRotation(Quaternion::Euler(0, 20.0f * t, 0));
        armL->set_localRotation(Quaternion::Euler(35.0f * std::sin(4.0f * t), 0, 0));
        armR->set_localRotation(Quaternion::Euler(-35.0f * std::sin(4.0f * t), 0, 0));
        // 1 - cos runs from 0 to 2, so the knee bends between 0 and 60 degrees and never the wrong
        // way, which a plain sine would do.
        knee->set_localRotation(Quaternion::Euler(30.0f * (1.0f - std::cos(4.0f * t)), 0, 0));  // foot back
        w.Frames(1);
        worst = std::max(worst, h.TrackingError());
    }
    EXPECT_LT(worst, 0.05f) << "the ragdoll strays from its targets";
    EXPECT_EQ(h.puppet->state(), PuppetState::Alive);
}

TEST(Puppet, KinematicModeCopiesThePoseExactly) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w, {0, 0, 0}, PuppetMode::Kinematic);
    auto* walker = h.root->AddComponent<Walker>();
    walker->skeleton = h.skeleton;
    walker->spine = h.Target("Spine");
    walker->velocity = {0.8f, 0, 0.3f};
    // Bodies may be turned against their targets, so the rotation check compares with the turn
    // measured here, before the walker has moved anything.
    std::vector<Quaternion> rest;
    for (auto& m : h.puppet->muscles) rest.push_back(Relative(m.target.get(), m.body->transform()));
    // Checked after each single frame: the bodies must already show the pose that Walker set in
    // that frame's Update. A copy one frame late would be about 0.014 m behind at this speed, far
    // over the 1e-4 limit.
    for (int f = 0; f < 40; ++f) {
        w.Frames(1);
        for (size_t i = 0; i < h.puppet->muscles.size(); ++i) {
            auto& m = h.puppet->muscles[i];
            EXPECT_TRUE(m.body->isKinematic()) << m.name;
            EXPECT_LT(Vector3::Distance(m.body->transform()->position(), m.target->position()), 1e-4f) << m.name << " frame " << f;
            EXPECT_LT(Quaternion::Angle(Relative(m.target.get(), m.body->transform()), rest[i]), 0.05f) << m.name;
        }
    }
}

TEST(Puppet, OwnCollidersAndBonesDoNotCollideWhileAlive) {
    TestWorld w;
    Hero h = MakeHero(w);
    w.Frames(2);
    // The two flags say whether the pair is expected to be ignored, so false means that the
    // colliders do touch. Arms against legs and head change with death; the jointed pairs and the
    // character's main collider stay ignored throughout.
    struct Pair {
        const char* a;
        const char* b;
        bool alive, dead;  // ignored?
    };
    const std::vector<Pair> pairs = {
        {"main", "Spine", true, true},
        {"main", "LowerLeg.R", true, true},
        {"UpperArm.L", "UpperLeg.L", true, false},
        {"Head", "LowerArm.R", true, false},
        {"UpperLeg.L", "LowerLeg.L", true, true},  // jointed neighbours never collide
        {"Hips", "Spine", true, true},
    };
    // The name main stands for the character's own collider, which is no ragdoll bone and so
    // cannot be looked up by bone name.
    auto collider = [&](const std::string& n) -> Collider* { return n == "main" ? h.mainCollider : h.ColliderOf(n); };
    auto check = [&](bool dead, const char* when) {
        for (auto& p : pairs)
            EXPECT_EQ(Physics::GetIgnoreCollision(collider(p.a), collider(p.b)), dead ? p.dead : p.alive)
                << p.a << " / " << p.b << " " << when;
    };
    check(false, "alive");
    h.puppet->Kill(GameKill());
    w.Frames(1);
    check(true, "dead");
    // The kill has switched some pairs on, and coming back to life must switch exactly those off
    // again, or the living ragdoll would push against itself.
    h.puppet->Resurrect();
    w.Frames(1);
    check(false, "resurrected");

    // With internal collisions left off, the dead puppet must show the same table as a living one,
    // hence the false passed to check.
    PuppetKillSettings apart = GameKill();
    apart.enableInternalCollisionsOnKill = false;
    h.puppet->Kill(apart);
    w.Frames(1);
    check(false, "dead without internal collisions");
}

TEST(Puppet, KillDropsThePinsAndBlendsTheMuscles) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    w.Frames(30);
    h.puppet->Kill(GameKill());
    EXPECT_EQ(h.puppet->state(), PuppetState::Dead);
    // Read before any frame has run: the pins go at once within Kill, while the muscle weight
    // needs the following frames to fall.
    EXPECT_EQ(h.puppet->pinWeight, 0.0f);
    // Nine frames are 0.15 s. Halfway from 1 to 0.7 is 0.85, and the range around it fails both a
    // weight that jumps to the end and one that has not started.
    w.Frames(9);  // about half of the 0.3 s
    EXPECT_LT(h.puppet->muscleWeight, 0.95f);
    EXPECT_GT(h.puppet->muscleWeight, 0.75f);
    // Makes 21 frames or 0.35 s in all, just past the blend, so the weight must have arrived and
    // stopped.
    w.Frames(12);
    EXPECT_NEAR(h.puppet->muscleWeight, 0.7f, 1e-5f);
    for (auto& m : h.puppet->muscles) EXPECT_FALSE(m.body->isKinematic()) << m.name;
    // A second kill of a dead puppet changes nothing.
    h.puppet->Kill();
    EXPECT_NEAR(h.puppet->muscleWeight, 0.7f, 1e-5f);
}

TEST(Puppet, KilledPuppetCollapsesToTheGround) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    w.Frames(30);
    // Taken while the hero still stands, to prove that the low height measured later is the result
    // of a fall.
    const float hipsBefore = h.Body("Hips")->worldCenterOfMass().y;
    h.puppet->Kill(GameKill());
    GameGoesLimp(w, h.puppet);
    w.Seconds(3);
    EXPECT_GT(hipsBefore, 0.9f);
    EXPECT_LT(h.Body("Hips")->worldCenterOfMass().y, 0.35f) << "the hips stay up";
    EXPECT_LT(h.Body("Head")->worldCenterOfMass().y, 0.45f) << "the head stays up";
    // A body that slipped through the floor would pass the two upper bounds above, so the lowest
    // body needs a bound from below as well.
    EXPECT_GT(h.LowestBodyY(), -0.05f) << "fell through the floor";
}

// Where a drawn piece's corners are in the world.
std::vector<Vector3> Corners(const SkinnedMeshRenderer* skin, const SkinnedBone& piece) {
    const Matrix4x4 m = skin->PieceMatrix(piece);
    return {m.MultiplyPoint({0.5f, 0.5f, 0.5f}), m.MultiplyPoint({-0.5f, 0.5f, -0.5f}), m.MultiplyPoint({0.5f, -0.5f, -0.5f})};
}

// The largest distance between points of the same index. The loop runs over a, so b must hold at
// least as many points.
float Apart(const std::vector<Vector3>& a, const std::vector<Vector3>& b) {
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, Vector3::Distance(a[i], b[i]));
    return worst;
}

TEST(Puppet, PiecesDrawnOnTheSkeletonFallWithTheRagdoll) {
    TestWorld w;
    MakeFloor(w);
    // The rig is left out at first because the pieces must exist, and their corners be recorded,
    // before the rig is added and moves them to ragdoll bones.
    Hero h = MakeHeroWithoutRig(w);
    // The skeleton sits scaled and turned in its character, as an imported model may.
    h.skeleton->set_localScale({1.2f, 1.2f, 1.2f});
    h.skeleton->set_localRotation(Quaternion::Euler(0, 30, 0));
    auto* skin = h.skeleton->gameObject()->AddComponent<SkinnedMeshRenderer>();
    auto piece = [&](const char* bone, Vector3 size, Vector3 offset, Quaternion turn) {
        SkinnedBone b;
        // A null bone leaves the reference empty, which places the piece on the renderer itself.
        if (bone) b.bone = Ref<Transform>(h.skeleton->Find(bone));
        b.size = size;
        b.offset = offset;
        b.rotation = turn;
        skin->bones.push_back(b);
    };
    piece("Hips/Spine", {0.4f, 0.25f, 0.25f}, {0, 0.2f, 0}, Quaternion::identity);
    piece("Hips/UpperLeg.L/LowerLeg.L", {0.13f, 0.09f, 0.27f}, {0, -0.45f, 0.06f}, Quaternion::Euler(10, 0, 5));
    piece("Hips/Spine/UpperArm.R/LowerArm.R/Hand.R", {0.1f, 0.1f, 0.1f}, {0, -0.05f, 0}, Quaternion::identity);  // no ragdoll bone of its own
    piece(nullptr, {0.2f, 0.2f, 0.2f}, {0, 2.0f, 0}, Quaternion::identity);       // on the renderer itself
    std::vector<std::vector<Vector3>> before;
    for (const SkinnedBone& b : skin->bones) before.push_back(Corners(skin, b));

    h.rig = h.root->AddComponent<PuppetRig>();
    ASSERT_TRUE(h.rig->built());
    // Pieces whose bone has a ragdoll body now hang on that body. The hand has none and keeps its
    // skeleton bone, and the piece without a bone stays without one.
    EXPECT_EQ(skin->bones[0].bone.get(), h.Body("Spine")->transform());
    EXPECT_EQ(skin->bones[1].bone.get(), h.Body("LowerLeg.L")->transform());
    EXPECT_EQ(skin->bones[2].bone.get(), h.skeleton->Find("Hips/Spine/UpperArm.R/LowerArm.R/Hand.R"));
    EXPECT_FALSE(skin->bones[3].bone);
    for (size_t i = 0; i < skin->bones.size(); ++i)
        EXPECT_LT(Apart(before[i], Corners(skin, skin->bones[i])), 1e-4f) << "piece " << i << " moved on the swap";
    EXPECT_EQ(skin->bones.size(), 4u) << "a renderer with pieces is dressed again";

    // Dead, the ragdoll falls while the skeleton stands: the leg goes with the ragdoll.
    w.Frames(10);
    Transform* shin = h.Body("LowerLeg.L")->transform();
    // One corner of the shin piece in the shin body's own space. It stays constant however the
    // body tumbles, as long as the piece is fixed to it; a piece left on the skeleton would drift
    // away in this space.
    const Vector3 onShin = shin->InverseTransformPoint(Corners(skin, skin->bones[1])[0]);
    h.puppet->Kill(GameKill());
    GameGoesLimp(w, h.puppet);
    w.Seconds(2);
    EXPECT_LT(h.Body("Spine")->worldCenterOfMass().y, 0.5f) << "the ragdoll did not fall";
    EXPECT_LT(Vector3::Distance(shin->InverseTransformPoint(Corners(skin, skin->bones[1])[0]), onShin), 1e-4f);
    EXPECT_GT(Apart(before[0], Corners(skin, skin->bones[0])), 0.5f) << "the torso stayed with the skeleton";
}

TEST(Puppet, HitKnocksAKilledPuppetAwayFromTheHit) {
    struct Case {
        const char* name;
        float side;  // +1: hit from the left, pushing right
    };
    // Runs the same blow mirrored. Multiplying the sideways distances by side turns both runs into
    // a positive number, so one set of bounds serves both.
    for (const Case c : {Case{"from the left", 1.0f}, Case{"from the right", -1.0f}}) {
        TestWorld w;
        MakeFloor(w);
        Hero h = MakeHero(w);
        w.Frames(30);
        h.puppet->Kill(GameKill());
        Rigidbody* spine = h.Body("Spine");
        const Vector3 com0 = h.puppet->CenterOfMass();
        // The point lies 0.14 m out on the side the blow comes from: for side +1 it is at -x and
        // the force goes to +x, so the blow pushes into the body.
        const Vector3 at = spine->worldCenterOfMass() + Vector3(-0.14f * c.side, 0.1f, 0);
        h.Receiver("Spine")->Hit(1.0f, Vector3(7500.0f * c.side, 4500.0f, 0), at);
        // Six frames are 0.1 s, early enough to catch the lift before gravity brings the body
        // down.
        w.Frames(6);
        const Vector3 com1 = h.puppet->CenterOfMass();
        EXPECT_GT((com1.x - com0.x) * c.side, 0.05f) << c.name << ": moves away from the hit";
        EXPECT_GT(com1.y - com0.y, 0.01f) << c.name << ": and up at first";
        w.Seconds(2);
        const Vector3 com2 = h.puppet->CenterOfMass();
        EXPECT_GT((com2.x - com0.x) * c.side, 0.5f) << c.name;
        EXPECT_LT(com2.y, com0.y - 0.4f) << c.name << ": and down in the end";
        // The force has no z part, so drifting further along z than along x would mean that the
        // blow was turned aside.
        EXPECT_LT(std::fabs(com2.z - com0.z), std::fabs(com2.x - com0.x)) << c.name << ": mostly along the hit";
    }
}

TEST(Puppet, TheGamesBlowIsAHardKnockNotALaunch) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    w.Frames(30);
    h.puppet->Kill(GameKill());
    // As the game strikes a defeated character: unpin 10, 15000 along (away, 1) at the spine.
    const Vector3 d = Vector3(1, 1, 0).normalized();
    h.Receiver("Spine")->Hit(10.0f, d * 15000.0f, h.Body("Spine")->transform()->position());
    w.Frames(1);
    Vector3 momentum;
    float mass = 0.0f;
    for (auto& m : h.puppet->muscles) {
        momentum += m.body->velocity() * m.body->mass();
        mass += m.body->mass();
    }
    // Total momentum over total mass is the speed of the body as a whole. The spine alone would
    // read far higher right after the blow, before its joints have shared it out.
    const Vector3 v = momentum / mass;
    EXPECT_GT(v.magnitude(), 2.0f);
    EXPECT_LT(v.magnitude(), 8.0f);
    EXPECT_GT(v.x, 0.0f);
    EXPECT_GT(v.y, 0.0f);
}

// The whole ragdoll's velocity right after a blow on its spine (one frame later).
Vector3 VelocityAfterBlow(float maxHitSpeed, float force) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    h.puppet->maxHitSpeed = maxHitSpeed;
    w.Frames(30);
    h.puppet->Kill(GameKill());
    Vector3 before, momentum;
    float mass = 0.0f;
    for (auto& m : h.puppet->muscles) {
        before += m.body->velocity() * m.body->mass();
        mass += m.body->mass();
    }
    const Vector3 d = Vector3(1, 1, 0).normalized();
    h.Receiver("Spine")->Hit(10.0f, d * force, h.Body("Spine")->transform()->position());
    w.Frames(1);
    for (auto& m : h.puppet->muscles) momentum += m.body->velocity() * m.body->mass();
    return (momentum - before) / mass;
}

// A limit eases every blow towards it, harder blows still knocking harder; without one the blow's
// whole impulse (the force over one step) reaches the body.
TEST(Puppet, MaxHitSpeedEasesTheBlowTowardsIt) {
    struct Case {
        float maxHitSpeed, force;
        float low, high;  // the body's speed just after the blow
    };
    // The test ragdoll weighs 70 kg: 40000 N over one 0.02 s step alone gives it about 11.4 m/s.
    const std::vector<Case> cases = {
        {0.0f, 40000.0f, 9.0f, 12.0f},
        {3.5f, 40000.0f, 3.0f, 3.55f},
        {3.5f, 10000.0f, 2.0f, 2.7f},
        {3.5f, 2000.0f, 0.45f, 0.6f},
    };
    // Speed of the previous limited case, 0 until there is one. The limited rows are listed from
    // the hardest blow to the weakest, so each must come out slower than the one before; a new row
    // has to keep that order. The row without a limit takes no part.
    float last = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "limit " << c.maxHitSpeed << ", force " << c.force);
        const Vector3 v = VelocityAfterBlow(c.maxHitSpeed, c.force);
        EXPECT_GT(v.magnitude(), c.low);
        EXPECT_LT(v.magnitude(), c.high);
        EXPECT_GT(v.x, 0.0f);
        EXPECT_GT(v.y, 0.0f);
        if (c.maxHitSpeed > 0.0f && last > 0.0f) {
            EXPECT_LT(v.magnitude(), last) << "a weaker blow knocks less";
        }
        if (c.maxHitSpeed > 0.0f) last = v.magnitude();
    }
}

// Builds, kills, strikes and drops a hero from nothing, and folds the result into one vector: the
// centre of mass plus the position of a forearm, a limb that swings freely and so shows small
// differences.
Vector3 HitAndSettle() {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    w.Frames(20);
    h.puppet->Kill(GameKill());
    Rigidbody* head = h.Body("Head");
    h.Receiver("Head")->Hit(1.0f, Vector3(-2000, 500, 1250), head->worldCenterOfMass());
    GameGoesLimp(w, h.puppet);
    w.Seconds(1);
    return h.puppet->CenterOfMass() + h.Body("LowerArm.L")->transform()->position();
}

TEST(Puppet, SameInputSameFall) {
    const Vector3 a = HitAndSettle();
    const Vector3 b = HitAndSettle();
    // Compared without tolerance: two runs with the same input must agree to the last bit, so
    // state carried over from one world to the next would show here.
    EXPECT_EQ(a, b);
}

TEST(Puppet, LowMuscleWeightLeavesTheJointsLimp) {
    struct Case {
        const char* name;
        float deadMuscleWeight;
        bool limp;
    };
    const std::vector<Case> cases = {{"strong", 1.0f, false}, {"game's limp weight", 0.03f, true}, {"no muscles", 0.0f, true}};
    for (const Case& c : cases) {
        TestWorld w;
        Physics::set_gravity(Vector3::zero);  // floating, so only the muscles hold the pose
        Hero h = MakeHero(w);
        w.Frames(5);
        Transform* upper = h.Body("UpperArm.L")->transform();
        Transform* lower = h.Body("LowerArm.L")->transform();
        // The elbow's rotation while the hero is alive and holding its pose; the bends below are
        // measured from it.
        const Quaternion rest = Relative(upper, lower);
        // The duration of 0 puts the dead muscle weight in force without a blend, so the hit meets
        // the weight under test from the start.
        h.puppet->Kill({0.0f, c.deadMuscleWeight, 2.0f, -1.0f, false, true, false});  // never freezes
        // Swings the forearm forward, bending the elbow the way it bends.
        h.Receiver("LowerArm.L")->Hit(0.0f, Vector3(0, 0, 200.0f), lower->position() + Vector3(0, -0.25f, 0));
        // The first second is not measured: even a strong elbow gives way under the blow, and what
        // counts is whether it has come back. The largest bend of the next second is used, so a
        // limp arm that swings through the rest pose is still seen as limp.
        w.Seconds(1);
        float most = 0.0f;  // the largest bend in the second after
        for (int f = 0; f < 60; ++f) {
            w.Frames(1);
            most = std::max(most, Quaternion::Angle(Relative(upper, lower), rest));
        }
        if (c.limp) EXPECT_GT(most, 30.0f) << c.name << ": the elbow springs back";
        else EXPECT_LT(most, 8.0f) << c.name << ": the elbow does not hold its pose";
    }
}

// The knee's bend from the straight rest pose about its hinge; positive swings the foot forward.
float KneeBend(const Hero& h, Vector3 restDir) {
    Transform* upper = h.Body("UpperLeg.R")->transform();
    Transform* lower = h.Body("LowerLeg.R")->transform();
    const Vector3 dir = Quaternion::Inverse(upper->rotation()) * lower->up();
    return Vector3::SignedAngle(restDir, dir, Vector3::right);
}

TEST(Puppet, KillTurnsOnTheJointLimitsAroundTheRestPose) {
    struct Case {
        const char* name;
        bool limits;
        float bentKnee;  // degrees of flexion the animation holds when it dies
        float lo, hi;    // where the kicked knee must end up, in degrees
    };
    const std::vector<Case> cases = {
        {"limits on", true, 0, -5, 12},
        {"limits off", false, 0, 30, 1e9f},
        {"killed in a bent kinematic pose", true, 60, -20, 12},
    };
    for (const Case& c : cases) {
        TestWorld w;
        Physics::set_gravity(Vector3::zero);
        // The bent case uses the kinematic mode, where the bodies copy the pose exactly, so the
        // ragdoll is truly at 60 degrees when it dies.
        Hero h = MakeHero(w, {0, 0, 0}, c.bentKnee > 0 ? PuppetMode::Kinematic : PuppetMode::Active);
        w.Frames(3);
        // Must be read before the target knee is bent, or the bent pose would become the zero of
        // the measurement.
        const Vector3 restDir =
            Quaternion::Inverse(h.Body("UpperLeg.R")->transform()->rotation()) * h.Body("LowerLeg.R")->transform()->up();
        h.Target("LowerLeg.R")->set_localRotation(Quaternion::Euler(c.bentKnee, 0, 0));
        w.Frames(30);  // until the bend is held still
        EXPECT_NEAR(KneeBend(h, restDir), -c.bentKnee, 2.0f) << c.name;
        // The dead muscle weight is 0, so no muscle slows the shin and the joint limits alone can
        // stop the kick.
        h.puppet->Kill({0.0f, 0.0f, 2.0f, -1.0f, false, c.limits, false});
        // Kicks the shin forward, straightening the knee and past.
        Transform* shin = h.Body("LowerLeg.R")->transform();
        h.Receiver("LowerLeg.R")->Hit(0.0f, Vector3(0, 0, 300.0f), shin->position() + shin->up() * 0.4f);
        float most = -1e9f;
        for (int f = 0; f < 40; ++f) {
            w.Frames(1);
            most = std::max(most, KneeBend(h, restDir));
        }
        // For the bent case this bound proves that the limits sit around the rest pose: from -60
        // the knee must swing up past -20, which limits centred on the pose at death would not be
        // sure to allow. The upper bound then shows that it still stops near straight.
        EXPECT_GT(most, c.lo) << c.name;
        EXPECT_LT(most, c.hi) << c.name;
    }
}

TEST(Puppet, DeadPuppetFreezesAndAHitMayWakeIt) {
    struct Case {
        const char* name;
        bool permanently;
        bool thrownBox;  // struck by a flying body instead of a hit call
    };
    const std::vector<Case> cases = {
        {"a hit wakes it", false, false},
        {"frozen for good ignores hits", true, false},
        {"a flying box wakes it", false, true},
        {"frozen for good ignores boxes", true, true},
    };
    for (const Case& c : cases) {
        TestWorld w;
        MakeFloor(w);
        Hero h = MakeHero(w);
        w.Frames(20);
        PuppetKillSettings kill = GameKill();
        kill.freezePermanently = c.permanently;
        h.puppet->Kill(kill);
        GameGoesLimp(w, h.puppet);
        w.Seconds(6);
        // An ASSERT, because the rest of the case has meaning only for a puppet that did freeze.
        ASSERT_EQ(h.puppet->state(), PuppetState::Frozen) << c.name << ": never lay still";
        for (auto& m : h.puppet->muscles) EXPECT_TRUE(m.body->isKinematic()) << c.name << " " << m.name;
        Rigidbody* spine = h.Body("Spine");
        std::vector<Vector3> before;
        for (auto& m : h.puppet->muscles) before.push_back(m.body->transform()->position());
        // The largest distance that a body has gone from its frozen place. It refers to the live
        // muscles, so it can be asked again after the blow.
        auto moved = [&] {
            float most = 0.0f;
            for (size_t i = 0; i < before.size(); ++i)
                most = std::max(most, Vector3::Distance(h.puppet->muscles[i].body->transform()->position(), before[i]));
            return most;
        };
        w.Frames(30);
        // Exactly zero is fair here: the bodies are kinematic and nothing moves them, so even a
        // slow creep is a failure.
        EXPECT_EQ(moved(), 0.0f) << c.name << ": frozen bodies move";

        if (c.thrownBox) {
            GameObject* box = w.Create("Boulder");
            // The box starts 1.2 m to the side and flies at 8 m/s, so it arrives after about 0.15
            // s, well within the 30 frames. Gravity is off to keep it at the height of the spine.
            box->transform()->set_position(spine->worldCenterOfMass() + Vector3(-1.2f, 0.05f, 0));
            box->AddComponent<BoxCollider>()->set_size({0.3f, 0.3f, 0.3f});
            auto* rb = box->AddComponent<Rigidbody>();
            rb->set_mass(20.0f);
            rb->set_useGravity(false);
            rb->set_velocity({8, 0, 0});
            w.Frames(30);
        } else {
            h.Receiver("Spine")->Hit(1.0f, Vector3(6000, 3000, 0), spine->worldCenterOfMass());
            w.Frames(15);
        }
        if (c.permanently) {
            EXPECT_EQ(h.puppet->state(), PuppetState::Frozen) << c.name;
            EXPECT_EQ(moved(), 0.0f) << c.name;
        } else {
            EXPECT_EQ(h.puppet->state(), PuppetState::Dead) << c.name;
            // Waking must also pass on the blow that caused it; a puppet that turned dynamic but
            // stayed in place would have swallowed it.
            EXPECT_GT(moved(), 0.05f) << c.name << ": woken, but the blow was lost";
            EXPECT_FALSE(spine->isKinematic()) << c.name;
        }
    }
}

TEST(Puppet, ResurrectedPuppetStandsBackOnItsTargets) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    w.Frames(20);
    h.puppet->Kill(GameKill());
    GameGoesLimp(w, h.puppet);
    w.Seconds(1);
    // Proves that the puppet lies well away from its targets, since otherwise the standing pose at
    // the end would say nothing.
    ASSERT_GT(h.TrackingError(), 0.5f);
    h.puppet->Resurrect();
    EXPECT_EQ(h.puppet->state(), PuppetState::Alive);
    // Both weights come back within the call itself, although the limp code had left the muscle
    // weight at 0.03.
    EXPECT_EQ(h.puppet->pinWeight, 1.0f);
    EXPECT_EQ(h.puppet->muscleWeight, 1.0f);
    w.Seconds(3);
    EXPECT_LT(h.TrackingError(), 0.05f);
}

TEST(Puppet, SettingUpAgainKeepsThePoseMeasuredFirst) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    w.Frames(20);
    h.puppet->Kill(GameKill());
    GameGoesLimp(w, h.puppet);
    w.Seconds(1);
    // If this call measured the pose afresh, the crumpled shape would become the one that the
    // muscles hold, and the resurrected puppet could not reach its targets.
    h.puppet->Initialize();  // while it lies crumpled on the floor
    h.puppet->Resurrect();
    w.Seconds(3);
    EXPECT_LT(h.TrackingError(), 0.05f);

    // A copy made while the character lies dead carries the measured pose, not the crumpled one.
    h.puppet->Kill();
    GameGoesLimp(w, h.puppet);
    w.Seconds(1);
    GameObject* copy = Object::Instantiate(h.root, Vector3(3, 0, 0), Quaternion::identity);
    Puppet* cp = copy->GetComponent<Puppet>();
    cp->pinWeight = 1.0f;  // the copy takes the dead one's weights; a live character holds itself
    cp->muscleWeight = 1.0f;
    w.Seconds(3);
    float worst = 0.0f;
    for (auto& m : cp->muscles) worst = std::max(worst, Vector3::Distance(m.body->transform()->position(), m.target->position()));
    EXPECT_LT(worst, 0.05f);
    EXPECT_EQ(cp->state(), PuppetState::Alive);
}

TEST(Puppet, ModeSwitchesMoveTheRagdollAlong) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    w.Frames(10);
    // A new mode is just stored here and takes effect when the puppet next runs, hence the frame
    // before each check.
    h.puppet->mode = PuppetMode::Disabled;
    w.Frames(1);
    for (auto& m : h.puppet->muscles) EXPECT_FALSE(m.body->gameObject()->activeSelf()) << m.name;
    // The skeleton moves 2 m while the bodies are inactive. On return they must be set onto the
    // targets, not dragged there from the old place.
    h.skeleton->set_localPosition({2, 0, 0});
    w.Frames(3);
    h.puppet->mode = PuppetMode::Active;
    w.Frames(1);
    for (auto& m : h.puppet->muscles) EXPECT_TRUE(m.body->gameObject()->activeInHierarchy()) << m.name;
    EXPECT_LT(h.TrackingError(), 0.03f) << "reactivated away from its targets";

    // A target that jumps (a portal) takes the ragdoll with it instead of flinging it.
    h.skeleton->set_localPosition({-3, 0, 4});
    w.Frames(2);
    EXPECT_LT(h.TrackingError(), 0.03f);
    for (auto& m : h.puppet->muscles) EXPECT_LT(m.body->velocity().magnitude(), 2.0f) << m.name;
}

TEST(Puppet, KillingAKinematicPuppetKeepsItsMotion) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w, {0, 0, 0}, PuppetMode::Kinematic);
    auto* walker = h.root->AddComponent<Walker>();
    walker->skeleton = h.skeleton;
    walker->velocity = {1.5f, 0, 0};
    w.Seconds(0.5);
    // The walker stops before the kill, so any speed measured afterwards must be what the bodies
    // took over from their kinematic motion of 1.5 m/s.
    walker->set_enabled(false);
    h.puppet->Kill(GameKill());
    // Killing has to leave the kinematic mode, because bodies that copy the animation cannot fall.
    EXPECT_EQ(h.puppet->mode, PuppetMode::Active);
    w.Frames(1);
    EXPECT_FALSE(h.Body("Spine")->isKinematic());
    EXPECT_GT(h.Body("Spine")->velocity().x, 1.0f);
    EXPECT_LT(h.Body("Spine")->velocity().x, 2.0f);
}

TEST(Puppet, BadHitsAndLostBonesDoNotBreakIt) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    w.Frames(10);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // One bad argument per call, in turn the unpin, the force and the point, so each must be
    // rejected on its own. A single NaN reaching a body would spread to its position and through
    // the joints.
    h.Receiver("Spine")->Hit(nan, Vector3(1, 0, 0), Vector3::zero);
    h.Receiver("Spine")->Hit(1.0f, Vector3(inf, 0, 0), Vector3::zero);
    h.Receiver("Spine")->Hit(1.0f, Vector3(1, 0, 0), Vector3(nan, 0, 0));
    w.Frames(10);
    for (auto& m : h.puppet->muscles) EXPECT_TRUE(FiniteVec(m.body->transform()->position())) << m.name;
    EXPECT_LT(h.TrackingError(), 0.03f);

    // A limb destroyed at run time is left out; the rest carries on.
    GameObject* arm = h.Body("LowerArm.L")->gameObject();
    Object::DestroyImmediate(arm);
    // Moves the targets a little, so that the remaining muscles have to prove that they still
    // follow instead of merely standing still.
    h.skeleton->set_localPosition({0, 0, 0.1f});
    w.Frames(30);
    float worst = 0.0f;
    for (auto& m : h.puppet->muscles)
        if (m.body && m.target) worst = std::max(worst, Vector3::Distance(m.body->transform()->position(), m.target->position()));
    EXPECT_LT(worst, 0.03f);

    // Game code shortens the muscle list: the puppet sets itself up again on what is left.
    h.puppet->muscles.pop_back();
    w.Frames(10);
    for (auto& m : h.puppet->muscles) {
        if (!m.body || !m.target) continue;
        EXPECT_LT(Vector3::Distance(m.body->transform()->position(), m.target->position()), 0.03f) << m.name;
    }
    // The index lookup must work on the shortened list as well; the hips come first and so keep
    // index 0.
    EXPECT_EQ(h.puppet->MuscleIndexOf(h.Body("Hips")), 0);
    EXPECT_TRUE(w.log.Contains("Puppet 'Hero': muscle 4 (LowerArm.L) has no body; it is left out"));
    h.puppet->Kill();
    w.Frames(10);

    // Hits after the puppet is gone still push the body and nothing else.
    MuscleHitReceiver* r = h.Receiver("Head");
    Object::DestroyImmediate(h.puppet);
    r->Hit(1.0f, Vector3(0, 0, 5), r->transform()->position());
    w.Frames(5);
    // Runs over the whole log of the test: the warning about the lost limb is allowed, an error at
    // any step is not.
    for (auto& e : w.log.entries) EXPECT_NE(e.type, LogType::Error) << e.message;
}

}  // namespace
