/*
 * Pins down what a particle system does over time: how many particles live after a given number of
 * frames, when it counts as playing, and how settings, scene JSON and the random seed shape the
 * particles. The usual test takes a system that emits nothing by itself, changes a few settings,
 * calls Play or Emit, steps whole frames and compares counts worked out by hand. Those counts are
 * exact, so a change in the order of births, ageing and removal within a step shows up as an
 * off-by-one. The last test loads faulty scenes and checks where the errors are reported.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// A system that does nothing until told: no play on wake, no rate, a point shape.
ParticleSystem* Quiet(TestWorld& w, const char* name = "Sparks", Transform* parent = nullptr) {
    GameObject* go = w.Create(name, parent);
    auto* ps = go->AddComponent<ParticleSystem>();
    // Adding the component may already have set it going, as playOnAwake is still untouched at
    // this point. Speed and lifetime keep their defaults until a test changes them.
    ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->main.playOnAwake = false;
    ps->emission.rateOverTime = 0;
    ps->shape.shapeType = ParticleSystemShapeType::Point;
    return ps;
}

TEST(ParticleSystemTest, RateAndLifetimeGiveTheLivingCount) {
    // Headless frames are 1/60 s. A particle born in frame j has aged (k - j) frames at frame k and
    // is gone once that reaches its lifetime; rate r emits its n-th particle in frame ceil(60 n / r).
    struct Case {
        const char* what;
        float rate, lifetime;
        int maxParticles;
        bool looping;
        float duration;
        int frames;
        int expected;
        bool stillPlaying;
    };
    // With rate 10 and lifetime 1 s, births fall on frames 6, 12, 18 and so on, giving 5 by frame
    // 30. At frame 120 those born up to frame 60 are gone, leaving 66 to 120, which is 10. The
    // one-shot rows emit on frames 6 to 60; with half a second each, those of 36, 42, 48, 54 and
    // 60 are left at frame 60, and the last dies at frame 90.
    const std::vector<Case> cases = {
        {"before the first particle dies", 10, 1.0f, 1000, true, 5, 30, 5, true},
        {"steady state is rate times lifetime", 10, 1.0f, 1000, true, 5, 120, 10, true},
        {"one per frame, half a second each", 60, 0.5f, 1000, true, 5, 60, 30, true},
        {"across the loop point", 30, 2.0f, 1000, true, 1, 90, 45, true},
        {"capped by maxParticles", 100, 10.0f, 20, true, 5, 60, 20, true},
        {"no rate, no particles", 0, 1.0f, 1000, true, 5, 60, 0, true},
        {"one-shot: the last second's births, halfway", 10, 0.5f, 1000, false, 1, 60, 5, true},
        {"one-shot: all gone and stopped", 10, 0.5f, 1000, false, 1, 120, 0, false},
    };
    for (const Case& c : cases) {
        TestWorld w;
        ParticleSystem* ps = Quiet(w);
        ps->emission.rateOverTime = c.rate;
        ps->main.startLifetime = c.lifetime;
        ps->main.maxParticles = c.maxParticles;
        ps->main.looping = c.looping;
        ps->main.duration = c.duration;
        ps->Play();
        w.Frames(c.frames);
        EXPECT_EQ(ps->particleCount(), c.expected) << c.what;
        EXPECT_EQ(ps->isPlaying(), c.stillPlaying) << c.what;
        std::vector<Particle> living;
        ps->GetParticles(living);
        for (const Particle& p : living) {
            EXPECT_GT(p.remainingLifetime, 0.0f) << c.what;
            EXPECT_LE(p.remainingLifetime, c.lifetime) << c.what;
        }
    }
}

TEST(ParticleSystemTest, OneShotStopsEmittingAtItsDuration) {
    TestWorld w;
    ParticleSystem* ps = Quiet(w);
    ps->main.looping = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = 1.0f;
    ps->emission.rateOverTime = 20;
    ps->Play();
    // The duration ends at frame 30; looking at frames 29 and 31 keeps the test off the boundary
    // itself.
    w.Frames(29);
    EXPECT_TRUE(ps->isEmitting());
    w.Frames(2);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "plays on while its particles live";
    // At 20 a second there is a birth on each third frame, 3 to 30, so 10 in all. The last of them
    // dies at frame 90, one before the final check at 91.
    EXPECT_EQ(ps->particleCount(), 10);
    w.Frames(60);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isStopped());
}

TEST(ParticleSystemTest, EmitShowsAtOnceAndRespectsTheCap) {
    TestWorld w;
    ParticleSystem* ps = Quiet(w);
    ps->main.startLifetime = 0.5f;
    ps->main.maxParticles = 40;
    // Emitted particles are in the list before a frame has run, so they reach their full age of
    // 0.5 s on the 30th frame.
    ps->Emit(25);
    EXPECT_EQ(ps->particleCount(), 25) << "no frame needed";
    EXPECT_FALSE(ps->isPlaying()) << "Emit does not start the system";
    // Of these 25 only 15 fit under the cap of 40; the rest are dropped, not held back for later.
    ps->Emit(25);
    EXPECT_EQ(ps->particleCount(), 40);
    ps->Emit(0);
    ps->Emit(-3);
    EXPECT_EQ(ps->particleCount(), 40);
    w.Frames(29);
    EXPECT_EQ(ps->particleCount(), 40) << "stopped systems still age their particles";
    w.Frames(1);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystemTest, NothingHappensOnAnInactiveOrDisabledSystem) {
    TestWorld w;
    ParticleSystem* ps = Quiet(w);
    ps->emission.rateOverTime = 60;

    // Calls made while inactive or disabled are lost, not replayed later, and with playOnAwake off
    // reactivating does not start the system either. The count of 10 after 10 frames at 60 a
    // second confirms that nothing was carried over.
    ps->gameObject()->SetActive(false);
    ps->Emit(5);
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());

    ps->gameObject()->SetActive(true);
    ps->set_enabled(false);
    ps->Emit(5);
    ps->Play();
    w.Frames(10);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());

    ps->set_enabled(true);
    ps->Play();
    w.Frames(10);
    EXPECT_EQ(ps->particleCount(), 10);
    ps->gameObject()->SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0) << "deactivating clears the particles";
    EXPECT_FALSE(ps->isPlaying());
}

TEST(ParticleSystemTest, PlayOnAwakeStartsWhenTheObjectComesAlive) {
    TempDir assets;
    assets.Write("Scenes/Fire.json", R"({"objects": [{"name": "Fire", "position": [0, 1, 0], "components": [
        {"type": "ParticleSystem",
         "main": {"startLifetime": 2, "startSpeed": 0, "startSize": 0.5, "startColor": [1, 0.5, 0]},
         "emission": {"rateOverTime": 30, "bursts": [{"time": 0, "count": 12}]},
         "shape": {"shapeType": "Sphere", "radius": 0.25}}]}]})");
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/Fire.json"));
    auto* ps = GameObject::Find("Fire")->GetComponent<ParticleSystem>();
    ASSERT_NE(ps, nullptr);
    // No frame has run yet: loading alone wakes the object and starts the system, though the scene
    // does not mention playOnAwake.
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_FLOAT_EQ(ps->main.startLifetime, 2.0f);
    EXPECT_FLOAT_EQ(ps->main.duration, 5.0f) << "keys left out keep their defaults";
    w.Frames(60);
    // 12 from the burst at time 0 plus 30 from one second at rate 30; with a lifetime of 2 s none
    // has died yet.
    EXPECT_EQ(ps->particleCount(), 12 + 30);
    std::vector<Particle> ps0;
    ps->GetParticles(ps0);
    for (const Particle& p : ps0) {
        // The object sits at y = 1, so world positions would have lengths of at least 0.75 and
        // break this bound.
        EXPECT_LE(p.position.magnitude(), 0.25f + 1e-5f) << "born inside the sphere, in local space";
        EXPECT_EQ(p.startColor, Color(1, 0.5f, 0, 1));
        EXPECT_FLOAT_EQ(p.size, 0.5f);
    }
}

TEST(ParticleSystemTest, ChangedStartLifetimeAppliesToNewParticles) {
    TestWorld w;
    ParticleSystem* ps = Quiet(w);
    ps->main.startLifetime = 5.0f;
    ps->Emit(1);
    // A particle takes its lifetime at birth, so this must leave the first one at 5 s. After 61
    // frames the second, good for 60, is gone.
    ps->main.startLifetime = 1.0f;
    ps->Emit(1);
    std::vector<Particle> now;
    ASSERT_EQ(ps->GetParticles(now), 2);
    EXPECT_FLOAT_EQ(now[0].startLifetime, 5.0f);
    EXPECT_FLOAT_EQ(now[1].startLifetime, 1.0f);
    w.Frames(61);
    ASSERT_EQ(ps->GetParticles(now), 1);
    EXPECT_FLOAT_EQ(now[0].startLifetime, 5.0f);
    EXPECT_NEAR(now[0].remainingLifetime, 5.0f - 61.0f / 60.0f, 1e-4f);
}

TEST(ParticleSystemTest, ZeroStartSpeedParticlesStayPut) {
    TestWorld w;
    ParticleSystem* ps = Quiet(w);
    ps->main.startSpeed = 0;
    ps->shape.shapeType = ParticleSystemShapeType::Cone;
    ps->shape.radius = 2;
    ps->collision.enabled = true;  // nothing to move, so nothing to test against
    ps->Emit(10);
    std::vector<Particle> before, after;
    ps->GetParticles(before);
    w.Frames(30);
    ASSERT_EQ(ps->GetParticles(after), 10);
    // Comparing by index works because none dies within the 30 frames. Equality is exact on
    // purpose: at speed 0 not even rounding may move a particle.
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].position, before[i].position);
        EXPECT_EQ(after[i].velocity, Vector3::zero);
    }
}

TEST(ParticleSystemTest, SimulationSpaceDecidesWhetherParticlesFollowTheTransform) {
    struct Case {
        ParticleSystemSimulationSpace space;
        Vector3 positionBeforeMove;  // as GetParticles reports it
        Vector3 worldAfterMove;
    };
    // Born at (1, 2, 3) facing +x (a quarter turn about y), speed 2, for half a second: 1 unit along +x.
    const std::vector<Case> cases = {
        {ParticleSystemSimulationSpace::Local, Vector3(0, 0, 1), Vector3(12, 2, 3)},
        {ParticleSystemSimulationSpace::World, Vector3(2, 2, 3), Vector3(2, 2, 3)},
    };
    for (const Case& c : cases) {
        TestWorld w;
        ParticleSystem* ps = Quiet(w);
        ps->transform()->set_position(Vector3(1, 2, 3));
        ps->transform()->set_rotation(Quaternion::Euler(0, 90, 0));
        ps->main.simulationSpace = c.space;
        ps->main.startSpeed = 2;
        ps->main.startLifetime = 10;
        ps->Emit(1);
        w.Frames(30);
        std::vector<Particle> p;
        ASSERT_EQ(ps->GetParticles(p), 1);
        EXPECT_TRUE(Approximately(p[0].position, c.positionBeforeMove, 1e-4f)) << p[0].position;
        ps->transform()->set_position(Vector3(11, 2, 3));
        // Reported positions are in simulation space and this matrix takes them to the world. In
        // Local space the particle rides along with the 10 units the transform moves, from x = 2
        // to 12; in World space the matrix must leave the point as it is.
        const Vector3 world = ps->simulationToWorld().MultiplyPoint3x4(p[0].position);
        EXPECT_TRUE(Approximately(world, c.worldAfterMove, 1e-4f)) << world;
    }
}

TEST(ParticleSystemTest, BurstsFireOncePerCycle) {
    TestWorld w;
    ParticleSystem* ps = Quiet(w);
    ps->main.duration = 1.0f;
    // Far longer than the 100 frames checked, so no particle dies and the counts can only rise.
    ps->main.startLifetime = 10.0f;
    // The second entry fires 5 particles in each of 2 cycles 0.1 s apart. Its times fall between
    // frames: 0.505 * 60 = 30.3, so the burst shows on frame 31 and frame 30 must still read 30.
    ps->emission.bursts = {ParticleBurst{0.0f, 30, 1, 0.01f}, ParticleBurst{0.505f, 5, 2, 0.1f}};
    ps->Play();
    struct Check {
        int frame;  // since Play
        int count;
    };
    // Bursts at 0 (30) and 0.505, 0.605 (5 each), again from 1.0 s.
    const std::vector<Check> checks = {{1, 30}, {30, 30}, {32, 35}, {36, 35}, {38, 40}, {59, 40}, {62, 70}, {100, 80}};
    int done = 0;
    for (const Check& c : checks) {
        w.Frames(c.frame - done);
        done = c.frame;
        EXPECT_EQ(ps->particleCount(), c.count) << "at frame " << c.frame;
    }
}

TEST(ParticleSystemTest, StopPauseAndClear) {
    TestWorld w;
    ParticleSystem* ps = Quiet(w);
    ps->emission.rateOverTime = 60;
    ps->main.startLifetime = 1.0f;
    ps->main.startSpeed = 1.0f;
    ps->Play();
    w.Frames(20);
    ASSERT_EQ(ps->particleCount(), 20);

    ps->Pause();
    EXPECT_TRUE(ps->isPaused());
    EXPECT_FALSE(ps->isPlaying());
    std::vector<Particle> before, after;
    ps->GetParticles(before);
    // The start speed is 1, so a system that still simulated while paused would move the first
    // particle as well as age it.
    w.Frames(30);
    ps->GetParticles(after);
    ASSERT_EQ(after.size(), before.size()) << "a paused system neither emits nor ages";
    EXPECT_EQ(after[0].position, before[0].position);
    EXPECT_EQ(after[0].remainingLifetime, before[0].remainingLifetime);

    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    w.Frames(10);
    // 20 from before the pause plus 10 since. The oldest has aged about 30 of its 60 frames, so
    // the 10 frames run after Stop lose none.
    EXPECT_EQ(ps->particleCount(), 30) << "resumed where it was";

    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_FALSE(ps->isEmitting());
    w.Frames(10);
    EXPECT_EQ(ps->particleCount(), 30) << "stopping lets the living particles finish";
    EXPECT_TRUE(ps->IsAlive());
    w.Frames(60);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsAlive());

    ps->Play();
    w.Frames(5);
    ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Emit(3);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST(ParticleSystemTest, PlayAndStopReachChildSystems) {
    TestWorld w;
    ParticleSystem* parent = Quiet(w, "Explosion");
    ParticleSystem* child = Quiet(w, "Smoke", parent->transform());
    child->emission.rateOverTime = 60;
    parent->Play();
    EXPECT_TRUE(child->isPlaying());
    w.Frames(3);
    EXPECT_EQ(child->particleCount(), 3);
    // Both calls touch the parent alone. It is therefore already stopped when the plain Stop below
    // is called, which must reach the child all the same.
    parent->Play(false);
    parent->Stop(false);
    EXPECT_TRUE(child->isPlaying()) << "without children";
    parent->Stop();
    EXPECT_FALSE(child->isPlaying());
}

TEST(ParticleSystemTest, ColourAndSizeOverLifetime) {
    TestWorld w;
    ParticleSystem* ps = Quiet(w);
    ps->main.startLifetime = 1.0f;
    ps->main.startColor = Color(1, 1, 1, 1);
    ps->main.startSize = 2.0f;
    ps->colorOverLifetime.enabled = true;
    // Colour keys and alpha keys are separate lists. Halfway, red to blue gives (0.5, 0, 0.5) and
    // alpha 1 to 0 gives 0.5.
    ps->colorOverLifetime.color.SetKeys({{Color::red, 0.0f}, {Color::blue, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
    ps->sizeOverLifetime.enabled = true;
    ps->sizeOverLifetime.size = AnimationCurve::Linear(0, 1, 1, 0);
    ps->Emit(1);
    w.Frames(30);
    std::vector<Particle> p;
    ASSERT_EQ(ps->GetParticles(p), 1);
    EXPECT_NEAR(p[0].normalizedAge(), 0.5f, 1e-4f);
    EXPECT_TRUE(Approximately(ps->CurrentColor(p[0]), Color(0.5f, 0, 0.5f, 0.5f), 1e-3f)) << ps->CurrentColor(p[0]);
    // Start size 2 times the curve's 0.5 at half age. No frame runs between switching the module
    // off and expecting 2 again, so the size is worked out on request and not stored in the
    // particle.
    EXPECT_NEAR(ps->CurrentSize(p[0]), 1.0f, 1e-3f);
    ps->sizeOverLifetime.enabled = false;
    EXPECT_FLOAT_EQ(ps->CurrentSize(p[0]), 2.0f);
}

TEST(ParticleSystemTest, SetParticlesReplacesThem) {
    TestWorld w;
    ParticleSystem* ps = Quiet(w);
    ps->main.maxParticles = 3;
    std::vector<Particle> mine(5);
    for (size_t i = 0; i < mine.size(); ++i) {
        mine[i].position = Vector3(static_cast<float>(i), 0, 0);
        mine[i].remainingLifetime = mine[i].startLifetime = 1.0f;
    }
    // This one is among the first two, so the call with count 2 takes it in. Remaining life is not
    // checked on the way in; the next step removes it.
    mine[1].remainingLifetime = 0.0f;
    ps->SetParticles(mine);
    EXPECT_EQ(ps->particleCount(), 3) << "capped by maxParticles";
    ps->SetParticles(mine, 2);
    EXPECT_EQ(ps->particleCount(), 2);
    w.Frames(1);
    std::vector<Particle> now;
    ASSERT_EQ(ps->GetParticles(now), 1) << "one given with no life left is gone at the next step";
    EXPECT_EQ(now[0].position, Vector3(0, 0, 0));
}

TEST(ParticleSystemTest, SameSeedSameParticles) {
    // Builds a fresh world per call, so no random state passes from one run to the next; 20 frames
    // at rate 30 give 10 births to compare.
    auto positions = [](uint64_t seed) {
        TestWorld w("", seed);
        ParticleSystem* ps = Quiet(w);
        ps->shape.shapeType = ParticleSystemShapeType::Cone;
        ps->emission.rateOverTime = 30;
        ps->Play();
        w.Frames(20);
        std::vector<Particle> p;
        ps->GetParticles(p);
        std::vector<Vector3> out;
        for (auto& q : p) out.push_back(q.position);
        return out;
    };
    const auto a = positions(7), b = positions(7), c = positions(8);
    ASSERT_EQ(a.size(), 10u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST(ParticleSystemTest, ConeShapeStaysInsideItsAngleAndRadius) {
    TestWorld w;
    ParticleSystem* ps = Quiet(w);
    ps->shape.shapeType = ParticleSystemShapeType::Cone;
    ps->shape.radius = 0.5f;
    ps->shape.angle = 30;
    // No frame is run, so these are the values at birth: start points on a disc at z = 0 within
    // the radius, and directions tilted from forward by at most the angle.
    ps->Emit(200);
    std::vector<Particle> p;
    ps->GetParticles(p);
    float widest = 0;
    for (const Particle& q : p) {
        EXPECT_NEAR(q.position.z, 0.0f, 1e-6f);
        EXPECT_LE(Vector2(q.position.x, q.position.y).magnitude(), 0.5f + 1e-5f);
        const float angle = Vector3::Angle(Vector3::forward, q.velocity);
        EXPECT_LE(angle, 30.0f + 1e-3f);
        widest = std::max(widest, angle);
        EXPECT_NEAR(q.velocity.magnitude(), ps->main.startSpeed, 1e-4f);
    }
    EXPECT_GT(widest, 20.0f) << "the directions actually spread";
}

TEST(ParticleContentTest, ModuleFaultsAreReportedAtTheirJsonPath) {
    struct Case {
        const char* component;
        const char* path;
        const char* message;
    };
    // Paths count from 0, so bursts/1/time is the time of the second burst. An unknown key is
    // reported at its own path, below its module.
    const std::vector<Case> cases = {
        {R"({"type": "ParticleSystem", "emission": {"rate": 5}})", "/objects/0/components/0/emission/rate",
         "unknown key \"rate\" of emission module"},
        {R"({"type": "ParticleSystem", "main": {"startLifetime": "long"}})",
         "/objects/0/components/0/main/startLifetime", "expected a number"},
        {R"({"type": "ParticleSystem", "shape": {"shapeType": "Donut"}})", "/objects/0/components/0/shape/shapeType",
         "one of \"Cone\", \"Sphere\", \"Point\""},
        {R"({"type": "ParticleSystem", "emission": {"bursts": [{"count": 3}, {"time": true}]}})",
         "/objects/0/components/0/emission/bursts/1/time", "expected a number"},
        {R"({"type": "ParticleSystem", "trigger": {"colliders": [{"ref": "nobody"}]}})",
         "/objects/0/components/0/trigger/colliders/0", "missing id \"nobody\""},
    };
    TempDir assets;
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string file = "Scenes/Bad" + std::to_string(i) + ".json";
        // Makes the component the first one of the first object, which gives the expected paths
        // their /objects/0/components/0 start.
        assets.Write(file, std::string(R"({"objects": [{"name": "Fx", "components": [)") + cases[i].component + "]}]}");
        TestWorld w(assets.path());
        ContentErrors errors;
        EXPECT_FALSE(w.rt().module<SceneLoader>()->LoadNowByPath(file, &errors));
        ASSERT_FALSE(errors.empty()) << cases[i].path;
        EXPECT_EQ(errors[0].path, cases[i].path) << errors[0].ToString();
        EXPECT_NE(errors[0].message.find(cases[i].message), std::string::npos) << errors[0].ToString();
    }
}

}  // namespace
