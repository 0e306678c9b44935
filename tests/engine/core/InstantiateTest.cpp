/*
 * Checks what Object::Instantiate makes of a small tree: Turret with Barrel under it and an
 * inactive Muzzle under that, next to a separate Player. SetUp builds the tree anew for each test
 * and gives the turret a component with references into the tree, to itself and out of it. The
 * tests then copy the turret and compare: references inside the tree must land in the copy and the
 * others must stay, while names, pose, active state and wake-up order have to come out as
 * expected.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "tests/engine/core/CoreTestTypes.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::Journal;
using zorvan::test::Recorder;
using Entries = std::vector<std::string>;

namespace {

// Carries the kinds of reference a copy has to sort out: into the tree, out of it, to the
// component itself, a list mixing both, and an event binding.
class Shooter : public Behaviour {
public:
    Ref<Transform> muzzle;
    Ref<GameObject> target;
    Ref<Shooter> self;
    std::vector<Ref<GameObject>> parts;
    int ammo = 0;
    int shotsFired = 0;  // runtime state: copied, never in files
    SceneEvent onFire;

    static void Register() {
        // Registration names the fields; shotsFired goes in as hidden, yet a copy is still
        // expected to carry its value.
        RegisterType<Shooter, Behaviour>("InstantiateTestShooter", [](TypeBuilder<Shooter>& t) {
            t.field("muzzle", &Shooter::muzzle)
                .field("target", &Shooter::target)
                .field("self", &Shooter::self)
                .field("parts", &Shooter::parts)
                .field("ammo", &Shooter::ammo)
                .field("onFire", &Shooter::onFire)
                .hidden("shotsFired", &Shooter::shotsFired);
        });
    }
};

class InstantiateTest : public ::testing::Test {
protected:
    void SetUp() override {
        zorvan::test::RegisterCoreTestTypes();
        Shooter::Register();
        player = w.Create("Player");
        turret = w.Create("Turret");
        barrel = w.Create("Barrel", turret->transform());
        muzzle = w.Create("Muzzle", barrel->transform());
        // Switched off before it gets a Recorder, so that Recorder has not awoken in the original
        // either.
        muzzle->SetActive(false);
        turret->transform()->set_position(Vector3(5, 0, 0));
        barrel->transform()->set_localPosition(Vector3(0, 1, 0));
        turret->AddComponent<Recorder>()->perFrame = false;
        auto* barrelRec = barrel->AddComponent<Recorder>();
        barrelRec->perFrame = false;
        // The Recorder already awoke and was enabled when it was added; switching it off here
        // gives the copy a disabled component to reproduce.
        barrelRec->set_enabled(false);
        muzzle->AddComponent<Recorder>()->perFrame = false;
        shooter = turret->AddComponent<Shooter>();
        shooter->muzzle = muzzle->transform();
        shooter->target = player;
        shooter->self = shooter;
        // One entry inside the tree and one outside, so remapping has to be decided per element.
        shooter->parts = {barrel, player};
        shooter->ammo = 7;
        shooter->shotsFired = 3;
        shooter->onFire.bindings.push_back({Ref<Object>(barrelRec), "Ping", {}});
        // Drops the entries written while building the tree, so a test sees just what copying
        // writes.
        Journal().clear();
    }
    zorvan::test::TestWorld w;
    GameObject *player = nullptr, *turret = nullptr, *barrel = nullptr, *muzzle = nullptr;
    Shooter* shooter = nullptr;
};

TEST_F(InstantiateTest, InternalReferencesPointIntoTheCopyAndExternalOnesAreKept) {
    GameObject* copy = Object::Instantiate(turret);
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, turret);
    Transform* cBarrel = copy->transform()->Find("Barrel");
    Transform* cMuzzle = copy->transform()->Find("Barrel/Muzzle");
    ASSERT_NE(cBarrel, nullptr);
    ASSERT_NE(cMuzzle, nullptr);
    auto* s = copy->GetComponent<Shooter>();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s, shooter);

    EXPECT_EQ(s->muzzle.get(), cMuzzle);
    EXPECT_EQ(s->self.get(), s);
    EXPECT_EQ(s->target.get(), player) << "outside the copied tree: kept";
    ASSERT_EQ(s->parts.size(), 2u);
    EXPECT_EQ(s->parts[0].get(), cBarrel->gameObject());
    EXPECT_EQ(s->parts[1].get(), player);
    EXPECT_EQ(s->ammo, 7);
    EXPECT_EQ(s->shotsFired, 3) << "runtime state is copied too";
    ASSERT_EQ(s->onFire.bindings.size(), 1u);
    // The binding's target is a component, so it must become the Recorder on the copied Barrel
    // rather than barrelRec on the original.
    EXPECT_EQ(s->onFire.bindings[0].target.get(), cBarrel->gameObject()->GetComponent<Recorder>());

    // The original is untouched.
    EXPECT_EQ(shooter->muzzle.get(), muzzle->transform());
    EXPECT_EQ(shooter->self.get(), shooter);
}

TEST_F(InstantiateTest, NamesPoseAndActiveStateAreCopied) {
    GameObject* copy = Object::Instantiate(turret);
    EXPECT_EQ(copy->name, "Turret(Clone)");
    EXPECT_EQ(copy->transform()->Find("Barrel")->gameObject()->name, "Barrel") << "only the root is renamed";
    EXPECT_EQ(copy->transform()->position(), Vector3(5, 0, 0));
    EXPECT_EQ(copy->transform()->Find("Barrel")->localPosition(), Vector3(0, 1, 0));
    GameObject* cMuzzle = copy->transform()->Find("Barrel/Muzzle")->gameObject();
    EXPECT_FALSE(cMuzzle->activeSelf());
    EXPECT_FALSE(cMuzzle->activeInHierarchy());
    EXPECT_TRUE(copy->activeInHierarchy());
    EXPECT_FALSE(copy->transform()->Find("Barrel")->gameObject()->GetComponent<Recorder>()->enabled());
    EXPECT_EQ(copy->sceneHandle(), w.rt().world().activeScene());
}

TEST_F(InstantiateTest, TheCopyWakesAtOnceAndStartsNextFrame) {
    GameObject* copy = Object::Instantiate(turret);
    copy->name = "copy";  // Awake already ran under the clone name
    EXPECT_EQ(Journal(), (Entries{"Turret(Clone).Awake", "Turret(Clone).OnEnable", "Barrel.Awake"}))
        << "the disabled component awakes without OnEnable; the inactive child does not awake";
    w.Frames(1);
    // The original had no frame before this one either, so both start now; the rename keeps their
    // entries apart.
    EXPECT_EQ(zorvan::test::CountOf("copy.Start"), 1u);
    EXPECT_EQ(zorvan::test::CountOf("Turret.Start"), 1u);
}

TEST_F(InstantiateTest, PlacementOverloads) {
    GameObject* holder = w.Create("Holder");
    holder->transform()->set_position(Vector3(0, 10, 0));

    // The given position and rotation replace the source's own (5,0,0); the tolerances allow for
    // float rounding.
    GameObject* placed = Object::Instantiate(turret, Vector3(1, 2, 3), Quaternion::Euler(0, 90, 0));
    EXPECT_LT((placed->transform()->position() - Vector3(1, 2, 3)).magnitude(), 1e-5f);
    EXPECT_LT(Quaternion::Angle(placed->transform()->rotation(), Quaternion::Euler(0, 90, 0)), 1e-3f);

    // Local (5,0,0) under a holder at (0,10,0) puts the copy at world (5,10,0).
    GameObject* local = Object::Instantiate(turret, holder->transform());
    EXPECT_EQ(local->transform()->parent(), holder->transform());
    EXPECT_LT((local->transform()->localPosition() - Vector3(5, 0, 0)).magnitude(), 1e-5f) << "keeps its local pose";
    EXPECT_LT((local->transform()->position() - Vector3(5, 10, 0)).magnitude(), 1e-5f);

    // With true the world position (5,0,0) is kept instead, which under this holder means a local
    // y of -10.
    GameObject* world = Object::Instantiate(turret, holder->transform(), true);
    EXPECT_LT((world->transform()->position() - Vector3(5, 0, 0)).magnitude(), 1e-5f) << "keeps its world pose";
    EXPECT_TRUE(world->activeInHierarchy());
}

TEST_F(InstantiateTest, CopyingACopyRemapsAgainstItsOwnTree) {
    GameObject* first = Object::Instantiate(turret);
    // References have to be matched against the tree of first; a leftover link to turret would
    // show up as a muzzle outside second.
    GameObject* second = Object::Instantiate(first);
    EXPECT_EQ(second->name, "Turret(Clone)(Clone)");
    auto* s = second->GetComponent<Shooter>();
    EXPECT_EQ(s->muzzle.get(), second->transform()->Find("Barrel/Muzzle"));
    EXPECT_EQ(s->target.get(), player);
}

}  // namespace
