#pragma once
#include "engine/core/Component.h"
#include "engine/core/math/Vector3.h"
#include "engine/nav/NavMesh.h"

namespace engine {

// Walks its object over the navigation mesh to a destination, steering around walls and other
// agents. The walk is simulated in the fixed step; the object follows it through its kinematic
// Rigidbody (MovePosition/MoveRotation) or, without one, its transform.
//
// A destination is planned in the next fixed step: until then pathPending is true and hasPath
// false. hasPath stays true while the agent walks and turns false when it arrives (within
// stoppingDistance), when its path is reset, or when the destination turns out unreachable.
// An agent off the mesh, or sent somewhere it cannot reach, writes one log line and stands still.
class NavMeshAgent final : public Behaviour {
public:
    float speed = 3.5f;              // top speed, units per second
    float angularSpeed = 120.0f;     // degrees per second when turning to face its way
    float acceleration = 8.0f;       // units per second squared, speeding up and braking
    float stoppingDistance = 0.0f;   // arrives this close to its destination
    float radius = 0.5f;             // keeps this far from other agents
    float height = 2.0f;
    float baseOffset = 0.0f;         // the object's pivot above the mesh surface
    bool updatePosition = true;      // the object follows the simulated position
    bool updateRotation = true;      // and turns to face where it goes
    int areaMask = NavMesh::AllAreas;

    // False (and a log line) when the target is not near the mesh or cannot be reached from here.
    bool SetDestination(Vector3 target);
    Vector3 destination() const;
    void set_destination(Vector3 target) { SetDestination(target); }

    bool isStopped() const { return isStopped_; }
    void set_isStopped(bool stopped) { isStopped_ = stopped; }  // brakes and holds; the path stays

    bool hasPath() const { return travel_ == Travel::Walking; }
    bool pathPending() const;
    NavMeshPathStatus pathStatus() const { return pathStatus_; }
    // Along the path to the destination; infinity while the path is pending, 0 without one.
    float remainingDistance() const;

    Vector3 velocity() const { return velocity_; }
    Vector3 desiredVelocity() const { return desiredVelocity_; }
    Vector3 nextPosition() const { return simulated_; }  // on the mesh, without baseOffset
    Vector3 steeringTarget() const { return steeringTarget_; }
    bool isOnNavMesh() const { return crowdIndex_ >= 0; }

    // Moves the agent to the mesh point nearest `newPosition` at once and clears its path; false
    // (and a log line) when no mesh lies there.
    bool Warp(Vector3 newPosition);
    void ResetPath();
    bool CalculatePath(Vector3 targetPosition, NavMeshPath& path) const;

    void OnEnable() override;
    void OnDisable() override;

    static void Register();

private:
    friend class NavWorld;
    enum class Travel { Idle, Planning, Walking };

    bool isStopped_ = false;
    Travel travel_ = Travel::Idle;
    NavMeshPathStatus pathStatus_ = NavMeshPathStatus::PathInvalid;
    int crowdIndex_ = -1;           // the agent's slot in the crowd; -1 off the mesh
    unsigned int targetPoly_ = 0;   // the polygon under the destination
    Vector3 destination_;           // on the mesh
    Vector3 requested_;             // as asked
    Vector3 simulated_;
    Vector3 velocity_;
    Vector3 desiredVelocity_;
    Vector3 steeringTarget_;
    Vector3 written_;               // where it last put its object
    bool placementTried_ = false;   // a placement failed at `placementAt_`, and was reported
    Vector3 placementAt_;
    bool destinationReported_ = false;
    bool noMeshReported_ = false;
};

}  // namespace engine
