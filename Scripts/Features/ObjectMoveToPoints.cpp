/*
 * Walks a looping route of saved points in one of two ways on each physics step. Without an enemy
 * the object moves its own transform; with one it only places a destination marker and lets the
 * guard walk there. Both share the current point index and the timeout, which serves as the pause
 * between points.
 */
#include "Scripts/Features/ObjectMoveToPoints.h"

#include <string>

#include "Scripts/Features/ObjectPoints.h"
#include "Scripts/HiveAI.h"
#include "Scripts/NavMeshPuppet.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

// Only reports a short route; FixedUpdate makes the same test itself and does nothing.
void ObjectMoveToPoints::Start() {
    const size_t count = points ? points->savedPositions.size() : 0;
    if (count < 2) {
        warnedShortRoute_ = true;
        Debug::LogWarning("ObjectMoveToPoints on \"" + gameObject()->name + "\": the route has " + std::to_string(count) +
                          " point" + (count == 1 ? "" : "s") + " (a patrol needs two); it stays where it is");
    }
}

void ObjectMoveToPoints::FixedUpdate() {
    if (!points || points->savedPositions.size() < 2) return;
    // The list may have become shorter since the last step, so an index past its end starts over.
    if (currentPoint >= static_cast<int>(points->savedPositions.size())) currentPoint = 0;
    // An assigned enemy is steered whether or not isActive is set. With neither, SteerGuard
    // returns at once and nothing moves.
    if (isActive && !enemy) {
        MoveSelf();
    } else {
        SteerGuard();
    }
}

void ObjectMoveToPoints::MoveSelf() {
    const Vector3 goal = points->savedPositions[static_cast<size_t>(currentPoint)];
    const Vector3 at = transform()->position();
    if (Vector3::Distance(at, goal) > kReach) {
        transform()->set_position(Vector3::MoveTowards(at, goal, kSpeed * Time::fixedDeltaTime()));
        // Refilled on every travelling step, so the countdown really begins on arrival and lasts 3
        // seconds.
        timeout = 3.0f;
        return;
    }
    timeout -= Time::fixedDeltaTime();
    // Without pauseOnReachDestination the object stays at the point it has reached.
    if (timeout > 0.0f || !pauseOnReachDestination) return;
    Advance();
}

void ObjectMoveToPoints::SteerGuard() {
    // An alert guard keeps whatever destination it has, and so does any guard once the hive is in
    // its win state.
    if (!enemy || enemy->isAlert || HiveAI::Current() == HiveAI::States::win) return;
    const Vector3 goal = points->savedPositions[static_cast<size_t>(currentPoint)];
    // Measured across the ground: an agent walks its mesh a few centimetres above the floor.
    const Vector3 offset = transform()->position() - goal;
    if (Vector3(offset.x, 0.0f, offset.z).magnitude() < kReach) {
        // The next point is chosen at once, but the guard is sent there only after this second has
        // run out.
        timeout = 1.0f;
        Advance();
        return;
    }
    timeout -= Time::fixedDeltaTime();
    if (timeout > 0.0f || !pauseOnReachDestination || !destination) return;
    // The marker is moved before the guard gets it. The timeout stays below zero while the guard
    // walks, so this repeats each step until arrival and takes the patrol up again after an alert.
    destination->set_position(goal);
    enemy->destinationTransform = destination;
}

// Wraps from the last point to the first: four points run 0, 1, 2, 3, 0.
void ObjectMoveToPoints::Advance() {
    const int last = static_cast<int>(points->savedPositions.size()) - 1;
    currentPoint = currentPoint == last ? 0 : currentPoint + 1;
}

void ObjectMoveToPoints::Register() {
    RegisterType<ObjectMoveToPoints, Behaviour>("ObjectMoveToPoints", [](TypeBuilder<ObjectMoveToPoints>& t) {
        t.field("points", &ObjectMoveToPoints::points)
            .field("isActive", &ObjectMoveToPoints::isActive)
            .field("pauseOnReachDestination", &ObjectMoveToPoints::pauseOnReachDestination)
            .field("timeout", &ObjectMoveToPoints::timeout)
            .field("enemy", &ObjectMoveToPoints::enemy)
            .field("destination", &ObjectMoveToPoints::destination)
            .hidden("currentPoint", &ObjectMoveToPoints::currentPoint);
    });
}

}  // namespace zorvan
