/*
 * Runs a particle system on the CPU: play state, emission, motion with collisions, and trigger
 * tests against colliders. The control methods set the playing, emitting and paused flags, which
 * Step reads as it ages, moves, emits and then tests particles. Step leaves collision hits and
 * trigger lists behind, and DeliverMessages turns them into component callbacks, so it has to run
 * after a Step and before the next one wipes them. Positions and velocities are stored in the
 * simulation space and converted where world space is needed.
 */
#include "engine/fx/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/internal/FxSystem.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"

namespace engine {

namespace {

// Below this a particle's remaining lifetime counts as spent (float steps never land on 0 exactly).
constexpr float kSpent = 1e-4f;
// A bounced particle is put back this far off the surface so its next ray starts outside.
constexpr float kSkin = 1e-3f;

// Tells whether a world point lies in a collider, surface included. A null, destroyed, disabled or
// inactive collider holds nothing, so switching one off makes CheckTriggers see an exit for the
// particles inside it.
bool ColliderHolds(const Collider* c, Vector3 p) {
    if (!c || c->destroyed() || !c->enabled() || !c->gameObject()->activeInHierarchy()) return false;
    const Transform* t = c->transform();
    if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
        // Testing in the collider's own space takes care of its rotation and scale, so the
        // unscaled size is the right one to compare with.
        const Vector3 local = t->InverseTransformPoint(p) - box->center();
        const Vector3 half = box->size() * 0.5f;
        return std::fabs(local.x) <= std::fabs(half.x) && std::fabs(local.y) <= std::fabs(half.y) &&
               std::fabs(local.z) <= std::fabs(half.z);
    }
    const Vector3 s = t->lossyScale();
    const Vector3 a(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
    if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
        // The largest axis scale counts: radius 0.5 under scale (1, 3, 2) gives 1.5.
        const float r = sphere->radius() * std::max({a.x, a.y, a.z});
        return (p - t->TransformPoint(sphere->center())).sqrMagnitude() <= r * r;
    }
    if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
        // Clamped because it indexes the scale and the unit vector below.
        const int axis = std::clamp(cap->direction(), 0, 2);
        Vector3 unit;
        unit[axis] = 1.0f;
        const float axisScale = a[axis];
        const float radiusScale = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
        const float r = cap->radius() * radiusScale;
        // Half the length of the inner segment, without the round caps: height 2 and radius 0.5 at
        // scale 1 give 0.5. A capsule no longer than its diameter gets 0 and is tested as a
        // sphere.
        const float half = std::max(0.0f, cap->height() * axisScale * 0.5f - r);
        const Vector3 centre = t->TransformPoint(cap->center());
        const Vector3 dir = t->TransformDirection(unit).normalized();
        // Clamping the projection gives the nearest point of the segment, and the distance to it
        // decides.
        const float along = std::clamp(Vector3::Dot(p - centre, dir), -half, half);
        return (p - (centre + dir * along)).sqrMagnitude() <= r * r;
    }
    // Any other kind of collider is judged by its bounds alone.
    return c->bounds().Contains(p);
}

// Only rotates, with no offset or scale, so it suits velocities and directions but not positions.
Vector3 ToSpace(Vector3 v, ParticleSystemSimulationSpace from, ParticleSystemSimulationSpace to, Quaternion rot) {
    if (from == to) return v;
    return from == ParticleSystemSimulationSpace::Local ? rot * v : Quaternion::Inverse(rot) * v;
}

// Calls `fn` on every enabled component of `go`, from a snapshot, so a callback that adds or
// destroys components does not disturb the loop.
template <class F>
void SendToComponents(GameObject* go, const char* name, F&& fn) {
    std::vector<Ref<Component>> targets;
    for (auto& c : go->components()) targets.emplace_back(c.get());
    const Ref<GameObject> keep(go);
    for (auto& r : targets) {
        Component* c = r.get();
        // Checked anew for each target, since an earlier callback may have destroyed or switched
        // off the object or the component. `keep` comes first so that `go` is not used once it is
        // gone.
        if (!keep || !c || c->destroyed() || !c->isEnabledForCallbacks() || !go->activeInHierarchy()) continue;
        CallGuarded(c, name, [&] { fn(c); });
    }
}

}  // namespace

// ---- control ----

bool ParticleSystem::CanRun() const { return !destroyed() && isActiveAndEnabled(); }

void ParticleSystem::Play(bool withChildren) {
    if (!CanRun()) return;
    if (!withChildren) return PlaySelf();
    for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>()) ps->PlaySelf();
}

void ParticleSystem::PlaySelf() {
    if (!CanRun()) return;
    // Resuming keeps the elapsed time and the rate carry, so emission goes on where it stopped.
    if (paused_) {
        paused_ = false;
        return;
    }
    // A one-shot system counts as playing until its last particle is gone, so a Play during that
    // tail changes nothing.
    if (playing_) return;
    playing_ = true;
    emitting_ = true;
    elapsed_ = 0.0;
    rateCarry_ = 0.0;
}

// Needs no running system, unlike Play. On an inactive object only this system is stopped.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    if (!withChildren || !gameObject()->activeInHierarchy()) return StopSelf(behavior);
    for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>()) ps->StopSelf(behavior);
}

// Without the clear, live particles still age and move, because Step does that whether or not the
// system is playing.
void ParticleSystem::StopSelf(ParticleSystemStopBehavior behavior) {
    playing_ = false;
    emitting_ = false;
    paused_ = false;
    if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) Clear(false);
}

void ParticleSystem::Pause(bool withChildren) {
    auto pause = [](ParticleSystem* ps) {
        // An idle, empty system is not marked paused; otherwise the next Play would only lift the
        // pause and start nothing.
        if (ps->playing_ || !ps->particles_.empty()) ps->paused_ = true;
    };
    if (!withChildren || !gameObject()->activeInHierarchy()) return pause(this);
    for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>()) pause(ps);
}

// Leaves the play flags alone, so a playing system keeps emitting. Hits not yet delivered are
// dropped, and the trigger lists become invalid because their indices point at removed particles.
void ParticleSystem::Clear(bool withChildren) {
    auto clear = [](ParticleSystem* ps) {
        ps->particles_.clear();
        ps->hits_.clear();
        ps->triggerListsValid_ = false;
    };
    if (!withChildren || !gameObject()->activeInHierarchy()) return clear(this);
    for (ParticleSystem* ps : GetComponentsInChildren<ParticleSystem>()) clear(ps);
}

// Works on a system that is not playing too; Spawn still holds the total to maxParticles.
void ParticleSystem::Emit(int count) {
    if (count <= 0 || !CanRun()) return;
    Spawn(count);
}

// Position in the cycle after the start delay. With delay 1, duration 5 and 7.5 elapsed, a looping
// system gives 1.5 and a one-shot stays at 5.
float ParticleSystem::time() const {
    const double active = elapsed_ - main.startDelay;
    if (active <= 0.0) return 0.0f;
    const double d = std::max(main.duration, 1e-3f);
    return static_cast<float>(main.looping ? std::fmod(active, d) : std::min(active, d));
}

// ---- particle access ----

int ParticleSystem::GetParticles(std::vector<Particle>& out) const {
    out = particles_;
    return particleCount();
}

// Replaces all particles. A negative count takes the whole input, and maxParticles caps the
// result: 10 given with count 20 and a maximum of 8 leaves 8.
void ParticleSystem::SetParticles(const std::vector<Particle>& in, int count) {
    size_t n = count < 0 ? in.size() : std::min(in.size(), static_cast<size_t>(count));
    n = std::min(n, static_cast<size_t>(std::max(0, main.maxParticles)));
    particles_.assign(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(n));
    triggerListsValid_ = false;  // the indices they held no longer name the same particles
}

// Covers the latest step only: the next Step or a Clear empties the hits. A null object matches
// none.
int ParticleSystem::GetCollisionEvents(GameObject* other, std::vector<ParticleCollisionEvent>& out) const {
    out.clear();
    for (const Hit& h : hits_)
        if (other && h.other.get() == other) out.push_back(h.event);
    return static_cast<int>(out.size());
}

// The lists are readable from CheckTriggers until the next Step, Clear or SetParticles.
int ParticleSystem::GetTriggerParticles(ParticleSystemTriggerEventType type, std::vector<Particle>& out) const {
    out.clear();
    if (!triggerListsValid_) return 0;
    for (int i : triggerLists_[static_cast<int>(type)])
        if (i >= 0 && i < particleCount()) out.push_back(particles_[static_cast<size_t>(i)]);
    return static_cast<int>(out.size());
}

// Writes back by position: in[i] replaces the particle at list[i], so the order from
// GetTriggerParticles must be kept. The whole particle is overwritten, its collider mask included,
// so edit the copies rather than build new ones.
void ParticleSystem::SetTriggerParticles(ParticleSystemTriggerEventType type, const std::vector<Particle>& in) {
    if (!triggerListsValid_) {
        Debug::LogWarning("ParticleSystem.SetTriggerParticles on '" + name() + "' outside OnParticleTrigger is ignored");
        return;
    }
    const auto& list = triggerLists_[static_cast<int>(type)];
    if (in.size() != list.size())
        Debug::LogWarning("ParticleSystem.SetTriggerParticles on '" + name() + "': " + std::to_string(in.size()) +
                          " particles given for " + std::to_string(list.size()) + " in the trigger");
    // On a mismatch the shared part is still written: one particle given for the list {2, 5}
    // changes only particle 2.
    const size_t n = std::min(in.size(), list.size());
    for (size_t i = 0; i < n; ++i)
        if (list[i] >= 0 && list[i] < particleCount()) particles_[static_cast<size_t>(list[i])] = in[i];
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    if (!colorOverLifetime.enabled) return p.startColor;
    return p.startColor * colorOverLifetime.color.Evaluate(p.normalizedAge());
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    if (!sizeOverLifetime.enabled || sizeOverLifetime.size.length() == 0) return p.size;
    return p.size * sizeOverLifetime.size.Evaluate(p.normalizedAge());
}

// Scale is left at one to agree with Move and Spawn, which also use only rotation and position.
Matrix4x4 ParticleSystem::simulationToWorld() const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World) return Matrix4x4::identity;
    return Matrix4x4::TRS(transform()->position(), transform()->rotation(), Vector3::one);
}

// ---- lifecycle ----

void ParticleSystem::EnsureSeeded() {
    // Seeds once per system, so replaying continues the random sequence. Without an FxSystem each
    // system gets the same fixed seed.
    if (seeded_) return;
    FxSystem* fx = FxSystem::Find();
    rng_.Seed(fx ? fx->NextSeed() : 0x5EEDull);
    seeded_ = true;
}

void ParticleSystem::Awake() { EnsureSeeded(); }

void ParticleSystem::OnEnable() {
    if (FxSystem* fx = FxSystem::Find()) fx->Add(this);
    if (main.playOnAwake) PlaySelf();
}

void ParticleSystem::OnDisable() {
    if (FxSystem* fx = FxSystem::Find()) fx->Remove(this);
    // Also lifts a pause, so enabling the system again can start a fresh cycle.
    StopSelf(ParticleSystemStopBehavior::StopEmittingAndClear);
}

// ---- simulation ----

void ParticleSystem::Step(float dt) {
    // Old results go even while paused, so a paused system does not deliver the same messages
    // again.
    hits_.clear();
    triggerListsValid_ = false;
    for (auto& l : triggerLists_) l.clear();
    if (paused_) return;
    // Ageing and moving come before emission, so newborns start with their full lifetime at their
    // birthplace. Triggers come last and see this step's final positions.
    Age(dt);
    Move(dt);
    if (emitting_) RunEmission(dt);
    if (trigger.enabled) CheckTriggers();
    // A finished cycle of a one-shot system plays on until its last particle is gone.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Age(float dt) {
    for (Particle& p : particles_) p.remainingLifetime -= dt;
    RemoveDead();
}

// Shifts the indices of the survivors, so trigger lists must not be in use across this call.
void ParticleSystem::RemoveDead() {
    std::erase_if(particles_, [](const Particle& p) { return p.remainingLifetime <= kSpent; });
}

void ParticleSystem::Move(float dt) {
    if (particles_.empty()) return;
    const bool local = main.simulationSpace == ParticleSystemSimulationSpace::Local;
    const Quaternion rot = transform()->rotation();
    const Quaternion inv = Quaternion::Inverse(rot);
    const Vector3 origin = transform()->position();
    Vector3 gravity;
    if (main.gravityModifier != 0.0f) {
        gravity = Physics::gravity() * main.gravityModifier;
        // Turned into the object's space so that particles still fall along the world's gravity
        // when the object is rotated.
        if (local) gravity = inv * gravity;
    }
    Vector3 drift;
    if (velocityOverLifetime.enabled)
        drift = ToSpace(velocityOverLifetime.velocity, velocityOverLifetime.space, main.simulationSpace, rot);

    for (Particle& p : particles_) {
        // Velocity changes before position: from rest, gravity -10 and a step of 0.1 give speed -1
        // and a move of -0.1. Drift is added to the motion only, so it does not build up in the
        // velocity.
        p.velocity += gravity * dt;
        const Vector3 motion = (p.velocity + drift) * dt;
        const float distance = motion.magnitude();
        // The tiny-distance test also keeps the division for the ray direction away from zero.
        if (!collision.enabled || distance < 1e-7f) {
            p.position += motion;
            continue;
        }
        const Vector3 from = local ? origin + rot * p.position : p.position;
        const Vector3 dir = (local ? rot * motion : motion) / distance;
        RaycastHit hit;
        if (!Physics::Raycast(from, dir, &hit, distance, collision.collidesWith, QueryTriggerInteraction::Ignore)) {
            p.position += motion;
            continue;
        }
        Vector3 n = hit.normal.normalized();
        // Without a usable normal the particle is turned back against its motion.
        if (n == Vector3::zero) n = -dir;
        const Vector3 v = local ? rot * p.velocity : p.velocity;
        const Vector3 normalPart = n * Vector3::Dot(v, n);
        // Removes the part of the velocity along the normal and returns `bounce` of it reversed,
        // then damps the whole. Velocity (3, -4, 0) on a floor with bounce 0.5 becomes (3, 2, 0),
        // and with dampen 0.5 (1.5, 1, 0).
        const Vector3 bounced = (v - normalPart - normalPart * collision.bounce) * (1.0f - collision.dampen);
        // The particle ends the step at the hit point; the rest of its motion is dropped.
        const Vector3 at = hit.point + n * kSkin;
        p.position = local ? inv * (at - origin) : at;
        p.velocity = local ? inv * bounced : bounced;
        // A share of the full lifetime, not of what remains: loss 0.25 of 4 seconds costs 1. A
        // particle used up here stays in the list until the next Age.
        p.remainingLifetime -= p.startLifetime * collision.lifetimeLoss;
        if (collision.sendCollisionMessages && hit.collider) {
            // Messages report the velocity before the bounce, drift included, in world space.
            const Vector3 arriving = v + (local ? rot * drift : drift);
            hits_.push_back({Ref<GameObject>(hit.collider->gameObject()),
                             ParticleCollisionEvent{hit.point, n, arriving, Ref<Collider>(hit.collider)}});
        }
    }
}

void ParticleSystem::RunEmission(float dt) {
    const double delay = std::max(0.0f, main.startDelay);
    // Emission time starts once the delay is over. With delay 1, 0.9 elapsed and a step of 0.2,
    // the window runs from 0 to 0.1, so only that part emits.
    const double from = std::max(0.0, elapsed_ - delay);
    elapsed_ += dt;
    const double to = elapsed_ - delay;
    if (to <= 0.0) return;
    const double duration = std::max(main.duration, 1e-3f);
    const double end = main.looping ? to : std::min(to, duration);
    if (emission.enabled && end > from) {
        if (emission.rateOverTime > 0.0f) {
            // Fractions carry over between steps: rate 10 over 0.25 seconds gives 2.5, so 2 are
            // born and 0.5 waits; the next step reaches 3. Births refused for lack of room are not
            // carried.
            rateCarry_ += emission.rateOverTime * (end - from);
            const double whole = std::floor(rateCarry_ + 1e-6);
            rateCarry_ -= whole;
            // The cap keeps the conversion to int in range.
            Spawn(static_cast<int>(std::min(whole, 1e7)));
        }
        if (!emission.bursts.empty()) FireBursts(from, end);
    }
    if (!main.looping && to >= duration) emitting_ = false;
}

void ParticleSystem::FireBursts(double from, double to) {
    const double d = std::max(main.duration, 1e-3f);
    constexpr double eps = 1e-9;
    // Cycle by cycle, so a frame that crosses the loop point fires the bursts on both sides.
    for (int guard = 0; from < to && guard < 1000; ++guard) {
        double start = std::floor(from / d + eps) * d;
        // Moves on when rounding picked the cycle that has just ended; otherwise the segment would
        // be empty and the loop would not advance.
        if (start + d <= from) start += d;
        const double segEnd = std::min(to, start + d);
        const double lo = from - start, hi = segEnd - start;
        for (const ParticleBurst& b : emission.bursts) {
            const int cycles = std::max(1, b.cycles);
            for (int k = 0; k < cycles; ++k) {
                const double at = b.time + k * std::max(0.0f, b.interval);
                // Repeats do not spill into the next cycle, and later ones are no earlier, so the
                // rest can be skipped.
                if (at >= d) break;
                // Both ends are shifted by the same tolerance, so a burst exactly on a step
                // boundary belongs to the later step and fires once.
                if (at + eps >= lo && at + eps < hi) Spawn(b.count);
            }
        }
        from = segEnd;
    }
}

void ParticleSystem::Spawn(int count) {
    // Negative when maxParticles was lowered below the live count; then nothing is born and
    // nothing is removed.
    const int room = std::max(0, main.maxParticles) - particleCount();
    count = std::min(count, room);
    if (count <= 0) return;
    EnsureSeeded();
    const bool world = main.simulationSpace == ParticleSystemSimulationSpace::World;
    const Quaternion rot = transform()->rotation();
    const Vector3 origin = transform()->position();
    const ParticleSystemShapeType kind = shape.enabled ? shape.shapeType : ParticleSystemShapeType::Point;
    const float radius = std::max(0.0f, shape.radius);
    // Shared by the whole batch, so particles born together read the same point of a colour
    // gradient.
    const float cycle = time() / std::max(main.duration, 1e-3f);
    for (int i = 0; i < count; ++i) {
        // These defaults serve the point shape: birth at the origin, heading along the object's
        // forward axis.
        Vector3 pos, dir = Vector3::forward;
        if (kind == ParticleSystemShapeType::Cone) {
            // sqrt spreads births evenly over the disc; the tilt grows toward the rim.
            const float f = std::sqrt(rng_.Value());
            const float phi = rng_.Value() * 2.0f * Mathf::PI;
            const float c = std::cos(phi), s = std::sin(phi);
            // With angle 30, a birth halfway out tilts 15 degrees and one at the rim the full 30.
            const float tilt = Mathf::Clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad * f;
            pos = Vector3(c * f * radius, s * f * radius, 0.0f);
            dir = Vector3(c * std::sin(tilt), s * std::sin(tilt), std::cos(tilt));
        } else if (kind == ParticleSystemShapeType::Sphere) {
            // An even z with an even angle around it spreads directions evenly over the sphere.
            const float z = rng_.Value() * 2.0f - 1.0f;
            const float phi = rng_.Value() * 2.0f * Mathf::PI;
            const float rxy = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = Vector3(rxy * std::cos(phi), rxy * std::sin(phi), z);
            // The cube root fills the volume evenly: half of the births fall beyond about 0.79 of
            // the radius.
            pos = dir * (std::cbrt(rng_.Value()) * radius);
        }
        Particle p;
        // World particles take the object's pose once, at birth; local ones keep following it.
        p.position = world ? origin + rot * pos : pos;
        p.velocity = (world ? rot * dir : dir) * main.startSpeed;
        p.startLifetime = main.startLifetime;
        p.remainingLifetime = main.startLifetime;
        p.startColor = main.startColor.Evaluate(cycle, rng_);
        p.size = main.startSize;
        particles_.push_back(p);
    }
}

void ParticleSystem::CheckTriggers() {
    ENGINE_CHECK(trigger.colliders.size() <= ParticleTriggerModule::kMaxColliders,
                 "ParticleSystem on '" + gameObject()->name + "' watches only the first " +
                     std::to_string(ParticleTriggerModule::kMaxColliders) + " of its " +
                     std::to_string(trigger.colliders.size()) + " trigger colliders");
    // Each collider owns one bit of a 32-bit mask, so kMaxColliders must not exceed 32.
    const size_t nColliders = std::min(trigger.colliders.size(), ParticleTriggerModule::kMaxColliders);
    std::vector<const Collider*> colliders(nColliders);
    for (size_t i = 0; i < nColliders; ++i) colliders[i] = trigger.colliders[i].get();
    const Matrix4x4 toWorld = simulationToWorld();
    auto note = [this](ParticleSystemTriggerEventType type, ParticleSystemOverlapAction action, size_t index) {
        // Only ends the lifetime, because erasing here would shift the indices already listed. The
        // next Age removes the particle.
        if (action == ParticleSystemOverlapAction::Kill) particles_[index].remainingLifetime = 0.0f;
        if (action == ParticleSystemOverlapAction::Callback) triggerLists_[static_cast<int>(type)].push_back(static_cast<int>(index));
    };
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        const Vector3 at = toWorld.MultiplyPoint3x4(p.position);
        uint32_t now = 0;
        for (size_t c = 0; c < nColliders; ++c)
            if (ColliderHolds(colliders[c], at)) now |= 1u << c;
        const uint32_t before = p.triggerColliders;
        p.triggerColliders = now;
        if (now != 0) note(ParticleSystemTriggerEventType::Inside, trigger.inside, i);
        if (now == 0) note(ParticleSystemTriggerEventType::Outside, trigger.outside, i);
        // Enter and Exit compare single colliders, not the set as a whole: passing straight from
        // collider 0 to collider 1 turns mask 1 into 2 and raises Inside, Enter and Exit together.
        if (now & ~before) note(ParticleSystemTriggerEventType::Enter, trigger.enter, i);
        if (before & ~now) note(ParticleSystemTriggerEventType::Exit, trigger.exit, i);
    }
    triggerListsValid_ = true;
}

// Callbacks may destroy this system, so `self` is checked before members are used again. The
// objects hit are gathered first because a callback may also clear the hits.
void ParticleSystem::DeliverMessages() {
    const Ref<ParticleSystem> self(this);
    GameObject* own = gameObject();
    if (!hits_.empty()) {
        // One message per object hit this step, in the order they were first hit.
        std::vector<Ref<GameObject>> others;
        for (const Hit& h : hits_)
            if (h.other && std::find(others.begin(), others.end(), h.other) == others.end()) others.push_back(h.other);
        for (const Ref<GameObject>& ref : others) {
            GameObject* other = ref.get();
            if (!other) continue;
            SendToComponents(own, "OnParticleCollision", [other](Component* c) { c->OnParticleCollision(other); });
            if (!self) return;
            // Tested again because the first round of callbacks may have destroyed the other
            // object. A hit on the system's own object is not reported twice.
            if (ref && other != own)
                SendToComponents(other, "OnParticleCollision", [own](Component* c) { c->OnParticleCollision(own); });
            if (!self) return;
        }
    }
    // Read only now, since a collision callback that calls Clear or SetParticles invalidates the
    // lists.
    if (triggerListsValid_) {
        bool any = false;
        for (auto& l : triggerLists_) any = any || !l.empty();
        if (any) SendToComponents(own, "OnParticleTrigger", [](Component* c) { c->OnParticleTrigger(); });
    }
}

void ParticleSystem::Register() {
    // Only settings are registered as fields; live particles and play state are not. The casts
    // select the overloads without parameters for use as operations.
    RegisterType<ParticleSystem, Behaviour>("ParticleSystem", [](TypeBuilder<ParticleSystem>& t) {
        t.field("main", &ParticleSystem::main)
            .field("emission", &ParticleSystem::emission)
            .field("shape", &ParticleSystem::shape)
            .field("velocityOverLifetime", &ParticleSystem::velocityOverLifetime)
            .field("colorOverLifetime", &ParticleSystem::colorOverLifetime)
            .field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
            .field("collision", &ParticleSystem::collision)
            .field("trigger", &ParticleSystem::trigger)
            .field("renderAlignment", &ParticleSystem::renderAlignment)
            .op("Play", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Play))
            .op("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop))
            .op("Pause", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Pause))
            .op("Clear", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Clear))
            .op("Emit", &ParticleSystem::Emit)
            .disallowMultiple();
    });
}

}  // namespace engine
