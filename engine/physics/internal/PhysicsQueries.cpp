// Ray casts and overlap tests against the simulation, and the Physics facade.
#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/internal/PhysicsBullet.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Caps the ray so that an infinite maxDistance still gives a finite end point. Hit fractions are
// relative to the capped length, so with maxDistance at infinity a fraction of 0.25 means 25000
// units.
constexpr float kLongestRay = 1e5f;

// Applied twice in each query: AcceptObject drops whole simulation objects before any exact test,
// then Accept judges the one collider that was really hit.
struct QueryFilter {
    int layerMask;
    bool triggers;

    bool Accept(const ColliderHandle* c) const {
        // Null arrives here when a hit could not be matched to a collider. The wanted test has to
        // precede the next line, because go is only set once the collider is enabled.
        if (!c || !c->wanted) return false;
        const int layer = c->go->layer();
        // The mask is shifted as unsigned so that a negative mask such as -1 (all layers) works.
        // Mask 5 is binary 101: layer 2 gives 5 >> 2 = 1 and passes, layer 1 gives 2, whose low
        // bit is 0, and fails.
        if (((static_cast<unsigned>(layerMask) >> layer) & 1u) == 0) return false;
        if (!triggers && c->isTriggerNow) return false;
        // A collider without a body has no detection switch to ask and passes.
        return !(c->body && !c->body->owner->detectCollisions());
    }
    bool AcceptObject(const btCollisionObject* o) const {
        switch (o->getUserIndex()) {
            case kProxyCollider: return Accept(static_cast<const ColliderHandle*>(o->getUserPointer()));
            case kProxyBody:
                // One acceptable solid lets the whole body through. With solids on layers 0 and 3
                // and mask 8 the body is tested, and a hit on the layer 0 solid is then dropped by
                // Accept in the callback.
                for (const ColliderHandle* c : static_cast<const BodyHandle*>(o->getUserPointer())->solids)
                    if (Accept(c)) return true;
                return false;
            default: return false;
        }
    }
};

// One crossing of the ray: fraction runs from 0 at its start to 1 at its end, and the normal is
// already in world space.
struct RayHitRecord {
    ColliderHandle* collider;
    float fraction;
    btVector3 normal;
};

// The child a ray hit on a body: Bullet names convex children but not triangle-mesh ones.
ColliderHandle* RayChild(const btCollisionObject* o, const btCollisionWorld::LocalShapeInfo* info,
                         const btVector3& from, const btVector3& to, float fraction) {
    // For a convex compound child Bullet reports shape part -1 and puts the child index in the
    // triangle index, which ColliderOf takes directly. For a triangle mesh the two numbers name a
    // part and a triangle, so they must not be used as a child index.
    if (!info || info->m_shapePart == -1) return ColliderOf(o, info ? info->m_triangleIndex : -1);
    if (o->getUserIndex() != kProxyBody) return ColliderOf(o, -1);
    const auto* b = static_cast<const BodyHandle*>(o->getUserPointer());
    if (!b->usesCompound) return ColliderOf(o, -1);
    // Cast again against each mesh child; the one hit at this fraction is it.
    const btCompoundShape* compound = b->compound.get();
    // Children of the compound and entries of solids share one order, so the index i found here
    // also picks the collider.
    for (int i = 0; i < compound->getNumChildShapes(); ++i) {
        const btCollisionShape* child = compound->getChildShape(i);
        if (child->isConvex()) continue;
        // A new probe for each child, so that the closest hit on one child cannot shorten the ray
        // cast at the next.
        btCollisionWorld::ClosestRayResultCallback probe(from, to);
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to),
                                        const_cast<btCollisionObject*>(o), child, o->getWorldTransform() * compound->getChildTransform(i),
                                        probe);
        // Fractions are compared with a tolerance, as the second cast need not reproduce the first
        // one to the last bit.
        if (probe.hasHit() && std::fabs(probe.m_closestHitFraction - fraction) < 1e-4f) return b->solids[static_cast<size_t>(i)];
    }
    // The callback's filter rejects null, so an unmatched hit is dropped.
    return nullptr;
}

// Serves both ray queries. With all unset, hits holds at most the nearest record; with all set it
// gathers every accepted crossing, unsorted and with repeats. The filter is held by reference and
// must outlive the callback.
struct RayCallback final : btCollisionWorld::RayResultCallback {
    RayCallback(const QueryFilter& f, bool all, btVector3 from, btVector3 to) : filter(f), all(all), from(from), to(to) {
        // Triangles seen from behind are not hit, so a ray starting inside a closed,
        // outward-facing mesh passes out through it.
        m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    }
    // Replaces Bullet's own group and mask test, so queries go by the layer mask alone and not by
    // the collision groups of the simulation.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return filter.AcceptObject(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        ColliderHandle* c = RayChild(r.m_collisionObject, r.m_localShapeInfo, from, to, r.m_hitFraction);
        // Returning the unchanged fraction leaves the ray at its present length, so a rejected
        // collider does not hide what lies behind it.
        if (!filter.Accept(c)) return m_closestHitFraction;
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // The closest fraction is never lowered in this mode, so Bullet goes on reporting hits
        // along the whole ray.
        if (all) {
            hits.push_back({c, r.m_hitFraction, n});
            return m_closestHitFraction;
        }
        // Bullet only reports hits nearer than m_closestHitFraction, so a new one can replace the
        // old without a comparison.
        if (hits.empty()) hits.push_back({c, r.m_hitFraction, n});
        else hits[0] = {c, r.m_hitFraction, n};
        m_collisionObject = r.m_collisionObject;
        // Shortens the ray for everything tested after this, including the loose triggers that are
        // cast with the same callback.
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
    const QueryFilter& filter;
    bool all;
    btVector3 from, to;
    std::vector<RayHitRecord> hits;
};

// Collects the colliders touching the probe. It is called once per contact point, so found may
// hold a collider several times until OverlapSphere removes the repeats.
struct OverlapCallback final : btCollisionWorld::ContactResultCallback {
    OverlapCallback(const QueryFilter& f, const btCollisionObject* probe) : filter(f), probe(probe) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return o != probe && filter.AcceptObject(o);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int,
                             int) override {
        // The probe may be on either side of the pair, so the other side is found by comparison.
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == probe ? w1 : w0;
        // Distance is negative for penetration and positive for a gap. A gap of 0.00005 still
        // counts as touching, one of 0.01 does not.
        if (cp.getDistance() > 1e-4f) return 0;
        ColliderHandle* c = ColliderOf(other->getCollisionObject(), CompoundChildOf(other));
        if (filter.Accept(c)) found.push_back(c);
        return 0;
    }
    const QueryFilter& filter;
    const btCollisionObject* probe;
    std::vector<ColliderHandle*> found;
};

// Loose triggers are not in Bullet's broadphase; rays and probes meet them one by one.
void RayThroughLoose(LayerTrees& trees, const QueryFilter& f, const btVector3& from, const btVector3& to, RayCallback& cb) {
    if (!f.triggers || trees.empty()) return;
    std::vector<ColliderHandle*> members;
    // The trees only narrow the choice down; the cast below decides whether the shape is really
    // hit.
    trees.AlongRay(static_cast<uint32_t>(f.layerMask), from, to, members);
    for (ColliderHandle* m : members) {
        btCollisionObject* o = m->object.get();
        // rayTestSingle does not ask needsCollision, so the object filter has to be applied by
        // hand.
        if (!f.AcceptObject(o)) continue;
        // The callback still carries the result of the world cast. In nearest mode, after a world
        // hit at 0.4, a trigger at 0.6 is ignored and one at 0.2 takes its place.
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), o,
                                        o->getCollisionShape(), o->getWorldTransform(), cb);
    }
}

// The length must be the capped one that placed the ray's end, not the caller's maxDistance, or
// distance and point come out wrong.
RaycastHit ToHit(const RayHitRecord& r, const Ray& ray, float length) {
    RaycastHit hit;
    hit.distance = r.fraction * length;
    hit.point = ray.GetPoint(hit.distance);
    hit.normal = FromBt(r.normal).normalized();
    hit.collider = r.collider->owner;
    hit.rigidbody = r.collider->body ? r.collider->body->owner : nullptr;
    return hit;
}

bool UsableRay(const Ray& ray, float maxDistance) {
    // A NaN maxDistance fails the comparison and is refused. Infinity passes, since the callers
    // cap it.
    return Finite(ray.origin) && Finite(ray.direction) && ray.direction.sqrMagnitude() > 1e-12f && maxDistance > 0.0f;
}

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    // Applies queued registrations and rebuilds first, so the ray meets colliders as they are now
    // and not as they were at the last step.
    Flush();
    if (!UsableRay(ray, maxDistance)) return false;
    const float length = std::min(maxDistance, kLongestRay);
    const btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
    QueryFilter f{layerMask, triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers : triggers == QueryTriggerInteraction::Collide};
    RayCallback cb(f, false, from, to);
    bt_->world->rayTest(from, to, cb);
    RayThroughLoose(looseTriggers_, f, from, to, cb);
    if (cb.hits.empty()) return false;
    // Written only on success; after a miss the caller's struct keeps its old contents.
    if (hit) *hit = ToHit(cb.hits[0], ray, length);
    return true;
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    Flush();
    std::vector<RaycastHit> out;
    if (!UsableRay(ray, maxDistance)) return out;
    const float length = std::min(maxDistance, kLongestRay);
    const btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
    QueryFilter f{layerMask, triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers : triggers == QueryTriggerInteraction::Collide};
    RayCallback cb(f, true, from, to);
    bt_->world->rayTest(from, to, cb);
    RayThroughLoose(looseTriggers_, f, from, to, cb);
    // One hit per collider (a mesh can be crossed several times), nearest first; ties by id.
    auto& hits = cb.hits;
    // Grouping by collider with the nearest crossing first lets unique keep the right record. If A
    // has the lower id, A 0.5, B 0.3, A 0.2 becomes A 0.2, A 0.5, B 0.3, and then A 0.2, B 0.3.
    std::sort(hits.begin(), hits.end(), [](const RayHitRecord& a, const RayHitRecord& b) {
        if (a.collider != b.collider) return a.collider->owner->GetInstanceID() < b.collider->owner->GetInstanceID();
        return a.fraction < b.fraction;
    });
    hits.erase(std::unique(hits.begin(), hits.end(), [](const RayHitRecord& a, const RayHitRecord& b) { return a.collider == b.collider; }),
               hits.end());
    // Must be stable: that is what keeps colliders at equal fractions in the id order of the first
    // sort.
    std::stable_sort(hits.begin(), hits.end(), [](const RayHitRecord& a, const RayHitRecord& b) { return a.fraction < b.fraction; });
    for (const RayHitRecord& r : hits) out.push_back(ToHit(r, ray, length));
    return out;
}

std::vector<Collider*> PhysicsWorld::OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction triggers,
                                                   bool firstOnly) {
    Flush();
    std::vector<Collider*> out;
    if (!Finite(center) || !Finite(radius) || radius < 0.0f) return out;
    // A zero radius is allowed and raised to a tiny sphere, so it works as a point test.
    btSphereShape sphere(std::max(radius, 1e-4f));
    // Lives on the stack for this call and is never added to the world, so the simulation does not
    // react to it.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(center)));
    QueryFilter f{layerMask, triggers == QueryTriggerInteraction::UseGlobal ? queriesHitTriggers : triggers == QueryTriggerInteraction::Collide};
    OverlapCallback cb(f, &probe);
    bt_->world->contactTest(&probe, cb);
    if (f.triggers && !looseTriggers_.empty()) {
        btVector3 lo, hi;
        sphere.getAabb(probe.getWorldTransform(), lo, hi);
        std::vector<ColliderHandle*> members;
        looseTriggers_.Overlapping(static_cast<uint32_t>(layerMask), lo, hi, members);
        // contactPairTest skips needsCollision, hence the explicit filter, as with loose triggers
        // on a ray.
        for (ColliderHandle* m : members)
            if (f.AcceptObject(m->object.get())) bt_->world->contactPairTest(&probe, m->object.get(), cb);
    }
    auto& found = cb.found;
    // Sorting by id brings repeats together for unique and makes the result independent of the
    // order in which Bullet found the contacts.
    std::sort(found.begin(), found.end(),
              [](const ColliderHandle* a, const ColliderHandle* b) { return a->owner->GetInstanceID() < b->owner->GetInstanceID(); });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    for (ColliderHandle* h : found) {
        out.push_back(h->owner);
        // Shortens only the returned list; the search above has already run in full.
        if (firstOnly) break;
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Facade

Transform* RaycastHit::transform() const {
    // The body wins over the collider, so a hit on a child collider of a compound body yields the
    // body's transform. gameObject() follows the same rule.
    if (rigidbody) return rigidbody->transform();
    return collider ? collider->transform() : nullptr;
}

GameObject* RaycastHit::gameObject() const {
    if (rigidbody) return rigidbody->gameObject();
    return collider ? collider->gameObject() : nullptr;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit* hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    return Raycast(Ray(origin, direction), hit, maxDistance, layerMask, triggers);
}

bool Physics::Raycast(const Ray& ray, RaycastHit* hit, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Of();
    // Without a world every query reports nothing, and hit is left untouched.
    return w && w->Raycast(ray, hit, maxDistance, layerMask, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Ray& ray, float maxDistance, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Of();
    return w ? w->RaycastAll(ray, maxDistance, layerMask, triggers) : std::vector<RaycastHit>{};
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Of();
    return w ? w->OverlapSphere(center, radius, layerMask, triggers) : std::vector<Collider*>{};
}

bool Physics::CheckSphere(Vector3 center, float radius, int layerMask, QueryTriggerInteraction triggers) {
    PhysicsWorld* w = PhysicsWorld::Of();
    return w && !w->OverlapSphere(center, radius, layerMask, triggers, true).empty();
}

void Physics::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Without a world the setting is dropped, not remembered for a later one; the other setters
    // here behave alike.
    if (PhysicsWorld* w = PhysicsWorld::Of()) w->IgnoreLayerCollision(a, b, ignore);
}

bool Physics::GetIgnoreLayerCollision(int a, int b) {
    PhysicsWorld* w = PhysicsWorld::Of();
    return w && w->GetIgnoreLayerCollision(a, b);
}

void Physics::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (PhysicsWorld* w = PhysicsWorld::Of()) w->IgnoreCollision(a, b, ignore);
}

bool Physics::GetIgnoreCollision(Collider* a, Collider* b) {
    PhysicsWorld* w = PhysicsWorld::Of();
    return w && w->GetIgnoreCollision(a, b);
}

Vector3 Physics::gravity() {
    PhysicsWorld* w = PhysicsWorld::Of();
    // With no world to ask, callers get this default instead of zero.
    return w ? w->gravity() : Vector3(0.0f, -9.81f, 0.0f);
}

void Physics::set_gravity(Vector3 g) {
    if (PhysicsWorld* w = PhysicsWorld::Of()) w->set_gravity(g);
}

bool Physics::queriesHitTriggers() {
    PhysicsWorld* w = PhysicsWorld::Of();
    return !w || w->queriesHitTriggers;
}

void Physics::set_queriesHitTriggers(bool hit) {
    if (PhysicsWorld* w = PhysicsWorld::Of()) w->queriesHitTriggers = hit;
}

void Physics::SyncTransforms() {
    if (PhysicsWorld* w = PhysicsWorld::Of()) w->SyncTransforms();
}

}  // namespace engine
