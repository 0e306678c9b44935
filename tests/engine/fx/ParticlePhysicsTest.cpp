/*
 * Exercises a particle system against box colliders, first as obstacles that particles bounce off,
 * then as trigger volumes that report or kill what enters them. The tests fire a few particles
 * with Emit, run a fixed number of frames and compare the outcome with positions worked out by
 * hand. A listener beside the emitter turns its messages into strings stamped with the frame
 * number, so comparing lists checks both how many came and when. Frames last 1/60 s, so a change
 * to a speed or a box size shifts the expected frames.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TestWorld;

namespace {

// Notes the particle messages its object receives, with the frame.
class ParticleListener : public Behaviour {
public:
    std::vector<std::string> heard;
    std::function<void(ParticleSystem*)> onTrigger;
    void OnParticleCollision(GameObject* other) override {
        heard.push_back(std::to_string(Time::frameCount()) + " collision " + other->name);
    }
    // Reads the three lists here because they are filled only while this callback runs.
    // GetComponent looks on the listener's own object, so a listener for trigger messages has to
    // sit beside the ParticleSystem.
    void OnParticleTrigger() override {
        auto* ps = GetComponent<ParticleSystem>();
        std::vector<Particle> p;
        const int enter = ps->GetTriggerParticles(ParticleSystemTriggerEventType::Enter, p);
        const int inside = ps->GetTriggerParticles(ParticleSystemTriggerEventType::Inside, p);
        const int exit = ps->GetTriggerParticles(ParticleSystemTriggerEventType::Exit, p);
        heard.push_back(std::to_string(Time::frameCount()) + " trigger " + std::to_string(enter) + "/" +
                        std::to_string(inside) + "/" + std::to_string(exit));
        // Runs after the counts are noted, so a handler that removes particles does not alter the
        // line for its own frame.
        if (onTrigger) onTrigger(ps);
    }
};

// A point emitter at the origin firing one particle along +Z at `speed`.
ParticleSystem* Emitter(TestWorld& w, float speed) {
    GameObject* go = w.Create("Sparks");
    auto* ps = go->AddComponent<ParticleSystem>();
    // playOnAwake can be switched off only once the component exists, so this first halts and
    // clears whatever adding it set going.
    ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->main.playOnAwake = false;
    ps->main.startSpeed = speed;
    // Five seconds is 300 frames, far longer than these tests run, so a particle that goes missing
    // did not die of age.
    ps->main.startLifetime = 5;
    ps->emission.rateOverTime = 0;
    ps->shape.shapeType = ParticleSystemShapeType::Point;
    return ps;
}

BoxCollider* Box(TestWorld& w, const char* name, Vector3 centre, Vector3 size, bool trigger, int layer = 0) {
    GameObject* go = w.Create(name);
    go->set_layer(layer);
    go->transform()->set_position(centre);
    auto* box = go->AddComponent<BoxCollider>();
    box->set_size(size);
    box->set_isTrigger(trigger);
    return box;
}

TEST(ParticleCollisionTest, HitsAreReportedToBothSidesOnce) {
    TestWorld w;
    ParticleSystem* ps = Emitter(w, 10);
    ps->collision.enabled = true;
    ps->collision.sendCollisionMessages = true;
    auto* mine = ps->gameObject()->AddComponent<ParticleListener>();
    BoxCollider* wall = Box(w, "Wall", Vector3(0, 0, 2), Vector3(10, 10, 0.2f), false);
    auto* theirs = wall->gameObject()->AddComponent<ParticleListener>();
    // Moves the frame counter to 1 before the shot, which is why the hit on the 12th frame after
    // Emit is stamped 13 below.
    w.Frames(1);

    ps->Emit(1);
    // 1/6 unit a frame: the wall's face at z = 1.9 is crossed during frame 1 + 12.
    std::vector<ParticleCollisionEvent> events;
    // After 11 frames the particle is at 11/6 = 1.83, just short of the face; the 12th would carry
    // it to 2.0, so the hit falls in that step.
    w.Frames(11);
    EXPECT_EQ(ps->GetCollisionEvents(wall->gameObject(), events), 0);
    w.Frames(1);
    ASSERT_EQ(ps->GetCollisionEvents(wall->gameObject(), events), 1);
    EXPECT_TRUE(Approximately(events[0].intersection, Vector3(0, 0, 1.9f), 1e-3f)) << events[0].intersection;
    EXPECT_TRUE(Approximately(events[0].normal, Vector3(0, 0, -1), 1e-4f)) << events[0].normal;
    // The event keeps the velocity from before the bounce, while the particle itself already flies
    // back.
    EXPECT_TRUE(Approximately(events[0].velocity, Vector3(0, 0, 10), 1e-4f)) << events[0].velocity;
    EXPECT_EQ(events[0].colliderComponent.get(), wall);
    EXPECT_EQ(ps->GetCollisionEvents(ps->gameObject(), events), 0) << "events are filed under the object hit";

    std::vector<Particle> p;
    ASSERT_EQ(ps->GetParticles(p), 1);
    EXPECT_TRUE(Approximately(p[0].velocity, Vector3(0, 0, -10), 1e-4f)) << "a full bounce";
    EXPECT_LT(p[0].position.z, 1.9f);

    w.Frames(10);
    // Ten more frames take the particle away from the wall. Comparing whole lists also catches a
    // second message for the same hit.
    EXPECT_EQ(mine->heard, std::vector<std::string>{"13 collision Wall"});
    EXPECT_EQ(theirs->heard, std::vector<std::string>{"13 collision Sparks"});
}

TEST(ParticleCollisionTest, WhatCountsAsAnObstacle) {
    struct Case {
        const char* what;
        bool trigger;
        int wallLayer;
        int collidesWith;
        bool enabled;
        bool hits;
    };
    const std::vector<Case> cases = {
        {"a solid wall", false, 0, LayerMask::Everything, true, true},
        {"a wall on a layer left out", false, 8, ~(1 << 8), true, false},
        {"a trigger", true, 0, LayerMask::Everything, true, false},
        {"collision module off", false, 0, LayerMask::Everything, false, false},
    };
    for (const Case& c : cases) {
        TestWorld w;
        ParticleSystem* ps = Emitter(w, 10);
        ps->collision.enabled = c.enabled;
        ps->collision.collidesWith = c.collidesWith;
        ps->collision.sendCollisionMessages = true;
        ps->collision.bounce = 0.5f;
        ps->collision.lifetimeLoss = 0.5f;
        auto* mine = ps->gameObject()->AddComponent<ParticleListener>();
        Box(w, "Wall", Vector3(0, 0, 2), Vector3(10, 10, 0.2f), c.trigger, c.wallLayer);
        w.Frames(1);
        ps->Emit(1);
        // 20 frames at 10 units a second cover 3.33 units, so an unhindered particle ends well
        // beyond the wall, while one that hit it on the 12th frame is back under 1.9.
        w.Frames(20);
        std::vector<Particle> p;
        ASSERT_EQ(ps->GetParticles(p), 1) << c.what;
        EXPECT_EQ(p[0].position.z < 1.9f, c.hits) << c.what << ": " << p[0].position;
        EXPECT_EQ(mine->heard.size(), c.hits ? 1u : 0u) << c.what;
        if (c.hits) {
            EXPECT_TRUE(Approximately(p[0].velocity, Vector3(0, 0, -5), 1e-4f)) << c.what << ": half the bounce";
            // The loss is a share of the start lifetime: 5 - 0.333 - 2.5 = 2.167. Half of the 4.8
            // s left at the hit would give about 2.27, outside the tolerance.
            EXPECT_NEAR(p[0].remainingLifetime, 5 - 20 / 60.0f - 2.5f, 1e-3f) << c.what << ": half the lifetime lost";
        }
    }
}

TEST(ParticleTriggerTest, EnterInsideAndExitAreListedForTheCallback) {
    TestWorld w;
    ParticleSystem* ps = Emitter(w, 6);  // 0.1 unit a frame
    // The zone spans z = 2.05 to 2.95. Its faces fall midway between the 0.1 steps, so rounding in
    // the summed position cannot shift entry or exit by a frame.
    BoxCollider* zone = Box(w, "Zone", Vector3(0, 0, 2.5f), Vector3(4, 4, 0.9f), true);
    ps->trigger.enabled = true;
    ps->trigger.colliders = {Ref<Collider>(zone)};
    ps->trigger.exit = ParticleSystemOverlapAction::Callback;
    auto* mine = ps->gameObject()->AddComponent<ParticleListener>();
    ps->Emit(1);
    // Runs two frames past the exit, to show that no message comes once the particle is outside.
    w.Frames(32);
    // Inside from z = 2.1 (frame 21) to z = 2.9 (frame 29), out again at frame 30.
    std::vector<std::string> expected = {"21 trigger 1/1/0"};
    for (int f = 22; f <= 29; ++f) expected.push_back(std::to_string(f) + " trigger 0/1/0");
    expected.push_back("30 trigger 0/0/1");
    EXPECT_EQ(mine->heard, expected);

    std::vector<Particle> p;
    EXPECT_EQ(ps->GetTriggerParticles(ParticleSystemTriggerEventType::Inside, p), 0) << "only inside the callback";
}

TEST(ParticleTriggerTest, HandlersAndKillActionsChangeTheParticles) {
    struct Case {
        const char* what;
        ParticleSystemOverlapAction enter;
        std::function<void(ParticleSystem*)> handler;
        int aliveAfter;
        Color colour;
    };
    // The vector holds copies, so the new colour counts only once SetTriggerParticles hands them
    // back. From frame 22 on the Enter list is empty and the handler changes nothing, yet the red
    // stays.
    const auto paintRed = [](ParticleSystem* ps) {
        std::vector<Particle> p;
        ps->GetTriggerParticles(ParticleSystemTriggerEventType::Enter, p);
        for (auto& q : p) q.startColor = Color::red;
        ps->SetTriggerParticles(ParticleSystemTriggerEventType::Enter, p);
    };
    // Setting the remaining lifetime to 0 is how a handler removes a particle. The Inside list
    // also holds those that entered in this very frame.
    const auto swallow = [](ParticleSystem* ps) {
        std::vector<Particle> p;
        ps->GetTriggerParticles(ParticleSystemTriggerEventType::Inside, p);
        for (auto& q : p) q.remainingLifetime = 0;
        ps->SetTriggerParticles(ParticleSystemTriggerEventType::Inside, p);
    };
    const std::vector<Case> cases = {
        {"handler recolours", ParticleSystemOverlapAction::Callback, paintRed, 3, Color::red},
        {"handler removes", ParticleSystemOverlapAction::Callback, swallow, 0, Color::white},
        {"kill on enter", ParticleSystemOverlapAction::Kill, nullptr, 0, Color::white},
        {"ignore", ParticleSystemOverlapAction::Ignore, nullptr, 3, Color::white},
    };
    for (const Case& c : cases) {
        TestWorld w;
        ParticleSystem* ps = Emitter(w, 6);
        ps->trigger.enabled = true;
        ps->trigger.enter = c.enter;
        // Inside is silenced when there is no handler, so the Kill and Ignore rows show the effect
        // of enter alone.
        ps->trigger.inside = c.handler ? ParticleSystemOverlapAction::Callback : ParticleSystemOverlapAction::Ignore;
        ps->trigger.colliders = {Ref<Collider>(Box(w, "Zone", Vector3(0, 0, 2.5f), Vector3(4, 4, 0.9f), true))};
        ps->gameObject()->AddComponent<ParticleListener>()->onTrigger = c.handler;
        ps->Emit(3);
        // All three particles move together and enter on frame 21; at frame 25 they are at z =
        // 2.5, still in the zone.
        w.Frames(25);
        std::vector<Particle> p;
        EXPECT_EQ(ps->GetParticles(p), c.aliveAfter) << c.what;
        for (auto& q : p) EXPECT_EQ(q.startColor, c.colour) << c.what;
    }
}

TEST(ParticleTriggerTest, GoneOrSwitchedOffCollidersHoldNothing) {
    TestWorld w;
    ParticleSystem* ps = Emitter(w, 0);
    BoxCollider* a = Box(w, "A", Vector3::zero, Vector3::one, true);
    BoxCollider* b = Box(w, "B", Vector3::zero, Vector3::one, true);
    ps->trigger.enabled = true;
    // Both boxes surround the motionless particle; the empty third reference must simply count for
    // nothing.
    ps->trigger.colliders = {Ref<Collider>(a), Ref<Collider>(b), Ref<Collider>()};
    auto* mine = ps->gameObject()->AddComponent<ParticleListener>();
    ps->Emit(1);
    w.Frames(1);
    a->set_enabled(false);
    w.Frames(1);
    Object::DestroyImmediate(b->gameObject());
    w.Frames(1);
    // Two overlapping colliders count the particle once. Switching off A is no exit, as B still
    // holds it; after B is destroyed the third frame is silent, with exit left at its default.
    EXPECT_EQ(mine->heard, (std::vector<std::string>{"1 trigger 1/1/0", "2 trigger 0/1/0"}));
}

// Colliders past the module's limit are not watched, and the log says so once.
TEST(ParticleTriggerTest, CollidersPastTheLimitAreNamedInTheLogOnce) {
    struct Case {
        size_t colliders;
        bool logged;
    };
    for (const Case& c :
         {Case{ParticleTriggerModule::kMaxColliders, false}, Case{ParticleTriggerModule::kMaxColliders + 1, true}}) {
        TestWorld w;
        ParticleSystem* ps = Emitter(w, 6);
        ps->gameObject()->name = "Sparks";
        ps->trigger.enabled = true;
        // The fillers stand from x = 100 on, far off the particle's path along z, so they just
        // take up places in the list.
        for (size_t i = 0; i < c.colliders; ++i)
            ps->trigger.colliders.push_back(Ref<Collider>(Box(w, "Far", Vector3(100.0f + 3.0f * i, 0, 0), Vector3::one, true)));
        BoxCollider* last = Box(w, "Zone", Vector3(0, 0, 2.5f), Vector3(4, 4, 0.9f), true);
        // Swaps the last filler for the zone without changing the count: with 32 colliders the
        // zone is the last one watched, with 33 it is the first left out.
        ps->trigger.colliders.back() = Ref<Collider>(last);
        auto* mine = ps->gameObject()->AddComponent<ParticleListener>();
        ps->Emit(1);
        w.Frames(25);
        size_t lines = 0;
        // Counts over all 25 frames, so a warning repeated in each frame would show up as more
        // than one line.
        for (const auto& e : w.log.entries) lines += e.message.find("watches only the first") != std::string::npos ? 1 : 0;
        EXPECT_EQ(lines, c.logged ? 1u : 0u) << c.colliders << " colliders";
        if (c.logged) {
            EXPECT_TRUE(w.log.Contains("ParticleSystem on 'Sparks' watches only the first 32 of its 33 trigger colliders"));
        }
        EXPECT_EQ(mine->heard.empty(), c.logged) << "the last collider is watched only within the limit (" << c.colliders << ")";
    }
}

}  // namespace
