#pragma once
// The Bullet objects behind one PhysicsWorld. Internal to engine/physics.
#include <functional>
#include <memory>

#include "engine/physics/internal/CollisionRules.h"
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
    FilteringDispatcher(btCollisionConfiguration* config, const CollisionRules& rules) : btCollisionDispatcher(config), rules_(rules) {}
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsCollision(a, b) && rules_.ObjectsMayTouch(a, b);
    }
    bool needsResponse(const btCollisionObject* a, const btCollisionObject* b) override {
        return btCollisionDispatcher::needsResponse(a, b) && rules_.ObjectsMayTouch(a, b);
    }

private:
    const CollisionRules& rules_;
};

class PairFilter final : public btOverlapFilterCallback {
public:
    explicit PairFilter(const CollisionRules& rules) : rules_(rules) {}
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        return rules_.BroadphaseAllows(static_cast<const btCollisionObject*>(a->m_clientObject),
                                       static_cast<const btCollisionObject*>(b->m_clientObject));
    }

private:
    const CollisionRules& rules_;
};

// Bullet's world with one hook between finding contacts and making islands: bodies at rest on
// their own are woken there by what moves into them, so the solver meets them as the bodies they are.
class BridgeWorld final : public btDiscreteDynamicsWorld {
public:
    BridgeWorld(btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c, std::function<void()> beforeIslands)
        : btDiscreteDynamicsWorld(d, b, s, c), beforeIslands_(std::move(beforeIslands)) {}
    void calculateSimulationIslands() override {
        beforeIslands_();
        btDiscreteDynamicsWorld::calculateSimulationIslands();
    }

private:
    std::function<void()> beforeIslands_;
};

struct PhysicsWorld::Bullet {
    // `config` holds Bullet's pools of contact manifolds and pair algorithms; making them is
    // most of the cost of a fresh world, so the caller keeps one for every world it makes.
    Bullet(btDefaultCollisionConfiguration& config, const CollisionRules& rules, std::function<void()> beforeIslands)
        : dispatcher(&config, rules), filter(rules) {
        broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
        world = std::make_unique<BridgeWorld>(&dispatcher, &broadphase, &solver, &config, std::move(beforeIslands));
        // Static colliders are refreshed when they move, not every step.
        world->setForceUpdateAllAabbs(false);
    }
    ~Bullet() { world.reset(); }

    FilteringDispatcher dispatcher;
    PairFilter filter;
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
};

}  // namespace engine
