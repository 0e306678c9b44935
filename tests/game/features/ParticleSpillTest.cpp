// Spills: a source's particles hitting the spill area leave marks from the spill spawner, on
// every second collision message, in the source's colour; trigger volumes shorten lifetimes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Scripts/Features/ParticleTriggerEventHandler.h"
#include "Scripts/Features/TableParticleCollisionDecals.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// Checks how collision messages from one particle system become marks emitted by another, and how
// trigger volumes change the remaining life of particles. Surface and QuietSystem build the parts,
// and Stream joins them into a jug shooting at a table with a separate spill spawner. A shot emits
// particles together and runs enough frames for them to land, after which the tests compare the
// message counter with the number of marks. Since marks appear on even messages, the tests fire in
// pairs wherever they need a spill. The last test leaves collisions aside and reads the lifetimes
// directly.
const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";

// Makes a system whose particles come from explicit Emit calls alone, so that counts are exact.
// The 10 s lifetime outlasts the shots, and world simulation leaves particles in place when their
// system is moved afterwards.
ParticleSystem* QuietSystem(TestWorld& w, const char* name) {
    auto* ps = w.Create(name)->AddComponent<ParticleSystem>();
    // Stopping with a clear removes anything the system may have begun to emit when it was added
    // to an active object.
    ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
    ps->main.playOnAwake = false;
    ps->main.startLifetime = 10;
    ps->main.simulationSpace = ParticleSystemSimulationSpace::World;
    ps->emission.rateOverTime = 0;
    ps->shape.enabled = false;
    return ps;
}

GameObject* Surface(TestWorld& w, const char* name, const char* tag, Vector3 centre, bool trigger = false) {
    GameObject* go = w.Create(name);
    // A null tag leaves the object untagged, which some cases rely on.
    if (tag) go->set_tag(tag);
    go->transform()->set_position(centre);
    auto* box = go->AddComponent<BoxCollider>();
    // The box is 0.2 deep, so its near face is 0.1 in front of the centre: a centre at z 2 puts
    // the face at 1.9.
    box->set_size(Vector3(10, 10, 0.2f));
    box->set_isTrigger(trigger);
    return go;
}

// A source at the origin shooting along +Z at 10 units/s, its particles spent on the first hit;
// the table's face is at z 1.9, reached 12 frames after a shot.
struct Stream {
    TestWorld w{kAssets};
    ParticleSystem* source = nullptr;
    ParticleSystem* spills = nullptr;
    TableParticleCollisionDecals* decals = nullptr;
    GameObject* table = nullptr;

    explicit Stream(const char* tableTag = "SpillArea") {
        table = Surface(w, "Table", tableTag, Vector3(0, 0, 2));
        source = QuietSystem(w, "Jug");
        source->main.startSpeed = 10;
        source->main.startColor = Color(0.2f, 0.4f, 1.0f);
        source->collision.enabled = true;
        // Without this setting the particles would still collide, but the component would not be
        // told about it.
        source->collision.sendCollisionMessages = true;
        source->collision.bounce = 0;
        source->collision.lifetimeLoss = 1;
        spills = QuietSystem(w, "Spills");
        // Marks without speed stay at the contact point, where the tests look for them.
        spills->main.startSpeed = 0;
        decals = source->gameObject()->AddComponent<TableParticleCollisionDecals>();
        decals->ps = source;
        decals->spillArea = table;
        decals->spillSpawner = spills;
        w.Frames(1);
    }
    // Fires `count` particles together and waits until they have hit.
    void Shot(int count) {
        // Particles emitted together fly together and hit in the same step, so a shot makes one
        // message however many particles it holds.
        source->Emit(count);
        // 1.9 units at 10 units/s take 0.19 s, or 11.4 frames at 60 per second; 14 frames leave a
        // small margin.
        w.Frames(14);
    }
};

// Messages are counted, not particles. The shots of 3, 2, 4 and 1 are messages 1 to 4, so the
// marks come from the second and fourth: 2, still 2 after the third, then 3.
TEST(ParticleSpill, OnlyEverySecondMessageFromTheSpillAreaLeavesSpills) {
    Stream s;
    s.Shot(3);
    EXPECT_FLOAT_EQ(s.decals->collisionMessages(), 1.0f);
    EXPECT_EQ(s.spills->particleCount(), 0) << "the first message leaves nothing";
    s.Shot(2);
    EXPECT_FLOAT_EQ(s.decals->collisionMessages(), 2.0f);
    ASSERT_EQ(s.spills->particleCount(), 2) << "one spill per contact of the second message";
    std::vector<Particle> marks;
    s.spills->GetParticles(marks);
    for (const Particle& m : marks) {
        EXPECT_LT(Vector3::Distance(m.position, Vector3(0, 0, 1.9f)), 1e-3f) << "at the contact point";
        EXPECT_EQ(m.startColor, Color(0.2f, 0.4f, 1.0f)) << "in the source's colour";
    }
    s.Shot(4);
    EXPECT_EQ(s.spills->particleCount(), 2) << "the third message is odd again";
    s.Shot(1);
    EXPECT_EQ(s.spills->particleCount(), 3);
}

TEST(ParticleSpill, TheSpawnerTakesTheSourcesWholeColourSetting) {
    Stream s;
    MinMaxGradient two;
    two.mode = ParticleSystemGradientMode::TwoColors;
    two.colorMin = Color(1, 0, 0);
    two.colorMax = Color(1, 1, 0);
    s.source->main.startColor = two;
    // This shot brings the counter to 1 and leaves no mark, so all five marks below belong to the
    // next shot.
    s.Shot(1);
    s.Shot(5);
    EXPECT_EQ(s.spills->main.startColor.mode, ParticleSystemGradientMode::TwoColors);
    EXPECT_EQ(s.spills->main.startColor.colorMax, Color(1, 1, 0));
    std::vector<Particle> marks;
    s.spills->GetParticles(marks);
    ASSERT_EQ(marks.size(), 5u);
    for (const Particle& m : marks) {
        // Both colours have red 1 and blue 0 and differ in green alone, so these two values hold
        // whichever mix a particle was given.
        EXPECT_FLOAT_EQ(m.startColor.r, 1.0f);
        EXPECT_FLOAT_EQ(m.startColor.b, 0.0f);
    }
}

TEST(ParticleSpill, OtherSurfacesNeitherSpillNorCount) {
    struct Case {
        const char* what;
        const char* tag;
        bool storedAreaElsewhere;
        float messages;
    };
    const std::vector<Case> cases = {
        {"a surface with another tag", "Obstacle", false, 0.0f},
        {"an untagged surface", nullptr, false, 0.0f},
        // Counted by its tag, but the events are gathered against the stored spill area.
        {"a second spill area that is not the stored one", "SpillArea", true, 2.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stream s(c.tag);
        // The new area stands 20 units above the line of fire. The table keeps its tag and is
        // still hit, so messages count up to 2, but none of the contacts belong to the stored
        // area.
        if (c.storedAreaElsewhere) s.decals->spillArea = Surface(s.w, "Counter", "SpillArea", Vector3(0, 20, 0));
        // Two shots are needed: after a single one even a proper spill area would show no marks.
        s.Shot(2);
        s.Shot(2);
        EXPECT_FLOAT_EQ(s.decals->collisionMessages(), c.messages);
        EXPECT_EQ(s.spills->particleCount(), 0);
    }
}

TEST(ParticleSpill, ASourceWithoutASpillAreaUsesTheScenesHandler) {
    struct Case {
        const char* what;
        bool ownArea;
        bool handler;
        const char* spawner;  // whose spawner the source ends with
    };
    const std::vector<Case> cases = {
        {"no area of its own: the handler's ground and spawner", false, true, "HandlerSpills"},
        {"its own area: keeps its own spawner", true, true, "Spills"},
        {"neither: a warning and no spills", false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(kAssets);
        GameObject* table = Surface(w, "Table", "SpillArea", Vector3(0, 0, 2));
        // The handler has to be in the scene before the first frame below, in which the source
        // looks for one.
        if (c.handler) {
            ParticleSystem* hps = QuietSystem(w, "HandlerSpills");
            auto* h = hps->gameObject()->AddComponent<ParticleTriggerEventHandler>();
            h->ps = hps;
            h->ground = table;
        }
        ParticleSystem* source = QuietSystem(w, "Jug");
        source->main.startSpeed = 10;
        source->collision.enabled = true;
        source->collision.sendCollisionMessages = true;
        source->collision.lifetimeLoss = 1;
        ParticleSystem* own = QuietSystem(w, "Spills");
        // The source starts with its own spawner in every case, so ending with "HandlerSpills"
        // shows that the handler's spawner replaced it.
        auto* d = source->gameObject()->AddComponent<TableParticleCollisionDecals>();
        d->ps = source;
        d->spillSpawner = own;
        if (c.ownArea) d->spillArea = table;
        w.Frames(1);
        if (c.spawner) {
            ASSERT_TRUE(d->spillSpawner);
            EXPECT_EQ(d->spillSpawner->gameObject()->name, c.spawner);
            EXPECT_EQ(d->spillArea.get(), table);
        } else {
            EXPECT_TRUE(w.log.Contains("no spill area is set and the scene has no ParticleTriggerEventHandler"));
        }
        // The second shot makes the even message, and its two particles should leave two marks.
        for (int shot = 0; shot < 2; ++shot) {
            source->Emit(2);
            w.Frames(14);
        }
        // The marks of both spawners are added up, so a total of 2 also rules out that each system
        // emitted its own set.
        const int spills = GameObject::Find("Spills")->GetComponent<ParticleSystem>()->particleCount() +
                           (c.handler ? GameObject::Find("HandlerSpills")->GetComponent<ParticleSystem>()->particleCount() : 0);
        EXPECT_EQ(spills, c.spawner ? 2 : 0);
        // Going without a spill area is reported as a warning; being hit in that state must not
        // log an error either.
        EXPECT_EQ(w.rt().log().errorCount(), 0u);
    }
}

TEST(ParticleSpill, TriggerVolumesShortenLifetimes) {
    TestWorld w(kAssets);
    // The handler's spills: one inside its drain, one outside.
    ParticleSystem* hps = QuietSystem(w, "Spills");
    hps->main.startSpeed = 0;
    auto* handler = hps->gameObject()->AddComponent<ParticleTriggerEventHandler>();
    handler->ps = hps;
    GameObject* drain = Surface(w, "Drain", nullptr, Vector3(0, 0, 0), true);
    hps->trigger.enabled = true;
    hps->trigger.colliders = {Ref<Collider>(drain->GetComponent<Collider>())};
    w.Frames(1);
    // The system is moved between two emissions. The first particle stays at z 0, inside the drain
    // that reaches from -0.1 to 0.1, and the second starts at z 5, well outside.
    hps->transform()->set_position(Vector3(0, 0, 0));
    hps->Emit(1);
    hps->transform()->set_position(Vector3(0, 0, 5));
    hps->Emit(1);
    w.Frames(1);
    std::vector<Particle> p;
    ASSERT_EQ(hps->GetParticles(p), 2);
    EXPECT_LE(p[0].remainingLifetime, 0.1f) << "inside: at most 0.1 s left";
    EXPECT_GT(p[1].remainingLifetime, 9.0f) << "outside: untouched";
    w.Seconds(0.1);
    // One more frame covers rounding, in case the tenth of a second ends just before the particle
    // does.
    w.Frames(1);
    ASSERT_EQ(hps->GetParticles(p), 1) << "the one in the drain is gone within 0.1 s";
    EXPECT_NEAR(p[0].position.z, 5.0f, 1e-4f);

    // The source's particles entering a trigger get exactly one second more.
    ParticleSystem* source = QuietSystem(w, "Jug");
    source->main.startSpeed = 10;
    GameObject* cup = Surface(w, "Cup", nullptr, Vector3(0, 0, 2), true);
    source->trigger.enabled = true;
    source->trigger.colliders = {Ref<Collider>(cup->GetComponent<Collider>())};
    auto* d = source->gameObject()->AddComponent<TableParticleCollisionDecals>();
    d->ps = source;
    // Giving the source an area of its own keeps it from taking over the ground and spawner of the
    // handler in this scene.
    d->spillArea = cup;
    d->spillSpawner = hps;
    w.Frames(1);
    source->Emit(1);
    float before = 0;
    // Each pass looks before it steps, so before ends up as the lifetime in the last frame outside
    // the cup. Twenty frames carry the particle about 3.3 units, past the cup at 2.
    for (int frame = 0; frame < 20; ++frame) {
        source->GetParticles(p);
        ASSERT_EQ(p.size(), 1u);
        if (p[0].triggerColliders != 0) break;
        before = p[0].remainingLifetime;
        w.Frames(1);
    }
    source->GetParticles(p);
    // The loop also ends when its frames run out, so this tells a particle that arrived from one
    // that missed.
    ASSERT_NE(p[0].triggerColliders, 0u) << "the particle reached the cup";
    // About 0.2 s of the 10 s have been used on the way, so the drop to 1 s comes from the trigger
    // and not from ageing.
    EXPECT_GT(before, 9.0f);
    EXPECT_FLOAT_EQ(p[0].remainingLifetime, 1.0f) << "exactly one second as it enters";
    w.Frames(1);
    source->GetParticles(p);
    EXPECT_LT(p[0].remainingLifetime, 1.0f) << "set once, on entering, not every step inside";
}

}  // namespace
