#pragma once
// Triggers of kinematic bodies that have no solid collider (shots, mostly) are kept out of Bullet's
// broadphase: it would visit every shot near a shot each step, and shots that leave one portal all
// share one line. They sit in one tree per layer instead, and every query visits only the trees of
// the layers it may touch. A tree nobody asks about is not kept up to date: moves are noted, and
// applied when a query needs that layer. Internal to engine/physics.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include <LinearMath/btVector3.h>

struct btDbvt;

namespace engine {

struct ColliderHandle;

class LayerTrees {
public:
    LayerTrees();
    ~LayerTrees();
    LayerTrees(const LayerTrees&) = delete;
    LayerTrees& operator=(const LayerTrees&) = delete;

    // Puts the trigger's object in, or notes a move (`motion` is the step's, so the box can run
    // ahead of a steady mover) or a change of layer.
    void Place(ColliderHandle* h, int layer, const btVector3& motion);
    void Remove(ColliderHandle* h);
    // Forgets every member; the handles' leaves are cleared by the caller.
    void Clear();
    bool empty() const { return members_ == 0; }

    // Members on a layer of `layers` (bit i: layer i) whose box overlaps [lo, hi], or the ray.
    void Overlapping(uint32_t layers, const btVector3& lo, const btVector3& hi, std::vector<ColliderHandle*>& out);
    void AlongRay(uint32_t layers, const btVector3& from, const btVector3& to, std::vector<ColliderHandle*>& out);

private:
    struct Layer {
        std::unique_ptr<btDbvt> tree;
        std::vector<ColliderHandle*> moved;  // members whose box is out of date
    };
    Layer* Ready(size_t layer);

    std::array<Layer, 32> layers_;
    uint32_t occupied_ = 0;  // bit i: layer i's tree has members
    size_t members_ = 0;
};

}  // namespace engine
