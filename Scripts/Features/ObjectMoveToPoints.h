#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Transform;
}

namespace zorvan {

class NavMeshPuppet;
class ObjectPoints;

// A patrol over a route: moves its own object from point to point, pausing at each, or hands
// the points one by one to a guard while the guard is calm.
class ObjectMoveToPoints : public engine::Behaviour {
public:
    engine::Ref<ObjectPoints> points;
    bool isActive = false;
    bool pauseOnReachDestination = false;
    float timeout = 0.0f;
    engine::Ref<NavMeshPuppet> enemy;
    engine::Ref<engine::Transform> destination;

    static constexpr float kSpeed = 2.0f;
    static constexpr float kReach = 0.1f;

    int pointIndex() const { return currentPoint; }

    void Start() override;
    void FixedUpdate() override;

    static void Register();

private:
    void MoveSelf();
    void SteerGuard();
    void Advance();
    bool warnedShortRoute_ = false;
    int currentPoint = 1;
};

}  // namespace zorvan
