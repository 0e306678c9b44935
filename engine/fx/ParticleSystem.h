#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Random.h"
#include "engine/core/Ref.h"
#include "engine/core/math/AnimationCurve.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Gradient.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/EnumNames.h"
#include "engine/core/reflection/StructFields.h"
#include "engine/fx/MinMaxGradient.h"

namespace engine {

class Collider;

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemShapeType { Cone, Sphere, Point };
enum class ParticleSystemStopBehavior { StopEmitting, StopEmittingAndClear };
enum class ParticleSystemTriggerEventType { Inside, Outside, Enter, Exit };
enum class ParticleSystemOverlapAction { Ignore, Kill, Callback };
// How each particle's quad is turned: towards the viewer, or lying in the system's own x-y plane
// (facing its +Z), which makes flat marks on a surface.
enum class ParticleSystemRenderSpace { View, Local };

}  // namespace engine

ENGINE_ENUM_NAMES(engine::ParticleSystemSimulationSpace, Local, World);
ENGINE_ENUM_NAMES(engine::ParticleSystemShapeType, Cone, Sphere, Point);
ENGINE_ENUM_NAMES(engine::ParticleSystemOverlapAction, Ignore, Kill, Callback);
ENGINE_ENUM_NAMES(engine::ParticleSystemRenderSpace, View, Local);

namespace engine {

// Positions and velocities are in the system's simulation space: its own (unscaled) space when
// simulating locally, world space otherwise.
struct Particle {
    Vector3 position;
    Vector3 velocity;
    float startLifetime = 1.0f;
    float remainingLifetime = 1.0f;
    Color startColor = Color::white;
    float size = 1.0f;                 // start size; the size-over-lifetime module scales it
    uint32_t triggerColliders = 0;     // which trigger colliders held it at the last step

    float normalizedAge() const {
        return startLifetime > 0.0f ? Mathf::Clamp01(1.0f - remainingLifetime / startLifetime) : 1.0f;
    }
};

struct ParticleBurst {
    float time = 0.0f;  // seconds into each cycle
    int count = 30;
    int cycles = 1;
    float interval = 0.01f;

    static constexpr const char* kName = "burst";
    template <class V>
    static void Fields(V&& v) {
        v("time", &ParticleBurst::time);
        v("count", &ParticleBurst::count);
        v("cycles", &ParticleBurst::cycles);
        v("interval", &ParticleBurst::interval);
    }
};

struct ParticleMainModule {
    float duration = 5.0f;
    bool looping = true;
    bool playOnAwake = true;
    float startDelay = 0.0f;
    float startLifetime = 5.0f;
    float startSpeed = 5.0f;
    float startSize = 1.0f;
    MinMaxGradient startColor = Color::white;  // picked for each particle as it is born
    float gravityModifier = 0.0f;
    int maxParticles = 1000;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;

    static constexpr const char* kName = "main module";
    template <class V>
    static void Fields(V&& v) {
        v("duration", &ParticleMainModule::duration);
        v("looping", &ParticleMainModule::looping);
        v("playOnAwake", &ParticleMainModule::playOnAwake);
        v("startDelay", &ParticleMainModule::startDelay);
        v("startLifetime", &ParticleMainModule::startLifetime);
        v("startSpeed", &ParticleMainModule::startSpeed);
        v("startSize", &ParticleMainModule::startSize);
        v("startColor", &ParticleMainModule::startColor);
        v("gravityModifier", &ParticleMainModule::gravityModifier);
        v("maxParticles", &ParticleMainModule::maxParticles);
        v("simulationSpace", &ParticleMainModule::simulationSpace);
    }
};

struct ParticleEmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second while emitting
    std::vector<ParticleBurst> bursts;

    static constexpr const char* kName = "emission module";
    template <class V>
    static void Fields(V&& v) {
        v("enabled", &ParticleEmissionModule::enabled);
        v("rateOverTime", &ParticleEmissionModule::rateOverTime);
        v("bursts", &ParticleEmissionModule::bursts);
    }
};

// Where particles are born and which way they go; every shape faces the transform's +Z.
// Cone: from a disc of `radius` in the x-y plane, spreading outward up to `angle` degrees at
// the rim. Sphere: inside a ball of `radius`, moving outward. Point (or disabled): from the
// origin along +Z.
struct ParticleShapeModule {
    bool enabled = true;
    ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
    float angle = 25.0f;
    float radius = 1.0f;

    static constexpr const char* kName = "shape module";
    template <class V>
    static void Fields(V&& v) {
        v("enabled", &ParticleShapeModule::enabled);
        v("shapeType", &ParticleShapeModule::shapeType);
        v("angle", &ParticleShapeModule::angle);
        v("radius", &ParticleShapeModule::radius);
    }
};

// A constant drift added to each particle's own motion.
struct ParticleVelocityOverLifetimeModule {
    bool enabled = false;
    Vector3 velocity{0, 0, 0};
    ParticleSystemSimulationSpace space = ParticleSystemSimulationSpace::Local;

    static constexpr const char* kName = "velocity over lifetime module";
    template <class V>
    static void Fields(V&& v) {
        v("enabled", &ParticleVelocityOverLifetimeModule::enabled);
        v("velocity", &ParticleVelocityOverLifetimeModule::velocity);
        v("space", &ParticleVelocityOverLifetimeModule::space);
    }
};

// Multiplies the start colour by the gradient at the particle's age (0 at birth, 1 at death).
struct ParticleColorOverLifetimeModule {
    bool enabled = false;
    Gradient color;

    static constexpr const char* kName = "colour over lifetime module";
    template <class V>
    static void Fields(V&& v) {
        v("enabled", &ParticleColorOverLifetimeModule::enabled);
        v("color", &ParticleColorOverLifetimeModule::color);
    }
};

// Multiplies the start size by the curve at the particle's age; an empty curve leaves it alone.
struct ParticleSizeOverLifetimeModule {
    bool enabled = false;
    AnimationCurve size;

    static constexpr const char* kName = "size over lifetime module";
    template <class V>
    static void Fields(V&& v) {
        v("enabled", &ParticleSizeOverLifetimeModule::enabled);
        v("size", &ParticleSizeOverLifetimeModule::size);
    }
};

// Particles are points that collide with non-trigger colliders along each step's motion.
// On a hit the normal part of the velocity is reversed and scaled by `bounce`, the whole velocity
// loses `dampen`, and `lifetimeLoss` of the start lifetime is taken off.
struct ParticleCollisionModule {
    bool enabled = false;
    LayerMask collidesWith = LayerMask::Everything;
    float bounce = 1.0f;
    float dampen = 0.0f;
    float lifetimeLoss = 0.0f;
    bool sendCollisionMessages = false;

    static constexpr const char* kName = "collision module";
    template <class V>
    static void Fields(V&& v) {
        v("enabled", &ParticleCollisionModule::enabled);
        v("collidesWith", &ParticleCollisionModule::collidesWith);
        v("bounce", &ParticleCollisionModule::bounce);
        v("dampen", &ParticleCollisionModule::dampen);
        v("lifetimeLoss", &ParticleCollisionModule::lifetimeLoss);
        v("sendCollisionMessages", &ParticleCollisionModule::sendCollisionMessages);
    }
};

// Watches particles against up to 32 colliders (usually triggers). For each kind of overlap,
// Callback lists the particles for OnParticleTrigger and Kill removes them.
struct ParticleTriggerModule {
    static constexpr size_t kMaxColliders = 32;
    bool enabled = false;
    std::vector<Ref<Collider>> colliders;
    ParticleSystemOverlapAction inside = ParticleSystemOverlapAction::Callback;
    ParticleSystemOverlapAction outside = ParticleSystemOverlapAction::Ignore;
    ParticleSystemOverlapAction enter = ParticleSystemOverlapAction::Callback;
    ParticleSystemOverlapAction exit = ParticleSystemOverlapAction::Ignore;

    static constexpr const char* kName = "trigger module";
    template <class V>
    static void Fields(V&& v) {
        v("enabled", &ParticleTriggerModule::enabled);
        v("colliders", &ParticleTriggerModule::colliders);
        v("inside", &ParticleTriggerModule::inside);
        v("outside", &ParticleTriggerModule::outside);
        v("enter", &ParticleTriggerModule::enter);
        v("exit", &ParticleTriggerModule::exit);
    }
};

struct ParticleCollisionEvent {
    Vector3 intersection;  // world space
    Vector3 normal;
    Vector3 velocity;  // the particle's world velocity as it arrived
    Ref<Collider> colliderComponent;
};

// A simple deterministic particle simulation, stepped by the FxSystem after LateUpdate. Each step
// ages the living particles (removing the expired), moves them (gravity, drift, collisions), then
// emits new ones, which start with their full lifetime and first move at the next step.
class ParticleSystem final : public Behaviour {
public:
    ParticleMainModule main;
    ParticleEmissionModule emission;
    ParticleShapeModule shape;
    ParticleVelocityOverLifetimeModule velocityOverLifetime;
    ParticleColorOverLifetimeModule colorOverLifetime;
    ParticleSizeOverLifetimeModule sizeOverLifetime;
    ParticleCollisionModule collision;
    ParticleTriggerModule trigger;
    ParticleSystemRenderSpace renderAlignment = ParticleSystemRenderSpace::View;

    // Play, Stop, Pause and Clear also act on the particle systems below this one.
    void Play() { Play(true); }
    void Play(bool withChildren);
    void Stop() { Stop(true, ParticleSystemStopBehavior::StopEmitting); }
    void Stop(bool withChildren, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause() { Pause(true); }
    void Pause(bool withChildren);
    void Clear() { Clear(true); }
    void Clear(bool withChildren);
    // Adds particles now (up to maxParticles); nothing on an inactive or disabled system.
    void Emit(int count);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isEmitting() const { return emitting_ && !paused_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    bool IsAlive() const { return isEmitting() || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const;  // seconds into the current cycle

    int GetParticles(std::vector<Particle>& out) const;
    // Replaces every particle with the first `count` of `in` (all when negative), up to maxParticles.
    void SetParticles(const std::vector<Particle>& in, int count = -1);

    // The collisions of this step with `other` (the object that was hit). Valid until the next step.
    int GetCollisionEvents(GameObject* other, std::vector<ParticleCollisionEvent>& out) const;
    // Inside OnParticleTrigger: the particles of that kind, and writing changed copies back
    // (a remaining lifetime of 0 removes a particle).
    int GetTriggerParticles(ParticleSystemTriggerEventType type, std::vector<Particle>& out) const;
    void SetTriggerParticles(ParticleSystemTriggerEventType type, const std::vector<Particle>& in);

    // What the over-lifetime modules make of a particle now.
    Color CurrentColor(const Particle& p) const;
    float CurrentSize(const Particle& p) const;
    // Simulation space to world.
    Matrix4x4 simulationToWorld() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    static void Register();

private:
    friend class FxSystem;
    void PlaySelf();
    void StopSelf(ParticleSystemStopBehavior behavior);
    void Step(float dt);
    void DeliverMessages();
    void RemoveDead();
    void Age(float dt);
    void Move(float dt);
    void RunEmission(float dt);
    void FireBursts(double from, double to);
    void CheckTriggers();
    void Spawn(int count);
    void EnsureSeeded();
    bool CanRun() const;

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool paused_ = false;
    bool emitting_ = false;
    double elapsed_ = 0.0;  // since Play, start delay included
    double rateCarry_ = 0.0;
    RandomGenerator rng_;
    bool seeded_ = false;

    struct Hit {
        Ref<GameObject> other;
        ParticleCollisionEvent event;
    };
    std::vector<Hit> hits_;
    std::vector<int> triggerLists_[4];
    bool triggerListsValid_ = false;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::ParticleSystemStopBehavior, StopEmitting, StopEmittingAndClear);
ENGINE_ENUM_NAMES(engine::ParticleSystemTriggerEventType, Inside, Outside, Enter, Exit);
