/*
 * Makes a ragdoll's rigid bodies follow an animated target skeleton and takes them through the
 * states Alive, Dead and Frozen. Initialize builds bones_ from the muscle list, one entry per
 * muscle at the same index, and the per-step code relies on that match. PuppetSystem calls
 * FixedStep, which settles the mode, reads the targets and then moves kinematic bodies or pushes
 * dynamic ones: pins pull in world space, muscles turn a bone against its parent. Hits lower a
 * factor per bone that weakens its pins. Changes that make the physics rebuild joints are wrapped
 * in AtRestPose.
 */
#include "engine/puppet/Puppet.h"

#include <algorithm>
#include <cmath>
#include <deque>

#include <nlohmann/json.hpp>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Physics.h"
#include "engine/puppet/MuscleHitReceiver.h"
#include "engine/puppet/internal/PuppetMath.h"
#include "engine/puppet/internal/PuppetSystem.h"

namespace engine {

using puppet_math::Mat3;
using puppet_math::RotationVector;

namespace {
// The one number caps metres per second for a pin's push and radians per second for the turns of
// pins and muscles.
constexpr float kMaxVelocityChange = 25.0f;  // per step; keeps a bad target from flinging the ragdoll

Vector3 ClampLength(Vector3 v, float max) { return Vector3::ClampMagnitude(v, max); }

// The extents, in the bone's frame, of a collider on the bone or on a child without a body.
void AddExtents(const Collider* c, const Transform* bone, Vector3& lo, Vector3& hi, bool& any) {
    Vector3 center = c->localCenter(), half;
    const Vector3 s = c->transform()->lossyScale();
    // Spheres and capsules cannot be stretched unevenly, so their sizes follow the largest axis of
    // the scale.
    const float maxScale = std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
    if (auto* box = dynamic_cast<const BoxCollider*>(c)) {
        half = Vector3::Scale(box->size(), s) * 0.5f;
    } else if (auto* sphere = dynamic_cast<const SphereCollider*>(c)) {
        half = Vector3::one * (sphere->radius() * maxScale);
    } else if (auto* cap = dynamic_cast<const CapsuleCollider*>(c)) {
        const float r = cap->radius() * maxScale;
        half = Vector3::one * r;
        // A capsule is no shorter than its two caps: with height 0.1 and radius 0.2 the half
        // length is 0.2, not 0.05.
        half[Mathf::Clamp(cap->direction(), 0, 2)] = std::max(cap->height() * maxScale * 0.5f, r);
    } else {
        return;
    }
    // A mirrored object has a negative scale, which would turn a box's half sizes negative and
    // swap the low and high corners.
    half = Vector3(std::fabs(half.x), std::fabs(half.y), std::fabs(half.z));
    const Vector3 mid = bone->InverseTransformPoint(c->transform()->TransformPoint(center));
    const Vector3 a = mid - half, b = mid + half;
    // The first collider sets the box outright; merging it with the starting values of lo and hi
    // would stretch the box to a point no collider covers.
    lo = any ? Vector3::Min(lo, a) : a;
    hi = any ? Vector3::Max(hi, b) : b;
    any = true;
}

void GatherColliders(GameObject* go, bool isBone, std::vector<Ref<Collider>>& out) {
    // The bone has a Rigidbody too, so isBone exempts it from this test. For a child, the return
    // cuts off its whole subtree.
    if (!isBone && go->GetComponent<Rigidbody>()) return;  // a body of its own: another bone
    for (Collider* c : go->GetComponents<Collider>()) out.emplace_back(c);
    for (Transform* child : go->transform()->children()) GatherColliders(child->gameObject(), false, out);
}
}  // namespace

// Kill has two overloads; the cast picks the one without arguments, which uses killSettings.
void Puppet::Register() {
    RegisterType<Puppet, Behaviour>("Puppet", [](TypeBuilder<Puppet>& t) {
        t.field("muscles", &Puppet::muscles)
            .field("mode", &Puppet::mode)
            .field("muscleWeight", &Puppet::muscleWeight)
            .field("pinWeight", &Puppet::pinWeight)
            .field("pinSpring", &Puppet::pinSpring)
            .field("pinDamper", &Puppet::pinDamper)
            .field("muscleSpring", &Puppet::muscleSpring)
            .field("muscleDamper", &Puppet::muscleDamper)
            .field("maxAngularVelocity", &Puppet::maxAngularVelocity)
            .field("teleportDistance", &Puppet::teleportDistance)
            .field("pinRecoverySpeed", &Puppet::pinRecoverySpeed)
            .field("unpinFalloff", &Puppet::unpinFalloff)
            .field("freezeDelay", &Puppet::freezeDelay)
            .field("maxHitSpeed", &Puppet::maxHitSpeed)
            .field("internalCollisions", &Puppet::internalCollisions)
            .field("ignoreColliders", &Puppet::ignoreColliders)
            .field("killSettings", &Puppet::killSettings)
            .op("Kill", static_cast<void (Puppet::*)()>(&Puppet::Kill))
            .op("Resurrect", &Puppet::Resurrect)
            .disallowMultiple();
    });
}

// ---------------------------------------------------------------------------------------------
// Setup

void Puppet::Start() { Initialize(); }

// A puppet is stepped only while it is in the PuppetSystem's list. registered_ remembers whether
// the add took place, so OnDisable removes only what was added.
void Puppet::OnEnable() {
    if (auto* sys = Runtime::current().module<PuppetSystem>()) {
        sys->Add(this);
        registered_ = true;
    }
}

void Puppet::OnDisable() {
    if (registered_)
        if (auto* sys = Runtime::current().module<PuppetSystem>()) sys->Remove(this);
    registered_ = false;
}

void Puppet::OnDestroy() { bones_.clear(); }

// Runs from Start, from Kill if the puppet has started without it, and from FixedStep when the
// length of muscles differs from bones_. Swapping an entry without changing the length does not
// bring FixedStep to rebuild.
void Puppet::Initialize() {
    if (initialized_ && !limitsOn_) SetAngularLimits(true);  // so the joints' own axes are read back
    bones_.clear();
    bones_.resize(muscles.size());
    for (size_t i = 0; i < muscles.size(); ++i) {
        Bone& b = bones_[i];
        b.body = muscles[i].body;
        b.target = muscles[i].target;
        Rigidbody* rb = b.body.get();
        Transform* tg = b.target.get();
        if (!rb || !tg) {
            Debug::LogWarning("Puppet '" + gameObject()->name + "': muscle " + std::to_string(i) + " (" + muscles[i].name +
                            ") has no " + (rb ? "target" : "body") + "; it is left out");
            // Both references are cleared, so the null checks in the later loops skip this bone.
            // The entry itself stays, because bones_[i] has to match muscles[i].
            b.body.reset();
            b.target.reset();
            continue;
        }
        Transform* bt = rb->transform();
        b.joint = rb->GetComponent<ConfigurableJoint>();
        if (ConfigurableJoint* j = b.joint.get()) {
            b.jointMotion[0] = j->angularXMotion;
            b.jointMotion[1] = j->angularYMotion;
            b.jointMotion[2] = j->angularZMotion;
        }
        GatherColliders(rb->gameObject(), true, b.colliders);

        PuppetMuscle& m = muscles[i];
        // The offsets are taken once and kept in the muscle. A later setup may find the ragdoll
        // lying on the ground, and measuring then would make that pose the one to hold.
        if (!m.measured) {
            const Quaternion tr = tg->rotation();
            // Chosen so that target rotation * offsetRot gives the body's rotation. About one
            // axis: target at 90 degrees and body at 100 give 10, so a target at 30 later asks for
            // a body at 40.
            m.offsetRot = (Quaternion::Inverse(tr) * bt->rotation()).normalized();
            m.offsetPos = Quaternion::Inverse(tr) * (bt->position() - tg->position());
        }
        b.offsetRot = m.offsetRot;
        b.offsetPos = m.offsetPos;

        Vector3 lo, hi;
        bool any = false;
        for (auto& c : b.colliders)
            if (Collider* col = c.get()) AddExtents(col, bt, lo, hi, any);
        // A bone without a measurable collider counts as a cube of 0.1 on each side.
        const Vector3 e = any ? hi - lo : Vector3(0.1f, 0.1f, 0.1f);
        // Inertia of a solid box, m / 12 * (sum of the two other sides squared). For 3 kg and
        // sides 0.2, 0.4, 0.2, k is 0.25 and the result is 0.05, 0.02, 0.05. The lower bounds keep
        // the reciprocals in DriveMuscles finite.
        const float k = std::max(rb->mass(), 1e-3f) / 12.0f;  // a box of the bone's extents
        b.inertia = Vector3(std::max(k * (e.y * e.y + e.z * e.z), 1e-5f), std::max(k * (e.x * e.x + e.z * e.z), 1e-5f),
                            std::max(k * (e.x * e.x + e.y * e.y), 1e-5f));
        rb->maxAngularVelocity = maxAngularVelocity;

        // An existing receiver is reused, so a repeated setup does not add a second one.
        auto* receiver = rb->GetComponent<MuscleHitReceiver>();
        if (!receiver) receiver = rb->gameObject()->AddComponent<MuscleHitReceiver>();
        receiver->puppet = Ref<Puppet>(this);
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        ConfigurableJoint* j = bones_[i].joint.get();
        if (!j) continue;
        const int p = MuscleIndexOf(j->connectedBody.get());
        // A joint to the world or to a body outside the list gives -1, and the bone gets no parent
        // from it.
        if (p < 0 || p == static_cast<int>(i)) continue;
        bones_[i].parent = p;
        // The link is stored on both ends, so Unpin can spread a hit up and down the body.
        bones_[i].neighbours.push_back(p);
        bones_[static_cast<size_t>(p)].neighbours.push_back(static_cast<int>(i));
    }
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        PuppetMuscle& m = muscles[i];
        if (!b.body) continue;
        if (!m.measured && b.parent >= 0) {
            Transform* parent = bones_[static_cast<size_t>(b.parent)].body->transform();
            Transform* child = b.body->transform();
            // The pose relative to the parent bone; AtRestPose chains these from the root outward
            // to rebuild the whole rest pose.
            m.restRot = (Quaternion::Inverse(parent->rotation()) * child->rotation()).normalized();
            m.restPos = Quaternion::Inverse(parent->rotation()) * (child->position() - parent->position());
        }
        // Set only now, because the offsets in the first loop and the rest pose here are both
        // taken while it is false.
        m.measured = true;
        b.restRot = m.restRot;
        b.restPos = m.restPos;
    }
    initialized_ = true;
    // The joints hold their own axes at this point, so the flag says on. For a living puppet the
    // SetAngularLimits call at the end then sees a change and frees the limited axes.
    limitsOn_ = true;
    IgnoreOwnColliders();
    SetInternalCollisions(state_ != PuppetState::Alive ? dying_.enableInternalCollisionsOnKill : internalCollisions);
    // Makes ApplyMode treat the mode as a first one, so it snaps the bones to their targets even
    // if the mode is the same as before.
    modeApplied_ = false;
    ApplyMode();
    SetAngularLimits(state_ != PuppetState::Alive && dying_.enableAngularLimitsOnKill);
}

int Puppet::MuscleIndexOf(const Rigidbody* body) const {
    if (!body) return -1;
    for (size_t i = 0; i < muscles.size(); ++i)
        if (muscles[i].body.get() == body) return static_cast<int>(i);
    return -1;
}

// Hit in MuscleHitReceiver passes this result straight to Unpin, which does nothing for -1.
int Puppet::MuscleIndexOf(const GameObject* boneObject) const {
    if (!boneObject) return -1;
    for (size_t i = 0; i < muscles.size(); ++i)
        if (Rigidbody* rb = muscles[i].body.get(); rb && rb->gameObject() == boneObject) return static_cast<int>(i);
    return -1;
}

float Puppet::MusclePinFactor(int index) const {
    if (index < 0 || index >= static_cast<int>(bones_.size())) return 1.0f;
    return bones_[static_cast<size_t>(index)].hitPin;
}

float Puppet::MassOf(int i) const {
    Rigidbody* rb = bones_[static_cast<size_t>(i)].body.get();
    return rb ? std::max(rb->mass(), 1e-3f) : 0.0f;
}

// The mean of the bodies' centres weighted by mass: 2 kg at x = 0 and 6 kg at x = 4 give 24 / 8 =
// 3.
Vector3 Puppet::CenterOfMass() const {
    Vector3 sum;
    float mass = 0.0f;
    for (size_t i = 0; i < bones_.size(); ++i) {
        Rigidbody* rb = bones_[i].body.get();
        if (!rb) continue;
        const float m = MassOf(static_cast<int>(i));
        sum += rb->worldCenterOfMass() * m;
        mass += m;
    }
    if (mass > 0.0f) return sum / mass;
    // Before setup, or with no bodies: the muscles as the content lists them.
    for (auto& m : muscles)
        if (Rigidbody* rb = m.body.get()) {
            sum += rb->worldCenterOfMass() * rb->mass();
            mass += rb->mass();
        }
    return mass > 0.0f ? sum / mass : transform()->position();
}

float Puppet::TotalMass() const {
    float mass = 0.0f;
    for (size_t i = 0; i < bones_.size(); ++i)
        if (bones_[i].body) mass += MassOf(static_cast<int>(i));
    if (mass > 0.0f) return mass;
    for (auto& m : muscles)
        if (Rigidbody* rb = m.body.get()) mass += rb->mass();
    return mass;
}

// Takes the speed the impulse would give the whole puppet and bends it with tanh, so weak hits
// pass almost unchanged and strong ones approach maxHitSpeed. With 80 kg, an impulse of 400 and
// maxHitSpeed 5, raw is 5 and tanh(1) = 0.762, so about 305 is left.
Vector3 Puppet::EaseHitImpulse(Vector3 impulse) const {
    const float mass = TotalMass();
    const float raw = mass > 0.0f ? impulse.magnitude() / mass : 0.0f;
    // A maxHitSpeed of zero or less turns the easing off. The second test keeps the division below
    // away from zero.
    if (maxHitSpeed <= 0.0f || raw <= 1e-6f) return impulse;
    return impulse * (maxHitSpeed * std::tanh(raw / maxHitSpeed) / raw);
}

void Puppet::IgnoreOwnColliders() {
    std::vector<Collider*> ragdoll;
    for (auto& b : bones_)
        for (auto& c : b.colliders)
            if (Collider* col = c.get()) ragdoll.push_back(col);
    // The character's colliders that are not part of the ragdoll, which shares their space and
    // would be pushed away by them. Pairs of bones are left to SetInternalCollisions.
    std::vector<Collider*> own;
    for (Collider* c : GetComponentsInChildren<Collider>(true))
        if (std::find(ragdoll.begin(), ragdoll.end(), c) == ragdoll.end()) own.push_back(c);
    for (auto& r : ignoreColliders)
        if (Collider* c = r.get(); c && std::find(ragdoll.begin(), ragdoll.end(), c) == ragdoll.end()) own.push_back(c);
    for (Collider* o : own)
        for (Collider* r : ragdoll) Physics::IgnoreCollision(o, r, true);
}

void Puppet::SetInternalCollisions(bool collide) {
    for (size_t a = 0; a < bones_.size(); ++a)
        for (size_t b = a + 1; b < bones_.size(); ++b) {
            // Bones that share a joint always pass through each other at the joint.
            const bool adjacent = bones_[a].parent == static_cast<int>(b) || bones_[b].parent == static_cast<int>(a);
            // The flag is written for both answers, so a call with collide true also lifts an
            // ignore set earlier.
            const bool ignore = adjacent || !collide;
            for (auto& ca : bones_[a].colliders)
                for (auto& cb : bones_[b].colliders)
                    if (ca && cb) Physics::IgnoreCollision(ca.get(), cb.get(), ignore);
        }
}

// The physics makes a joint anew whenever one of its bodies is added to the world again (a
// kinematic switch, reactivation, changed axes), taking the pose it finds as the joint's rest.
// So such changes happen with the ragdoll posed at its rest pose around its root; afterwards the
// bodies go back where they were, moving as they were.
void Puppet::AtRestPose(const std::function<void()>& change) {
    const size_t n = bones_.size();
    struct Saved {
        Vector3 p, v, w;
        Quaternion r;
        bool moving = false;
    };
    std::vector<Saved> saved(n);
    for (size_t i = 0; i < n; ++i)
        if (Rigidbody* rb = bones_[i].body.get()) {
            saved[i].p = rb->transform()->position();
            saved[i].r = rb->transform()->rotation();
            // Bodies that are kinematic or inactive now have moving left false, so they get no
            // velocity back even if the change makes them dynamic.
            if (rb->gameObject()->activeInHierarchy() && !rb->isKinematic()) {
                saved[i].v = rb->velocity();
                saved[i].w = rb->angularVelocity();
                saved[i].moving = true;
            }
        }
    std::vector<Vector3> restP(n);
    std::vector<Quaternion> restR(n);
    std::vector<char> placed(n, 0);
    // Places the parent first and then the bone from it, each bone once. A root keeps its present
    // pose, so the rest pose is built where the ragdoll is.
    std::function<void(size_t, size_t)> place = [&](size_t i, size_t depth) {
        if (placed[i]) return;
        const Bone& b = bones_[i];
        const int p = b.parent;
        // The depth limit ends the recursion if the joints form a ring; the bone reached then
        // keeps its present pose.
        if (p >= 0 && depth < n && bones_[static_cast<size_t>(p)].body) {
            place(static_cast<size_t>(p), depth + 1);
            restR[i] = restR[static_cast<size_t>(p)] * b.restRot;
            restP[i] = restP[static_cast<size_t>(p)] + restR[static_cast<size_t>(p)] * b.restPos;
        } else {
            restR[i] = saved[i].r;
            restP[i] = saved[i].p;
        }
        placed[i] = 1;
    };
    for (size_t i = 0; i < n; ++i)
        if (Rigidbody* rb = bones_[i].body.get()) {
            place(i, 0);
            rb->transform()->SetPositionAndRotation(restP[i], restR[i]);
        }
    // The physics has to see the rest pose before change() makes joints. The sync after it runs
    // before the bodies go back, so what change() left pending is still taken at the rest pose.
    Physics::SyncTransforms();
    change();
    Physics::SyncTransforms();
    for (size_t i = 0; i < n; ++i)
        if (Rigidbody* rb = bones_[i].body.get()) rb->transform()->SetPositionAndRotation(saved[i].p, saved[i].r);
    Physics::SyncTransforms();
    for (size_t i = 0; i < n; ++i)
        if (Rigidbody* rb = bones_[i].body.get();
            rb && saved[i].moving && !rb->isKinematic() && rb->gameObject()->activeInHierarchy()) {
            rb->set_velocity(saved[i].v);
            rb->set_angularVelocity(saved[i].w);
        }
}

void Puppet::SetAngularLimits(bool on) {
    // The state is compared first, because a real change poses the whole ragdoll and makes joints
    // anew.
    if (on == limitsOn_) return;
    limitsOn_ = on;
    AtRestPose([&] {
        for (auto& b : bones_) {
            ConfigurableJoint* j = b.joint.get();
            if (!j) continue;
            ConfigurableJointMotion* axes[3] = {&j->angularXMotion, &j->angularYMotion, &j->angularZMotion};
            bool changed = false;
            for (int k = 0; k < 3; ++k) {
                // Starts from the motion read in Initialize. Only Limited axes become Free when
                // limits are off; Locked ones stay locked, so a hinge remains a hinge.
                ConfigurableJointMotion want = b.jointMotion[k];
                if (!on && want == ConfigurableJointMotion::Limited) want = ConfigurableJointMotion::Free;
                if (*axes[k] != want) {
                    *axes[k] = want;
                    changed = true;
                }
            }
            // The joint reads its axes when it is made, so a changed one is made again.
            if (changed && j->gameObject()->activeInHierarchy()) {
                j->OnDisable();
                j->OnEnable();
            }
        }
    });
}

// ---------------------------------------------------------------------------------------------
// Modes and states

void Puppet::SetBodiesKinematic(bool kinematic) {
    // Looks for a body that differs before doing anything, so a call that changes nothing does not
    // pose the ragdoll.
    bool any = false;
    for (auto& b : bones_)
        if (Rigidbody* rb = b.body.get(); rb && rb->isKinematic() != kinematic) any = true;
    if (!any) return;
    AtRestPose([&] {
        for (auto& b : bones_)
            if (Rigidbody* rb = b.body.get()) rb->set_isKinematic(kinematic);
    });
}

void Puppet::SetRagdollActive(bool active) {
    auto apply = [&] {
        for (auto& b : bones_)
            if (Rigidbody* rb = b.body.get()) rb->gameObject()->SetActive(active);
    };
    // Joints are made on activation, so that needs the rest pose; switching off makes none.
    if (active) AtRestPose(apply);
    else apply();
}

void Puppet::SnapToTargets(bool keepVelocity) {
    // Every bone moves before the simulation looks at any of them; a joint made while one end
    // had moved and the other not would keep them that far apart.
    for (auto& b : bones_) {
        Rigidbody* rb = b.body.get();
        Transform* tg = b.target.get();
        if (!rb || !tg) continue;
        const Quaternion r = tg->rotation() * b.offsetRot;
        rb->transform()->SetPositionAndRotation(tg->position() + tg->rotation() * b.offsetPos, r);
        // Forgets the last target, so the next ReadTargets starts with zero target velocity.
        // Otherwise a jump of 10 m in a step of 0.02 s would count as 500 m/s.
        b.haveLast = false;
    }
    Physics::SyncTransforms();
    if (keepVelocity) return;
    for (auto& b : bones_)
        if (Rigidbody* rb = b.body.get(); rb && !rb->isKinematic() && rb->gameObject()->activeInHierarchy()) {
            rb->set_velocity(Vector3::zero);
            rb->set_angularVelocity(Vector3::zero);
        }
}

void Puppet::ApplyMode() {
    if (!initialized_) return;
    PuppetMode want = mode;
    // A dead puppet has to fall under physics, so it does not stay kinematic.
    if (state_ != PuppetState::Alive && want == PuppetMode::Kinematic) want = PuppetMode::Active;
    // FixedStep calls this on each step, so an unchanged mode must end here and not snap the
    // ragdoll again.
    if (modeApplied_ && want == applied_) return;
    const PuppetMode from = applied_;
    const bool first = !modeApplied_;
    applied_ = want;
    modeApplied_ = true;
    if (want == PuppetMode::Disabled) {
        SetRagdollActive(false);
        return;
    }
    if (first || from == PuppetMode::Disabled) {
        // The first snap puts the bodies in place before they enter the world. The second comes
        // after activation, because velocities are cleared only on active bodies.
        SnapToTargets(true);
        SetRagdollActive(true);
        SnapToTargets(false);
        IgnoreOwnColliders();
        SetInternalCollisions(state_ != PuppetState::Alive ? dying_.enableInternalCollisionsOnKill : internalCollisions);
    }
    // Frozen bodies stay kinematic although the mode in force is Active.
    SetBodiesKinematic(want == PuppetMode::Kinematic || state_ == PuppetState::Frozen);
    if (!first && from == PuppetMode::Kinematic && want == PuppetMode::Active) {
        // Leaving the animation keeps its motion.
        for (auto& b : bones_)
            if (Rigidbody* rb = b.body.get(); rb && b.haveLast) {
                // The bodies were made dynamic just above, so they can take a velocity now. This
                // is how a character killed while running in Kinematic mode falls on forward. A
                // bone that was just snapped has no usable velocity and is skipped.
                rb->set_velocity(b.wantVel);
                rb->set_angularVelocity(b.wantAngVel);
            }
    }
}

void Puppet::set_state(PuppetState s) {
    if (s == state_) return;
    switch (s) {
        case PuppetState::Alive: Resurrect(); break;
        case PuppetState::Dead:
            if (state_ == PuppetState::Alive) Kill(killSettings);
            else {
                // Unfreeze refuses while this is set, so asking for Dead lifts even a permanent
                // freeze.
                permanentFreeze_ = false;
                Unfreeze();
            }
            break;
        case PuppetState::Frozen:
            // Freeze accepts only a Dead puppet, so a living one is killed first.
            if (state_ == PuppetState::Alive) Kill(killSettings);
            Freeze();
            break;
    }
}

void Puppet::Kill() { Kill(killSettings); }

void Puppet::Kill(const PuppetKillSettings& settings) {
    // Before Start there are no bones to change; Initialize later reads state_ and dying_ and
    // applies the death then.
    if (!initialized_ && started()) Initialize();
    if (state_ != PuppetState::Alive) return;
    dying_ = settings;
    // Kill overwrites these public fields, and Resurrect puts the saved values back. What game
    // code writes to them while the puppet is dead is therefore lost on Resurrect.
    modeBeforeKill_ = mode;
    alivePinWeight_ = pinWeight;
    aliveMuscleWeight_ = muscleWeight;
    killStartMuscle_ = muscleWeight;
    killTimer_ = 0.0f;
    stillTime_ = 0.0f;
    // Set before ApplyMode, which reads state_ to choose the mode.
    state_ = PuppetState::Dead;
    pinWeight = 0.0f;
    // With a positive duration the weight stays as it is here, and UpdateKill fades it from
    // killStartMuscle_.
    if (dying_.killDuration <= 0.0f) muscleWeight = dying_.deadMuscleWeight;
    mode = PuppetMode::Active;
    ApplyMode();
    SetInternalCollisions(dying_.enableInternalCollisionsOnKill);
    SetAngularLimits(dying_.enableAngularLimitsOnKill);
}

void Puppet::Resurrect() {
    if (state_ == PuppetState::Alive) return;
    state_ = PuppetState::Alive;
    permanentFreeze_ = false;
    pinWeight = alivePinWeight_;
    muscleWeight = aliveMuscleWeight_;
    mode = modeBeforeKill_;
    stillTime_ = 0.0f;
    for (auto& b : bones_) b.hitPin = 1.0f;
    if (!initialized_) return;
    SetInternalCollisions(internalCollisions);
    SetAngularLimits(false);
    const PuppetMode was = applied_;
    ApplyMode();
    // If the mode is the one already in force, ApplyMode returns early and a frozen puppet's
    // bodies would stay kinematic. An Active puppet that was killed and frozen is freed here.
    if (was == applied_ && applied_ != PuppetMode::Disabled) SetBodiesKinematic(applied_ == PuppetMode::Kinematic);
}

void Puppet::Freeze() {
    if (state_ != PuppetState::Dead) return;
    state_ = PuppetState::Frozen;
    // While this is set Unfreeze does nothing; Resurrect or setting the state to Dead clears it.
    permanentFreeze_ = dying_.freezePermanently;
    for (auto& b : bones_)
        if (Rigidbody* rb = b.body.get()) {
            rb->set_velocity(Vector3::zero);
            rb->set_angularVelocity(Vector3::zero);
        }
    SetBodiesKinematic(true);
}

void Puppet::Unfreeze() {
    if (state_ != PuppetState::Frozen || permanentFreeze_) return;
    state_ = PuppetState::Dead;
    // A woken puppet has to lie still for the full freezeDelay again before it refreezes.
    stillTime_ = 0.0f;
    SetBodiesKinematic(false);
}

void Puppet::Unpin(int index, float amount) {
    // Written as a negated test so that a NaN amount is turned away too.
    if (index < 0 || index >= static_cast<int>(bones_.size()) || !(amount > 0.0f)) return;
    // Breadth first over the joints: each step away takes unpinFalloff of the share.
    std::vector<int> depth(bones_.size(), -1);
    std::deque<int> queue{index};
    depth[static_cast<size_t>(index)] = 0;
    const float falloff = Mathf::Clamp01(unpinFalloff);
    while (!queue.empty()) {
        const int i = queue.front();
        queue.pop_front();
        Bone& b = bones_[static_cast<size_t>(i)];
        // With amount 0.8 and falloff 0.5 the struck bone loses 0.8, its neighbours 0.4 and theirs
        // 0.2; from a full factor of 1 that leaves 0.2, 0.6 and 0.8.
        const float share = amount * std::pow(falloff, static_cast<float>(depth[static_cast<size_t>(i)]));
        // Shares do not grow with distance, so the spread ends at this bone.
        if (share < 1e-4f) continue;
        b.hitPin = std::max(0.0f, b.hitPin - share);
        for (int n : b.neighbours)
            if (depth[static_cast<size_t>(n)] < 0) {
                // A depth of 0 or more also marks a bone as visited, so it is hit once and a ring
                // of joints ends.
                depth[static_cast<size_t>(n)] = depth[static_cast<size_t>(i)] + 1;
                queue.push_back(n);
            }
    }
}

// ---------------------------------------------------------------------------------------------
// Per step

void Puppet::ReadTargets(float dt) {
    float errorSum = 0.0f, massSum = 0.0f;
    for (auto& b : bones_) {
        Rigidbody* rb = b.body.get();
        Transform* tg = b.target.get();
        if (!rb || !tg) continue;
        const Quaternion tr = tg->rotation();
        b.wantRot = (tr * b.offsetRot).normalized();
        b.wantPos = tg->position() + tr * b.offsetPos;
        const Quaternion bodyRot = rb->rotation();
        const Vector3 com = rb->worldCenterOfMass();
        const Vector3 localCom = Quaternion::Inverse(bodyRot) * (com - rb->position());
        // Pins steer the centre of mass, not the pivot, so the target is moved there. A centre 0.1
        // above the pivot, with the wanted pose at (2, 0, 0) turned 90 degrees about z, gives
        // (1.9, 0, 0).
        b.wantCom = b.wantPos + b.wantRot * localCom;
        if (b.haveLast && dt > 0.0f) {
            // Frames and fixed steps do not line up, so the raw difference jitters; halve it.
            const Vector3 v = (b.wantCom - b.lastWantCom) / dt;
            const Vector3 w = RotationVector(b.wantRot * Quaternion::Inverse(b.lastWantRot)) / dt;
            // A target that starts to move at a steady 2 m/s is read as 1, 1.5, 1.75 and so on.
            b.wantVel = Vector3::Lerp(b.wantVel, v, 0.5f);
            b.wantAngVel = Vector3::Lerp(b.wantAngVel, w, 0.5f);
        } else {
            b.wantVel = Vector3::zero;
            b.wantAngVel = Vector3::zero;
        }
        const float m = std::max(rb->mass(), 1e-3f);
        errorSum += Vector3::Distance(com, b.wantCom) * m;
        massSum += m;
    }
    // The average distance from the targets, weighted by mass: 2 kg off by 0.1 and 8 kg off by
    // 0.05 give 0.06.
    pinError_ = massSum > 0.0f ? errorSum / massSum : 0.0f;
}

void Puppet::FixedStep(float dt) {
    if (!started()) return;
    // Game code may have changed the muscle list since the last setup.
    if (!initialized_ || bones_.size() != muscles.size()) Initialize();
    // Game code may write mode at any time; the change takes hold here.
    ApplyMode();
    if (applied_ == PuppetMode::Disabled || bones_.empty()) return;
    ReadTargets(dt);

    if (state_ == PuppetState::Alive) {
        // A target that jumped (a portal, a respawn) takes the ragdoll with it.
        for (auto& b : bones_)
            if (b.body && b.target && b.haveLast && Vector3::Distance(b.wantCom, b.lastWantCom) > teleportDistance) {
                // One bone over the distance is enough, and the whole ragdoll moves at once.
                // Velocities are kept, and the targets are read again because the snap cleared
                // haveLast, which makes the target velocities zero.
                SnapToTargets(true);
                ReadTargets(dt);
                break;
            }
    }

    if (state_ == PuppetState::Alive && applied_ == PuppetMode::Kinematic) {
        for (auto& b : bones_)
            if (Rigidbody* rb = b.body.get(); rb && b.target) {
                rb->MovePosition(b.wantPos);
                rb->MoveRotation(b.wantRot);
            }
    } else if (state_ != PuppetState::Frozen) {
        if (state_ == PuppetState::Alive)
            for (auto& b : bones_) b.hitPin = std::min(1.0f, b.hitPin + pinRecoverySpeed * dt);
        // Comes before DriveMuscles so the faded weight counts in this step. UpdateFreeze comes
        // last because it may turn the bodies kinematic.
        UpdateKill(dt);
        if (state_ == PuppetState::Alive) DrivePins(dt);
        DriveMuscles(dt);
        UpdateFreeze(dt);
    }

    for (auto& b : bones_) {
        // Stored at the end of the step, because the jump test above compares the new target with
        // the one of the step before.
        b.lastWantCom = b.wantCom;
        b.lastWantRot = b.wantRot;
        b.haveLast = b.body && b.target;
    }
}

void Puppet::LateFrame() {
    // Fixed steps do not line up with frames, so kinematic bones are also set straight onto their
    // targets once per frame. Dynamic bones are left to the simulation.
    if (!initialized_ || state_ != PuppetState::Alive || applied_ != PuppetMode::Kinematic) return;
    for (auto& b : bones_) {
        Rigidbody* rb = b.body.get();
        Transform* tg = b.target.get();
        if (!rb || !tg) continue;
        const Quaternion tr = tg->rotation();
        rb->transform()->SetPositionAndRotation(tg->position() + tr * b.offsetPos, tr * b.offsetRot);
    }
}

void Puppet::UpdateKill(float dt) {
    // Once the time is over muscleWeight is no longer written here. With a duration of 0 this
    // returns at once, as Kill has already set the weight.
    if (state_ == PuppetState::Alive || killTimer_ >= dying_.killDuration) return;
    killTimer_ += dt;
    const float t = dying_.killDuration > 0.0f ? Mathf::Clamp01(killTimer_ / dying_.killDuration) : 1.0f;
    // From 1 to a dead weight of 0.2 over 0.4 s, the weight after 0.1 s is 0.8.
    muscleWeight = Mathf::Lerp(killStartMuscle_, dying_.deadMuscleWeight, t);
}

void Puppet::UpdateFreeze(float dt) {
    if (state_ != PuppetState::Dead) return;
    bool still = true;
    for (auto& b : bones_)
        if (Rigidbody* rb = b.body.get(); rb && rb->velocity().sqrMagnitude() > dying_.maxFreezeSqrVelocity) {
            still = false;
            break;
        }
    stillTime_ = still ? stillTime_ + dt : 0.0f;
    // Waits for the fade as well, so the body does not freeze while its muscles are still letting
    // go.
    if (stillTime_ >= freezeDelay && killTimer_ >= dying_.killDuration) Freeze();
}

void Puppet::DrivePins(float dt) {
    const float master = Mathf::Clamp01(pinWeight);
    if (master <= 0.0f) return;
    const Vector3 g = Physics::gravity();
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        Rigidbody* rb = b.body.get();
        if (!rb || !b.target || rb->isKinematic()) continue;
        // Squared, so that a muscle coming back from a hit stays loose for a while.
        const float w = master * Mathf::Clamp01(muscles[i].pinWeight) * b.hitPin * b.hitPin;
        if (w <= 0.0f) continue;

        // Stable PD: the gains act on where the body will be after this step, so any strength
        // is stable at the fixed step.
        const float kp = pinSpring * w, kd = 2.0f * pinDamper * std::sqrt(std::max(pinSpring, 0.0f)) * w;
        // With pinSpring 100, pinDamper 1, w 1 and dt 0.02, kp is 100, kd is 20 and denom is 1.44.
        // A resting body 0.1 from a resting target gets 10 / 1.44 = 6.94 of acceleration, which is
        // 0.139 m/s in this step.
        const float denom = 1.0f + kd * dt + kp * dt * dt;
        const Vector3 v = rb->velocity();
        const Vector3 a = ((b.wantCom - rb->worldCenterOfMass() - v * dt) * kp + (b.wantVel - v) * kd) / denom;
        Vector3 dv = a * dt;
        // The pin carries the share w of the body's weight: at w = 1 it does not sag, at 0.25
        // three quarters of gravity still pull.
        if (rb->useGravity()) dv -= g * (dt * w);
        // VelocityChange leaves the mass out, so heavy and light bones follow their targets alike.
        rb->AddForce(ClampLength(dv, kMaxVelocityChange), ForceMode::VelocityChange);

        const Vector3 omega = rb->angularVelocity();
        const Vector3 err = RotationVector(b.wantRot * Quaternion::Inverse(rb->rotation()));
        const Vector3 alpha = ((err - omega * dt) * kp + (b.wantAngVel - omega) * kd) / denom;
        rb->AddTorque(ClampLength(alpha * dt, kMaxVelocityChange), ForceMode::VelocityChange);
    }
}

void Puppet::DriveMuscles(float dt) {
    const float master = Mathf::Clamp01(muscleWeight);
    if (master <= 0.0f) return;
    const float damper = state_ == PuppetState::Alive ? muscleDamper : dying_.deadMuscleDamper;
    for (size_t i = 0; i < bones_.size(); ++i) {
        Bone& b = bones_[i];
        // A root has no parent to turn against; only its pin guides it.
        if (b.parent < 0) continue;
        Bone& p = bones_[static_cast<size_t>(b.parent)];
        Rigidbody* rc = b.body.get();
        Rigidbody* rp = p.body.get();
        if (!rc || !rp || !b.target || !p.target) continue;
        if (rc->isKinematic() && rp->isKinematic()) continue;
        const float w = master * Mathf::Clamp01(muscles[i].muscleWeight);
        if (w <= 0.0f) continue;

        // Drive the bone's rotation relative to its parent toward the target's, with equal and
        // opposite impulses so the muscles alone never move the body as a whole.
        const Quaternion qc = rc->rotation(), qp = rp->rotation();
        const Quaternion relNow = Quaternion::Inverse(qp) * qc;
        const Quaternion relWant = Quaternion::Inverse(p.wantRot) * b.wantRot;
        // The error is found in the parent's frame and turned into world space by qp, because the
        // angular velocities beside it are in world space.
        const Vector3 err = qp * RotationVector(relWant * Quaternion::Inverse(relNow));
        const Vector3 rel = rc->angularVelocity() - rp->angularVelocity();
        const Vector3 relWantVel = b.wantAngVel - p.wantAngVel;
        const float ks = muscleSpring * w, kd = 2.0f * damper * std::sqrt(std::max(muscleSpring, 0.0f)) * w;
        const Vector3 alpha = ((err - rel * dt) * ks + (relWantVel - rel) * kd) / (1.0f + kd * dt + ks * dt * dt);
        const Vector3 dw = ClampLength(alpha * dt, kMaxVelocityChange);

        Mat3 invSum;
        // An impulse J turns the child by invC * J and the parent by -invP * J, so their relative
        // spin changes by (invC + invP) * J, and the inverse of that sum gives J. With inertias
        // 0.05 and 0.2 about one axis the sum is 25; for dw = 1, J is 0.04, the child gains 0.8
        // and the parent loses 0.2.
        const Mat3 invC = Mat3::Conjugated(qc, Vector3(1.0f / b.inertia.x, 1.0f / b.inertia.y, 1.0f / b.inertia.z));
        const Mat3 invP = Mat3::Conjugated(qp, Vector3(1.0f / p.inertia.x, 1.0f / p.inertia.y, 1.0f / p.inertia.z));
        // A kinematic body does not react to the impulse, so its term is left out and the other
        // body makes the whole change.
        if (rc->isKinematic()) invSum = invP;
        else if (rp->isKinematic()) invSum = invC;
        else invSum = invC + invP;
        const Vector3 impulse = invSum.Inverse() * dw;
        if (!rc->isKinematic()) rc->AddTorque(impulse, ForceMode::Impulse);
        if (!rp->isKinematic()) rp->AddTorque(-impulse, ForceMode::Impulse);
    }
}

// ---------------------------------------------------------------------------------------------
// Module

void PuppetSystem::OnFixedStep(float dt) {
    // Works on a copy, because a step can enable or disable puppets and so change puppets_. The
    // ids are looked up at their turn, so a puppet destroyed meanwhile is skipped.
    const auto snapshot = puppets_;
    for (ObjectId id : snapshot) {
        auto* p = static_cast<Puppet*>(detail::FindObject(id));
        if (p && p->isActiveAndEnabled()) CallGuarded(p, "Puppet", [p, dt] { p->FixedStep(dt); });
    }
}

void PuppetSystem::OnLateFrame(float) {
    // Copied for the same reason as in OnFixedStep.
    const auto snapshot = puppets_;
    for (ObjectId id : snapshot) {
        auto* p = static_cast<Puppet*>(detail::FindObject(id));
        if (p && p->isActiveAndEnabled()) CallGuarded(p, "Puppet", [p] { p->LateFrame(); });
    }
}

void PuppetSystem::Add(Puppet* p) {
    const ObjectId id = p->GetInstanceID();
    // An id is listed once, or the puppet would be driven twice in a step.
    if (std::find(puppets_.begin(), puppets_.end(), id) == puppets_.end()) puppets_.push_back(id);
}

void PuppetSystem::Remove(Puppet* p) { std::erase(puppets_, p->GetInstanceID()); }

}  // namespace engine
