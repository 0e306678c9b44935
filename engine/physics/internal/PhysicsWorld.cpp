/*
 * Keeps a Bullet world in step with the scene's colliders, bodies and joints, through handles that
 * remember what is registered. Enabling and changing queue object ids, disabling takes things out
 * at once, and Flush builds bodies, colliders, final body shapes and joints, in that order.
 * OnFixedStep is the path of a step: transforms are read in, requested moves applied, Bullet
 * stepped, then poses corrected and written back before contacts are delivered. Transform versions
 * tell the world's own writes from outside moves. Kinematic bodies with no solids and no joints
 * stay out of Bullet as loose bodies, their triggers in looseTriggers_.
 */
#include "engine/physics/internal/PhysicsWorld.h"

#include <algorithm>
#include <optional>

#include "engine/core/Check.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/ProjectSettings.h"
#include "engine/core/Runtime.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/internal/PhysicsBullet.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/PhysicsShapes.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Still enough to sleep: under 0.2 m/s and 0.2 rad/s for Bullet's two seconds. Bullet's own
// (0.8, 1.0) stop a ball slowly rolling down a ramp; 0.1 leaves a heap of crates rocking for ever.
constexpr float kSleepLinear = 0.2f;
constexpr float kSleepAngular = 0.2f;
// Used twice in SamePose: as a distance between origins and as the gap of the quaternion dot from
// 1. The second is coarser than it looks: the dot is the cosine of half the angle, so 1e-5 lets
// rotations up to about 0.009 rad, half a degree, count as equal.
constexpr float kPoseEpsilon = 1e-5f;

// Multiplied on the right of a pose, this offsets along that pose's own axes, which is how the
// centre of mass is added to a body's frame and taken off again.
btTransform Shift(const btVector3& v) { return btTransform(btQuaternion::getIdentity(), v); }

// The body's rigid frame (its transform's pose) in the simulation.
btTransform BodyFrame(const BodyHandle* b) {
    // Bullet keeps a body's pose at its centre of mass, so the offset is undone here. With com (0,
    // 1, 0) and an unrotated Bullet body at (0, 5, 0), the transform belongs at (0, 4, 0).
    return b->com.isZero() ? b->rb->getWorldTransform() : b->rb->getWorldTransform() * Shift(-b->com);
}

// Scale is left out on purpose: it is built into the shapes, and h->shapeScale tells when one
// needs building again.
btTransform TransformFrame(const Transform* t) { return btTransform(ToBt(t->rotation()), ToBt(t->position())); }

bool FiniteFrame(const Transform* t) { return Finite(t->position()) && Finite(t->rotation()); }

// Removes the first match and keeps the order of the rest; an absent item is no error. The order
// matters for solids, whose first entry supplies the body's material and whose positions number
// the compound's children.
template <class T>
void EraseOne(std::vector<T*>& v, T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
}

// Expects v to be sorted by serial already and does not look for duplicates; Attach detaches the
// handle first, so it is not in the list twice. The order then does not depend on which collider
// was attached first.
template <class H>
void InsertBySerial(std::vector<H*>& v, H* h) {
    auto serial = [](const H* x) { return x->owner->GetInstanceID().serial; };
    auto it = std::lower_bound(v.begin(), v.end(), h, [&](const H* a, const H* b) { return serial(a) < serial(b); });
    v.insert(it, h);
}

// Empties the list before the caller works through the result, so ids queued meanwhile land in the
// list for a later pass instead of disturbing the loop. Ids {7, 3, 7} come out as {3, 7}.
std::vector<ObjectId> TakeSorted(std::vector<ObjectId>& ids) {
    std::vector<ObjectId> out = std::move(ids);
    // A moved-from vector is valid but its contents are unspecified, so it is emptied explicitly.
    ids.clear();
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

template <class C>
C* Find(ObjectId id) {
    // The cast gives null for a null pointer and for an object of another type alike, so callers
    // have a single result to test.
    return dynamic_cast<C*>(detail::FindObject(id));
}

// Bullet's linear damping is a fraction lost per second; the engine's drag is a rate per step.
float DampingFor(float drag, float dt) {
    // No drag means no damping, and a zero dt must not reach the division below.
    if (drag <= 0.0f || dt <= 0.0f) return 0.0f;
    float keep = std::max(0.0f, 1.0f - drag * dt);
    // Bullet keeps (1 - damping)^dt of the velocity in a step, so the per-step share is raised to
    // 1/dt first. With drag 1 and dt 0.02, keep is 0.98, 0.98^50 is about 0.364 and the damping
    // 0.636, which Bullet turns back into 0.98 a step. From drag 50 up at that dt, keep is 0 and
    // the body stops.
    return std::clamp(1.0f - std::pow(keep, 1.0f / dt), 0.0f, 1.0f);
}

// The dot's sign is dropped because q and -q are the same rotation. A NaN makes a comparison
// false, so a broken pose counts as different, never as equal.
bool SamePose(const btTransform& a, const btTransform& b) {
    return (a.getOrigin() - b.getOrigin()).length2() < kPoseEpsilon * kPoseEpsilon &&
           std::fabs(std::fabs(a.getRotation().dot(b.getRotation())) - 1.0f) < kPoseEpsilon;
}

// A root has depth 0 and its grandchild 2; SortWriteOrder uses this to put parents before
// children.
int DepthOf(const Transform* t) {
    int d = 0;
    for (const Transform* p = t->parent(); p; p = p->parent()) ++d;
    return d;
}

// The flag belongs to the caller's handle. It is set here and cleared by the callers once the pose
// is usable, so a fault that lasts many steps gives one line in the log.
void ReportNaN(bool& reported, const std::string& what, const std::string& name) {
    if (reported) return;
    reported = true;
    Debug::LogError("Physics refused a non-finite " + what + " of '" + name + "'; it keeps its last valid pose");
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Construction

PhysicsWorld::PhysicsWorld(const ProjectSettings& settings) : rules_(settings.layerCollisionMask) {
    InstallBulletCallbacks();
    CreateBullet();
}

PhysicsWorld::~PhysicsWorld() {
    // Components outlive nothing here: the runtime destroys every object before its modules.
    DestroyBullet();
}

// Null when there is no current runtime or it has no physics module, so callers have to test the
// result.
PhysicsWorld* PhysicsWorld::Of() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->module<PhysicsWorld>() : nullptr;
}

void PhysicsWorld::RegisterTypes() {
    Rigidbody::Register();
    Collider::RegisterBase();
    BoxCollider::Register();
    SphereCollider::Register();
    CapsuleCollider::Register();
    MeshCollider::Register();
    FixedJoint::Register();
    ConfigurableJoint::Register();
}

void PhysicsWorld::CreateBullet() {
    // Made once and kept when Rebuild replaces bt_, since each new Bullet refers to it. The
    // callback on the next line captures this, so bt_ must not outlive the world.
    if (!collisionConfig_) collisionConfig_ = std::make_unique<btDefaultCollisionConfiguration>();
    bt_ = std::make_unique<Bullet>(*collisionConfig_, rules_, [this] { RouseTouched(); });
    // A new Bullet world starts with its own default gravity, so the stored value has to be set
    // each time one is made.
    bt_->world->setGravity(ToBt(gravity_));
}

void PhysicsWorld::DestroyBullet() { bt_.reset(); }

float PhysicsWorld::fixedDeltaTime() const {
    Runtime* rt = Runtime::currentOrNull();
    // Without a runtime this falls back to 0.02, which is 50 steps a second.
    return rt ? rt->clock().fixedDeltaTime : 0.02f;
}

// Tears Bullet down and queues whatever is still wanted; the new objects are made by the next
// Flush, not here. Velocities survive in the body handles until EnsureBody hands them to the new
// rigid bodies.
void PhysicsWorld::Rebuild() {
    // Settles the queues first, so that handles still waiting are in the lists gathered below.
    Flush();
    // Everything registered goes; what is still wanted is queued and added afresh in id order.
    std::vector<ColliderHandle*> colliders(statics_.begin(), statics_.end());
    std::vector<BodyHandle*> bodies(bodies_.begin(), bodies_.end());
    // A body that is queued or parked for a bad pose is not in bodies_, yet it may hold solids,
    // triggers and a rigid body that must be reset too. Its id leads to the handle, and the search
    // keeps it from being listed twice.
    for (auto* ids : {&pendingBodies_, &parkedBodies_})
        for (ObjectId id : *ids)
            if (auto* r = Find<Rigidbody>(id); r && std::find(bodies.begin(), bodies.end(), r->handle()) == bodies.end())
                bodies.push_back(r->handle());
    for (BodyHandle* b : bodies) {
        colliders.insert(colliders.end(), b->solids.begin(), b->solids.end());
        colliders.insert(colliders.end(), b->triggers.begin(), b->triggers.end());
    }
    std::sort(colliders.begin(), colliders.end(), [](const ColliderHandle* a, const ColliderHandle* b) { return a->id < b->id; });
    colliders.erase(std::unique(colliders.begin(), colliders.end()), colliders.end());
    // A copy, because RemoveJoint erases from joints_ while the loop runs.
    std::vector<JointHandle*> joints(joints_.begin(), joints_.end());
    for (JointHandle* j : joints) RemoveJoint(j);

    bt_.reset();  // removes every proxy while the objects still exist
    looseTriggers_.Clear();
    // The collision objects may go only now that bt_ is gone, as it held pointers to them.
    for (ColliderHandle* h : colliders) {
        h->objectInWorld = false;
        h->treeLeaf = nullptr;
        h->treeLayer = -1;
        h->object.reset();
        h->body = nullptr;
        if (h->shape) h->shape->setUserIndex(-1);
        if (h->wanted) Queue(h);
    }
    for (BodyHandle* b : bodies) {
        // Read before rb is reset below; otherwise a rebuild would bring moving bodies to a stop.
        if (b->rb) {
            b->velocity = FromBt(b->rb->getLinearVelocity());
            b->angularVelocity = FromBt(b->rb->getAngularVelocity());
        }
        b->inWorld = false;
        b->loose = false;
        b->resting = false;
        b->calmSteps = 0;
        b->solids.clear();
        b->triggers.clear();
        b->TriggersChanged();
        b->rb.reset();
        b->compound.reset();
        if (b->wanted) {
            // Makes Flush look through the hierarchy again for colliders that belong to this body.
            b->claimSubtree = true;
            Queue(b);
        }
    }
    for (JointHandle* j : joints)
        if (j->wanted) Queue(j);
    statics_.clear();
    bodies_.clear();
    boundBodies_.clear();
    restingCount_ = 0;
    rulesSeen_ = ~0ull;  // everything is looked at afresh
    writeOrder_.clear();
    joints_.clear();
    parkedBodies_.clear();  // queued again above
    CreateBullet();
}

// ---------------------------------------------------------------------------------------------
// Settings

void PhysicsWorld::set_gravity(Vector3 g) {
    if (!Finite(g)) {
        Debug::LogError("Physics.gravity refused a non-finite value");
        return;
    }
    // Stored as well as applied, because CreateBullet and ApplyBodyProperties read it for worlds
    // and bodies set up later.
    gravity_ = g;
    bt_->world->setGravity(ToBt(g));
    // Bullet only updates awake bodies; sleeping ones would keep the old gravity.
    for (BodyHandle* b : bodies_)
        if (b->owner->useGravity() && !b->owner->isKinematic()) {
            b->rb->setGravity(ToBt(g));
            b->rb->activate(true);
        }
}

// These rules live in rules_, which CreateBullet passes to each new Bullet, so they outlast a
// Rebuild.
void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) { rules_.IgnoreLayerCollision(a, b, ignore); }
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const { return rules_.GetIgnoreLayerCollision(a, b); }
void PhysicsWorld::IgnoreCollision(Collider* a, Collider* b, bool ignore) { rules_.IgnoreCollision(a, b, ignore); }
bool PhysicsWorld::GetIgnoreCollision(const Collider* a, const Collider* b) const { return rules_.GetIgnoreCollision(a, b); }

// ---------------------------------------------------------------------------------------------
// Filters

BodyHandle* PhysicsWorld::ResolveBody(const Collider* c) {
    // The nearest body wins, starting with the collider's own object. A body that is not wanted is
    // passed over, so the collider falls to one further up, or becomes static when null is
    // returned.
    for (Transform* t = c->transform(); t; t = t->parent()) {
        Rigidbody* rb = t->gameObject()->GetComponent<Rigidbody>();
        if (rb && rb->handle()->wanted) return rb->handle();
    }
    return nullptr;
}

namespace {
struct WakeCallback final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // The user index tells a rigid body, marked in EnsureBody, from a collider's own object,
        // marked in Attach. The latter keep the activation state Attach gave them.
        if (o->getUserIndex() == kProxyBody) o->activate(true);
        return true;
    }
};
}  // namespace

// Wakes the bodies whose broadphase boxes meet the object's box where it stands now, so call it
// while the object still has its shape and its old pose. It goes by boxes, so a body that is near
// but not touching may wake as well.
void PhysicsWorld::WakeAround(const btCollisionObject* o) {
    btVector3 mn, mx;
    o->getCollisionShape()->getAabb(o->getWorldTransform(), mn, mx);
    WakeCallback cb;
    bt_->broadphase.aabbTest(mn, mx, cb);
}

namespace {
// Transforms and physics components never take contact callbacks; anything else might.
bool MayListen(const GameObject* go) {
    for (const auto& c : go->components()) {
        const Component* p = c.get();
        if (dynamic_cast<const Transform*>(p) || dynamic_cast<const Collider*>(p) || dynamic_cast<const Rigidbody*>(p) ||
            dynamic_cast<const Joint*>(p))
            continue;
        return true;
    }
    return false;
}

}  // namespace

// Scanning components is slow, so the answer is cached against the revisions of the collider's
// object and of the body's object. Attach sets both to kUnseenRevision, because a change of body
// must force a new scan even if no revision changed.
bool PhysicsWorld::Listens(ColliderHandle* h) {
    // Null when the body sits on the collider's own object, so that object is not scanned twice.
    const GameObject* bodyObject = h->body && h->body->go != h->go ? h->body->go : nullptr;
    const uint64_t own = h->go->revision();
    const uint64_t body = bodyObject ? bodyObject->revision() : 0;
    if (own != h->seenOwn || body != h->seenBody) {
        h->seenOwn = own;
        h->seenBody = body;
        h->listens = MayListen(h->go) || (bodyObject && MayListen(bodyObject));
    }
    return h->listens;
}

// The second user index holds the filter bits. Setting equal bits returns early, so filterChanges_
// rises only for a real change.
void PhysicsWorld::SetFilter(btCollisionObject* o, int bits) {
    if (o->getUserIndex2() == bits) return;
    o->setUserIndex2(bits);
    ++filterChanges_;
}

void PhysicsWorld::RefreshFilter(ColliderHandle* h) {
    // Recorded even when there is no object to update, or the stale check would ask for the same
    // refresh at each step. A body's solid has no object of its own: its filter sits on the rigid
    // body.
    h->filterSeen = h->go->revision();
    if (!h->object) return;
    // A collider without a body always detects; otherwise the body's setting rules.
    const bool detect = !h->body || h->body->owner->detectCollisions();
    h->detects = detect;
    const int layer = h->go->layer();
    SetFilter(h->object.get(), FilterBits(layer, detect, Listens(h)));
    // Each loose trigger is filed by layer, so a new layer means a new place. It has not moved,
    // hence the zero motion.
    if (h->treeLeaf && h->treeLayer != layer) looseTriggers_.Place(h, layer, btVector3(0, 0, 0));
}

bool PhysicsWorld::FilterStale(const BodyHandle* b) const {
    // Detection is read itself each step: a reflected field can be written without its setter.
    if (b->owner->detectCollisions() != b->detectSeen || b->go->revision() != b->filterSeen) return true;
    // Colliders may sit on child objects with layers and components of their own, so the body's
    // revision alone does not show a change.
    for (const ColliderHandle* h : b->solids)
        if (h->go->revision() != h->filterSeen) return true;
    for (const ColliderHandle* h : b->Triggers())
        if (h->go->revision() != h->filterSeen) return true;
    return false;
}

void PhysicsWorld::RefreshFilter(BodyHandle* b) {
    if (!b->rb) return;
    b->filterSeen = b->go->revision();
    b->detectSeen = b->owner->detectCollisions();
    for (ColliderHandle* h : b->solids) h->filterSeen = h->go->revision();
    if (b->solids.size() == 1 && !b->usesCompound) {
        ColliderHandle* h = b->solids[0];
        // A lone solid that is used directly lets its own layer and listeners stand for the whole
        // body.
        SetFilter(b->rb.get(), FilterBits(h->go->layer(), b->owner->detectCollisions(), Listens(h)));
    } else {
        SetFilter(b->rb.get(), -1);
        // Several colliders are decided one by one from their layers: a change is still a change.
        int bits = b->owner->detectCollisions() ? 0 : kFilterNoDetect;
        // Folds the layers into one number, so that changing one layer changes the result. Layers
        // 3 and 5 with detection on give 3 * 31 + 5 = 98.
        for (const ColliderHandle* h : b->solids) bits = bits * 31 + h->go->layer();
        if (bits != b->solidsFilter) {
            b->solidsFilter = bits;
            ++filterChanges_;
        }
    }
    // Triggers have collision objects apart from the rigid body, so their filters are set one by
    // one.
    for (ColliderHandle* h : b->Triggers()) RefreshFilter(h);
}

// ---------------------------------------------------------------------------------------------
// Registration

void PhysicsWorld::Queue(ColliderHandle* h) {
    // The pending flag keeps an id from being queued twice. Flush clears it before working on the
    // handle, so a change made during the build can queue it again. An id is stored instead of the
    // pointer, which lets Flush pass over an object that Find no longer returns.
    h->world = this;
    if (h->pending) return;
    h->pending = true;
    pendingColliders_.push_back(h->owner->GetInstanceID());
}

void PhysicsWorld::Queue(BodyHandle* b) {
    b->world = this;
    if (b->pending) return;
    b->pending = true;
    pendingBodies_.push_back(b->owner->GetInstanceID());
}

void PhysicsWorld::Queue(JointHandle* j) {
    j->world = this;
    if (j->pending) return;
    j->pending = true;
    pendingJoints_.push_back(j->owner->GetInstanceID());
}

void PhysicsWorld::ColliderEnabled(ColliderHandle* h) {
    // Object and transform are cached because the step reads them for each collider. Nothing is
    // built yet; that is left to Flush.
    h->go = h->owner->gameObject();
    h->tf = h->go->transform();
    h->wanted = true;
    Queue(h);
}

void PhysicsWorld::ColliderDisabled(ColliderHandle* h) {
    // Cleared first, so an id still waiting in the queue is dropped by Flush. Unlike enabling,
    // removal happens at once, so the collider is out of the world when this returns.
    h->wanted = false;
    ++h->epoch;
    PurgeContacts(h->owner->GetInstanceID());
    Detach(h);
}

void PhysicsWorld::ColliderChanged(ColliderHandle* h) {
    // A change goes through a full Attach. A disabled collider needs nothing, as enabling it reads
    // the current values.
    if (h->wanted) Queue(h);
}

void PhysicsWorld::ColliderMaterialChanged(ColliderHandle* h) {
    const Collider* c = h->owner;
    // Material alone needs no new shape. A static or a trigger has its own object to update; a
    // solid's friction reaches Bullet through the body, and a body that is already queued picks it
    // up when it is finalized.
    if (h->object) {
        h->object->setFriction(c->friction());
        h->object->setRestitution(c->bounciness());
    }
    if (h->body && h->body->rb && !h->body->pending) ApplyBodyProperties(h->body);
}

void PhysicsWorld::BodyEnabled(BodyHandle* b) {
    b->go = b->owner->gameObject();
    b->tf = b->go->transform();
    b->wanted = true;
    // Colliders below may be static or belong to a parent's body until now; Flush hands them over.
    b->claimSubtree = true;
    Queue(b);
}

void PhysicsWorld::BodyDisabled(BodyHandle* b) {
    // Cleared before DropBody, because the colliders it queues are matched by ResolveBody, which
    // must not pick this body again.
    b->wanted = false;
    DropBody(b);
}

void PhysicsWorld::BodyChanged(BodyHandle* b) {
    if (!b->wanted) return;
    // Out of Bullet at once, back in at the next Flush. The rigid body itself is kept, and so are
    // the colliders' ties to it.
    RemoveBodyFromWorld(b);
    Queue(b);
}

// The depth in the hierarchy may have changed, and with it the parents-first order in which poses
// are written.
void PhysicsWorld::BodyReparented(BodyHandle* b) { writeOrderDirty_ = true; }

void PhysicsWorld::JointEnabled(JointHandle* j) {
    j->wanted = true;
    Queue(j);
}

void PhysicsWorld::JointDisabled(JointHandle* j) {
    // With wanted already false, RemoveJoint also takes the joint out of wantedJoints_, so a body
    // added later does not bring it back.
    j->wanted = false;
    RemoveJoint(j);
}

void PhysicsWorld::Forget(ColliderHandle* h) {
    if (h->wanted) ColliderDisabled(h);
    // Covers a handle that is no longer wanted but still attached; after ColliderDisabled it finds
    // nothing left to do.
    Detach(h);
    h->world = nullptr;
}

void PhysicsWorld::Forget(BodyHandle* b) {
    b->wanted = false;
    DropBody(b);
    b->world = nullptr;
}

void PhysicsWorld::Forget(JointHandle* j) {
    j->wanted = false;
    RemoveJoint(j);
    j->world = nullptr;
}

void PhysicsWorld::Detach(ColliderHandle* h) {
    // A solid going away: what rested on it falls.
    if (!h->isTriggerNow) {
        // Done before anything is removed, since WakeAround needs the object's shape and pose. A
        // solid that is part of a body has no object of its own, so the whole body's box is used.
        if (h->objectInWorld) {
            WakeAround(h->object.get());
        } else if (BodyHandle* b = h->body; b && b->inWorld && !b->loose) {
            WakeAround(b->rb.get());
        }
    }
    if (h->objectInWorld) {
        // Bullet keeps plain pointers, so the object leaves the world before it is deleted below.
        bt_->world->removeCollisionObject(h->object.get());
        h->objectInWorld = false;
    }
    looseTriggers_.Remove(h);
    h->object.reset();
    EraseOne(statics_, h);
    if (BodyHandle* b = h->body) {
        h->body = nullptr;
        auto& triggers = b->triggers;
        if (std::find(triggers.begin(), triggers.end(), h) != triggers.end()) {
            EraseOne(triggers, h);
            // Follows each edit of b->triggers in this world; the per-step loops read the list
            // through b->Triggers().
            b->TriggersChanged();
        } else {
            EraseOne(b->solids, h);
            // Its shape may be deleted next; the compound is rebuilt before Bullet sees the body again.
            RemoveBodyFromWorld(b);
            // During a flush the body joins the list that is finalized later in the same round.
            // Outside one it is queued, unless it is itself going away.
            b->finalize = true;
            if (flushing_) {
                finalizeList_.push_back(b);
            } else if (b->wanted) {
                Queue(b);
            }
        }
    }
    // -1 marks a shape that is no compound's child; FinalizeBody gives children their index plus
    // one.
    if (h->shape) h->shape->setUserIndex(-1);
}

void PhysicsWorld::EnsureBody(BodyHandle* b) {
    if (b->rb) return;
    // Bullet needs a shape to make a body, and the real one is known only after the colliders are
    // attached. The small sphere fills in until then, and stays as the shape of a body with no
    // solids.
    if (!b->placeholder) b->placeholder = std::make_unique<btSphereShape>(0.05f);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, b->placeholder.get());
    b->rb = std::make_unique<btRigidBody>(info);
    b->rb->setUserPointer(b);
    b->rb->setUserIndex(kProxyBody);
    Transform* t = b->tf;
    // At a non-finite pose the body stays at Bullet's default; FinalizeBody then parks it before
    // it can enter the world.
    if (FiniteFrame(t)) b->rb->setWorldTransform(TransformFrame(t));
    b->rb->setInterpolationWorldTransform(b->rb->getWorldTransform());
    // Hands over velocities kept by Rebuild, then clears them so they are not applied a second
    // time.
    b->rb->setLinearVelocity(ToBt(b->velocity));
    b->rb->setAngularVelocity(ToBt(b->angularVelocity));
    b->velocity = b->angularVelocity = Vector3::zero;
}

void PhysicsWorld::Attach(ColliderHandle* h) {
    // Starting from a detached state makes this serve for a first build and for a rebuild alike. A
    // solid with a body then joins that body's shape, a body's trigger gets a kinematic object
    // that follows it, and a collider without a body becomes a static object.
    Detach(h);
    h->seenOwn = h->seenBody = kUnseenRevision;  // its body, and so the objects it listens through, may change
    Collider* c = h->owner;
    Transform* t = c->transform();
    const Vector3 scale = t->lossyScale();
    std::string problem;
    auto shape = BuildShape(*c, scale, h->mesh, &problem);
    // Not parked: a shape that cannot be made is tried again only when the collider is next
    // queued. The flag shared with the pose check keeps this to one line.
    if (!shape) {
        if (!h->nanReported) Debug::LogError(std::string("Collider on '") + c->gameObject()->name + "' cannot be simulated: " + problem);
        h->nanReported = true;
        return;
    }
    Pose pose = ColliderWorldPose(*c);
    BodyHandle* b = ResolveBody(c);
    if (!Finite(pose.position) || !Finite(pose.rotation)) {
        // A body at a bad pose says so itself; one line per fault.
        if (!b || FiniteFrame(b->tf)) ReportNaN(h->nanReported, "position", c->gameObject()->name);
        // SyncTransforms looks at parked ids at each step and queues those whose pose has become
        // finite.
        parkedColliders_.push_back(c->GetInstanceID());
        return;
    }
    h->nanReported = false;
    h->shape = std::move(shape);
    h->shape->setUserIndex(-1);
    // What the shape was made from: the sync compares these with the transform to see whether the
    // collider moved or needs a new shape.
    h->shapeScale = scale;
    h->isTriggerNow = c->isTrigger();
    h->version = t->version();

    if (b) {
        EnsureBody(b);
        h->body = b;
        // Relative to the body's transform, not its centre of mass, which is not known until all
        // the solids are in.
        h->localPose = TransformFrame(b->tf).inverse() * ToBt(pose);
        if (!h->isTriggerNow) {
            InsertBySerial(b->solids, h);
            // The body must be out of Bullet while its shape changes. Several solids attached in
            // one round then cost a single build, as Flush finalizes after the last collider.
            RemoveBodyFromWorld(b);
            b->finalize = true;
            finalizeList_.push_back(b);
            return;
        }
        InsertBySerial(b->triggers, h);
        b->TriggersChanged();
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(h->shape.get());
    obj->setWorldTransform(ToBt(pose));
    obj->setInterpolationWorldTransform(ToBt(pose));
    obj->setUserPointer(h);
    obj->setUserIndex(kProxyCollider);
    obj->setFriction(c->friction());
    obj->setRestitution(c->bounciness());
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (h->isTriggerNow) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // A solid with a body has returned above, so b here means a trigger. It is kinematic because
    // UpdateFollowers moves it.
    if (b) flags = btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    // Static solids sleep so resting bodies can; triggers stay awake to see sleeping bodies inside.
    obj->forceActivationState(h->isTriggerNow ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    h->object = std::move(obj);
    RefreshFilter(h);
    // A body in the world says itself whether it is loose. For one still to be added the answer is
    // worked out ahead, and PlaceTriggers files the trigger when the body goes in.
    if (b && (b->inWorld ? b->loose : LooseKind(b))) {
        // A loose body's trigger sits in the layer trees, from when the body is simulated.
        if (b->inWorld) looseTriggers_.Place(h, h->go->layer(), btVector3(0, 0, 0));
        return;
    }
    // With this group and mask Bullet's own group test turns no pair away; layers are handled
    // through the filter bits.
    bt_->world->addCollisionObject(h->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
    h->objectInWorld = true;
    if (!b) {
        statics_.push_back(h);
        // A solid that appears may overlap sleeping bodies, which would not notice it until
        // something else woke them.
        if (!h->isTriggerNow) WakeAround(h->object.get());
    }
}

// Gives the body its final shape and puts it in the world. The order counts: shape and pose first,
// then the properties, whose inertia comes from the shape, then the filter, and only then the
// world. Versions are recorded last so the next sync does not take this for a move.
void PhysicsWorld::FinalizeBody(BodyHandle* b) {
    b->finalize = false;
    if (!b->wanted) return;
    EnsureBody(b);
    RemoveBodyFromWorld(b);
    Transform* t = b->tf;
    if (!FiniteFrame(t)) {
        ReportNaN(b->nanReported, "position", b->owner->gameObject()->name);
        // The body stays out of the world with its colliders still tied to it, and SyncTransforms
        // queues it again once its transform is finite.
        parkedBodies_.push_back(b->owner->GetInstanceID());
        return;
    }
    b->nanReported = false;
    const btTransform frame = TransformFrame(t);
    const btTransform inv = frame.inverse();

    // Children are placed relative to the centre of mass, weighted by volume like a uniform density.
    btVector3 com(0, 0, 0);
    float total = 0.0f;
    for (ColliderHandle* h : b->solids) {
        // Bullet moves triangle meshes only as static or kinematic shapes.
        if (!h->shape->isConvex() && !b->owner->isKinematic_ && !h->meshWarned) {
            h->meshWarned = true;
            Debug::LogWarning("MeshCollider on '" + h->go->name + "' is part of a dynamic body; it only collides reliably when the body is kinematic");
        }
        h->localPose = inv * ToBt(ColliderWorldPose(*h->owner));
        float v = ColliderVolume(*h->owner);
        // A solid of volume 1 at x = 0 and one of volume 3 at x = 4 sum to 12 over a total of 4,
        // so the centre of mass is at x = 3.
        com += h->localPose.getOrigin() * v;
        total += v;
    }
    // With no volume to weigh by, the centre stays at the body's origin instead of becoming a
    // division by zero.
    if (total > 0.0f) com /= total;
    for (ColliderHandle* h : b->triggers) h->localPose = inv * ToBt(ColliderWorldPose(*h->owner));

    // The old compound can go because the body was taken out of the world above and gets a new
    // shape before it returns.
    b->compound.reset();
    btCollisionShape* shape = b->placeholder.get();
    b->usesCompound = false;
    // A lone solid that is not rotated against its body needs no compound: taking its centre as
    // the centre of mass covers the offset. A rotated one does, since a body's shape cannot carry
    // a rotation of its own.
    if (b->solids.size() == 1 && b->solids[0]->localPose.getRotation().angleShortestPath(btQuaternion::getIdentity()) < 1e-4f) {
        shape = b->solids[0]->shape.get();
        com = b->solids[0]->localPose.getOrigin();
    } else if (!b->solids.empty()) {
        b->compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b->solids.size()));
        for (size_t i = 0; i < b->solids.size(); ++i) {
            ColliderHandle* h = b->solids[i];
            btTransform child = h->localPose;
            // Children sit relative to the centre of mass: in the example above they end up at x =
            // -3 and x = 1.
            child.setOrigin(child.getOrigin() - com);
            b->compound->addChildShape(child, h->shape.get());
            h->shape->setUserIndex(static_cast<int>(i) + 1);
        }
        shape = b->compound.get();
        b->usesCompound = true;
    }
    if (b->solids.empty()) com.setZero();
    b->com = com;
    b->rb->setCollisionShape(shape);
    const btTransform world = frame * Shift(com);
    b->rb->setWorldTransform(world);
    b->rb->setInterpolationWorldTransform(world);
    // Taken at the centre of mass, the same point EnforceConstraints puts back.
    b->frozenPosition = FromBt(world.getOrigin());
    b->frozenRotation = FromBt(world.getRotation());
    ApplyBodyProperties(b);
    RefreshFilter(b);
    AddBodyToWorld(b);
    RecordVersions(b);
    UpdateFollowers(b);
}

// Copies the Rigidbody's settings to Bullet and expects the body's shape to be set already. It
// also ends a rest, keeping restingCount_ equal to the number of resting flags.
void PhysicsWorld::ApplyBodyProperties(BodyHandle* b) {
    btRigidBody* rb = b->rb.get();
    if (!rb) return;
    // A body at rest on its own has no mass in Bullet; restoring its properties wakes it.
    const bool wasResting = b->resting;
    if (wasResting) {
        b->resting = false;
        --restingCount_;
    }
    const Rigidbody* r = b->owner;
    const bool kinematic = r->isKinematic_;
    int flags = rb->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    // Bullet calls its contact-added callback only for objects with this flag. A compound needs it
    // because the one friction and bounciness set on the body below belong to its first solid.
    if (b->usesCompound) flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    rb->setCollisionFlags(flags);
    b->kinematic = kinematic;
    if (kinematic) {
        rb->setMassProps(0.0f, btVector3(0, 0, 0));
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        // A kinematic body is moved from outside, so it must not fall asleep by itself.
        rb->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        btVector3 inertia(0, 0, 0);
        rb->getCollisionShape()->calculateLocalInertia(r->mass_, inertia);
        rb->setMassProps(r->mass_, inertia);
        // Bullet's ordinary state setter does not leave DISABLE_DEACTIVATION, so a body that was
        // kinematic has to be forced out of it before it can sleep again.
        if (rb->getActivationState() == DISABLE_DEACTIVATION) rb->forceActivationState(ACTIVE_TAG);
    }
    // Brings the inertia in world axes into line with the mass just set.
    rb->updateInertiaTensor();
    if (r->useGravity_ && !kinematic) {
        rb->setFlags(rb->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(ToBt(gravity_));
    } else {
        // Without the flag Bullet would overwrite the zero gravity when the body is added or the
        // world's gravity changes.
        rb->setFlags(rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb->setGravity(btVector3(0, 0, 0));
    }
    const float dt = fixedDeltaTime();
    rb->setDamping(DampingFor(r->drag_, dt), DampingFor(r->angularDrag_, dt));
    const RigidbodyConstraints c = r->constraints_;
    // Lets EnforceConstraints pass over bodies with nothing frozen; a kinematic body goes where it
    // is told regardless.
    b->constrained = c != RigidbodyConstraints::None && !kinematic;
    rb->setLinearFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                  HasFlag(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                  HasFlag(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
    rb->setAngularFactor(btVector3(HasFlag(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                                   HasFlag(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1));
    rb->setSleepingThresholds(kSleepLinear, kSleepAngular);
    if (r->collisionDetection_ != CollisionDetectionMode::Discrete && !b->solids.empty()) {
        btVector3 mn, mx;
        rb->getCollisionShape()->getAabb(btTransform::getIdentity(), mn, mx);
        btVector3 half = (mx - mn) * 0.5f;
        // The thinnest half extent decides when fast motion is swept. At 0.5 the sweep starts once
        // a step covers 0.25, with a sphere of radius 0.2 that fits inside the body.
        float smallest = half[half.minAxis()];
        rb->setCcdMotionThreshold(smallest * 0.5f);
        rb->setCcdSweptSphereRadius(smallest * 0.4f);
    } else {
        rb->setCcdMotionThreshold(0.0f);
        rb->setCcdSweptSphereRadius(0.0f);
    }
    // One material stands for the body: that of the solid with the lowest serial. A body without
    // solids gets plain defaults.
    const Collider* material = b->solids.empty() ? nullptr : b->solids[0]->owner;
    rb->setFriction(material ? material->friction() : 0.6f);
    rb->setRestitution(material ? material->bounciness() : 0.0f);
    if (wasResting) rb->activate(true);
}

bool PhysicsWorld::Jointed(const BodyHandle* b) const {
    // Goes through the wanted joints instead of the built ones, so a body counts as jointed before
    // its constraint exists. BuildJoint relies on this to move a loose body into Bullet.
    for (const JointHandle* j : wantedJoints_) {
        const Joint* joint = j->owner;
        const Rigidbody* own = joint->GetComponent<Rigidbody>();
        if ((own && own->handle() == b) || joint->connectedBody.get() == b->owner) return true;
    }
    return false;
}

// Nothing in Bullet can collide with or pull on a kinematic body without solids or joints, so it
// need not be there.
bool PhysicsWorld::LooseKind(const BodyHandle* b) const {
    // Bullet's solver needs both ends of a joint in its world.
    return b->owner->isKinematic_ && b->solids.empty() && !Jointed(b);
}

// Moves the body's triggers to the side its loose flag calls for: the layer trees or Bullet's
// world. A trigger leaves one before it enters the other, so it is not found in both.
void PhysicsWorld::PlaceTriggers(BodyHandle* b) {
    for (ColliderHandle* h : b->triggers) {
        if (!h->object) continue;
        if (b->loose) {
            if (h->objectInWorld) {
                bt_->world->removeCollisionObject(h->object.get());
                h->objectInWorld = false;
            }
            looseTriggers_.Place(h, h->go->layer(), btVector3(0, 0, 0));
        } else if (!h->objectInWorld) {
            looseTriggers_.Remove(h);
            bt_->world->addCollisionObject(h->object.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
            h->objectInWorld = true;
        }
    }
}

void PhysicsWorld::AddBodyToWorld(BodyHandle* b) {
    if (b->inWorld) return;
    // Decided here and kept until the body is removed, so a change of kind takes a removal and a
    // new addition.
    b->loose = LooseKind(b);
    if (!b->loose) bt_->world->addRigidBody(b->rb.get());
    if (!b->owner->isKinematic()) b->rb->activate(true);
    b->inWorld = true;
    PlaceTriggers(b);
    bodies_.push_back(b);
    if (b->loose) {
        b->calmSteps = 0;  // a loose body never rests, and the rest pass does not visit it
    } else {
        // bodies_ holds loose bodies too; boundBodies_ holds just those Bullet simulates.
        boundBodies_.push_back(b);
    }
    writeOrderDirty_ = true;
    // Joints waiting for this body can be made now.
    for (JointHandle* j : wantedJoints_)
        if (!j->constraint && !j->broken) Queue(j);
}

void PhysicsWorld::RemoveBodyFromWorld(BodyHandle* b) {
    // Constraints refer to the rigid body, so they go first, even if the body itself is not in the
    // world. The loop runs backwards because RemoveJoint erases from the list, and joints still
    // wanted are queued to be made again.
    for (size_t i = joints_.size(); i-- > 0;) {
        JointHandle* j = joints_[i];
        if (j->a == b || j->b == b) {
            RemoveJoint(j);
            if (j->wanted) Queue(j);
        }
    }
    if (!b->inWorld) return;
    // Gives the body back its mass and corrects restingCount_ while it is still in the world.
    if (b->resting) ApplyBodyProperties(b);
    if (!b->loose) {
        bt_->world->removeRigidBody(b->rb.get());
        EraseOne(boundBodies_, b);
    }
    b->inWorld = false;
    EraseOne(bodies_, b);
    // Erased at once, since the body may be deleted before the order is next sorted.
    EraseOne(writeOrder_, b);
}

void PhysicsWorld::DropBody(BodyHandle* b) {
    // What rested on it falls.
    if (b->inWorld && !b->loose && !b->solids.empty()) WakeAround(b->rb.get());
    RemoveBodyFromWorld(b);
    // Its colliders look for a new owner: a body further up, or none (static).
    std::vector<ColliderHandle*> members = b->solids;
    members.insert(members.end(), b->triggers.begin(), b->triggers.end());
    b->solids.clear();
    b->triggers.clear();
    b->TriggersChanged();
    // The list is a copy because the body's own lists are already empty. Each collider is cut
    // loose completely, and those still wanted go through Attach, which looks for a body afresh.
    for (ColliderHandle* h : members) {
        if (h->objectInWorld) {
            bt_->world->removeCollisionObject(h->object.get());
            h->objectInWorld = false;
        }
        looseTriggers_.Remove(h);
        h->object.reset();
        h->body = nullptr;
        if (h->shape) h->shape->setUserIndex(-1);
        if (h->wanted) Queue(h);
    }
    b->rb.reset();
    b->compound.reset();
    // Velocity is not carried over: a body that is enabled again starts at rest.
    b->velocity = b->angularVelocity = Vector3::zero;
    b->hasMovePosition = b->hasMoveRotation = b->sweeping = b->writeBack = false;
    // The handle may be deleted after this, so a flush in progress must not find it.
    std::erase(finalizeList_, b);
}

void PhysicsWorld::Flush() {
    // Each round takes bodies first, so colliders find their rigid body; then colliders, so a
    // body's solids are complete when it is finalized; joints come last, because both ends must be
    // in the world. A call made from inside a flush returns at once, and what it wanted is picked
    // up by the rounds already running.
    if (flushing_) return;
    if (pendingColliders_.empty() && pendingBodies_.empty() && pendingJoints_.empty()) return;
    flushing_ = true;
    // Building a body can queue colliders, and those joints; a few rounds settle any real
    // hierarchy. What is still queued after them waits for the next flush.
    constexpr int kMaxFlushRounds = 8;
    auto anyQueued = [this] { return !pendingColliders_.empty() || !pendingBodies_.empty() || !pendingJoints_.empty(); };
    for (int round = 0; round < kMaxFlushRounds && anyQueued(); ++round) {
        for (ObjectId id : TakeSorted(pendingBodies_)) {
            auto* r = Find<Rigidbody>(id);
            if (!r) continue;
            BodyHandle* b = r->handle();
            b->pending = false;
            if (!b->wanted) continue;
            EnsureBody(b);
            if (b->claimSubtree) {
                b->claimSubtree = false;
                // Colliders below that belonged elsewhere (static, or a parent's body) move to this body.
                std::vector<Transform*> stack{r->transform()};
                while (!stack.empty()) {
                    Transform* t = stack.back();
                    stack.pop_back();
                    GameObject* go = t->gameObject();
                    // Skips the whole branch below an inactive object.
                    if (!go->activeInHierarchy()) continue;
                    if (t != r->transform()) {
                        Rigidbody* other = go->GetComponent<Rigidbody>();
                        // Another wanted body owns everything under it, so the walk does not go
                        // further down there.
                        if (other && other->handle()->wanted) continue;
                    }
                    for (Collider* c : go->GetComponents<Collider>())
                        if (c->handle()->wanted && c->handle()->body != b) Queue(c->handle());
                    for (Transform* ch : t->children()) stack.push_back(ch);
                }
            }
            b->finalize = true;
            finalizeList_.push_back(b);
        }
        for (ObjectId id : TakeSorted(pendingColliders_)) {
            auto* c = Find<Collider>(id);
            if (!c) continue;
            ColliderHandle* h = c->handle();
            h->pending = false;
            if (h->wanted) Attach(h);
        }
        std::vector<BodyHandle*> finals = std::move(finalizeList_);
        finalizeList_.clear();
        // Sorted by id, not by address, so bodies enter Bullet in the same order from run to run.
        // A body listed by itself and by its solids is built once.
        std::sort(finals.begin(), finals.end(),
                  [](BodyHandle* x, BodyHandle* y) { return x->owner->GetInstanceID() < y->owner->GetInstanceID(); });
        finals.erase(std::unique(finals.begin(), finals.end()), finals.end());
        for (BodyHandle* b : finals)
            if (b->finalize) FinalizeBody(b);
        for (ObjectId id : TakeSorted(pendingJoints_)) {
            auto* j = Find<Joint>(id);
            if (!j) continue;
            JointHandle* h = j->handle();
            h->pending = false;
            if (h->wanted) BuildJoint(h);
        }
    }
    ENGINE_CHECK(!anyQueued(), "bodies, colliders or joints were still queued after " + std::to_string(kMaxFlushRounds) +
                                   " rounds of registration; they wait for the next flush");
    flushing_ = false;
}

// ---------------------------------------------------------------------------------------------
// Joints

void PhysicsWorld::BuildJoint(JointHandle* j) {
    RemoveJoint(j);
    if (j->broken) return;
    // Recorded before any of the returns below. A joint that cannot be made yet stays in this
    // list, which is how AddBodyToWorld finds it again when its body arrives.
    if (std::find(wantedJoints_.begin(), wantedJoints_.end(), j) == wantedJoints_.end()) wantedJoints_.push_back(j);
    Joint* joint = j->owner;
    Rigidbody* own = joint->GetComponent<Rigidbody>();
    if (!own || !own->handle()->wanted) {
        if (!j->warned) Debug::LogWarning("Joint on '" + joint->gameObject()->name + "' needs a Rigidbody on the same object; it does nothing");
        j->warned = true;
        return;
    }
    BodyHandle* a = own->handle();
    if (!a->inWorld) return;  // made when the body is added
    BodyHandle* b = nullptr;
    // A connected body that is missing, not wanted or the joint's own leaves b null, and the joint
    // then holds to the world.
    if (Rigidbody* other = joint->connectedBody.get(); other && other->handle()->wanted && other != own) {
        b = other->handle();
        if (!b->inWorld) return;
    }
    if (a->loose || (b && b->loose)) {
        // A loose end goes into Bullet's world first; adding it queues this joint again.
        for (BodyHandle* end : {a, b})
            if (end && end->loose) {
                // The joint is in wantedJoints_ by now, so LooseKind says no on the way back in
                // and the body goes to Bullet.
                RemoveBodyFromWorld(end);
                AddBodyToWorld(end);
            }
        return;
    }
    const btTransform bodyA = a->rb->getWorldTransform();
    const Vector3 anchorWorld = joint->transform()->TransformPoint(joint->anchor);
    // Uses the body's own rotation, so the joint's axes are the body's axes, and the anchor is
    // measured from the centre of mass. Unrotated at (0, 2, 0) with the anchor at (0, 3, 0), the
    // frame's origin is (0, 1, 0).
    const btTransform frameA = bodyA.inverse() * btTransform(bodyA.getRotation(), ToBt(anchorWorld));
    std::unique_ptr<btGeneric6DofSpring2Constraint> c;
    if (b) {
        // The same world frame seen from the other body, so the joint starts with no error between
        // its two ends.
        const btTransform frameB = b->rb->getWorldTransform().inverse() * bodyA * frameA;
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, *b->rb, frameA, frameB);
    } else {
        // Against the world: Bullet's fixed body takes the other end, at the joint's current pose.
        c = std::make_unique<btGeneric6DofSpring2Constraint>(*a->rb, frameA);
    }
    // Equal limits of zero lock an axis. This is the whole setup for a fixed joint; a configurable
    // one widens the axes that are limited or free.
    btVector3 linLo(0, 0, 0), linHi(0, 0, 0), angLo(0, 0, 0), angHi(0, 0, 0);
    if (auto* cj = dynamic_cast<ConfigurableJoint*>(joint)) {
        auto linear = [&](ConfigurableJointMotion m, int axis) {
            if (m == ConfigurableJointMotion::Limited) {
                linLo[axis] = -std::fabs(cj->linearLimit);
                linHi[axis] = std::fabs(cj->linearLimit);
            } else if (m == ConfigurableJointMotion::Free) {
                linLo[axis] = 1;
                linHi[axis] = -1;  // lower above upper: unlimited
            }
        };
        linear(cj->xMotion, 0);
        linear(cj->yMotion, 1);
        linear(cj->zMotion, 2);
        auto angular = [&](ConfigurableJointMotion m, int axis, float lo, float hi) {
            if (m == ConfigurableJointMotion::Limited) {
                // Limits may be given in either order: 30 and -30 become about -0.52 to 0.52 rad.
                // Ordering them matters because lower above upper would mean unlimited.
                angLo[axis] = std::min(lo, hi) * Mathf::Deg2Rad;
                angHi[axis] = std::max(lo, hi) * Mathf::Deg2Rad;
            } else if (m == ConfigurableJointMotion::Free) {
                angLo[axis] = 1;
                angHi[axis] = -1;
            }
        };
        angular(cj->angularXMotion, 0, cj->lowAngularXLimit, cj->highAngularXLimit);
        angular(cj->angularYMotion, 1, -std::fabs(cj->angularYLimit), std::fabs(cj->angularYLimit));
        angular(cj->angularZMotion, 2, -std::fabs(cj->angularZLimit), std::fabs(cj->angularZLimit));
    }
    c->setLinearLowerLimit(linLo);
    c->setLinearUpperLimit(linHi);
    c->setAngularLowerLimit(angLo);
    c->setAngularUpperLimit(angHi);
    // Bullet records the joint's forces only on request, and only joints that can break need them.
    // The feedback lives in the handle, as the constraint merely points to it.
    if (std::isfinite(joint->breakForce) || std::isfinite(joint->breakTorque)) {
        c->setJointFeedback(&j->feedback);
        c->enableFeedback(true);
    }
    // The second argument turns collisions between the two bodies off, hence the negation.
    bt_->world->addConstraint(c.get(), !joint->enableCollision);
    j->constraint = std::move(c);
    j->a = a;
    j->b = b;
    joints_.push_back(j);
    a->rb->activate(true);
    if (b) b->rb->activate(true);
}

void PhysicsWorld::RemoveJoint(JointHandle* j) {
    // A joint still wanted keeps its place in wantedJoints_ and can be built again; one that is
    // not leaves even if it never had a constraint.
    if (!j->wanted) std::erase(wantedJoints_, j);
    if (!j->constraint) return;
    bt_->world->removeConstraint(j->constraint.get());
    j->constraint.reset();
    j->a = j->b = nullptr;
    EraseOne(joints_, j);
}

void PhysicsWorld::CheckJointBreaks() {
    for (size_t i = 0; i < joints_.size();) {
        JointHandle* j = joints_[i];
        const Joint* joint = j->owner;
        const btJointFeedback& f = j->feedback;
        if (!j->constraint->needsFeedback()) {
            ++i;
            continue;
        }
        const float force = std::max(f.m_appliedForceBodyA.length(), f.m_appliedForceBodyB.length());
        const float torque = std::max(f.m_appliedTorqueBodyA.length(), f.m_appliedTorqueBodyB.length());
        // An infinite limit is never exceeded, so a joint with one finite limit breaks by that one
        // alone. broken is set first so that BuildJoint leaves the joint alone should a body be
        // added again before the component is gone.
        if (force > joint->breakForce || torque > joint->breakTorque) {
            j->broken = true;
            RemoveJoint(j);
            Object::Destroy(j->owner);
            continue;  // RemoveJoint took it out of the list
        }
        ++i;
    }
}

void PhysicsWorld::ProjectJoints() {
    for (JointHandle* j : joints_)
        if (const auto* cj = dynamic_cast<const ConfigurableJoint*>(j->owner);
            cj && cj->projectionMode != JointProjectionMode::None && j->constraint)
            ProjectJoint(j, *cj);
}

// The constraint's two frames should coincide on the locked axes; past the tolerance the body
// that can move is put back, and takes the other's velocity so it does not drift off again.
void PhysicsWorld::ProjectJoint(JointHandle* j, const ConfigurableJoint& joint) {
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(j->constraint.get());
    // Works the joint's frames out again from the current poses, which the step and
    // EnforceConstraints have changed.
    c->calculateTransforms();
    btRigidBody& bulletA = c->getRigidBodyA();
    btRigidBody& bulletB = c->getRigidBodyB();
    // A joint to the world was made with the own body as Bullet's B and the fixed body as A.
    const bool moveB = !bulletB.isStaticOrKinematicObject();
    // When both ends are dynamic, only Bullet's B is moved.
    const bool moveA = !moveB && !bulletA.isStaticOrKinematicObject();
    if (!moveA && !moveB) return;
    const btTransform frameA = c->getCalculatedTransformA();
    const btTransform frameB = c->getCalculatedTransformB();

    // The gap between the two frames, measured along A's axes, so it can be judged axis by axis
    // against the motions.
    const btVector3 drift = frameA.getBasis().transpose() * (frameB.getOrigin() - frameA.getOrigin());
    const ConfigurableJointMotion motions[3] = {joint.xMotion, joint.yMotion, joint.zMotion};
    btVector3 excess(0, 0, 0);
    for (int axis = 0; axis < 3; ++axis) {
        const float d = drift[axis];
        if (motions[axis] == ConfigurableJointMotion::Locked) {
            excess[axis] = d;
        } else if (motions[axis] == ConfigurableJointMotion::Limited) {
            const float limit = std::fabs(joint.linearLimit);
            // Only the part beyond the limit counts: with a limit of 0.5 and a drift of -0.8 the
            // excess is -0.3. A free axis adds nothing.
            if (std::fabs(d) > limit) excess[axis] = d - std::copysign(limit, d);
        }
    }
    const bool allAngularLocked = joint.angularXMotion == ConfigurableJointMotion::Locked &&
                                  joint.angularYMotion == ConfigurableJointMotion::Locked &&
                                  joint.angularZMotion == ConfigurableJointMotion::Locked;
    const btQuaternion relative = frameA.getRotation().inverse() * frameB.getRotation();
    const float angle = std::fabs(relative.getAngleShortestPath()) * Mathf::Rad2Deg;
    const bool fixPosition = excess.length() > joint.projectionDistance;
    const bool fixRotation = joint.projectionMode == JointProjectionMode::PositionAndRotation && allAngularLocked &&
                             angle > joint.projectionAngle;
    if (!fixPosition && !fixRotation) return;

    btRigidBody& moving = moveB ? bulletB : bulletA;
    const btRigidBody& other = moveB ? bulletA : bulletB;
    const btTransform& movingOffset = moveB ? c->getFrameOffsetB() : c->getFrameOffsetA();
    btTransform wanted = moveB ? frameB : frameA;
    const btTransform& target = moveB ? frameA : frameB;
    if (fixPosition) {
        const btVector3 shift = frameA.getBasis() * excess;
        // The excess points from A to B, so B moves against it and A along it.
        wanted.setOrigin(wanted.getOrigin() + (moveB ? -shift : shift));
    }
    // Reached only when all three angular axes are locked; otherwise the rotation may differ
    // legitimately.
    if (fixRotation) wanted.setRotation(target.getRotation());
    // Turns the corrected joint frame back into the pose of the body that carries it.
    const btTransform body = wanted * movingOffset.inverse();
    moving.setWorldTransform(body);
    moving.setInterpolationWorldTransform(body);
    moving.setLinearVelocity(other.getLinearVelocity());
    moving.setAngularVelocity(other.getAngularVelocity());
    moving.activate(true);
    // For a joint to the world j->b is null and the moved body is the joint's own. It was moved
    // after the step, so its box must be updated and its pose written back.
    if (BodyHandle* h = moveB ? (j->b ? j->b : j->a) : j->a) {
        h->writeBack = true;
        bt_->world->updateSingleAabb(h->rb.get());
    }
}

// ---------------------------------------------------------------------------------------------
// Transforms

void PhysicsWorld::Teleport(BodyHandle* b, Vector3 position, Quaternion rotation) {
    // Sets the pose outright and leaves the velocities alone. The frozen values move along, or
    // EnforceConstraints would pull a constrained body back to where it was.
    if (!b->rb) return;
    const btTransform world = btTransform(ToBt(rotation.normalized()), ToBt(position)) * Shift(b->com);
    b->rb->setWorldTransform(world);
    b->rb->setInterpolationWorldTransform(world);
    b->frozenPosition = FromBt(world.getOrigin());
    b->frozenRotation = FromBt(world.getRotation());
    if (b->inWorld) {
        b->rb->activate(true);
        if (!b->loose) bt_->world->updateSingleAabb(b->rb.get());
    }
    UpdateFollowers(b);
}

void PhysicsWorld::UpdateFollowers(BodyHandle* b) {
    // Triggers are not part of the rigid body's shape, so each move of the body has to be passed
    // on to them. A trigger is refreshed in Bullet's broadphase or in the layer trees, whichever
    // holds it.
    if (b->triggers.empty() || !b->rb) return;
    const btTransform frame = BodyFrame(b);
    for (ColliderHandle* h : b->Triggers()) {
        if (!h->object) continue;
        const btTransform world = Then(frame, h->localPose);
        const btVector3 motion = world.getOrigin() - h->object->getWorldTransform().getOrigin();
        h->object->setWorldTransform(world);
        h->object->setInterpolationWorldTransform(world);
        if (h->objectInWorld) {
            bt_->world->updateSingleAabb(h->object.get());
        } else if (h->treeLeaf) {
            looseTriggers_.Place(h, h->treeLayer, motion);
        }
    }
}

void PhysicsWorld::RecordVersions(BodyHandle* b) {
    // Marks the current transforms as seen; a later difference in version means that something
    // else moved them.
    b->version = b->tf->version();
    for (ColliderHandle* h : b->solids) h->version = h->tf->version();
    for (ColliderHandle* h : b->Triggers()) h->version = h->tf->version();
}

void PhysicsWorld::PushStatic(ColliderHandle* h) {
    Transform* t = h->tf;
    if (t->version() == h->version) return;
    // Recorded before the pose is judged, so a bad pose is looked at once per change; the object
    // stays where it was until then.
    h->version = t->version();
    if (t->lossyScale() != h->shapeScale) {
        Queue(h);  // a new size needs a new shape
        return;
    }
    const Pose pose = ColliderWorldPose(*h->owner);
    if (!Finite(pose.position) || !Finite(pose.rotation)) {
        ReportNaN(h->nanReported, "position", h->owner->gameObject()->name);
        return;
    }
    h->nanReported = false;
    btCollisionObject* o = h->object.get();
    const btTransform world = ToBt(pose);
    // The version can change without the collider moving; stopping here lets resting bodies sleep
    // on.
    if (SamePose(world, o->getWorldTransform())) return;
    if (!h->isTriggerNow) WakeAround(o);  // what rested on it falls
    o->setWorldTransform(world);
    o->setInterpolationWorldTransform(world);
    bt_->world->updateSingleAabb(o);
    // The second call wakes the bodies at the new place, as the first did at the old one.
    if (!h->isTriggerNow) WakeAround(o);
}

void PhysicsWorld::SyncTransforms() {
    // Brings the lists up to date before they are walked; the Flush at the end builds what the
    // walk queues.
    Flush();
    if (!parkedBodies_.empty() || !parkedColliders_.empty()) {
        // Refused for a non-finite pose: try again once the pose is usable.
        for (ObjectId id : TakeSorted(parkedBodies_))
            if (auto* r = Find<Rigidbody>(id); r && r->handle()->wanted) {
                if (FiniteFrame(r->transform())) {
                    Queue(r->handle());
                } else {
                    parkedBodies_.push_back(id);
                }
            }
        for (ObjectId id : TakeSorted(parkedColliders_))
            if (auto* c = Find<Collider>(id); c && c->handle()->wanted) {
                Pose p = ColliderWorldPose(*c);
                if (Finite(p.position) && Finite(p.rotation)) {
                    Queue(c->handle());
                } else {
                    parkedColliders_.push_back(id);
                }
            }
        Flush();
    }
    for (size_t i = 0; i < statics_.size(); ++i) {
        PushStatic(statics_[i]);
        // Layers and components may change at any time; their object's revision says when.
        if (statics_[i]->go->revision() != statics_[i]->filterSeen) RefreshFilter(statics_[i]);
    }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        BodyHandle* b = bodies_[i];
        if (FilterStale(b)) RefreshFilter(b);
        Transform* t = b->tf;
        bool moved = false;
        if (t->version() != b->version) {
            if (FiniteFrame(t)) {
                b->nanReported = false;
                const btTransform wanted = TransformFrame(t);
                // The version only says that something was written. Comparing poses keeps an
                // unchanged or barely rounded one from waking the body.
                if (!SamePose(wanted, BodyFrame(b))) {
                    Teleport(b, t->position(), t->rotation());
                    moved = true;
                }
            } else {
                // Refused: the simulation's pose is written back over the bad one after the step.
                ReportNaN(b->nanReported, "position", b->owner->gameObject()->name);
                b->writeBack = true;
                // The version is left unrecorded, so the bad pose is not accepted as seen.
                continue;
            }
            b->version = t->version();
        }
        // A collider moved relative to its body: solids rebuild the shape, triggers just follow.
        // Most steps no collider moved, and the body's frame is not worked out.
        std::optional<btTransform> invFrame;
        auto inverseFrame = [&]() -> const btTransform& {
            if (!invFrame) invFrame = TransformFrame(t).inverse();
            return *invFrame;
        };
        for (ColliderHandle* h : b->solids) {
            Transform* ct = h->tf;
            if (ct->version() == h->version) continue;
            h->version = ct->version();
            // When the whole body moves, its colliders' versions may change while their poses
            // relative to it do not. Only a real shift or a new scale is worth a rebuild.
            if (ct->lossyScale() != h->shapeScale || !SamePose(inverseFrame() * ToBt(ColliderWorldPose(*h->owner)), h->localPose)) Queue(h);
        }
        for (ColliderHandle* h : b->Triggers()) {
            Transform* ct = h->tf;
            if (ct->version() == h->version) continue;
            h->version = ct->version();
            if (ct->lossyScale() != h->shapeScale) {
                Queue(h);
                continue;
            }
            const btTransform local = inverseFrame() * ToBt(ColliderWorldPose(*h->owner));
            // A non-finite local pose is ignored, and the trigger keeps its last good place on the
            // body.
            if (!SamePose(local, h->localPose) && Finite(FromBt(local.getOrigin()))) {
                h->localPose = local;
                moved = true;
            }
        }
        if (moved) UpdateFollowers(b);
    }
    Flush();
}

void PhysicsWorld::SortWriteOrder() {
    writeOrder_ = bodies_;
    // Depth is worked out once per body instead of in each comparison. Equal depths are ordered by
    // id, so the result does not depend on the order of bodies_.
    std::vector<std::pair<int, BodyHandle*>> keyed;
    keyed.reserve(writeOrder_.size());
    for (BodyHandle* b : writeOrder_) keyed.emplace_back(DepthOf(b->tf), b);
    // Parents first, so a child body's pose is written after its parent has moved it.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& x, const auto& y) {
        if (x.first != y.first) return x.first < y.first;
        return x.second->owner->GetInstanceID() < y.second->owner->GetInstanceID();
    });
    for (size_t i = 0; i < keyed.size(); ++i) writeOrder_[i] = keyed[i].second;
    writeOrderDirty_ = false;
}

void PhysicsWorld::UpdateDamping(float dt) {
    // Damping depends on the length of the step, so it is converted again when dt changes; bodies
    // added later get theirs from ApplyBodyProperties.
    dampingDt_ = dt;
    for (BodyHandle* b : bodies_)
        b->rb->setDamping(DampingFor(b->owner->drag_, dt), DampingFor(b->owner->angularDrag_, dt));
}

// ---------------------------------------------------------------------------------------------
// The step

void PhysicsWorld::ApplyMoves(float dt) {
    for (BodyHandle* b : bodies_) {
        ApplyMove(b);
        // What Bullet does for the kinematic bodies in its world: velocity from the last move.
        // Done here while the body is at hand; nothing before the step changes a loose body again.
        if (b->loose) {
            // Read before the next line works out a new velocity, so it is the one from before
            // this move.
            b->preStepVelocity = b->rb->getLinearVelocity();
            b->rb->saveKinematicState(dt);
        }
    }
}

void PhysicsWorld::ApplyMove(BodyHandle* b) {
    if (!b->hasMovePosition && !b->hasMoveRotation) return;
    const btTransform current = BodyFrame(b);
    // A request may cover position or rotation alone; the other half is taken from where the body
    // is now.
    const Vector3 pos = b->hasMovePosition ? b->movePosition : FromBt(current.getOrigin());
    const Quaternion rot = b->hasMoveRotation ? b->moveRotation : FromBt(current.getRotation());
    // A request lasts for one step.
    b->hasMovePosition = b->hasMoveRotation = false;
    b->writeBack = true;
    if (!b->rb->isKinematicObject()) {
        Teleport(b, pos, rot);
        return;
    }
    // Only the target is set: Bullet derives the kinematic velocity from the old pose, so
    // dynamic bodies in the way are pushed, and the sweep finds triggers crossed on the way.
    b->sweeping = true;
    b->sweepFrom = b->rb->getWorldTransform();
    b->sweepTo = btTransform(ToBt(rot), ToBt(pos)) * Shift(b->com);
    // The interpolation pose stays behind, unlike in Teleport, as Bullet measures the velocity
    // from it: a move of 0.1 in a step of 0.02 gives a speed of 5.
    b->rb->setWorldTransform(b->sweepTo);
    UpdateFollowers(b);
    // A loose body at the top of its hierarchy is written back now, while it is at hand: no body
    // above it is written after it, nothing until the write-back reads its transform, and the
    // step does not move it again.
    if (b->loose && !b->tf->parent()) {
        b->writeBack = false;
        WritePose(b);
    }
}

void PhysicsWorld::EnforceConstraints() {
    // Runs between the step and the write-back, so the transforms get the corrected poses. Loose
    // bodies are kinematic and need no correction.
    for (BodyHandle* b : boundBodies_) {
        if (!b->constrained) continue;
        const RigidbodyConstraints c = b->owner->constraints_;
        // Bullet's factors stop forces on frozen axes; the solver's position correction can still
        // creep, so frozen values are put back exactly.
        btTransform world = b->rb->getWorldTransform();
        btVector3 origin = world.getOrigin();
        btVector3 v = b->rb->getLinearVelocity();
        const RigidbodyConstraints axes[3] = {RigidbodyConstraints::FreezePositionX, RigidbodyConstraints::FreezePositionY,
                                              RigidbodyConstraints::FreezePositionZ};
        for (int i = 0; i < 3; ++i)
            if (HasFlag(c, axes[i])) {
                origin[i] = b->frozenPosition[i];
                v[i] = 0;
            }
        world.setOrigin(origin);
        if (HasFlag(c, RigidbodyConstraints::FreezeRotation)) {
            // Rotation is put back as a whole, not axis by axis.
            world.setRotation(ToBt(b->frozenRotation));
            b->rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        b->rb->setWorldTransform(world);
        b->rb->setInterpolationWorldTransform(world);
        b->rb->setLinearVelocity(v);
    }
}

void PhysicsWorld::WriteBack() {
    if (writeOrderDirty_) SortWriteOrder();
    for (BodyHandle* b : writeOrder_) {
        const bool kinematic = b->kinematic;
        // A kinematic body is written only after a move, a correction or a refused pose asked for
        // it.
        if (!b->writeBack && kinematic) continue;
        btRigidBody* rb = b->rb.get();
        // A sleeping body has not moved by itself, but a changed version means its transform was,
        // perhaps through a parent, and the simulated pose is put back.
        if (!b->writeBack && !rb->isActive() && b->tf->version() == b->version) continue;
        b->writeBack = false;
        if (!kinematic) {
            // Spinning is capped, so a glancing hit cannot set a body whirling.
            const float maxW = b->owner->maxAngularVelocity;
            const btVector3 w = rb->getAngularVelocity();
            // With a cap of 7 and a spin of 14 the velocity is halved and keeps its axis. A
            // negative cap means none.
            if (maxW >= 0.0f && w.length2() > maxW * maxW) rb->setAngularVelocity(w * (maxW / w.length()));
        }
        WritePose(b);
        // A kinematic body's triggers were already moved when its move was applied.
        if (!kinematic) UpdateFollowers(b);
    }
}

void PhysicsWorld::WritePose(BodyHandle* b) {
    const btTransform frame = BodyFrame(b);
    b->tf->SetPositionAndRotation(FromBt(frame.getOrigin()), FromBt(frame.getRotation()));
    b->nanReported = false;  // the transform is usable again; a new fault is a new line
    // Must follow the write, which changes the versions; otherwise the next sync would take the
    // world's own write for an outside move.
    RecordVersions(b);
}

void PhysicsWorld::OnFixedStep(float dt) {
    // A step without length does nothing at all; queues and requested moves wait for the next real
    // one.
    if (dt <= 0.0f) return;
    SyncTransforms();
    if (dt != dampingDt_) UpdateDamping(dt);
    ApplyMoves(dt);
    RouseActivated();
    // Taken after the moves and before Bullet changes the velocities. Loose bodies had theirs
    // taken in ApplyMoves.
    for (BodyHandle* b : boundBodies_) b->preStepVelocity = b->rb->getLinearVelocity();
    // With zero substeps Bullet runs exactly one step of dt, without saving up time or
    // interpolating poses.
    bt_->world->stepSimulation(dt, 0, dt);
    ++steps_;
    EnforceConstraints();
    ProjectJoints();
    WriteBack();
    RestBodies();
    // Uses the forces of the step just made, so it has to come before the next one replaces them.
    CheckJointBreaks();
    // The member list is cleared and filled again, which keeps its memory from step to step. The
    // three searches add to the same list, and delivery comes last, when poses are written and
    // broken joints are out.
    std::vector<Found>& found = found_;
    found.clear();
    FindContacts(found);
    FindSweepContacts(found);
    FindLooseContacts(found);
    DiffAndDeliver(found);
}

}  // namespace engine
