// The one-purpose components: the hero's kick, colour and animation triggers with their layer
// test, facing helpers, the animation event's self-hide and the view haptic.
#include <gtest/gtest.h>

#include "Scripts/Features/Facing.h"
#include "Scripts/Features/ObjectUtilities.h"
#include "Scripts/Features/PlatformHaptics.h"
#include "Scripts/Features/TriggerReactions.h"
#include "engine/core/Runtime.h"
#include "engine/platform/Vibration.h"
#include "engine/view/Camera.h"
#include "engine/view/Material.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// Builds a bare visitor whose collider the tests hand straight to OnTriggerEnter, so no physics
// contact is needed. A null tag leaves the object's default tag in place.
Collider* Visitor(TestWorld& w, const char* tag, int layer) {
    GameObject* go = w.Create("Visitor");
    if (tag) go->set_tag(tag);
    go->set_layer(layer);
    return go->AddComponent<SphereCollider>();
}

TEST(AddForceTrigger, KicksTheHeroOnceInItsOwnAxes) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    // A kinematic body takes no velocity from a force, and gravity would add its own, so with both
    // off the kick is the one thing that can change the velocity.
    r.hero->rgbd->set_isKinematic(false);
    r.hero->rgbd->set_useGravity(false);
    // A yaw of 90 turns the hero's local +Z to world +X. A kick applied along world axes would
    // then go along +Z and fail the last check.
    r.hero->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    r.puppet->mode = PuppetMode::Active;
    GameObject* pad = w.Create("Pad");
    pad->transform()->set_position({10, 0, 0});  // clear of the hero: the test makes the contacts
    auto* box = pad->AddComponent<BoxCollider>();
    box->set_isTrigger(true);
    auto* kick = pad->AddComponent<AddForceTrigger>();
    kick->forceDirection = Vector3(0, 0, 140);  // forward in the hero's own axes
    w.Frames(1);

    kick->OnTriggerEnter(Visitor(w, "Untagged", 0));
    EXPECT_TRUE(box->enabled()) << "only the hero sets it off";
    EXPECT_EQ(r.puppet->mode, PuppetMode::Active);

    // Read after the untagged visitor and just before the hero's contact, with no frame in
    // between, so the difference below holds this one kick alone.
    const Vector3 before = r.hero->rgbd->velocity();
    const Vector3 forward = r.hero->transform()->forward();
    ASSERT_GT(forward.x, 0.9f) << "the hero faces about +x";
    kick->OnTriggerEnter(r.hero->coll.get());
    EXPECT_FALSE(box->enabled());
    EXPECT_EQ(r.puppet->mode, PuppetMode::Kinematic);
    // Along the hero's own forward, not the world's.
    const Vector3 gained = r.hero->rgbd->velocity() - before;
    // The force acts as an impulse: the speed gained is 140 divided by the mass, so a body of mass
    // 70 would gain 2 units a second along its forward.
    EXPECT_LT(Vector3::Distance(gained, forward * (140.0f / r.hero->rgbd->mass())), 1e-2f);
}

TEST(LayerTriggers, OnlyTheirLayersPaintOrPlay) {
    struct Case {
        int layer;
        bool reacts;
    };
    // The mask 1 << 9 is 512. Layer 9 has bit 512 and matches; layer 8 has bit 256, and 512 & 256
    // is 0, so nothing may react.
    for (const Case& c : {Case{9, true}, Case{8, false}}) {
        SCOPED_TRACE(c.layer);
        TestWorld w(kAssets);
        GameObject* tile = w.Create("Tile");
        auto* rend = tile->AddComponent<MeshRenderer>();
        auto* box = tile->AddComponent<BoxCollider>();
        box->set_isTrigger(true);
        auto* paint = tile->AddComponent<ChangeColorOnTrigger>();
        paint->rend = rend;
        // Both components share this one box. They are still tested independently, because each
        // OnTriggerEnter is called by hand and reaches its component even after the other has
        // switched the box off.
        paint->coll = box;
        paint->layerMask = LayerMask(1 << 9);
        paint->disableTriggerOnPlay = true;
        paint->setColor = Color(1, 0, 0, 1);
        auto* anim = tile->AddComponent<Animator>();
        anim->controller = "Animators/Shield.json";
        auto* play = tile->AddComponent<PlayAnimOnTrigger>();
        play->anim = anim;
        play->coll = box;
        play->layerMask = LayerMask(1 << 9);
        play->animState = "ShieldTurnOn";
        w.Frames(1);
        Collider* visitor = Visitor(w, nullptr, c.layer);
        paint->OnTriggerEnter(visitor);
        play->OnTriggerEnter(visitor);
        // The animator's state is read after a frame has run, so that a requested state has been
        // entered.
        w.Frames(1);
        // Each check compares a result with the expected reaction, so the same three lines prove
        // the change for layer 9 and its absence for layer 8.
        EXPECT_EQ(rend->material()->color == Color(1, 0, 0, 1), c.reacts);
        EXPECT_EQ(anim->GetCurrentAnimatorStateInfo(0).IsName("ShieldTurnOn"), c.reacts);
        EXPECT_EQ(box->enabled(), !c.reacts);
    }
}

TEST(Facing, BillboardTakesTheCameraViewUpsideDownAndLookAtFacesTheHero) {
    TestWorld w(kAssets);
    MakeRig(w);  // the runner's scene, awake
    Camera* cam = Camera::main();
    ASSERT_NE(cam, nullptr);
    // A camera turned on two axes keeps its forward and up away from the world axes, so a sign
    // that ignored the camera could not pass by chance.
    cam->transform()->set_rotation(Quaternion::Euler(20, 30, 0));
    GameObject* sign = w.Create("Sign");
    sign->transform()->set_position({4, 2, 9});
    sign->AddComponent<Billboard>();
    GameObject* turret = w.Create("Turret");
    turret->transform()->set_position({0, 0, 10});
    turret->AddComponent<LookAtBehavior>();
    w.Seconds(0.1);
    EXPECT_LT(Vector3::Distance(sign->transform()->forward(), cam->transform()->forward()), 1e-4f);
    // The same forward with the opposite up is the camera's rotation rolled by 180 degrees about
    // its view direction.
    EXPECT_LT(Vector3::Distance(sign->transform()->up(), -cam->transform()->up()), 1e-4f);
    EXPECT_LT(Vector3::Distance(turret->transform()->forward(), Vector3(0, 0, -1)), 1e-4f);
}

TEST(AnimatorCallbacks, AnAnimationEventHidesTheObject) {
    TestWorld w(kAssets);
    GameObject* puff = w.Create("Puff");
    puff->AddComponent<AnimatorCallbacks>();
    // The operation is found by its name in text, as an animation event does it. The true result
    // shows that the name was resolved, and the object is inactive at once, without a frame.
    EXPECT_TRUE(SceneEvent::CallOperation(puff->GetComponent<AnimatorCallbacks>(), "OnDisableSelf", {}));
    EXPECT_FALSE(puff->activeSelf());
}

TEST(AndroidManager, TheViewTapIsRecordedWithItsConstant) {
    TestWorld w(kAssets);
    auto* haptics = Runtime::current().module<HapticsDevice>();
    EXPECT_TRUE(AndroidManager::HapticFeedback());
    EXPECT_TRUE(AndroidManager::HapticFeedback());
    // Two taps must leave two requests, not one merged entry. The assertion also stops the test
    // before the list is indexed if nothing was recorded.
    ASSERT_EQ(haptics->requests().size(), 2u);
    EXPECT_EQ(haptics->requests()[0].viewFeedback, HapticFeedbackConstants::VIRTUAL_KEY);
    IOSNative::StartHapticFeedback(HapticFeedbackTypes::HEAVY);
    EXPECT_EQ(haptics->requests().size(), 2u) << "the other platform gives nothing here";
}

}  // namespace
