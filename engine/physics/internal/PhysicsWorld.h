#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Ray.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/internal/CollisionRules.h"
#include "engine/physics/internal/LayerTrees.h"
#include "engine/physics/internal/PairSlots.h"

class btCollisionObject;
class btDefaultCollisionConfiguration;
class btPersistentManifold;

namespace engine {

struct ProjectSettings;
class Collider;
class Rigidbody;
class Joint;
class ConfigurableJoint;
struct ColliderHandle;
struct BodyHandle;
struct JointHandle;

// The runtime's simulation: a Bullet world kept in step with the colliders, bodies and joints
// that are enabled. Registrations are queued by the components and applied in id order at the
// next step or query, so the same scene always builds the same world.
class PhysicsWorld final : public RuntimeModule {
public:
    explicit PhysicsWorld(const ProjectSettings& settings);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The current runtime's world, or null when it has none.
    static PhysicsWorld* Of();
    static void RegisterTypes();

    int order() const override { return ModuleOrder::Physics; }
    void OnFixedStep(float dt) override;

    // Drops the Bullet world and starts a fresh one holding what is still enabled.
    void Rebuild();
    // Applies queued registrations now.
    void Flush();
    // Pushes moved transforms of colliders and bodies into the simulation.
    void SyncTransforms();

    Vector3 gravity() const { return gravity_; }
    void set_gravity(Vector3 g);
    bool queriesHitTriggers = true;

    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    bool GetIgnoreCollision(const Collider* a, const Collider* b) const;

    bool Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers);
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers);
    std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction triggers, bool firstOnly = false);

    // Figures for tests and benchmarks.
    size_t touchingPairs() const { return contacts_.size(); }
    uint64_t contactEvents() const { return events_; }  // enters and exits found since the start
    size_t bodiesInWorld() const { return bodies_.size(); }
    size_t bodiesAtRestAlone() const { return restingCount_; }
    size_t staticColliders() const { return statics_.size(); }
    uint64_t steps() const { return steps_; }

private:
    friend class PhysicsBridge;
    struct Bullet;
    struct ContactKey {
        ObjectId a, b;  // colliders, a before b by serial
        bool trigger = false;
        bool operator<(const ContactKey& o) const {
            return a.serial != o.a.serial ? a.serial < o.a.serial : b.serial < o.b.serial;
        }
        bool operator==(const ContactKey& o) const { return a == o.a && b == o.b; }
    };
    struct Found {
        ContactKey key;
        const ColliderHandle* ha = nullptr;  // the colliders of key.a and key.b, valid until delivery starts
        const ColliderHandle* hb = nullptr;
        const btPersistentManifold* manifold = nullptr;  // null when found by a sweep
        bool aIsBody0 = true;
    };
    struct Event;

    // Called by the components, through PhysicsBridge.
    void ColliderEnabled(ColliderHandle* h);
    void ColliderDisabled(ColliderHandle* h);
    void ColliderChanged(ColliderHandle* h);
    void ColliderMaterialChanged(ColliderHandle* h);
    void BodyEnabled(BodyHandle* b);
    void BodyDisabled(BodyHandle* b);
    void BodyChanged(BodyHandle* b);
    void BodyReparented(BodyHandle* b);
    void JointEnabled(JointHandle* j);
    void JointDisabled(JointHandle* j);
    void Forget(ColliderHandle* h);
    void Forget(BodyHandle* b);
    void Forget(JointHandle* j);
    void ApplyBodyProperties(BodyHandle* b);
    void Teleport(BodyHandle* b, Vector3 position, Quaternion rotation);
    static BodyHandle* ResolveBody(const Collider* c);

    float fixedDeltaTime() const;
    void WakeAround(const btCollisionObject* object);
    void CreateBullet();
    void DestroyBullet();
    void Queue(ColliderHandle* h);
    void Queue(BodyHandle* b);
    void Queue(JointHandle* j);
    void Attach(ColliderHandle* h);
    void Detach(ColliderHandle* h);
    void EnsureBody(BodyHandle* b);
    void FinalizeBody(BodyHandle* b);
    bool Jointed(const BodyHandle* b) const;
    bool LooseKind(const BodyHandle* b) const;
    // Bodies at rest on their own (see BodyHandle::resting).
    bool MayRestAlone(const BodyHandle* b) const;
    void RestBodies();
    void RouseActivated();
    void RouseTouched();
    void Wake(BodyHandle* b);
    void PlaceTriggers(BodyHandle* b);
    void AddBodyToWorld(BodyHandle* b);
    void RemoveBodyFromWorld(BodyHandle* b);
    void DropBody(BodyHandle* b);
    void BuildJoint(JointHandle* j);
    void RemoveJoint(JointHandle* j);
    void UpdateFollowers(BodyHandle* b);
    void RecordVersions(BodyHandle* b);
    void SortWriteOrder();
    void PushStatic(ColliderHandle* h);
    void ApplyMoves(float dt);
    void ApplyMove(BodyHandle* b);  // MovePosition and MoveRotation of this step
    void WriteBack();
    void WritePose(BodyHandle* b);  // the simulation's pose onto the transform
    void EnforceConstraints();
    void CheckJointBreaks();
    void ProjectJoints();
    void ProjectJoint(JointHandle* j, const ConfigurableJoint& joint);
    void SetFilter(btCollisionObject* o, int bits);
    void RefreshFilter(ColliderHandle* h);
    bool Listens(ColliderHandle* h);
    void RefreshFilter(BodyHandle* b);
    bool FilterStale(const BodyHandle* b) const;  // whether what its filters are made from has changed
    void UpdateDamping(float dt);
    void PurgeContacts(ObjectId collider);
    bool Touching(const ContactKey& k) const;

    void FindContacts(std::vector<Found>& out);
    void FindSweepContacts(std::vector<Found>& out);
    void FindLooseContacts(std::vector<Found>& out);
    // Trigger contacts of `h` found by a sweep or a loose trigger's own test.
    static void AddTriggerFinds(const ColliderHandle* h, const std::vector<ColliderHandle*>& hits, std::vector<Found>& out);
    void DiffAndDeliver(std::vector<Found>& found);
    void Deliver(const Event& e, bool sideA);
    // Collider::attachedRigidbody without the hierarchy walk when the registrations say it all.
    Rigidbody* AttachedBody(const Collider* c) const;

    std::unique_ptr<btDefaultCollisionConfiguration> collisionConfig_;  // outlives every Bullet world of this one
    std::unique_ptr<Bullet> bt_;
    Vector3 gravity_{0.0f, -9.81f, 0.0f};
    CollisionRules rules_;
    LayerTrees looseTriggers_;
    float dampingDt_ = 0.0f;

    std::vector<ObjectId> pendingColliders_, pendingBodies_, pendingJoints_;
    std::vector<ObjectId> parkedColliders_, parkedBodies_;  // refused for a non-finite pose until it is usable
    std::vector<BodyHandle*> finalizeList_;                  // bodies whose shape is rebuilt in this flush
    std::vector<JointHandle*> wantedJoints_;                 // enabled joints, made or waiting for their bodies
    std::vector<ColliderHandle*> statics_;
    std::vector<BodyHandle*> bodies_;
    std::vector<BodyHandle*> boundBodies_;  // those of bodies_ in Bullet's world (not loose), in the same order
    size_t restingCount_ = 0;
    std::vector<BodyHandle*> writeOrder_;
    bool writeOrderDirty_ = false;
    std::vector<JointHandle*> joints_;
    std::vector<ContactKey> contacts_;  // touching last step, sorted
    // Pairs of objects that both sleep keep last step's contacts while nothing about who may touch
    // whom has changed since (these two count the changes).
    uint64_t filterChanges_ = 0;
    uint64_t rulesSeen_ = ~0ull;
    bool carrySleepers_ = false;
    // Scratch of DiffAndDeliver, kept from step to step: pair -> its find, the finds, and which of
    // them were touching last step too.
    PairSlots findSlots_;
    std::vector<Found> uniqueFinds_;
    std::vector<uint8_t> findKnown_;
    std::vector<ContactKey> keptContacts_, nextContacts_;
    std::vector<Found> found_;  // this step's finds
    uint64_t events_ = 0;
    uint64_t steps_ = 0;
    bool flushing_ = false;
};

}  // namespace engine
