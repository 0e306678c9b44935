/*
 * Checks that physics driven from scene files is repeatable and that loading a scene replaces the
 * old simulation contents except for objects marked to be kept. Helpers load a scene, run a number
 * of frames and return what was logged and where things ended up. The repeatability tests call
 * them twice on one world and once on a second world, then compare the results bit for bit. The
 * remaining test carries a falling object from one scene into another.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/scene/SceneManager.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

// Both halves are compared between runs: the log shows the order of events, and the pose shows
// drift too small to change any event.
struct Playback {
    std::vector<std::string> log;
    std::vector<float> pose;  // ball and crate positions and rotations, exactly as simulated
};

// Adds seven floats per object in the order of the names. A missing object is skipped, so a run
// that lost one gives a shorter vector and fails the size check in SameBits.
std::vector<float> PoseOf(std::initializer_list<const char*> names) {
    std::vector<float> out;
    for (const char* n : names) {
        GameObject* go = GameObject::Find(n);
        if (!go) continue;
        Vector3 p = go->transform()->position();
        Quaternion q = go->transform()->rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

Playback PlayDrop(TestWorld& w, int frames) {
    // Taken before the load so that messages logged while loading count, while those of an earlier
    // run in the same world do not.
    const size_t from = w.log.entries.size();
    EXPECT_TRUE(w.Load("Scenes/Drop.json"));
    w.Frames(frames);
    Playback r;
    for (size_t i = from; i < w.log.entries.size(); ++i) r.log.push_back(w.log.entries[i].message);
    r.pose = PoseOf({"Ball", "Crate", "Keeper"});
    return r;
}

// The size check comes first so that memcmp cannot read past the shorter vector. Comparing bytes
// is stricter than ==, which treats 0.0 and -0.0 as equal.
bool SameBits(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

TEST(PhysicsScene, SameSceneGivesTheSameRun) {
    RegisterSceneLogger();
    TestWorld first(Fixture("physics"));
    const Playback a = PlayDrop(first, 240);
    // The same world loading the scene again starts from a fresh simulation.
    const Playback again = PlayDrop(first, 240);
    TestWorld second(Fixture("physics"));
    const Playback b = PlayDrop(second, 240);

    const std::vector<std::string> expectedStart = {"zone: trigger enter Ball", "ball: trigger enter Zone", "zone: trigger exit Ball",
                                                    "ball: trigger exit Zone"};
    // Other objects log to the same place, so only the ball's passage through the zone is picked
    // out, with its order kept.
    std::vector<std::string> ballAndZone;
    for (const std::string& m : a.log)
        if (m == "zone: trigger enter Ball" || m == "zone: trigger exit Ball" || m.rfind("ball: trigger", 0) == 0) ballAndZone.push_back(m);
    EXPECT_EQ(ballAndZone, expectedStart);
    EXPECT_NE(std::find(a.log.begin(), a.log.end(), "crate: collision enter Ball"), a.log.end()) << "the crate hits the ball";
    EXPECT_EQ(a.log, b.log);
    EXPECT_EQ(a.log, again.log);
    EXPECT_TRUE(SameBits(a.pose, b.pose));
    EXPECT_TRUE(SameBits(a.pose, again.pose));
    EXPECT_EQ(World().staticColliders(), 2u) << "only the current scene's floor and zone";
}

// Twenty steps of free fall give about 9.81 * 0.4 = 3.9 units per second, so the speed before the
// load is clearly not zero. One more step adds about 0.2, which fits the tolerance of 0.5, whereas
// a body restarted from rest would not.
TEST(PhysicsScene, ObjectsKeptAcrossLoadsKeepSimulating) {
    RegisterSceneLogger();
    TestWorld w(Fixture("physics"));
    ASSERT_TRUE(w.Load("Scenes/Drop.json"));
    GameObject* keeper = GameObject::Find("Keeper");
    Object::DontDestroyOnLoad(keeper);
    Steps(w, 20);
    const Vector3 before = keeper->GetComponent<Rigidbody>()->velocity();
    ASSERT_LT(before.y, -2.0f);
    SceneManager::LoadScene(1);
    w.Frames(1);
    EXPECT_EQ(GameObject::Find("Floor"), nullptr);
    Physics::SyncTransforms();
    EXPECT_EQ(World().staticColliders(), 1u);
    EXPECT_EQ(World().bodiesInWorld(), 1u);
    EXPECT_NEAR(keeper->GetComponent<Rigidbody>()->velocity().y, before.y, 0.5f) << "it keeps falling at the speed it had";
    // The contacts looked for below must come from the new scene, so earlier messages are dropped
    // first.
    w.log.Clear();
    Steps(w, 150);
    EXPECT_NEAR(keeper->transform()->position().y, -2.0f, 0.03f);
    EXPECT_TRUE(w.log.Contains("keeper: collision enter LowFloor"));
    EXPECT_TRUE(w.log.Contains("lowFloor: collision enter Keeper"));
    EXPECT_EQ(w.log.Count("keeper: collision exit Floor"), 0u) << "the old floor went without an exit";
}

// A heap of crates is sensitive to everything the broadphase remembers: the same heap after a
// reload in the same runtime only matches when the simulation starts fresh.
std::vector<float> PlayPile(TestWorld& w, int frames) {
    // The scene must contain C0 to C71, because each lookup below is used directly. The result is
    // 72 * 3 = 216 floats, positions only.
    EXPECT_TRUE(w.Load("Scenes/Pile.json"));
    w.Frames(frames);
    std::vector<float> out;
    for (int i = 0; i < 72; ++i) {
        GameObject* go = GameObject::Find("C" + std::to_string(i));
        Vector3 p = go->transform()->position();
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

TEST(PhysicsScene, PileSettlesTheSameWayAfterAReload) {
    TestWorld first(Fixture("physics"));
    const auto a = PlayPile(first, 300);
    const auto again = PlayPile(first, 300);
    TestWorld second(Fixture("physics"));
    const auto b = PlayPile(second, 300);
    EXPECT_TRUE(SameBits(a, b));
    EXPECT_TRUE(SameBits(a, again));
}

}  // namespace
}  // namespace zorvan::test::physics
