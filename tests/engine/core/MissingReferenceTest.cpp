/*
 * Checks what using an absent Ref does: the access throws, the engine drops the rest of that one
 * callback, logs an error naming the reference, and carries on with other callbacks and
 * components. Follower counts how far its Update gets, and the tests compare those counts with the
 * log. The last test looks at comparing and casting refs without stepping frames.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;

namespace {

class Follower : public Behaviour {
public:
    Ref<Transform> target;
    Ref<GameObject> unlisted;  // not reflected: the message cannot name it
    bool useUnlisted = false;
    int attempts = 0, reached = 0, lateUpdates = 0;

    void Update() override {
        ++attempts;
        // Going through the Ref with -> throws when nothing is there, so a failed frame raises
        // attempts but not reached.
        Vector3 p = useUnlisted ? unlisted->transform()->position() : target->position();
        lastSeen = p;
        ++reached;
    }
    void LateUpdate() override { ++lateUpdates; }
    Vector3 lastSeen;

    static void Register() {
        // Lists target alone, which lets the log name that field, while unlisted can be described
        // just by its type.
        RegisterType<Follower, Behaviour>("RefTestFollower",
                                          [](TypeBuilder<Follower>& t) { t.field("target", &Follower::target); });
    }
};

class Counter : public Behaviour {
public:
    int updates = 0;
    void Update() override { ++updates; }
};

class MissingReferenceTest : public ::testing::Test {
protected:
    void SetUp() override { Follower::Register(); }
    zorvan::test::TestWorld w;
};

TEST_F(MissingReferenceTest, AnAbsentRefAbandonsOnlyThatCallbackAndIsNamedInTheLog) {
    GameObject* hunter = w.Create("hunter");
    auto* f = hunter->AddComponent<Follower>();
    auto* neighbour = hunter->AddComponent<Counter>();

    w.Frames(3);
    EXPECT_EQ(f->attempts, 3) << "Update runs again every frame";
    EXPECT_EQ(f->reached, 0) << "the rest of the callback after the fault is skipped";
    EXPECT_EQ(f->lateUpdates, 3) << "the component's other callbacks still run";
    EXPECT_EQ(neighbour->updates, 3) << "other components still run";
    // Three failed frames give three entries, so a repeated error is not folded into one. Stopping
    // here on a mismatch also guards the index below.
    ASSERT_EQ(w.log.entries.size(), 3u);
    const std::string& line = w.log.entries[0].message;
    EXPECT_EQ(w.log.entries[0].type, LogType::Error);
    for (const char* part : {"MissingReferenceException", "RefTestFollower", "'target'", "Transform", "Update", "\"hunter\""})
        EXPECT_NE(line.find(part), std::string::npos) << "missing " << part << " in: " << line;

    GameObject* goal = w.Create("goal");
    goal->transform()->set_position(Vector3(1, 2, 3));
    f->target = goal->transform();
    w.Frames(1);
    EXPECT_EQ(f->reached, 1);
    EXPECT_EQ(f->lastSeen, Vector3(1, 2, 3));
    EXPECT_EQ(w.log.entries.size(), 3u);

    // Destroy takes effect only after the next frame's Update, so reached goes up to 2 and the
    // failure comes a frame later, as the fourth entry.
    Object::Destroy(goal);
    w.Frames(1);  // still there during this frame
    EXPECT_EQ(f->reached, 2);
    w.Frames(1);
    EXPECT_EQ(f->reached, 2);
    EXPECT_EQ(w.log.entries.size(), 4u) << "absent again once destroyed";
}

TEST_F(MissingReferenceTest, AnUnreflectedRefIsNamedByItsType) {
    auto* f = w.Create("seeker")->AddComponent<Follower>();
    f->useUnlisted = true;
    w.Frames(1);
    ASSERT_EQ(w.log.entries.size(), 1u);
    const std::string& line = w.log.entries[0].message;
    EXPECT_NE(line.find("a reference to GameObject"), std::string::npos) << line;
    EXPECT_NE(line.find("\"seeker\""), std::string::npos) << line;
}

TEST_F(MissingReferenceTest, RefsFollowPresence) {
    GameObject* a = w.Create("a");
    GameObject* b = w.Create("b");
    Ref<GameObject> ra(a), ra2(a), rb(b), none;
    EXPECT_TRUE(ra == ra2);
    EXPECT_FALSE(ra == rb);
    EXPECT_TRUE(none == nullptr);
    // The arrow throws before name is read, for an empty ref here and for a destroyed object
    // further down.
    EXPECT_THROW((void)none->name, MissingReferenceException);
    Object::DestroyImmediate(a);
    EXPECT_TRUE(ra == none) << "an absent ref equals an empty one";
    EXPECT_TRUE(ra == nullptr);
    EXPECT_EQ(ra.get(), nullptr);
    EXPECT_THROW((void)ra->name, MissingReferenceException);
    Ref<Transform> t(b->transform());
    // The cast keeps the object when it is of the asked type; a Transform is a Component but no
    // Counter, so the second cast gives an empty ref.
    EXPECT_EQ(t.as<Component>().get(), b->transform());
    EXPECT_FALSE(t.as<Counter>());
}

}  // namespace
