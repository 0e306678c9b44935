/*
 * Knocks a puppet off balance by a hit, a direct state change and a kill, and checks the states,
 * events and weights that follow. The table test runs each case in a fresh world: it subscribes to
 * the code events and the scene events, strikes the spine, then samples the state before and after
 * the get-up delay. The second test drives SetState by hand and counts events, so it does not
 * depend on how hard a hit must be. Both let some frames pass before they disturb the puppet.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/puppet/PuppetBehaviour.h"
#include "tests/engine/puppet/PuppetTestRig.h"

using namespace engine;
using namespace zorvan::test::puppet;
using zorvan::test::TestWorld;

namespace {

TEST(PuppetBehaviour, LosesBalanceOnAStrongHitAndGetsUpAfterItsDelay) {
    struct Case {
        const char* name;
        float unpin, force;
        bool knocked, canGetUp, killWhenDown;
        const char* events;  // in order, from the code events; the scene events must agree
        PuppetBehaviourState end;
    };
    const std::vector<Case> cases = {
        {"knocked down, gets up", 4.0f, 13000.0f, true, true, false, "lose getup regain ", PuppetBehaviourState::Puppet},
        {"a weak hit keeps it standing", 0.1f, 750.0f, false, true, false, "", PuppetBehaviourState::Puppet},
        {"a hard shove that barely unpins", 0.5f, 13000.0f, false, true, false, "", PuppetBehaviourState::Puppet},
        {"getting up disabled", 4.0f, 13000.0f, true, false, false, "lose ", PuppetBehaviourState::Unpinned},
        {"dead stays down", 4.0f, 13000.0f, true, true, true, "lose ", PuppetBehaviourState::Unpinned},
    };
    for (const Case& c : cases) {
        TestWorld w;
        MakeFloor(w);
        Hero h = MakeHero(w);
        auto* b = h.root->AddComponent<PuppetBehaviour>();
        // Sets the timeline that the waits below are cut to: 1.0 s after the hit is still inside
        // the 1.5 s delay, and the 4 s that follow run well past 1.5 + 1.0 = 2.5 s, when a puppet
        // allowed to rise should be standing.
        b->getUpDelay = 1.5f;
        b->getUpTime = 1.0f;
        b->canGetUp = c.canGetUp;
        std::string codeEvents, sceneEvents;
        b->lostBalance.Subscribe(nullptr, [&] { codeEvents += "lose "; });
        b->gettingUp.Subscribe(nullptr, [&] { codeEvents += "getup "; });
        b->regainedBalance.Subscribe(nullptr, [&] { codeEvents += "regain "; });
        b->onLoseBalance.AddListener([&] { sceneEvents += "lose "; });
        b->onGetUp.AddListener([&] { sceneEvents += "getup "; });
        b->onRegainBalance.AddListener([&] { sceneEvents += "regain "; });
        w.Frames(30);
        ASSERT_EQ(b->state(), PuppetBehaviourState::Puppet) << c.name;

        Rigidbody* spine = h.Body("Spine");
        // A force of 13000 becomes (0, 3900, -13000): mostly along -z with some lift, applied at
        // the centre of mass so that it has no lever arm on the spine.
        h.Receiver("Spine")->Hit(c.unpin, Vector3(0, 0.3f * c.force, -c.force), spine->worldCenterOfMass());
        w.Seconds(0.5);
        EXPECT_EQ(b->state() == PuppetBehaviourState::Unpinned, c.knocked) << c.name;
        if (c.knocked) {
            w.Seconds(0.5);  // still down, pins gone, before the delay
            EXPECT_EQ(b->state(), PuppetBehaviourState::Unpinned) << c.name;
            EXPECT_EQ(h.puppet->pinWeight, 0.0f) << c.name;
            // The puppet is already Unpinned here, so the kill must add no second lose event, and
            // it must hold back the get-up although canGetUp is true.
            if (c.killWhenDown) h.puppet->Kill();
        }
        w.Seconds(4);
        EXPECT_EQ(b->state(), c.end) << c.name;
        EXPECT_EQ(codeEvents, c.events) << c.name;
        EXPECT_EQ(sceneEvents, c.events) << c.name;
        if (c.end == PuppetBehaviourState::Puppet) {
            EXPECT_EQ(h.puppet->pinWeight, 1.0f) << c.name;
            EXPECT_LT(h.puppet->pinError(), 0.05f) << c.name;
            EXPECT_LT(h.TrackingError(), 0.1f) << c.name;
        } else {
            EXPECT_GT(h.TrackingError(), 0.5f) << c.name << ": it should still lie on the floor";
        }
    }
}

TEST(PuppetBehaviour, SetStateForcesTransitions) {
    TestWorld w;
    MakeFloor(w);
    Hero h = MakeHero(w);
    auto* b = h.root->AddComponent<PuppetBehaviour>();
    b->getUpDelay = 0.5f;
    b->getUpTime = 0.5f;
    int lost = 0, regained = 0;
    b->lostBalance.Subscribe(nullptr, [&] { ++lost; });
    b->regainedBalance.Subscribe(nullptr, [&] { ++regained; });
    w.Frames(10);
    b->SetState(PuppetBehaviourState::Unpinned);
    b->SetState(PuppetBehaviourState::Unpinned);  // no second event
    EXPECT_EQ(lost, 1);
    // 0.3 s is short of the 0.5 s delay, so the weights are read while the puppet is still down.
    w.Seconds(0.3);
    EXPECT_EQ(h.puppet->pinWeight, 0.0f);
    EXPECT_LT(h.puppet->muscleWeight, 0.5f);
    b->SetState(PuppetBehaviourState::Puppet);
    EXPECT_EQ(regained, 1);
    EXPECT_EQ(h.puppet->pinWeight, 1.0f);
    EXPECT_EQ(h.puppet->muscleWeight, 1.0f);
    w.Seconds(1);
    EXPECT_EQ(b->state(), PuppetBehaviourState::Puppet);

    // Killing the puppet knocks its behaviour down too.
    h.puppet->Kill();
    w.Frames(2);
    EXPECT_EQ(b->state(), PuppetBehaviourState::Unpinned);
    EXPECT_EQ(lost, 2);
}

}  // namespace
