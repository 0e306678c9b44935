/*
 * Keeps a bounding-box tree per layer and answers box and ray queries with the handles whose
 * leaves are met. Place inserts a handle or queues its move, and Ready works off a layer's queue
 * just before a query reads that tree. Each handle carries its own leaf, layer and queue position,
 * so removal needs no search, but these must stay in step with the layer's tree and queue. Results
 * are candidates by enlarged box, not exact shape hits.
 */
#include "engine/physics/internal/LayerTrees.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>

#include "engine/physics/internal/PhysicsInternal.h"

namespace engine {

namespace {
// Boxes are kept a little larger than the shape, like Bullet's own, and stretched four steps along
// a steady motion, so most moves cost nothing; a jump (a teleport) is not a motion to follow.
constexpr float kBoxMargin = 0.05f;
// Counted in steps: a motion of 0.2 along x stretches the box 0.8 ahead.
constexpr float kLookahead = 4.0f;
constexpr float kLongestStride = 1.0f;
// Tree passes after each batch of moves: shots inserted one after another along a line would
// otherwise leave a tree as deep as a list.
constexpr int kRebalancePercent = 10;

btDbvtVolume BoxOf(const ColliderHandle* h) {
    btVector3 lo, hi;
    h->object->getCollisionShape()->getAabb(h->object->getWorldTransform(), lo, hi);
    return btDbvtVolume::FromMM(lo, hi);
}

// Appends to the caller's vector without clearing it, so results from several layers add up.
struct Collect final : btDbvt::ICollide {
    explicit Collect(std::vector<ColliderHandle*>& out) : out(out) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(static_cast<ColliderHandle*>(leaf->data)); }
    std::vector<ColliderHandle*>& out;
};
}  // namespace

LayerTrees::LayerTrees() = default;
LayerTrees::~LayerTrees() = default;

void LayerTrees::Place(ColliderHandle* h, int layer, const btVector3& motion) {
    layer &= 31;
    if (h->treeLeaf && h->treeLayer == layer) {
        // Compared squared to avoid a root. A stride of 1 or longer is stored as zero, so the box
        // is not stretched along a jump.
        h->treeMotion = motion.length2() < kLongestStride * kLongestStride ? motion : btVector3(0, 0, 0);
        // treeMovedAt is the handle's index in the queue, or -1. A second move before a query only
        // replaces the motion; the pose is read when the queue is applied.
        if (h->treeMovedAt < 0) {
            auto& moved = layers_[static_cast<size_t>(layer)].moved;
            h->treeMovedAt = static_cast<int>(moved.size());
            moved.push_back(h);
        }
        return;
    }
    // Must come before treeLayer is overwritten, since Remove finds the old tree through it. It
    // does nothing for a handle that is in no tree.
    Remove(h);
    Layer& l = layers_[static_cast<size_t>(layer)];
    if (!l.tree) l.tree = std::make_unique<btDbvt>();
    btDbvtVolume box = BoxOf(h);
    box.Expand(btVector3(kBoxMargin, kBoxMargin, kBoxMargin));
    h->treeLeaf = l.tree->insert(box, h);
    h->treeLayer = layer;
    occupied_ |= 1u << layer;
    h->treeMotion = btVector3(0, 0, 0);
    ++members_;
}

void LayerTrees::Remove(ColliderHandle* h) {
    if (!h->treeLeaf) return;
    Layer& l = layers_[static_cast<size_t>(h->treeLayer)];
    if (h->treeMovedAt >= 0) {
        // Swap-remove from the moved list.
        ColliderHandle* last = l.moved.back();
        // Removing A from [A, B, C] leaves [C, B], with C now at index 0. If the handle is itself
        // the last entry, it is given its own index back, which is why -1 is written afterwards.
        l.moved[static_cast<size_t>(h->treeMovedAt)] = last;
        last->treeMovedAt = h->treeMovedAt;
        l.moved.pop_back();
        h->treeMovedAt = -1;
    }
    l.tree->remove(h->treeLeaf);
    if (l.tree->empty()) occupied_ &= ~(1u << h->treeLayer);
    h->treeLeaf = nullptr;
    h->treeLayer = -1;
    --members_;
}

// Leaves die with their trees, so treeLeaf must be nulled before the next Place or Remove, which
// both take a non-null leaf as a living one.
void LayerTrees::Clear() {
    for (Layer& l : layers_) {
        l.tree.reset();
        for (ColliderHandle* h : l.moved) h->treeMovedAt = -1;
        l.moved.clear();
    }
    members_ = 0;
    occupied_ = 0;
}

LayerTrees::Layer* LayerTrees::Ready(size_t layer) {
    Layer& l = layers_[layer];
    if (!l.moved.empty()) {
        for (ColliderHandle* h : l.moved) {
            btDbvtVolume box = BoxOf(h);
            // Bullet leaves the tree alone while the stored box still contains the fresh one; only
            // then is a move nearly free.
            l.tree->update(h->treeLeaf, box, h->treeMotion * kLookahead, kBoxMargin);
            h->treeMovedAt = -1;
        }
        l.moved.clear();
        // 250 leaves give 1 + 25 = 26 passes; the 1 keeps trees of under ten leaves from getting
        // none.
        l.tree->optimizeIncremental(1 + l.tree->m_leaves * kRebalancePercent / 100);
    }
    return &l;
}

void LayerTrees::Overlapping(uint32_t layers, const btVector3& lo, const btVector3& hi, std::vector<ColliderHandle*>& out) {
    // Drops layers without members, whose tree may never have been created, so the loop can use
    // the pointer unchecked.
    layers &= occupied_;
    if (layers == 0) return;
    const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
    Collect collect(out);
    for (size_t i = 0; i < layers_.size(); ++i)
        if ((layers >> i) & 1u) {
            Layer* l = Ready(i);
            l->tree->collideTV(l->tree->m_root, box, collect);
        }
}

// Tests the segment between the two points, not an endless ray. Handles arrive in tree order, not
// by distance.
void LayerTrees::AlongRay(uint32_t layers, const btVector3& from, const btVector3& to, std::vector<ColliderHandle*>& out) {
    layers &= occupied_;
    if (layers == 0) return;
    Collect collect(out);
    for (size_t i = 0; i < layers_.size(); ++i)
        if ((layers >> i) & 1u) btDbvt::rayTest(Ready(i)->tree->m_root, from, to, collect);
}

}  // namespace engine
