#pragma once
// Which colliders may touch: the layer matrix, pairs ignored one by one, and bodies that detect no
// collisions. Internal to engine/physics.
#include <array>
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

class btCollisionObject;

namespace engine {

class Collider;
struct ColliderHandle;

class CollisionRules {
public:
    explicit CollisionRules(const std::array<uint32_t, 32>& layerMask) : layerMask_(layerMask) {}

    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    void IgnoreCollision(Collider* a, Collider* b, bool ignore);
    bool GetIgnoreCollision(const Collider* a, const Collider* b) const;

    uint32_t LayersTouching(int layer) const { return layerMask_[static_cast<std::size_t>(layer & 31)]; }
    bool LayersTouch(int a, int b) const { return ((layerMask_[static_cast<std::size_t>(a & 31)] >> (b & 31)) & 1u) != 0; }
    // Layers, ignored pairs, detectCollisions.
    bool PairAllowed(const ColliderHandle* a, const ColliderHandle* b) const;
    // The same for two simulation objects; a body of several colliders touches when any may.
    bool ObjectsMayTouch(const btCollisionObject* a, const btCollisionObject* b) const;
    // Whether the broadphase keeps the pair at all: only what cannot change without the object
    // being added again is decided here.
    bool BroadphaseAllows(const btCollisionObject* a, const btCollisionObject* b) const;
    // Bumped by every change of the layer matrix or the ignored pairs.
    uint64_t version() const { return version_; }

private:
    uint64_t version_ = 0;
    std::array<uint32_t, 32> layerMask_;
    std::set<std::pair<uint32_t, uint32_t>> ignoredPairs_;  // collider serials, smaller first
};

}  // namespace engine
