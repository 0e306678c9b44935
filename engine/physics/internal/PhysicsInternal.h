#pragma once
// Bridge state shared by the physics sources. Nothing outside engine/physics includes this.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class Collider;
class Component;
class GameObject;
class Transform;
class Rigidbody;
class Joint;
class PhysicsWorld;
struct BodyHandle;

// What a btCollisionObject's user index says its user pointer is.
enum ProxyTag : int { kProxyNone = 0, kProxyCollider = 1, kProxyBody = 2 };

// A rigid pose without scale, in engine types.
struct Pose {
    Vector3 position;
    Quaternion rotation;
};

inline btVector3 ToBt(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
inline Vector3 FromBt(const btVector3& v) { return Vector3(v.x(), v.y(), v.z()); }
inline btQuaternion ToBt(const Quaternion& q) { return btQuaternion(q.x, q.y, q.z, q.w); }
inline Quaternion FromBt(const btQuaternion& q) { return Quaternion(q.x(), q.y(), q.z(), q.w()); }
inline btTransform ToBt(const Pose& p) { return btTransform(ToBt(p.rotation), ToBt(p.position)); }
inline Pose FromBt(const btTransform& t) { return Pose{FromBt(t.getOrigin()), FromBt(t.getRotation())}; }

// A game object revision no filter was worked out from yet.
constexpr uint64_t kUnseenRevision = ~0ull;

// A collision object's user index 2 caches what the per-pair filter needs: the layer and whether
// its body detects collisions. -1 marks a body of several colliders, checked collider by collider.
constexpr int kFilterNoDetect = 1 << 5;
constexpr int kFilterSilent = 1 << 6;  // nothing on its objects can hear a contact, so none is tracked
inline int FilterBits(int layer, bool detect, bool listens) {
    return layer | (detect ? 0 : kFilterNoDetect) | (listens ? 0 : kFilterSilent);
}

// a * b, skipping the product when b is the identity (most colliders sit on their body's origin).
inline bool IsIdentity(const btTransform& t) {
    const btMatrix3x3& m = t.getBasis();
    return t.getOrigin().isZero() && m[0] == btVector3(1, 0, 0) && m[1] == btVector3(0, 1, 0) && m[2] == btVector3(0, 0, 1);
}
inline btTransform Then(const btTransform& a, const btTransform& b) { return IsIdentity(b) ? a : a * b; }

inline bool Finite(float f) { return std::isfinite(f); }
inline bool Finite(const Vector3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
inline bool Finite(const Quaternion& q) { return Finite(q.x) && Finite(q.y) && Finite(q.z) && Finite(q.w); }

// True, after one log line naming the call and the object ("BoxCollider.size on 'Crate' refused
// a non-finite value (nan, 1, 1)"), when a setter is handed a non-finite value it must refuse.
bool RefuseNonFinite(const Component* c, const char* call, float v);
bool RefuseNonFinite(const Component* c, const char* call, Vector3 v);
bool RefuseNonFinite(const Component* c, const char* call, Quaternion q);

// The fields every step reads come first, on whole cache lines of their own: a pass over
// thousands of moving bodies then touches few lines of each.
struct alignas(64) ColliderHandle {
    explicit ColliderHandle(Collider* c) : owner(c) {}
    ObjectId id;                    // the owner's, kept here for the contact loop
    BodyHandle* body = nullptr;     // the body it is part of (solid) or follows (trigger)
    GameObject* go = nullptr;       // the owner's object and transform, set once it is enabled
    Transform* tf = nullptr;
    // Declared in this order so the object goes before its shape, and the shape before its triangles.
    std::unique_ptr<btTriangleMesh> mesh;  // MeshCollider triangles
    std::unique_ptr<btCollisionShape> shape;
    // Its own collision object: static colliders, and triggers that follow a body.
    std::unique_ptr<btCollisionObject> object;
    btDbvtNode* treeLeaf = nullptr;  // the object's place in the layer trees, when its body is loose
    int treeLayer = -1;
    int treeMovedAt = -1;            // index in its tree's list of moves not yet applied
    uint64_t version = 0;            // transform version last pushed into the simulation
    uint32_t epoch = 0;              // bumped on every disable: contacts found before it are void
    int ignoredPairs = 0;            // pairs with it that Physics.IgnoreCollision keeps apart
    bool isTriggerNow = false;       // the flag as registered, so a change can be noticed
    bool detects = true;             // its body's detection, as its filter was last worked out
    bool objectInWorld = false;
    // Whether a component that may take contact callbacks sits on its object or its body's object;
    // rechecked when either object's revision moves.
    bool listens = true;
    uint64_t filterSeen = kUnseenRevision;  // its object's revision when its filter was worked out
    btVector3 treeMotion{0, 0, 0};
    btTransform localPose = btTransform::getIdentity();  // relative to the body's rigid frame
    Collider* owner;
    uint64_t seenOwn = kUnseenRevision, seenBody = kUnseenRevision;  // revisions `listens` was worked out from

    PhysicsWorld* world = nullptr;  // where it is registered or queued
    bool wanted = false;            // between OnEnable and OnDisable
    bool pending = false;           // queued for (re)registration
    bool nanReported = false;
    bool meshWarned = false;
    Vector3 shapeScale{0, 0, 0};           // the lossy scale the shape was built for
};

struct alignas(64) BodyHandle {
    explicit BodyHandle(Rigidbody* r) : owner(r) {}
    Rigidbody* owner;
    Transform* tf = nullptr;  // set once it is enabled
    std::unique_ptr<btRigidBody> rb;
    uint64_t version = 0;
    std::vector<ColliderHandle*> solids;    // compound children, in this order
    std::vector<ColliderHandle*> triggers;  // following objects
    // The only trigger, beside the list, so a pass over many shots reads no separate allocation.
    // TriggersChanged() after every change of the list.
    ColliderHandle* soleTrigger = nullptr;
    btVector3 com{0, 0, 0};  // centre of mass in the body's rigid frame
    bool inWorld = false;  // simulated (added with AddBodyToWorld)
    // Kinematic with triggers only: neither its body nor its triggers are in Bullet's world; the
    // triggers sit in the layer trees and find their own contacts.
    bool loose = false;
    // Dynamic and still, in an island that is not: put to rest on its own (no mass in Bullet, so
    // the solver holds it like a static body) until something moving touches it or a script wakes it.
    bool resting = false;
    bool constrained = false;  // dynamic with frozen axes
    bool kinematic = false;    // as its Bullet body's flags say, without reading them
    bool usesCompound = false;
    // Kinematic moves and the sweep they make this step.
    bool hasMovePosition = false, hasMoveRotation = false;
    bool sweeping = false;
    bool writeBack = false;  // the simulation pose was set directly; copy it to the transform
    bool nanReported = false;
    int calmSteps = 0;  // steps Bullet has wanted it asleep while its island stayed awake
    // Its object's revision and its detection when its filters were worked out.
    uint64_t filterSeen = kUnseenRevision;
    bool detectSeen = true;
    Vector3 movePosition;
    Quaternion moveRotation;
    btVector3 preStepVelocity{0, 0, 0};
    btTransform sweepFrom, sweepTo;

    GameObject* go = nullptr;
    PhysicsWorld* world = nullptr;
    bool wanted = false;
    bool pending = false;
    bool claimSubtree = false;  // colliders below must re-resolve which body they belong to
    bool finalize = false;      // shape, mass and flags are rebuilt in this flush
    int solidsFilter = 0;  // layers and detection of its colliders when there are several, as last seen
    int depth = 0;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btSphereShape> placeholder;  // a body with no solid collider still moves

    // Kept while no Bullet body exists (inactive object, before the first flush).
    Vector3 velocity, angularVelocity;
    Vector3 frozenPosition;  // the pose a constrained body keeps on frozen axes
    Quaternion frozenRotation;

    std::span<ColliderHandle* const> Triggers() const {
        return soleTrigger ? std::span<ColliderHandle* const>(&soleTrigger, 1) : std::span<ColliderHandle* const>(triggers);
    }
    void TriggersChanged() { soleTrigger = triggers.size() == 1 ? triggers[0] : nullptr; }
};

struct JointHandle {
    explicit JointHandle(Joint* j) : owner(j) {}
    Joint* owner;
    PhysicsWorld* world = nullptr;
    bool wanted = false;
    bool pending = false;
    bool broken = false;
    bool warned = false;
    std::unique_ptr<btTypedConstraint> constraint;
    btJointFeedback feedback;
    BodyHandle* a = nullptr;
    BodyHandle* b = nullptr;
};

// The body a simulation object moves with, or null (static colliders, unknown objects).
inline BodyHandle* BodyOfObject(const btCollisionObject* o) {
    switch (o->getUserIndex()) {
        case kProxyCollider: return static_cast<ColliderHandle*>(o->getUserPointer())->body;
        case kProxyBody: return static_cast<BodyHandle*>(o->getUserPointer());
        default: return nullptr;
    }
}

// The collider a contact or hit on `o` belongs to; `child` is the compound child index.
inline ColliderHandle* ColliderOf(const btCollisionObject* o, int child) {
    switch (o->getUserIndex()) {
        case kProxyCollider: return static_cast<ColliderHandle*>(o->getUserPointer());
        case kProxyBody: {
            auto* b = static_cast<BodyHandle*>(o->getUserPointer());
            if (!b->usesCompound) return b->solids.size() == 1 ? b->solids[0] : nullptr;
            if (child >= 0 && static_cast<size_t>(child) < b->solids.size()) return b->solids[static_cast<size_t>(child)];
            return nullptr;
        }
        default: return nullptr;
    }
}

}  // namespace engine
