#pragma once
// The Bullet objects behind one PhysicsWorld. Internal to engine/physics.
#include <memory>

#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/PhysicsWorld.h"

namespace engine {

// Sets Bullet's process-wide hooks: averaged friction and bounciness, and contact points that
// remember which compound child they touched. Idempotent.
void InstallBulletCallbacks();

// The compound child a wrapper stands for (child shapes carry their index + 1), or -1.
int CompoundChildOf(const btCollisionObjectWrapper* w);

// Layer matrix and ignored pairs are checked per step, so run-time changes apply at once.
class FilteringDispatcher final : public btCollisionDispatcher {
public:
    FilteringDispatcher(btCollisionConfiguration* config, const PhysicsWorld& world) : btCollisionDispatcher(config), world_(world) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsCollision(a, b) && world_.ObjectsMayTouch(a, b);
    }
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsResponse(a, b) && world_.ObjectsMayTouch(a, b);
    }

private:
    const PhysicsWorld& world_;
};

class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const PhysicsWorld& world) : world_(world) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return world_.BroadphaseAllows(static_cast<const btCollisionObject*>(a->m_clientObject),
                                       static_cast<const btCollisionObject*>(b->m_clientObject));
    }

private:
    const PhysicsWorld& world_;
};

struct PhysicsWorld::Bullet {
    explicit Bullet(const PhysicsWorld& w) : dispatcher(&config, w), filter(w) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
        // Static colliders are refreshed when they move, not every step.
        world->setForceUpdateAllAabbs(false);
    }
    ~Bullet() { world.reset(); }

    btDefaultCollisionConfiguration config;
    FilteringDispatcher dispatcher;
    PairFilter filter;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
};

}  // namespace engine
