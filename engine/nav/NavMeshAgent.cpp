/*
 * The component side of a walking agent: it holds the settings and passes requests to NavWorld,
 * which as a friend can update its private state directly. Enabling adds the agent to the world
 * and disabling removes it; without a world, calls do nothing or return a fixed answer.
 */
#include "engine/nav/NavMeshAgent.h"

#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/nav/internal/NavWorld.h"

namespace engine {

namespace {
NavWorld* Nav() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->module<NavWorld>() : nullptr;
}
}  // namespace

void NavMeshAgent::Register() {
    RegisterType<NavMeshAgent, Behaviour>("NavMeshAgent", [](TypeBuilder<NavMeshAgent>& t) {
        t.field("speed", &NavMeshAgent::speed)
            .field("angularSpeed", &NavMeshAgent::angularSpeed)
            .field("acceleration", &NavMeshAgent::acceleration)
            .field("stoppingDistance", &NavMeshAgent::stoppingDistance)
            .field("radius", &NavMeshAgent::radius)
            .field("height", &NavMeshAgent::height)
            .field("baseOffset", &NavMeshAgent::baseOffset)
            .field("updatePosition", &NavMeshAgent::updatePosition)
            .field("updateRotation", &NavMeshAgent::updateRotation)
            .field("areaMask", &NavMeshAgent::areaMask)
            .op("ResetPath", &NavMeshAgent::ResetPath)
            .disallowMultiple();
    });
}

void NavMeshAgent::OnEnable() {
    if (NavWorld* w = Nav()) w->AddAgent(this);
}

void NavMeshAgent::OnDisable() {
    if (NavWorld* w = Nav()) w->RemoveAgent(this);
}

bool NavMeshAgent::SetDestination(Vector3 target) {
    NavWorld* w = Nav();
    if (!w || !isActiveAndEnabled()) {
        // The target is only remembered here, so destination() returns it but no path is planned.
        destination_ = target;
        return false;
    }
    return w->SetDestination(*this, target);
}

Vector3 NavMeshAgent::destination() const { return destination_; }

bool NavMeshAgent::pathPending() const {
    const NavWorld* w = Nav();
    return w && w->PathPending(*this);
}

float NavMeshAgent::remainingDistance() const {
    const NavWorld* w = Nav();
    // Without a world this gives 0, the same as having no path, so check hasPath() before reading
    // 0 as arrival.
    return w ? w->RemainingDistance(*this) : 0.0f;
}

bool NavMeshAgent::Warp(Vector3 newPosition) {
    NavWorld* w = Nav();
    if (!w || !isActiveAndEnabled()) return false;
    return w->Warp(*this, newPosition);
}

void NavMeshAgent::ResetPath() {
    if (NavWorld* w = Nav()) w->ResetPath(*this);
}

bool NavMeshAgent::CalculatePath(Vector3 targetPosition, NavMeshPath& path) const {
    NavWorld* w = Nav();
    path.ClearCorners();
    // A negative slot means the agent is off the mesh, so there is no valid start point; the path
    // stays cleared.
    if (!w || crowdIndex_ < 0) return false;
    // Starts from the simulated position on the mesh, not the object's transform, and leaves the
    // agent's current walk unchanged by being const.
    return w->CalculatePath(simulated_, targetPosition, areaMask, path);
}

}  // namespace engine
