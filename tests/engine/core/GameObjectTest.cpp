/*
 * Covers what a game object promises to its callers: refusing a duplicate component, searching by
 * name, tag and type, validating tags and layers, and keeping transforms right along a parent
 * chain. Objects are made in a fresh test world per test, and log text and journal entries serve
 * as evidence where a return value is not enough. The transform tests change a pose at one level
 * of the chain and read the effect at another.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "tests/engine/core/CoreTestTypes.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::Journal;
using zorvan::test::Recorder;

namespace {

// A type an object may carry only once, as bodies and colliders of one kind are.
class Single : public Recorder {
public:
    static void Register() {
        RegisterType<Single, Recorder>("CoreTestSingle", [](TypeBuilder<Single>& t) { t.disallowMultiple(); });
    }
};

class GameObjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        zorvan::test::RegisterCoreTestTypes();
        Single::Register();
        Journal().clear();
    }
    zorvan::test::TestWorld w;
};

// The refusal must leave no trace beyond the log line: null comes back, the component list is
// unchanged, and Awake has run once, for the first component. Single inherits Recorder's hooks, so
// with the plain Recorder added later the object logs two Start entries.
TEST_F(GameObjectTest, ASecondSingleComponentIsRefusedWithNull) {
    GameObject* go = w.Create("body");
    Single* first = go->AddComponent<Single>();
    ASSERT_NE(first, nullptr);
    Single* second = go->AddComponent<Single>();
    EXPECT_EQ(second, nullptr) << "never a pointer to a component that was thrown away";
    EXPECT_TRUE(w.log.Contains("The component CoreTestSingle can't be added to 'body' because it already has one."));
    EXPECT_EQ(go->components().size(), 2u) << "the transform and the first";
    EXPECT_EQ(go->GetComponents<Single>(), std::vector<Single*>{first});
    EXPECT_EQ(zorvan::test::CountOf("body.Awake"), 1u);
    EXPECT_NE(go->AddComponent<Recorder>(), nullptr) << "other types are still welcome";
    w.Frames(1);
    EXPECT_EQ(zorvan::test::CountOf("body.Start"), 2u);
}

// The tag is on all three objects, but the inactive one is left out of the results. FindWithTag
// returns a, the first match, and the list form gives a before its child b.
TEST_F(GameObjectTest, FindSkipsInactiveAndDestroyedObjects) {
    GameObject* a = w.Create("a");
    a->set_tag("Player");
    GameObject* b = w.Create("b", a->transform());
    b->set_tag("Player");
    GameObject* hidden = w.Create("hidden");
    hidden->set_tag("Player");
    hidden->SetActive(false);
    EXPECT_EQ(GameObject::Find("a"), a);
    EXPECT_EQ(GameObject::Find("b"), b) << "children are searched too";
    EXPECT_EQ(GameObject::Find("hidden"), nullptr);
    EXPECT_EQ(GameObject::FindWithTag("Player"), a);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), (std::vector<GameObject*>{a, b}));
    Object::DestroyImmediate(b);
    EXPECT_EQ(GameObject::FindGameObjectsWithTag("Player"), std::vector<GameObject*>{a});
}

// The middle object has no Recorder, so its searches must travel: up to the root's or down to the
// leaf's. An inactive leaf is skipped unless true is passed to include inactive objects.
TEST_F(GameObjectTest, ComponentSearchesFollowActivity) {
    GameObject* root = w.Create("root");
    GameObject* mid = w.Create("mid", root->transform());
    GameObject* leaf = w.Create("leaf", mid->transform());
    auto* atRoot = root->AddComponent<Recorder>();
    auto* atLeaf = leaf->AddComponent<Recorder>();
    EXPECT_EQ(leaf->GetComponentInParent<Recorder>(), atLeaf) << "itself first";
    EXPECT_EQ(mid->GetComponentInParent<Recorder>(), atRoot);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), atLeaf);
    leaf->SetActive(false);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(), nullptr);
    EXPECT_EQ(mid->GetComponentInChildren<Recorder>(true), atLeaf);
    EXPECT_EQ(Object::FindObjectsOfType<Recorder>(), std::vector<Recorder*>{atRoot});
    EXPECT_EQ(Object::FindObjectsOfType<Recorder>(true).size(), 2u);
    Object::Destroy(atRoot);
    EXPECT_EQ(root->GetComponent<Recorder>(), atRoot) << "until the frame ends";
    w.Frames(1);
    EXPECT_EQ(root->GetComponent<Recorder>(), nullptr);
}

TEST_F(GameObjectTest, TagsAndLayersOutsideTheSettingsAreRefused) {
    GameObject* go = w.Create("g");
    go->set_tag("NoSuchTag");
    EXPECT_EQ(go->tag(), "Untagged");
    EXPECT_TRUE(w.log.Contains("Tag: NoSuchTag is not defined."));
    go->set_layer(32);
    go->set_layer(-1);
    EXPECT_EQ(go->layer(), 0);
    // One entry for the unknown tag and one for each refused layer. Valid layers run from 0 to 31,
    // and a refused value leaves the old one in place.
    EXPECT_EQ(w.log.entries.size(), 3u);
    go->set_layer(31);
    EXPECT_EQ(go->layer(), 31);
    EXPECT_TRUE(go->CompareTag("Untagged"));
}

TEST_F(GameObjectTest, TransformVersionMovesWithEveryPoseChangeOfItsChain) {
    GameObject* parent = w.Create("p");
    GameObject* child = w.Create("c", parent->transform());
    Transform* t = child->transform();
    uint64_t last = t->version();
    // Reports whether the version moved since the last call and then takes the current value as
    // the new baseline, so each check covers just the step before it.
    auto changed = [&] {
        const bool moved = t->version() != last;
        last = t->version();
        return moved;
    };
    t->set_localPosition(Vector3(1, 0, 0));
    EXPECT_TRUE(changed());
    parent->transform()->set_position(Vector3(0, 5, 0));
    EXPECT_TRUE(changed()) << "a parent's move moves the child";
    EXPECT_EQ(t->position(), Vector3(1, 5, 0));
    parent->transform()->set_localScale(Vector3(2, 2, 2));
    EXPECT_TRUE(changed());
    // The local x of 1 is doubled by the parent's scale, and the parent's y of 5 is added
    // unscaled.
    EXPECT_EQ(t->position(), Vector3(2, 5, 0));
    t->SetParent(nullptr);
    EXPECT_TRUE(changed());
    EXPECT_EQ(t->position(), Vector3(2, 5, 0)) << "keeps its world pose when detached";
    // Nothing changed since the last check except that the position was read, and reading must not
    // move the version.
    EXPECT_FALSE(changed());
    EXPECT_EQ(parent->transform()->Find("c"), nullptr);
}

// Guards against a world-to-local result kept from before a change. In the first step mid moves to
// x = 1; with a stale inverse the leaf would be given the local position (3, 4, 5) and land at (4,
// 4, 5) instead of the target.
TEST_F(GameObjectTest, WorldToLocalFollowsEveryChangeUpTheChain) {
    GameObject* top = w.Create("top");
    GameObject* mid = w.Create("mid", top->transform());
    GameObject* leaf = w.Create("leaf", mid->transform());
    Transform* m = mid->transform();
    Transform* l = leaf->transform();
    const Vector3 target(3, 4, 5);
    struct Change {
        const char* name;
        std::function<void()> apply;
    };
    // The changes add up, since the loop applies them in order to the same objects. By the time
    // mid is detached, its parent has already been moved, turned and scaled, so the order matters
    // when adding a row.
    const std::vector<Change> changes = {
        {"the object itself moves", [&] { m->set_localPosition(Vector3(1, 0, 0)); }},
        {"its parent moves", [&] { top->transform()->set_position(Vector3(0, 2, 0)); }},
        {"its parent turns", [&] { top->transform()->set_rotation(Quaternion::Euler(Vector3(0, 90, 0))); }},
        {"its parent grows", [&] { top->transform()->set_localScale(Vector3(2, 2, 2)); }},
        {"it is detached", [&] { m->SetParent(nullptr); }},
        {"it is put under another", [&] { m->SetParent(w.Create("other")->transform()); }},
    };
    for (const Change& c : changes) {
        (void)m->InverseTransformPoint(target);  // the old answer is worked out before the change
        c.apply();
        // A child placed in world space lands where it was put, whatever changed above it.
        l->SetPositionAndRotation(target, Quaternion::identity);
        const Vector3 p = l->position();
        EXPECT_NEAR(p.x, target.x, 1e-4f) << c.name;
        EXPECT_NEAR(p.y, target.y, 1e-4f) << c.name;
        EXPECT_NEAR(p.z, target.z, 1e-4f) << c.name;
        // Going into local space and back must return the same point, which fails if the two
        // directions are worked out from different poses.
        const Vector3 back = m->TransformPoint(m->InverseTransformPoint(target));
        EXPECT_NEAR((back - target).magnitude(), 0.0f, 1e-4f) << c.name;
    }
}

}  // namespace
