// Runner obstacles: the retry decision, the four death styles by contact kind, the obstacle
// group's collider switch, breakable pieces and the grabbing hand.
#include <gtest/gtest.h>

#include "Scripts/Features/ObstacleData.h"
#include "Scripts/HandCatch.h"
#include "Scripts/HitEnforceGroup.h"
#include "Scripts/Obstacle.h"
#include "Scripts/ObstacleBehavior.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/puppet/MuscleHitReceiver.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// A spine the hero's blow can be read from: isHit turns true only when a push lands.
void GiveHeroASpine(TestWorld& w, Rig& r) {
    GameObject* spine = w.Create("Spine", r.puppet->transform());
    spine->transform()->set_localPosition({0, 1.2f, 0});
    auto* body = spine->AddComponent<Rigidbody>();
    // Without gravity the loose spine keeps its place 1.2 above the puppet's origin until
    // something pushes it.
    body->set_useGravity(false);
    spine->AddComponent<SphereCollider>()->set_radius(0.1f);
    spine->AddComponent<MuscleHitReceiver>();
    r.hero->hitGroup->ownSpine = spine->transform();
}

// Two obstacles under one ObstacleData, like the halves of a barrier.
struct Group {
    ObstacleData* data;
    Obstacle* first;
    Obstacle* second;
};

// Builds two box obstacles of one type, 1 unit to either side of the root, and returns them awake.
// By default they stand 4 units ahead of the origin, and tests hand them their contacts directly.
Group MakeGroup(TestWorld& w, Obstacle::ObstacleType type, Vector3 at = {0, 0.5f, 4}) {
    GameObject* root = w.Create("Barrier");
    // The root stays inactive while it is being built, so its components wake only once both
    // halves, their colliders and their types are in place. Activated earlier, the group could
    // collect its colliders before they exist.
    root->SetActive(false);
    root->transform()->set_position(at);
    Group g{};
    g.data = root->AddComponent<ObstacleData>();
    for (int i = 0; i < 2; ++i) {
        GameObject* half = w.Create(i == 0 ? "Left" : "Right", root->transform());
        half->transform()->set_localPosition({i == 0 ? -1.0f : 1.0f, 0, 0});
        half->AddComponent<BoxCollider>();
        Obstacle* o = half->AddComponent<Obstacle>();
        o->type = type;
        (i == 0 ? g.first : g.second) = o;
    }
    root->SetActive(true);
    // One frame lets the start-up work finish before a test sends the first contact.
    w.Frames(1);
    return g;
}

// Fills in a contact by hand, so a test can call OnCollisionEnter without running the physics. A
// null collider gives a contact whose references are all null, and a collider without a body
// leaves only the rigidbody null. No contact points or impulse are set.
Collision ContactWith(Collider* other) {
    Collision c;
    c.collider = other;
    c.rigidbody = other ? other->attachedRigidbody() : nullptr;
    c.gameObject = other ? other->gameObject() : nullptr;
    c.transform = other ? other->transform() : nullptr;
    return c;
}

struct RetryCase {
    const char* name;
    bool canRetryOnImpact;
    bool recovering;
    float charge;
    // This and recoveryStarts differ in one case: a hero who is already recovering gets a yes, but
    // no new recovery begins.
    bool retry;             // the decision
    bool recoveryStarts;    // a new recovery (and its energy cost)
    float chargeAfter;
    bool groupSwitchedOff;  // the other half's collider went off with it
};

TEST(Obstacle, RetryDecision) {
    // A recovery costs 0.2 of the charge, so 0.5 becomes 0.3. The last row has no charge at all
    // and still answers yes, because a running recovery absorbs the hit before energy matters; it
    // costs nothing and leaves the group alone.
    const std::vector<RetryCase> cases = {
        {"energy left: a recovery", true, false, 0.5f, true, true, 0.3f, true},
        {"no energy: a death", true, false, 0.0f, false, false, 0.0f, false},
        {"retry not allowed: a death at full energy", false, false, 1.0f, false, false, 1.0f, false},
        {"already recovering: absorbed", true, true, 0.0f, true, false, 0.0f, false},
    };
    for (const RetryCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        r.charge->currentCharge = c.charge;
        r.hero->recoveringFromObstacle = c.recovering;
        Group g = MakeGroup(w, Obstacle::ObstacleType::addForce);
        g.first->canRetryOnImpact = c.canRetryOnImpact;
        // The call is more than a question. On a yes that starts a recovery it also spends the
        // energy, sets the hero's recovery flag and switches off the group's colliders, so calling
        // it a second time for one hit would meet a changed state.
        EXPECT_EQ(g.first->CanPlayerRetryFromHit(), c.retry);
        EXPECT_NEAR(r.charge->currentCharge, c.chargeAfter, 1e-6f);
        // The second half is checked and not the one that was asked, since only its collider shows
        // that the switch reached the whole group.
        EXPECT_EQ(!g.second->coll->enabled(), c.groupSwitchedOff);
        EXPECT_EQ(r.hero->recoveringFromObstacle, c.recovering || c.recoveryStarts);
        EXPECT_FALSE(PlayerTrigger::IsDead()) << "the decision alone never kills";
    }
}

struct ContactCase {
    const char* name;
    Obstacle::ObstacleType type;
    bool trigger;  // a trigger contact, else a collision
    float charge;
    // When dies and recovers are both false, the contact had no effect on the hero and only used
    // up the obstacle.
    bool dies;
    bool pushed;  // the death came with the blow
    bool recovers;
};

TEST(Obstacle, DeathStylesByContact) {
    using T = Obstacle::ObstacleType;
    // Energy is decided first: the rows with charge recover whatever the type and kind of contact.
    // Without charge the kind matters: addForce and cut kill on a collision, hitWall on a trigger,
    // and the opposite kind does nothing to the hero. The deaths by addForce and hitWall come with
    // a blow, the one by cut does not.
    const std::vector<ContactCase> cases = {
        {"addForce, collision, no energy", T::addForce, false, 0.0f, true, true, false},
        {"addForce, collision, energy", T::addForce, false, 0.5f, false, false, true},
        {"cut, collision, no energy", T::cut, false, 0.0f, true, false, false},
        {"cut, trigger, energy: recovers though cut kills only on collision", T::cut, true, 0.5f, false, false, true},
        {"cut, trigger, no energy", T::cut, true, 0.0f, false, false, false},
        {"hitWall, collision, no energy", T::hitWall, false, 0.0f, false, false, false},
        {"hitWall, collision, energy", T::hitWall, false, 0.5f, false, false, true},
        {"hitWall, trigger, no energy", T::hitWall, true, 0.0f, true, true, false},
        {"addForce, trigger, no energy", T::addForce, true, 0.0f, false, false, false},
    };
    for (const ContactCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        // Must come before the contact, because the pushed column is read from isHit and the blow
        // needs a spine to land on.
        GiveHeroASpine(w, r);
        r.charge->currentCharge = c.charge;
        Group g = MakeGroup(w, c.type);
        if (c.trigger) {
            g.first->OnTriggerEnter(r.hero->coll.get());
        } else {
            g.first->OnCollisionEnter(ContactWith(r.hero->coll.get()));
        }
        // This holds for the harmless rows too, so an obstacle touched in the wrong way cannot
        // kill on a later contact through the same collider.
        EXPECT_FALSE(g.first->coll->enabled()) << "the first contact always switches the obstacle off";
        EXPECT_EQ(PlayerTrigger::IsDead(), c.dies);
        EXPECT_EQ(r.hero->hitGroup->isHit, c.pushed);
        EXPECT_EQ(r.hero->recoveringFromObstacle, c.recovers);
    }
}

TEST(Obstacle, ASecondObstacleDuringARecoveryOnlySwitchesOff) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.charge->currentCharge = 0.5f;
    Group a = MakeGroup(w, Obstacle::ObstacleType::addForce);
    Group b = MakeGroup(w, Obstacle::ObstacleType::cut, {0, 0.5f, 8});
    a.first->OnCollisionEnter(ContactWith(r.hero->coll.get()));
    ASSERT_TRUE(r.hero->recoveringFromObstacle);
    // No frame runs between the two contacts, so the second one surely falls inside the recovery
    // begun by the first.
    b.first->OnCollisionEnter(ContactWith(r.hero->coll.get()));
    EXPECT_FALSE(b.first->coll->enabled());
    EXPECT_TRUE(b.second->coll->enabled()) << "an absorbed contact leaves the rest of its group armed";
    // The first contact takes 0.5 to 0.3; if the absorbed one were charged as well, 0.1 would be
    // left.
    EXPECT_NEAR(r.charge->currentCharge, 0.3f, 1e-6f) << "one recovery, one cost";
    EXPECT_FALSE(PlayerTrigger::IsDead());
    // Just past the recovery's one and a half seconds.
    w.Seconds(1.6);
    EXPECT_FALSE(r.hero->recoveringFromObstacle);
}

TEST(Obstacle, WithoutAGroupItSaysSoOnceAndStillRecovers) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.charge->currentCharge = 1.0f;
    GameObject* post = w.Create("Post");
    post->AddComponent<BoxCollider>();
    auto* o = post->AddComponent<Obstacle>();
    // Two frames run before the count, so a message repeated on each frame would be counted more
    // than once.
    w.Frames(2);
    EXPECT_EQ(w.log.Count("Obstacle on \"Post\": _obstacleData is not set and no ObstacleData is on it or above it; a recovery switches off only this obstacle"), 1u);
    o->OnCollisionEnter(ContactWith(r.hero->coll.get()));
    EXPECT_TRUE(r.hero->recoveringFromObstacle);
}

TEST(ObstacleData, TakesInactiveCollidersAndSwitchesThemAllOff) {
    TestWorld w(kAssets);
    GameObject* root = w.Create("Group");
    root->SetActive(false);
    // The child is inactive in its own right, so it stays inactive after the root is switched on.
    // Its collider is found only by a search that includes inactive objects.
    GameObject* hidden = w.Create("Hidden", root->transform());
    hidden->SetActive(false);
    auto* a = root->AddComponent<BoxCollider>();
    auto* b = hidden->AddComponent<SphereCollider>();
    auto* data = root->AddComponent<ObstacleData>();
    root->SetActive(true);
    w.Frames(1);
    // One collider is on the root itself and one on the hidden child, so the list covers the
    // object that carries ObstacleData as well as those below it.
    ASSERT_EQ(data->colliders().size(), 2u);
    data->OnDisableObstacle();
    EXPECT_FALSE(a->enabled());
    EXPECT_FALSE(b->enabled()) << "an inactive part is switched off too";
}

// A wall of two pieces, one 2 m to the right of the hero and one 2 m ahead.
struct Wall {
    ObstacleBehavior* wall;
    Rigidbody* right;
    Rigidbody* ahead;
};

// Builds a wall with two pieces that start kinematic, weightless and as triggers, so a release can
// be read from each of these flags. With shortColliders the second piece gets a body entry but no
// collider entry, which leaves one collider for two bodies.
Wall MakeWall(TestWorld& w, bool shortColliders) {
    GameObject* root = w.Create("Wall");
    root->AddComponent<BoxCollider>();
    Wall out{};
    out.wall = root->AddComponent<ObstacleBehavior>();
    out.wall->coll = root->GetComponent<BoxCollider>();
    const Vector3 places[2] = {{2, 0, 0}, {0, 0, 2}};
    for (int i = 0; i < 2; ++i) {
        GameObject* piece = w.Create("Piece", root->transform());
        piece->transform()->set_position(places[i]);
        auto* rb = piece->AddComponent<Rigidbody>();
        rb->set_isKinematic(true);
        rb->set_useGravity(false);
        auto* box = piece->AddComponent<BoxCollider>();
        box->set_isTrigger(true);
        out.wall->childRgbds.emplace_back(rb);
        if (!shortColliders || i == 0) out.wall->childColls.emplace_back(box);
        (i == 0 ? out.right : out.ahead) = rb;
    }
    // The lists are filled by hand above, and this frame then lets the wall start up with them
    // complete.
    w.Frames(1);
    return out;
}

TEST(ObstacleBehavior, PiecesFlyAwayFromTheHero) {
    TestWorld w(kAssets);
    MakeRig(w);  // the runner's scene, awake
    Wall wall = MakeWall(w, false);
    // Passing true releases the pieces: their bodies stop being kinematic and their colliders stop
    // being triggers. Go by this effect and not by the name when calling it.
    wall.wall->SetRgbdKinematic(true);
    EXPECT_FALSE(wall.right->isKinematic());
    EXPECT_FALSE(wall.right->GetComponent<BoxCollider>()->isTrigger());
    // An impulse of (2, 0, 0) x 5 on a unit mass.
    EXPECT_NEAR(wall.right->velocity().x, 10.0f, 1e-3f);
    // The velocities are read with no frame in between, so neither gravity nor a collision has
    // changed what the impulse gave.
    EXPECT_NEAR(wall.right->velocity().z, 0.0f, 1e-3f);
    EXPECT_NEAR(wall.ahead->velocity().z, 10.0f, 1e-3f);
}

TEST(ObstacleBehavior, OnlyTheHeroBreaksItAndShortColliderListsAreSaidOnce) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    Wall wall = MakeWall(w, true);
    GameObject* crate = w.Create("Crate");
    crate->AddComponent<BoxCollider>();
    // The crate comes first, while the wall is still whole, since the hero's contact below breaks
    // it for good.
    wall.wall->OnCollisionEnter(ContactWith(crate->GetComponent<BoxCollider>()));
    EXPECT_TRUE(wall.right->isKinematic()) << "a contact with anything but the hero leaves it standing";
    EXPECT_TRUE(wall.wall->coll->enabled());

    wall.wall->OnCollisionEnter(ContactWith(r.hero->coll.get()));
    EXPECT_FALSE(wall.wall->coll->enabled());
    EXPECT_FALSE(wall.right->isKinematic());
    EXPECT_FALSE(wall.ahead->isKinematic()) << "a piece without a collider entry is still released";
    // Bodies and colliders are handled through separate lists, so this piece is let go but remains
    // a trigger, as no entry points to its box.
    EXPECT_TRUE(wall.ahead->GetComponent<BoxCollider>()->isTrigger());
    // Called once more after the break, so the count of one below shows that the message is not
    // repeated.
    wall.wall->SetRgbdKinematic(false);
    EXPECT_EQ(w.log.Count("ObstacleBehavior on \"Wall\": childColls has 1 entries for 2 childRgbds; the pieces past them keep their colliders as they are"), 1u);
}

// A hand fixed in the level and a loose bone: a muscle of a ragdoll, or a plain body.
struct HandScene {
    HandCatch* hand;
    Collider* handCollider;
    Rigidbody* bone;
    Collider* boneCollider;
};

// Sets up a hand and a bone that are close but not touching, so that only an explicit call joins
// them. With a unit box the hand ends at y 1.5 and the bone's sphere reaches up to 1.2, which
// leaves a gap of 0.3. The bone keeps its gravity and would fall if nothing held it.
HandScene MakeHand(TestWorld& w, Rig& r, bool muscle, int boneLayer) {
    HandScene s{};
    // The bone hangs half a unit below the hand's box, clear of it.
    GameObject* handGo = w.Create("Hand");
    handGo->transform()->set_position({0, 2, 3});
    s.handCollider = handGo->AddComponent<BoxCollider>();
    s.hand = handGo->AddComponent<HandCatch>();
    // The mask has bit 15 set and no other, so a bone on layer 9 lies outside it.
    s.hand->grabLayer = LayerMask(1 << 15);
    GameObject* bone = w.Create("Forearm", r.puppet->transform());
    bone->set_layer(boneLayer);
    bone->transform()->set_position({0, 1.0f, 3});
    s.bone = bone->AddComponent<Rigidbody>();
    auto* sphere = bone->AddComponent<SphereCollider>();
    sphere->set_radius(0.2f);
    s.boneCollider = sphere;
    // The receiver is what makes the bone a muscle for the hand; the plain body hangs under the
    // same puppet and lacks only this component.
    if (muscle) bone->AddComponent<MuscleHitReceiver>();
    w.Frames(1);
    return s;
}

TEST(HandCatch, GrabsOnlyMusclesOfItsLayers) {
    struct Case {
        const char* name;
        bool muscle;
        int layer;
        bool grabs;
    };
    // Both conditions are needed: the second row has the receiver but the wrong layer, the third
    // has the layer but no receiver.
    const std::vector<Case> cases = {
        {"a muscle on a grab layer", true, 15, true},
        {"a muscle on another layer", true, 9, false},
        {"a plain body on a grab layer", false, 15, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        HandScene s = MakeHand(w, r, c.muscle, c.layer);
        s.hand->AttatchToObstacle(s.boneCollider, s.bone);
        EXPECT_EQ(PlayerTrigger::IsDead(), c.grabs) << "a refused grab does not kill either";
        EXPECT_EQ(static_cast<bool>(s.hand->joint), c.grabs);
        // A grabbed bone and the hand must stop colliding, or the contact would push against the
        // joint that holds them together. A refused grab leaves their collision on.
        EXPECT_EQ(Physics::GetIgnoreCollision(s.handCollider, s.boneCollider), c.grabs);
        // A refused grab has made no joint, and the checks below would read through a null
        // pointer.
        if (!c.grabs) continue;
        ConfigurableJoint* j = s.hand->joint.get();
        EXPECT_EQ(j->connectedBody.get(), s.bone);
        EXPECT_EQ(j->projectionMode, JointProjectionMode::PositionAndRotation);
        EXPECT_FLOAT_EQ(j->projectionDistance, 0.5f);
        EXPECT_EQ(s.hand->otherCollider.get(), s.boneCollider);
        // The bone hangs where it was grabbed instead of falling.
        w.Seconds(1.0);
        // Under ordinary gravity a free body drops about 4.9 units in a second, so staying within
        // 0.05 shows that the joint carries it.
        EXPECT_NEAR(s.bone->transform()->position().y, 1.0f, 0.05f);
    }
}

TEST(Obstacle, AnAttachObstacleHandsTheBodyToItsHand) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    HandScene s = MakeHand(w, r, true, 15);
    auto* o = s.hand->gameObject()->AddComponent<Obstacle>();
    o->type = Obstacle::ObstacleType::attatch;
    // With retry forbidden the hero dies at any charge, which leads the contact to the grab
    // without setting the energy first.
    o->canRetryOnImpact = false;
    o->attach = s.hand;
    w.Frames(1);
    o->OnCollisionEnter(ContactWith(s.boneCollider));
    EXPECT_TRUE(PlayerTrigger::IsDead());
    EXPECT_TRUE(s.hand->joint);
    EXPECT_TRUE(w.log.Contains("attach"));

    // Without the contact's body the hero still dies and the grab is skipped.
    TestWorld w2(kAssets);
    Rig r2 = MakeRig(w2);
    HandScene s2 = MakeHand(w2, r2, true, 15);
    auto* o2 = s2.hand->gameObject()->AddComponent<Obstacle>();
    o2->canRetryOnImpact = false;
    o2->attach = s2.hand;
    w2.Frames(1);
    Collision bare;
    // A contact with nothing filled in must pass through without a crash: the death still goes
    // ahead, no joint is made, and the log gets the missing reference.
    o2->OnCollisionEnter(bare);
    EXPECT_TRUE(PlayerTrigger::IsDead());
    EXPECT_FALSE(s2.hand->joint);
    EXPECT_TRUE(w2.log.Contains("Null Reference"));
}

}  // namespace
