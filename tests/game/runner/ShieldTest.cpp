// The boost shield: its animation and trail follow the switch, and its contacts knock enemies over.
#include <gtest/gtest.h>

#include <fstream>

#include "Scripts/HitEnforceGroup.h"
#include "Scripts/Shield.h"
#include "engine/animation/Animator.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/MuscleHitReceiver.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";

// Returns the shield wired but not yet started, so a test runs a frame before using it. It stands
// at x 0, which makes the sign of an enemy's x the direction of the push.
Shield* MakeShield(TestWorld& w) {
    GameObject* go = w.Create("Shield");
    go->transform()->set_position({0, 1, 0});
    auto* anim = go->AddComponent<Animator>();
    anim->controller = "Animators/Shield.json";
    auto* trail = go->AddComponent<TrailRenderer>();
    // Starts off, so an emitting trail in the test can only come from EnableShield.
    trail->emitting = false;
    w.Create("Bubble", go->transform());  // what the animation shows and hides
    auto* shield = go->AddComponent<Shield>();
    shield->anim = anim;
    shield->trail = trail;
    return shield;
}

// An enemy whose blow can be read from its spine: a weightless body far from the ground.
struct Enemy {
    GameObject* root;
    Collider* body;
    HitEnforceGroup* hit;
    Rigidbody* spine;
};

// The flag puts the hit group either on the root, beside the collider, or on a child below it, so
// both ways of finding it from a contact can be tried. The tag and the collider stay on the root
// in both cases.
Enemy MakeEnemy(TestWorld& w, Vector3 at, bool groupOnRoot) {
    Enemy e{};
    e.root = w.Create("Enemy");
    e.root->set_tag("Enemy");
    e.root->transform()->set_position(at);
    GameObject* holder = groupOnRoot ? e.root : w.Create("Rig", e.root->transform());
    e.body = e.root->AddComponent<BoxCollider>();
    GameObject* spine = w.Create("Spine", holder->transform());
    spine->transform()->set_localPosition({0, 1.2f, 0});
    e.spine = spine->AddComponent<Rigidbody>();
    // Without gravity the spine keeps zero velocity until a blow lands, so the velocity read
    // afterwards is the blow's own.
    e.spine->set_useGravity(false);
    spine->AddComponent<SphereCollider>()->set_radius(0.1f);
    spine->AddComponent<MuscleHitReceiver>();
    e.hit = holder->AddComponent<HitEnforceGroup>();
    e.hit->ownSpine = spine->transform();
    return e;
}

// Makes a contact by hand, so the handler can be called without a real collision. Only the other
// side's collider, object and transform are filled in; a handler that reads contact points would
// need more here.
Collision ContactWith(Collider* other) {
    Collision c;
    c.collider = other;
    c.gameObject = other->gameObject();
    c.transform = other->transform();
    return c;
}

TEST(Shield, TurningOnAndOffPlaysItsStatesAndSwitchesTheTrail) {
    TestWorld w(kAssets);
    Shield* shield = MakeShield(w);
    w.Frames(1);
    shield->EnableShield();
    // The animator acts on the switch when the next frame updates it, so its state is read only
    // after one.
    w.Frames(1);
    EXPECT_TRUE(shield->trail->emitting);
    EXPECT_TRUE(shield->anim->GetCurrentAnimatorStateInfo(0).IsName("ShieldTurnOn"));
    shield->DisableShield();
    w.Frames(1);
    EXPECT_FALSE(shield->trail->emitting);
    EXPECT_TRUE(shield->anim->GetCurrentAnimatorStateInfo(0).IsName("ShieldTurnOff"));
}

TEST(Shield, ACollisionHitsAnEnemyOnceAndATriggerHitsItAgain) {
    TestWorld w(kAssets);
    Shield* shield = MakeShield(w);
    Enemy e = MakeEnemy(w, {2, 1, 0}, false);  // the group sits below the root
    w.Frames(1);

    shield->OnCollisionEnter(ContactWith(e.body));
    EXPECT_TRUE(e.hit->isHit);
    EXPECT_GT(e.spine->velocity().x, 0.0f) << "pushed away from the shield";
    EXPECT_GT(e.spine->velocity().y, 0.0f) << "and upward";

    // Clears the first blow, so any second push would show up as a velocity other than zero.
    e.spine->set_velocity(Vector3::zero);
    shield->OnCollisionEnter(ContactWith(e.body));
    EXPECT_EQ(e.spine->velocity(), Vector3::zero) << "an enemy already hit is left alone by collisions";

    // This enemy stands on the other side, at x -2, so the push has to point to negative x. It is
    // marked as hit by hand, which shows that the trigger path does not look at that mark.
    Enemy tagged = MakeEnemy(w, {-2, 1, 0}, true);
    w.Frames(1);
    tagged.hit->isHit = true;
    shield->OnTriggerEnter(tagged.body);
    EXPECT_LT(tagged.spine->velocity().x, 0.0f) << "a trigger contact hits even an enemy already hit";
}

TEST(Shield, ATriggerIgnoresWhatIsNotTaggedEnemy) {
    TestWorld w(kAssets);
    Shield* shield = MakeShield(w);
    Enemy e = MakeEnemy(w, {2, 1, 0}, true);
    // The enemy is complete but for its tag, so the tag alone decides that the trigger leaves it
    // be.
    e.root->set_tag("Untagged");
    w.Frames(1);
    shield->OnTriggerEnter(e.body);
    EXPECT_FALSE(e.hit->isHit);
    EXPECT_EQ(e.spine->velocity(), Vector3::zero);
}

}  // namespace
