// Contacts: which collider pairs touch after a step, what changed since the last one, and the
// callbacks that tell the game.
#include <algorithm>
#include <optional>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/internal/ObjectTable.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/internal/PhysicsBullet.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/LayerTrees.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// Solid colliders count as touching a little before they meet, like a contact offset.
constexpr float kContactOffset = 0.01f;

bool ContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int, int) {
    cp.m_index0 = CompoundChildOf(w0);
    cp.m_index1 = CompoundChildOf(w1);
    return false;
}

btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) { return (a->getFriction() + b->getFriction()) * 0.5f; }
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

// Ids here are known to name a C (serials are never reused), so no cast check is needed.
template <class C>
C* Live(ObjectId id) {
    return static_cast<C*>(detail::FindObject(id));
}

// What a moving collider's sweep may report: triggers it crosses (or, for a trigger, anything it
// crosses), never its own body, and only pairs the rules let touch. Everything that can be decided
// from the broadphase entry is decided before a shape test is made.
struct SweepCallback final : btCollisionWorld::ConvexResultCallback {
    SweepCallback(const CollisionRules& r, const ColliderHandle* self, const BodyHandle* body)
        : SweepCallback(r, self, body, self->go->layer()) {}
    SweepCallback(const CollisionRules& r, const ColliderHandle* self, const BodyHandle* body, int layer)
        : rules(r), self(self), body(body), selfLayer(layer) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Candidate(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }

    bool Candidate(const btCollisionObject* o) const {
        const int tag = o->getUserIndex();
        if (tag == kProxyNone || BodyOfObject(o) == body) return false;
        if (tag == kProxyBody && static_cast<const BodyHandle*>(o->getUserPointer())->solids.empty()) return false;  // placeholder
        if (!self->isTriggerNow && !(tag == kProxyCollider && static_cast<const ColliderHandle*>(o->getUserPointer())->isTriggerNow))
            return false;
        const int bits = o->getUserIndex2();
        if (bits < 0) return true;  // several colliders: decided one by one
        if ((bits & kFilterNoDetect) || !rules.LayersTouch(selfLayer, bits & 31)) return false;
        return self->listens || !(bits & kFilterSilent);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
        const int child = r.m_localShapeInfo && r.m_localShapeInfo->m_shapePart == -1 ? r.m_localShapeInfo->m_triangleIndex : -1;
        Hit(ColliderOf(r.m_hitCollisionObject, child));
        return m_closestHitFraction;  // every crossing counts, not only the first
    }

    void Hit(ColliderHandle* c) {
        if (c && c != self && (self->isTriggerNow || c->isTriggerNow) && rules.PairAllowed(self, c)) hits.push_back(c);
    }

    const CollisionRules& rules;
    const ColliderHandle* self;
    const BodyHandle* body;
    int selfLayer;
    std::vector<ColliderHandle*> hits;
};

// Broadphase entries and layer-tree members near a box that a sweep or overlap may report.
std::vector<btCollisionObject*> Candidates(btBroadphaseInterface& broadphase, LayerTrees& trees, const CollisionRules& rules,
                                           const SweepCallback& cb, const btVector3& lo, const btVector3& hi) {
    struct List final : btBroadphaseAabbCallback {
        explicit List(const SweepCallback& cb) : cb(cb) {}
        bool process(const btBroadphaseProxy* proxy) override {
            auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
            if (cb.Candidate(o)) found.push_back(o);
            return true;
        }
        const SweepCallback& cb;
        std::vector<btCollisionObject*> found;
    } list(cb);
    broadphase.aabbTest(lo, hi, list);
    if (!trees.empty()) {
        std::vector<ColliderHandle*> members;
        trees.Overlapping(rules.LayersTouching(cb.selfLayer), lo, hi, members);
        for (ColliderHandle* m : members)
            if (m != cb.self && cb.Candidate(m->object.get())) list.found.push_back(m->object.get());
    }
    return std::move(list.found);
}

bool HasMeshChild(const btCompoundShape* compound) {
    for (int i = 0; i < compound->getNumChildShapes(); ++i)
        if (!compound->getChildShape(i)->isConvex()) return true;
    return false;
}

// Bullet's convex cast stops within a millimetre of contact.
constexpr float kSweepTolerance = 0.001f;

// Whether a sphere moving along a straight line meets a convex shape: the path is a capsule, and
// a distance test tells without the penetration depth the cast would work out when they overlap.
bool CapsuleMeets(const btCapsuleShape& path, const btTransform& pathPose, const btConvexShape* shape, const btTransform& pose) {
    btGjkEpaSolver2::sResults r;
    const btVector3 guess = pose.getOrigin() - pathPose.getOrigin();
    if (!btGjkEpaSolver2::Distance(&path, pathPose, shape, pose, guess, r)) return true;  // the cores overlap
    return r.distance - path.getRadius() - shape->getMargin() < kSweepTolerance;
}

// One collider's sweep from one pose to another, tested candidate by candidate. A sphere's path is
// a capsule: one distance test each. Other shapes, and meshes, are left to Bullet's cast.
class Sweep {
public:
    Sweep(const btConvexShape* shape, const btTransform& from, const btTransform& to)
        : shape_(shape), from_(from), to_(to), sphere_(shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {}

    // A box the whole sweep lies in, turning included, as Bullet's own cast bounds it.
    void Bounds(btVector3& lo, btVector3& hi) const {
        const btVector3 a = from_.getOrigin(), c = to_.getOrigin();
        btVector3 near = a, far = a;
        near.setMin(c);
        far.setMax(c);
        float pad = kSweepTolerance;
        if (sphere_) {
            pad += static_cast<const btSphereShape*>(shape_)->getRadius();
            lo = near - btVector3(pad, pad, pad);
            hi = far + btVector3(pad, pad, pad);
            return;
        }
        btVector3 linear, angular;
        btTransformUtil::calculateVelocity(from_, to_, 1.0f, linear, angular);
        btTransform turn = btTransform::getIdentity();
        turn.setRotation(from_.getRotation());
        shape_->calculateTemporalAabb(turn, btVector3(0, 0, 0), angular, 1.0f, lo, hi);
        lo += near - btVector3(pad, pad, pad);
        hi += far + btVector3(pad, pad, pad);
    }

    void Test(btCollisionObject* o, SweepCallback& cb) {
        const btCollisionShape* shape = o->getCollisionShape();
        const btTransform& pose = o->getWorldTransform();
        if (!sphere_ || (!shape->isConvex() && !(shape->isCompound() && !HasMeshChild(static_cast<const btCompoundShape*>(shape))))) {
            btCollisionWorld::objectQuerySingle(shape_, from_, to_, o, shape, pose, cb, 0.0f);
        } else if (shape->isCompound()) {
            const auto* compound = static_cast<const btCompoundShape*>(shape);
            for (int i = 0; i < compound->getNumChildShapes(); ++i)
                if (Meets(static_cast<const btConvexShape*>(compound->getChildShape(i)), pose * compound->getChildTransform(i)))
                    cb.Hit(ColliderOf(o, i));
        } else if (Meets(static_cast<const btConvexShape*>(shape), pose)) {
            cb.Hit(ColliderOf(o, -1));
        }
    }

private:
    // The sphere's path as a capsule, made when a candidate first needs it.
    bool Meets(const btConvexShape* shape, const btTransform& pose) {
        if (!path_) {
            const btVector3 a = from_.getOrigin(), c = to_.getOrigin(), d = c - a;
            const float length = d.length();
            path_.emplace(static_cast<const btSphereShape*>(shape_)->getRadius(), length);
            pathPose_ = btTransform(shortestArcQuat(btVector3(1, 0, 0), d / length), (a + c) * 0.5f);
        }
        return CapsuleMeets(*path_, pathPose_, shape, pose);
    }

    const btConvexShape* shape_;
    btTransform from_, to_;
    bool sphere_;
    std::optional<btCapsuleShapeX> path_;
    btTransform pathPose_;
};

// Points of a fresh contact test between a loose trigger and one candidate, as a manifold would
// hold them after the step; only overlap counts for a trigger.
struct OverlapHits final : btCollisionWorld::ContactResultCallback {
    explicit OverlapHits(const btCollisionObject* self) : self(self) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int, const btCollisionObjectWrapper* w1, int,
                             int) override {
        if (cp.getDistance() > 0.0f) return 0;
        const btCollisionObjectWrapper* other = w0->getCollisionObject() == self ? w1 : w0;
        hits.push_back(ColliderOf(other->getCollisionObject(), CompoundChildOf(other)));
        return 0;
    }
    const btCollisionObject* self;
    std::vector<ColliderHandle*> hits;
};

}  // namespace

void InstallBulletCallbacks() {
    gContactAddedCallback = ContactAdded;
    gCalculateCombinedFrictionCallback = AverageFriction;
    gCalculateCombinedRestitutionCallback = AverageRestitution;
}

int CompoundChildOf(const btCollisionObjectWrapper* w) {
    for (; w; w = w->m_parent) {
        const int u = w->getCollisionShape()->getUserIndex();
        if (u >= 1) return u - 1;
    }
    return -1;
}

struct PhysicsWorld::Event {
    struct Point {
        Vector3 point, normal;  // normal toward collider a
        float separation;
    };
    bool enter = false;
    ContactKey key;
    uint32_t epochA = 0, epochB = 0;
    std::vector<Point> points;
    Vector3 velocityA, velocityB, impulseA;
};

void PhysicsWorld::FindContacts(std::vector<Found>& out) {
    btDispatcher& d = bt_->dispatcher;
    const int n = d.getNumManifolds();
    out.reserve(out.size() + static_cast<size_t>(n));
    auto add = [&](const ColliderHandle* c0, const ColliderHandle* c1, bool trigger, const btPersistentManifold* m) {
        const bool zeroFirst = c0->id < c1->id;
        Found f;
        f.key = ContactKey{zeroFirst ? c0->id : c1->id, zeroFirst ? c1->id : c0->id, trigger};
        f.ha = zeroFirst ? c0 : c1;
        f.hb = zeroFirst ? c1 : c0;
        f.manifold = m;
        f.aIsBody0 = zeroFirst;
        out.push_back(f);
    };
    const uint64_t rules = rules_.version() + filterChanges_;
    carrySleepers_ = rules == rulesSeen_;
    rulesSeen_ = rules;
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        const int count = m->getNumContacts();
        if (count == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        // Neither moved and no rule changed: last step's answer stands (see DiffAndDeliver).
        if (carrySleepers_ && !o0->isActive() && !o1->isActive()) continue;
        if (o0->getUserIndex() == kProxyNone || o1->getUserIndex() == kProxyNone) continue;
        const bool trigger = ((o0->getCollisionFlags() | o1->getCollisionFlags()) & btCollisionObject::CF_NO_CONTACT_RESPONSE) != 0;
        // A persistent manifold keeps a point that moved deeper along its normal, which is what a
        // body passing right through a thin trigger looks like. Triggers need no contact history,
        // so their points are dropped once read and the next step finds the overlap afresh.
        struct Forget {
            btPersistentManifold* m;
            bool on;
            ~Forget() {
                if (on) m->clearManifold();
            }
        } forget{m, trigger};
        // Bodies a joint keeps apart.
        if (!o0->checkCollideWith(o1) || !o1->checkCollideWith(o0)) continue;
        auto isDynamic = [](const btCollisionObject* o) {
            return o->getUserIndex() == kProxyBody && (!o->isStaticOrKinematicObject() || static_cast<const BodyHandle*>(o->getUserPointer())->resting);
        };
        const bool dynamic = isDynamic(o0) || isDynamic(o1);
        if (!trigger && !dynamic) continue;
        const float threshold = trigger ? 0.0f : kContactOffset;
        const int f0 = o0->getUserIndex2(), f1 = o1->getUserIndex2();
        if (f0 >= 0 && f1 >= 0) {
            // Nobody on either side would hear of it.
            if ((f0 & f1 & kFilterSilent) != 0) continue;
            // One collider on each side: one pair per manifold.
            int k = 0;
            while (k < count && m->getContactPoint(k).getDistance() > threshold) ++k;
            if (k == count || !rules_.ObjectsMayTouch(o0, o1)) continue;
            const ColliderHandle* c0 = ColliderOf(o0, -1);
            const ColliderHandle* c1 = ColliderOf(o1, -1);
            if (c0 && c1 && c0 != c1) add(c0, c1, trigger, m);
            continue;
        }
        const ColliderHandle *last0 = nullptr, *last1 = nullptr;
        for (int k = 0; k < count; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > threshold) continue;
            const ColliderHandle* c0 = ColliderOf(o0, pt.m_index0);
            const ColliderHandle* c1 = ColliderOf(o1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1 || (c0 == last0 && c1 == last1)) continue;
            if (!rules_.PairAllowed(c0, c1)) continue;
            last0 = c0;
            last1 = c1;
            add(c0, c1, trigger, m);
        }
    }
}

void PhysicsWorld::FindSweepContacts(std::vector<Found>& out) {
    for (BodyHandle* b : boundBodies_) {  // loose bodies sweep with their own contact test
        if (!b->sweeping) continue;
        b->sweeping = false;
        if (!b->owner->detectCollisions()) continue;  // nothing it meets may count
        // Moved to where it already was (a pinned bone, a mover at rest): no collider's path has a
        // length, and working out each collider's two poses would only say so.
        if (b->sweepFrom == b->sweepTo) continue;
        const btTransform local = btTransform(btQuaternion::getIdentity(), -b->com);
        auto sweep = [&](ColliderHandle* h) {
            if (!h->shape || !h->shape->isConvex()) return;
            const btTransform onBody = Then(local, h->localPose);
            const btTransform from = Then(b->sweepFrom, onBody), to = Then(b->sweepTo, onBody);
            if ((to.getOrigin() - from.getOrigin()).length2() < 1e-10f) return;
            SweepCallback cb(rules_, h, b);
            Sweep sweep(static_cast<const btConvexShape*>(h->shape.get()), from, to);
            btVector3 lo, hi;
            sweep.Bounds(lo, hi);
            for (btCollisionObject* o : Candidates(bt_->broadphase, looseTriggers_, rules_, cb, lo, hi)) sweep.Test(o, cb);
            AddTriggerFinds(h, cb.hits, out);
        };
        for (ColliderHandle* h : b->solids) sweep(h);
        for (ColliderHandle* h : b->triggers) sweep(h);
    }
}

void PhysicsWorld::FindLooseContacts(std::vector<Found>& out) {
    if (looseTriggers_.empty()) return;
    for (BodyHandle* b : bodies_) {
        if (!b->loose) continue;
        const bool moved = b->sweeping;
        b->sweeping = false;
        const btTransform local = btTransform(btQuaternion::getIdentity(), -b->com);
        for (ColliderHandle* h : b->Triggers()) {
            if (!h->treeLeaf) continue;
            // Layer and detection as this step's filter refresh left them (nothing has run since),
            // read from what is at hand rather than from its object and body.
            if (!h->detects) continue;
            btCollisionObject* self = h->object.get();
            SweepCallback cb(rules_, h, b, h->treeLayer);
            // What it overlaps after the step, as a manifold would hold it...
            btVector3 lo, hi;
            self->getCollisionShape()->getAabb(self->getWorldTransform(), lo, hi);
            std::optional<Sweep> sweep;
            if (moved && h->shape->isConvex()) {
                const btTransform onBody = Then(local, h->localPose);
                const btTransform from = Then(b->sweepFrom, onBody), to = Then(b->sweepTo, onBody);
                if ((to.getOrigin() - from.getOrigin()).length2() >= 1e-10f) sweep.emplace(static_cast<const btConvexShape*>(h->shape.get()), from, to);
            }
            btVector3 sweepLo = lo, sweepHi = hi;
            if (sweep) sweep->Bounds(sweepLo, sweepHi);
            sweepLo.setMin(lo);
            sweepHi.setMax(hi);
            for (btCollisionObject* o : Candidates(bt_->broadphase, looseTriggers_, rules_, cb, sweepLo, sweepHi)) {
                // ...and what it crossed on the way there.
                const size_t before = cb.hits.size();
                if (sweep) sweep->Test(o, cb);
                if (cb.hits.size() > before && !o->getCollisionShape()->isCompound()) continue;
                btVector3 olo, ohi;
                o->getCollisionShape()->getAabb(o->getWorldTransform(), olo, ohi);
                if (!TestAabbAgainstAabb2(lo, hi, olo, ohi)) continue;
                OverlapHits r(self);
                bt_->world->contactPairTest(self, o, r);
                for (ColliderHandle* c : r.hits) cb.Hit(c);
            }
            AddTriggerFinds(h, cb.hits, out);
        }
    }
}

void PhysicsWorld::AddTriggerFinds(const ColliderHandle* h, const std::vector<ColliderHandle*>& hits, std::vector<Found>& out) {
    for (const ColliderHandle* o : hits) {
        if (!h->listens && !o->listens) continue;
        const ObjectId ih = h->id, io = o->id;
        const bool selfFirst = ih < io;
        Found f;
        f.key = ContactKey{selfFirst ? ih : io, selfFirst ? io : ih, true};
        f.ha = selfFirst ? h : o;
        f.hb = selfFirst ? o : h;
        out.push_back(f);
    }
}

bool PhysicsWorld::Touching(const ContactKey& k) const { return std::binary_search(contacts_.begin(), contacts_.end(), k); }

void PhysicsWorld::PurgeContacts(ObjectId collider) {
    std::erase_if(contacts_, [&](const ContactKey& k) { return k.a == collider || k.b == collider; });
}

namespace {
Vector3 VelocityOf(const ColliderHandle* h, bool beforeStep) {
    if (!h || !h->body || !h->body->rb) return Vector3::zero;
    return FromBt(beforeStep ? h->body->preStepVelocity : h->body->rb->getLinearVelocity());
}
}  // namespace

namespace {
// The collider's simulation object does not move: asleep, at rest, or static.
bool Asleep(ObjectId collider) {
    const Collider* c = Live<Collider>(collider);
    if (!c) return false;
    const ColliderHandle* h = c->handle();
    if (h->object && (h->objectInWorld || h->treeLeaf)) return !h->object->isActive();
    return h->body && h->body->rb && h->body->inWorld && !h->body->loose && !h->body->rb->isActive();
}
}  // namespace

void PhysicsWorld::DiffAndDeliver(std::vector<Found>& found) {
    // One find per pair: a manifold's, which carries the contact points, before a sweep's. Most
    // pairs stay touching from step to step (a sleeping heap is thousands of them), so the finds
    // are matched to last step's contacts by hash and only what changed is sorted.
    auto pairOf = [](const ContactKey& k) { return (uint64_t(k.a.serial) << 32) | k.b.serial; };
    findSlots_.Reset(found.size());
    uniqueFinds_.clear();
    for (const Found& f : found) {
        auto [slot, fresh] = findSlots_.Insert(pairOf(f.key), static_cast<uint32_t>(uniqueFinds_.size()));
        if (fresh) {
            uniqueFinds_.push_back(f);
        } else if (f.manifold && !uniqueFinds_[slot].manifold) {
            uniqueFinds_[slot] = f;
        }
    }
    findKnown_.assign(uniqueFinds_.size(), 0);

    std::vector<Event> exits, enters;
    auto exitOf = [&](const ContactKey& k) {
        Event e;
        e.key = k;
        auto* ca = Live<Collider>(k.a);
        auto* cb = Live<Collider>(k.b);
        if (!ca || !cb) return;
        e.epochA = ca->handle()->epoch;
        e.epochB = cb->handle()->epoch;
        e.velocityA = VelocityOf(ca->handle(), false);
        e.velocityB = VelocityOf(cb->handle(), false);
        exits.push_back(std::move(e));
    };
    auto enterOf = [&](const Found& f) {
        Event e;
        e.enter = true;
        e.key = f.key;
        e.epochA = f.ha->epoch;
        e.epochB = f.hb->epoch;
        e.velocityA = VelocityOf(f.ha, true);
        e.velocityB = VelocityOf(f.hb, true);
        if (!f.key.trigger && f.manifold) {
            const btPersistentManifold* m = f.manifold;
            const btCollisionObject* oa = f.aIsBody0 ? m->getBody0() : m->getBody1();
            const btCollisionObject* ob = f.aIsBody0 ? m->getBody1() : m->getBody0();
            for (int k = 0; k < m->getNumContacts(); ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                if (pt.getDistance() > kContactOffset) continue;
                const int ia = f.aIsBody0 ? pt.m_index0 : pt.m_index1, ib = f.aIsBody0 ? pt.m_index1 : pt.m_index0;
                if (ColliderOf(oa, ia) != f.ha || ColliderOf(ob, ib) != f.hb) continue;
                // Bullet's normal points from body 1 to body 0.
                const Vector3 n = FromBt(pt.m_normalWorldOnB) * (f.aIsBody0 ? 1.0f : -1.0f);
                const Vector3 p = (FromBt(pt.getPositionWorldOnA()) + FromBt(pt.getPositionWorldOnB())) * 0.5f;
                e.points.push_back({p, n, pt.getDistance()});
                e.impulseA += n * pt.getAppliedImpulse();
            }
        }
        enters.push_back(std::move(e));
    };
    std::vector<ContactKey>& kept = keptContacts_;
    kept.clear();
    for (const ContactKey& k : contacts_) {
        if (const uint32_t slot = findSlots_.Find(pairOf(k)); slot != PairSlots::kNone) {
            kept.push_back(uniqueFinds_[slot].key);
            findKnown_[slot] = 1;
        } else if (carrySleepers_ && Asleep(k.a) && Asleep(k.b)) {
            kept.push_back(k);  // not looked at again: both sides sleep
        } else {
            exitOf(k);
        }
    }
    std::vector<const Found*> fresh;
    for (size_t i = 0; i < uniqueFinds_.size(); ++i)
        if (!findKnown_[i]) fresh.push_back(&uniqueFinds_[i]);
    std::sort(fresh.begin(), fresh.end(), [](const Found* x, const Found* y) { return x->key < y->key; });
    for (const Found* f : fresh) enterOf(*f);
    std::vector<ContactKey>& now = nextContacts_;
    now.clear();
    size_t i = 0, j = 0;
    while (i < kept.size() || j < fresh.size()) {
        if (j == fresh.size() || (i < kept.size() && kept[i] < fresh[j]->key)) {
            now.push_back(kept[i++]);
        } else {
            now.push_back(fresh[j++]->key);
        }
    }
    contacts_.swap(now);
    events_ += exits.size() + enters.size();
    for (const Event& e : exits) {
        Deliver(e, true);
        Deliver(e, false);
    }
    for (const Event& e : enters) {
        Deliver(e, true);
        Deliver(e, false);
    }
}

Rigidbody* PhysicsWorld::AttachedBody(const Collider* c) const {
    const ColliderHandle* h = c->handle();
    if (h->body) return h->body->owner;
    // With nothing queued, a registered collider without a body has none up its hierarchy either.
    if (h->wanted && !h->pending && pendingBodies_.empty()) return nullptr;
    return c->attachedRigidbody();
}

void PhysicsWorld::Deliver(const Event& e, bool sideA) {
    const ObjectId selfId = sideA ? e.key.a : e.key.b;
    const ObjectId otherId = sideA ? e.key.b : e.key.a;
    // A contact of this step reaches both sides, whatever the first side's callback then did to
    // the other collider (moved it through a portal, switched it off): both heard the same
    // touch. Only the receiving collider must still be the one that touched (same enable epoch),
    // and the other must still exist to be named.
    auto current = [&](Collider*& self, Collider*& other) {
        self = Live<Collider>(selfId);
        other = Live<Collider>(otherId);
        if (!self || !other || self->destroyed() || other->destroyed()) return false;
        const ColliderHandle* hs = self->handle();
        return hs->wanted && hs->epoch == (sideA ? e.epochA : e.epochB);
    };
    Collider *self = nullptr, *other = nullptr;
    if (!current(self, other)) return;

    std::vector<ObjectId> receivers;
    GameObject* go = self->gameObject();
    for (auto& c : go->components()) receivers.push_back(c->GetInstanceID());
    if (Rigidbody* body = AttachedBody(self); body && body->gameObject() != go)
        for (auto& c : body->gameObject()->components()) receivers.push_back(c->GetInstanceID());

    for (ObjectId id : receivers) {
        if (!current(self, other)) return;
        Component* comp = Live<Component>(id);
        if (!comp || comp->destroyed() || !comp->gameObject()->activeInHierarchy() || !comp->isEnabledForCallbacks()) continue;
        if (e.key.trigger) {
            if (e.enter) {
                CallGuarded(comp, "OnTriggerEnter", [&] { comp->OnTriggerEnter(other); });
            } else {
                CallGuarded(comp, "OnTriggerExit", [&] { comp->OnTriggerExit(other); });
            }
            continue;
        }
        Collision col;
        col.collider = other;
        col.rigidbody = AttachedBody(other);
        col.gameObject = col.rigidbody ? col.rigidbody->gameObject() : other->gameObject();
        col.transform = col.gameObject->transform();
        col.relativeVelocity = sideA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
        col.impulse = sideA ? e.impulseA : -e.impulseA;
        for (const Event::Point& p : e.points)
            col.contacts.push_back(ContactPoint{p.point, sideA ? p.normal : -p.normal, p.separation, self, other});
        if (e.enter) {
            CallGuarded(comp, "OnCollisionEnter", [&] { comp->OnCollisionEnter(col); });
        } else {
            CallGuarded(comp, "OnCollisionExit", [&] { comp->OnCollisionExit(col); });
        }
    }
}

}  // namespace engine
