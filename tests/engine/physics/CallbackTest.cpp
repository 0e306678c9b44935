#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/physics/Joint.h"
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace zorvan::test::physics {
namespace {

using Log = std::vector<std::string>;

enum class Action { DestroyNow, DestroyAtFrameEnd, Deactivate };

struct RemovalCase {
    const char* name;
    bool ballFirst;  // the ball's collider has the lower id, so it hears of the contact first
    Action action;
    Log expected;
};

// The ball's first listener removes the crate it lands on; nobody may hear from or about a crate
// that no longer exists, and a crate removed by its own rules leaves without an exit.
TEST(PhysicsCallback, ListenerRemovesTheOtherObject) {
    const std::vector<RemovalCase> cases = {
        {"destroyed at once, ball first", true, Action::DestroyNow, {"ball: collision enter Crate"}},
        {"destroyed at once, crate first", false, Action::DestroyNow, {"crate: collision enter Ball", "ball: collision enter Crate"}},
        {"destroyed at frame end, ball first", true, Action::DestroyAtFrameEnd,
         {"ball: collision enter Crate", "ball2: collision enter Crate", "crate: collision enter Ball"}},
        // A crate switched off still existed when the ball touched it: the ball's other listener
        // hears the same touch; the crate's own side is gone with it.
        {"deactivated, ball first", true, Action::Deactivate, {"ball: collision enter Crate", "ball2: collision enter Crate"}},
        {"deactivated, crate first", false, Action::Deactivate,
         {"crate: collision enter Ball", "ball: collision enter Crate", "ball2: collision enter Crate"}},
    };
    for (const RemovalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w;
        Log log;
        GameObject* ball = nullptr;
        GameObject* crate = nullptr;
        if (c.ballFirst) ball = Ball(w, "Ball", {0, 2, 0});
        crate = Box(w, "Crate", {0, 0, 0}, {2, 1, 2});
        if (!c.ballFirst) ball = Ball(w, "Ball", {0, 2, 0});
        Body(ball);
        Record(crate, log, "crate");
        ContactRecorder* first = Record(ball, log, "ball");
        Record(ball, log, "ball2");
        first->onCollisionEnter = [&](const Collision& col) {
            switch (c.action) {
                case Action::DestroyNow: Object::DestroyImmediate(col.gameObject); break;
                case Action::DestroyAtFrameEnd: Object::Destroy(col.gameObject); break;
                case Action::Deactivate: col.gameObject->SetActive(false); break;
            }
        };
        Steps(w, 60);
        // The second listener hears while the crate still exists, whatever state it is in.
        EXPECT_EQ(log, c.expected);
        EXPECT_LT(ball->transform()->position().y, 0.0f) << "the ball falls on once the crate is gone";
        EXPECT_TRUE(Errors(w).empty());
    }
}

TEST(PhysicsCallback, ListenerDestroysItsOwnObject) {
    TestWorld w;
    Log log;
    Record(Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10}), log, "floor");
    GameObject* ball = Ball(w, "Ball", {0, 1, 0});
    Body(ball);
    Record(ball, log, "ball")->onCollisionEnter = [&](const Collision&) { Object::Destroy(ball); };
    Record(ball, log, "ball2");
    Steps(w, 60);
    // Still there for the rest of the frame, then gone without an exit.
    EXPECT_EQ(log, Log({"floor: collision enter Ball", "ball: collision enter Floor", "ball2: collision enter Floor"}));
    EXPECT_EQ(World().bodiesInWorld(), 0u);
    EXPECT_EQ(World().touchingPairs(), 0u);
}

TEST(PhysicsCallback, DisabledListenersHearNothing) {
    TestWorld w;
    Log log;
    GameObject* zone = Box(w, "Zone", {0, 0, 0}, {2, 2, 2}, true);
    auto* off = Record(zone, log, "off");
    off->set_enabled(false);
    auto* first = Record(zone, log, "first");
    auto* third = Record(zone, log, "third");
    Record(zone, log, "fourth");
    // The first listener switches the third off before it is reached.
    first->onTriggerEnter = [&](Collider*) { third->set_enabled(false); };
    GameObject* k = Box(w, "Crate", {5, 0, 0}, {1, 1, 1});
    Rigidbody* rb = Body(k, true);
    rb->MovePosition({0, 0, 0});
    Steps(w, 2);
    EXPECT_EQ(log, Log({"first: trigger enter Crate", "fourth: trigger enter Crate"}));
}

TEST(PhysicsCallback, ListenerTeleportsThroughAPortal) {
    TestWorld w;
    Log log;
    // B before A: exits come before enters whatever the ids say.
    GameObject* portalB = Box(w, "PortalB", {20, 0, 10}, {1, 2, 2}, true);
    GameObject* portalA = Box(w, "PortalA", {0, 0, 0}, {1, 2, 2}, true);
    Record(portalB, log, "B");
    Record(portalA, log, "A");
    GameObject* hazard = Ball(w, "Hazard", {-3, 0, 0}, 0.25f);
    Rigidbody* rb = Body(hazard, false, false);
    rb->set_velocity({5, 0, 0});
    Record(hazard, log, "hazard")->onTriggerEnter = [&](Collider* other) {
        if (other->gameObject() == portalA) hazard->transform()->set_position(portalB->transform()->position());
    };
    Steps(w, 40);
    const Log expected = {"A: trigger enter Hazard",    "hazard: trigger enter PortalA", "A: trigger exit Hazard",
                          "hazard: trigger exit PortalA", "B: trigger enter Hazard",       "hazard: trigger enter PortalB",
                          "B: trigger exit Hazard",      "hazard: trigger exit PortalB"};
    EXPECT_EQ(log, expected);
    EXPECT_GT(hazard->transform()->position().x, 21.0f);
    EXPECT_NEAR(hazard->transform()->position().z, 10.0f, 1e-4f);
    EXPECT_TRUE(Approximately(rb->velocity(), Vector3(5, 0, 0), 1e-4f));
}

// Re-arming the portal in its first listener drops the portal's own remaining exits (its contacts
// start afresh), but the boxes still hear that they left it.
TEST(PhysicsCallback, RearmingDuringAnExitDropsTheRemainingExits) {
    TestWorld w;
    Log log;
    GameObject* portal = Box(w, "Portal", {0, 0, 0}, {4, 2, 2}, true);
    auto* first = Record(portal, log, "portal");
    Record(portal, log, "portal2");
    GameObject* x = Box(w, "X", {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
    GameObject* y = Box(w, "Y", {1, 0, 0}, {0.5f, 0.5f, 0.5f});
    Body(x, true);
    Body(y, true);
    Record(x, log, "x");
    Record(y, log, "y");
    Steps(w, 2);
    ASSERT_EQ(log.size(), 6u) << "two enters, heard by both portal listeners and the crate";
    log.clear();
    auto* col = portal->GetComponent<Collider>();
    first->onTriggerExit = [&](Collider*) {
        col->set_enabled(false);
        col->set_enabled(true);
    };
    x->transform()->set_position({-10, 0, 0});
    y->transform()->set_position({10, 0, 0});
    Steps(w, 3);
    EXPECT_EQ(log, Log({"portal: trigger exit X", "x: trigger exit Portal", "y: trigger exit Portal"}));
}

// Contacts nobody can hear are not kept; a listener added during one hears it begin at the next
// step, and one added in place of another the same frame is noticed too.
TEST(PhysicsCallback, ListenerAddedDuringAContactHearsItBegin) {
    TestWorld w;
    Log log;
    Box(w, "Floor", {0, -0.5f, 0}, {10, 1, 10});
    GameObject* ball = Ball(w, "Ball", {0, 0.55f, 0});
    Body(ball);
    Steps(w, 20);
    EXPECT_EQ(World().touchingPairs(), 0u);
    ContactRecorder* first = Record(ball, log, "first");
    Steps(w, 2);
    EXPECT_EQ(log, Log({"first: collision enter Floor"}));
    EXPECT_EQ(World().touchingPairs(), 1u);
    Object::DestroyImmediate(first);
    Steps(w, 2);
    Record(ball, log, "second");
    Steps(w, 2);
    EXPECT_EQ(log, Log({"first: collision enter Floor", "second: collision enter Floor"}));
    // The listener swapped for a joint in one frame, so the object keeps its number of components:
    // the contact stops being kept, and a new listener hears it begin again.
    Object::DestroyImmediate(ball->GetComponent<ContactRecorder>());
    ball->AddComponent<FixedJoint>();
    Steps(w, 2);
    EXPECT_EQ(World().touchingPairs(), 0u);
    Record(ball, log, "third");
    Steps(w, 2);
    EXPECT_EQ(log, Log({"first: collision enter Floor", "second: collision enter Floor", "third: collision enter Floor"}));
}

class Thrower : public Behaviour {
public:
    void OnTriggerEnter(Collider*) override { throw std::runtime_error("boom"); }
};

TEST(PhysicsCallback, AFailingListenerDoesNotStopTheOthers) {
    TestWorld w;
    Log log;
    GameObject* zone = Box(w, "Zone", {0, 0, 0}, {2, 2, 2}, true);
    zone->AddComponent<Thrower>();
    Record(zone, log, "after");
    Rigidbody* rb = Body(Box(w, "Crate", {5, 0, 0}, {1, 1, 1}), true);
    rb->MovePosition(Vector3::zero);
    Steps(w, 2);
    EXPECT_EQ(log, Log({"after: trigger enter Crate"}));
    ASSERT_EQ(Errors(w).size(), 1u);
    EXPECT_NE(Errors(w)[0].find("OnTriggerEnter"), std::string::npos);
    EXPECT_NE(Errors(w)[0].find("boom"), std::string::npos);
}

TEST(PhysicsCallback, ExitsComeBeforeEntersInOneStep) {
    TestWorld w;
    Log log;
    GameObject* right = Box(w, "Right", {4, 0, 0}, {2, 2, 2}, true);
    GameObject* left = Box(w, "Left", {0, 0, 0}, {2, 2, 2}, true);
    Record(right, log, "right");
    Record(left, log, "left");
    GameObject* k = Box(w, "Crate", {0, 0, 0}, {1, 1, 1});
    Body(k, true);
    Steps(w, 2);
    k->transform()->set_position({4, 0, 0});
    Steps(w, 2);
    EXPECT_EQ(log, Log({"left: trigger enter Crate", "left: trigger exit Crate", "right: trigger enter Crate"}));
}

}  // namespace
}  // namespace zorvan::test::physics
