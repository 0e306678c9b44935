/*
 * Decides whether two colliders, or the two Bullet objects that stand for them, may touch. A pair
 * passes two gates: BroadphaseAllows judges it by body, trigger flag and ability to move, and
 * ObjectsMayTouch by layers, ignored pairs and detectCollisions. Edits to the matrix or the pair
 * set are read by the second gate, so they take effect without adding an object again. The pair
 * set and the ignoredPairs count on each handle must change together, because the count decides
 * whether the set is searched at all.
 */
#include "engine/physics/internal/CollisionRules.h"

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/internal/PhysicsInternal.h"

namespace engine {

namespace {
// Orders the two serials so that a pair has one key whichever way round it is given: 9 and 4
// become (4, 9), and so do 4 and 9.
std::pair<uint32_t, uint32_t> PairKey(const Collider* a, const Collider* b) {
    uint32_t x = a->GetInstanceID().serial, y = b->GetInstanceID().serial;
    return x < y ? std::make_pair(x, y) : std::make_pair(y, x);
}
}  // namespace

void CollisionRules::IgnoreLayerCollision(int a, int b, bool ignore) {
    // Checked before the shifts and the array access below, which are only defined for 0 to 31.
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        Debug::LogError("Physics.IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(a) + " and " + std::to_string(b));
        return;
    }
    ++version_;
    if (ignore) {
        // Both rows are written to keep the matrix symmetric: ignoring 3 and 5 clears bit 5 of row
        // 3 and bit 3 of row 5, so LayersTouch gives the same answer in either order.
        layerMask_[static_cast<size_t>(a)] &= ~(1u << b);
        layerMask_[static_cast<size_t>(b)] &= ~(1u << a);
    } else {
        layerMask_[static_cast<size_t>(a)] |= 1u << b;
        layerMask_[static_cast<size_t>(b)] |= 1u << a;
    }
}

bool CollisionRules::GetIgnoreLayerCollision(int a, int b) const {
    // LayersTouch masks its arguments with 31, so without this check layer 32 would answer for
    // layer 0.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return !LayersTouch(a, b);
}

void CollisionRules::IgnoreCollision(Collider* a, Collider* b, bool ignore) {
    if (!a || !b) {
        Debug::LogError("Physics.IgnoreCollision needs two colliders");
        return;
    }
    // Each collider counts its ignored pairs, so the pairs of all the others skip the lookup.
    ++version_;
    if (ignore) {
        // The counts move only when the set really changes. Ignoring the same pair twice counts
        // once, so a single later call with ignore false brings both back to where they were.
        if (ignoredPairs_.insert(PairKey(a, b)).second) {
            ++a->handle()->ignoredPairs;
            ++b->handle()->ignoredPairs;
        }
    } else if (ignoredPairs_.erase(PairKey(a, b))) {
        --a->handle()->ignoredPairs;
        --b->handle()->ignoredPairs;
    }
}

bool CollisionRules::GetIgnoreCollision(const Collider* a, const Collider* b) const {
    if (!a || !b) return false;
    return ignoredPairs_.count(PairKey(a, b)) != 0;
}

bool CollisionRules::PairAllowed(const ColliderHandle* a, const ColliderHandle* b) const {
    if (!LayersTouch(a->go->layer(), b->go->layer())) return false;
    if (a->body && !a->body->owner->detectCollisions()) return false;
    if (b->body && !b->body->owner->detectCollisions()) return false;
    // A stored pair is counted on both sides, so a zero on either one proves it is absent and
    // saves the search.
    if (a->ignoredPairs && b->ignoredPairs && ignoredPairs_.count(PairKey(a->owner, b->owner))) return false;
    return true;
}

namespace {
struct Side {
    const ColliderHandle* collider = nullptr;  // null for a body made of several colliders
    const BodyHandle* body = nullptr;
    bool known = false, trigger = false, dynamic = false, empty = false;
};

Side SideOf(const btCollisionObject* o) {
    Side s;
    switch (o->getUserIndex()) {
        case kProxyCollider: {
            auto* h = static_cast<const ColliderHandle*>(o->getUserPointer());
            s.known = true;
            s.collider = h;
            s.body = h->body;
            s.trigger = h->isTriggerNow;
            // A resting body counts as dynamic even while Bullet sees it as static or kinematic;
            // otherwise its pairs with static colliders would be refused.
            s.dynamic = !h->isTriggerNow && h->body && h->body->rb && (h->body->resting || !h->body->rb->isStaticOrKinematicObject());
            break;
        }
        case kProxyBody: {
            auto* b = static_cast<const BodyHandle*>(o->getUserPointer());
            s.known = true;
            s.body = b;
            s.empty = b->solids.empty();
            // With exactly one solid the body is judged as that collider; with several,
            // ObjectsMayTouch goes through the list.
            s.collider = b->solids.size() == 1 ? b->solids[0] : nullptr;
            s.dynamic = b->resting || !static_cast<const btRigidBody*>(o)->isStaticOrKinematicObject();
            break;
        }
        default: break;
    }
    return s;
}
}  // namespace

bool CollisionRules::BroadphaseAllows(const btCollisionObject* a, const btCollisionObject* b) const {
    Side sa = SideOf(a), sb = SideOf(b);
    if (!sa.known || !sb.known || sa.empty || sb.empty) return false;
    if (sa.body && sa.body == sb.body) return false;
    if (!sa.body && !sb.body) return false;
    // Two solids that cannot be moved by the simulation need no pair, such as a kinematic body
    // against a static wall. A trigger on either side keeps it.
    if (!sa.trigger && !sb.trigger && !sa.dynamic && !sb.dynamic) return false;
    return true;
}

bool CollisionRules::ObjectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const {
    // Called for every pair every step: single colliders are decided from the cached bits alone.
    const int fa = a->getUserIndex2(), fb = b->getUserIndex2();
    // A negative index means there are no cached bits, and the pair takes the longer way below.
    // Otherwise the low five bits are the layer.
    if (fa >= 0 && fb >= 0) {
        if ((fa | fb) & kFilterNoDetect) return false;
        if (!LayersTouch(fa & 31, fb & 31)) return false;
        if (ignoredPairs_.empty()) return true;
        const ColliderHandle* ca = ColliderOf(a, -1);
        const ColliderHandle* cb = ColliderOf(b, -1);
        if (ca && cb && (ca->ignoredPairs == 0 || cb->ignoredPairs == 0)) return true;
    }
    Side sa = SideOf(a), sb = SideOf(b);
    if (!sa.known || !sb.known) return false;
    if (sa.collider && sb.collider) return PairAllowed(sa.collider, sb.collider);
    auto list = [](const Side& s) {
        return s.collider ? std::vector<const ColliderHandle*>{s.collider}
                          : std::vector<const ColliderHandle*>(s.body->solids.begin(), s.body->solids.end());
    };
    // One allowed combination is enough: bodies of 3 and 4 solids take at most 12 checks, and a
    // body without solids never touches.
    for (const ColliderHandle* x : list(sa))
        for (const ColliderHandle* y : list(sb))
            if (PairAllowed(x, y)) return true;
    return false;
}

}  // namespace engine
