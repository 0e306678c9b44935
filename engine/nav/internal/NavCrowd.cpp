// The crowd half of NavWorld: agents placed on the mesh, their destinations, the step that walks
// them and the bodies that follow.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/internal/ObjectTable.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/math/Quaternion.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/internal/NavDetour.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {

// The smallest capacity ResetCrowd gives a crowd: 10 agents would ask for 20 and get 64, while 40
// agents get 80.
constexpr int kMinCrowd = 64;
// With no stopping distance an agent still counts as arrived this close: the crowd slows it in
// proportion to the distance left, so it would only creep towards the exact point.
constexpr float kArrival = 0.1f;
// Farther than this from where it last put its object, the object was moved by something else.
constexpr float kMovedAway = 1e-3f;

std::string Describe(const NavMeshAgent& a) { return "NavMeshAgent on \"" + a.gameObject()->name + "\": "; }

std::string Point(Vector3 p) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", p.x, p.y, p.z);
    return buf;
}

// These are the states in which a target has been requested but its path is not ready; a valid,
// failed or velocity target is not planning.
bool Planning(unsigned char targetState) {
    return targetState == DT_CROWDAGENT_TARGET_REQUESTING || targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

dtCrowdAgentParams ParamsOf(const NavMeshAgent& a, int filter) {
    dtCrowdAgentParams p;
    // SyncParameters compares the whole struct with memcmp, so fields not set below must hold zero
    // rather than leftover stack bytes, or equal settings would look changed.
    std::memset(&p, 0, sizeof p);
    p.radius = std::max(0.01f, a.radius);
    p.height = std::max(0.01f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    // Stopping only takes the speed away; the target stays with the crowd, so clearing the stop
    // lets the agent go on along its path.
    p.maxSpeed = a.isStopped() ? 0.0f : std::max(0.0f, a.speed);
    // Both ranges grow with the agent: a radius of 0.5 looks 6 units around for neighbours and 15
    // units ahead to shorten its path.
    p.collisionQueryRange = p.radius * 12.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                    DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = static_cast<unsigned char>(filter);
    return p;
}

// The object's position without baseOffset, which MoveObject adds back; the two must stay opposite
// or an agent would climb or sink with each placement.
Vector3 MeshPointOf(const NavMeshAgent& a) { return a.transform()->position() - Vector3(0, a.baseOffset, 0); }

}  // namespace

std::vector<NavMeshAgent*> NavWorld::LiveAgents() const {
    std::vector<NavMeshAgent*> out;
    // The list holds ids, not pointers, so an id that no longer resolves to an agent is simply
    // skipped.
    for (ObjectId id : agents_)
        if (auto* a = dynamic_cast<NavMeshAgent*>(detail::FindObject(id))) out.push_back(a);
    return out;
}

// Gives the index of the crowd filter for an area mask, claiming a new slot on first use. The
// first mask gets 0, the next different one 1, and the first mask asked for again gets 0. Slots
// are given back only when the crowd is reset.
int NavWorld::FilterFor(int areaMask) {
    for (int i = 0; i < dt_->filterCount; ++i)
        if (dt_->filterMasks[static_cast<size_t>(i)] == areaMask) return i;
    // More distinct masks than the crowd has filters: the last one serves the rest.
    if (dt_->filterCount == DT_CROWD_MAX_QUERY_FILTER_TYPE) return DT_CROWD_MAX_QUERY_FILTER_TYPE - 1;
    const int i = dt_->filterCount++;
    dt_->filterMasks[static_cast<size_t>(i)] = areaMask;
    *dt_->crowd->getEditableFilter(i) = FilterOf(areaMask);
    return i;
}

// Replaces the crowd with a fresh one of at least the given capacity and places the live, enabled
// agents on it. Old agent indices mean nothing in the new crowd, so each is cleared before Place
// runs; Place would otherwise take the agent as already placed.
void NavWorld::ResetCrowd(int capacity) {
    if (!dt_->mesh) return;
    const std::vector<NavMeshAgent*> agents = LiveAgents();
    capacity = std::max({capacity, kMinCrowd, static_cast<int>(agents.size()) * 2});
    // The crowd is initialised with one largest radius, so it has to cover the widest agent as
    // well as the surface's setting.
    float maxRadius = settings_.agentRadius;
    for (NavMeshAgent* a : agents) maxRadius = std::max(maxRadius, a->radius);
    dtFreeCrowd(dt_->crowd);
    dt_->crowd = dtAllocCrowd();
    dt_->crowd->init(capacity, std::max(0.1f, maxRadius), dt_->mesh);
    dt_->crowdCapacity = capacity;
    // The new crowd has none of the masks set up, so FilterFor must hand out slots from zero
    // again.
    dt_->filterCount = 0;
    for (NavMeshAgent* a : agents) {
        const bool wasPlaced = a->crowdIndex_ >= 0;
        // An agent that doesn't drive its object may be simulated far from it, so it resumes from
        // the simulated position; others start from where the object stands.
        const Vector3 from = wasPlaced && !a->updatePosition ? a->simulated_ : MeshPointOf(*a);
        a->crowdIndex_ = -1;
        if (a->isActiveAndEnabled() && Place(*a, from) && a->travel_ != NavMeshAgent::Travel::Idle) SetDestination(*a, a->destination_);
    }
}

// Adding the same agent twice keeps one entry. While the mesh is out of date or no crowd exists,
// the agent is only listed, and OnFixedStep places it later.
void NavWorld::AddAgent(NavMeshAgent* a) {
    const ObjectId id = a->GetInstanceID();
    if (std::find(agents_.begin(), agents_.end(), id) == agents_.end()) agents_.push_back(id);
    a->crowdIndex_ = -1;
    a->travel_ = NavMeshAgent::Travel::Idle;
    a->simulated_ = a->destination_ = MeshPointOf(*a);
    if (!dirty_ && dt_->crowd) Place(*a, MeshPointOf(*a));
}

void NavWorld::RemoveAgent(NavMeshAgent* a) {
    Unplace(*a);
    a->travel_ = NavMeshAgent::Travel::Idle;
    a->velocity_ = a->desiredVelocity_ = Vector3::zero;
    std::erase(agents_, a->GetInstanceID());
}

// Puts an agent into the crowd at the nearest polygon its area mask allows within the placement
// extents. On success it has a crowd index, stands still and, with updatePosition, its object is
// moved to the snapped point. An agent already placed is left as it is, so a caller wanting
// another position must call Unplace first.
bool NavWorld::Place(NavMeshAgent& a, Vector3 near) {
    if (a.crowdIndex_ >= 0) return true;
    if (!dt_->crowd) return false;
    const dtQueryFilter filter = FilterOf(a.areaMask);
    float p[3], ext[3], snapped[3];
    ToDt(near, p);
    ToDt(PlacementExtents(), ext);
    dtPolyRef ref = 0;
    dt_->query->findNearestPoly(p, ext, &filter, &ref, snapped);
    if (!ref) {
        if (!a.placementTried_)
            Debug::LogWarning(Describe(a) + "not on the navigation mesh at " + Point(near) + "; it stands still");
        a.placementTried_ = true;
        // Remembered so that OnFixedStep tries again only after the object has moved away from
        // this point, instead of searching at each step.
        a.placementAt_ = near;
        a.simulated_ = near;
        a.velocity_ = a.desiredVelocity_ = Vector3::zero;
        return false;
    }
    const dtCrowdAgentParams params = ParamsOf(a, FilterFor(a.areaMask));
    int idx = dt_->crowd->addAgent(snapped, &params);
    if (idx < 0) {
        // Full: a crowd twice the size, everyone placed again where they stand.
        ResetCrowd(dt_->crowdCapacity * 2);
        // ResetCrowd goes through the live agents and may have placed this one already; if not, it
        // is placed now in the larger crowd, for example 128 slots after 64.
        return a.crowdIndex_ >= 0 || Place(a, near);
    }
    a.crowdIndex_ = idx;
    a.placementTried_ = false;
    a.simulated_ = FromDt(snapped);
    a.velocity_ = a.desiredVelocity_ = Vector3::zero;
    a.steeringTarget_ = a.simulated_;
    // Needs the crowd index set above, since StandStill sends its request only for a placed agent.
    StandStill(a);
    // Teleporting sets the transform at once and records it in written_, so the next step doesn't
    // mistake this snap for a move made by something else.
    if (a.updatePosition) MoveObject(a, a.simulated_, true);
    return true;
}

// An index of -1 marks an agent outside the crowd, which makes a second call harmless.
void NavWorld::Unplace(NavMeshAgent& a) {
    if (a.crowdIndex_ >= 0 && dt_->crowd) dt_->crowd->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
}

void NavWorld::StandStill(NavMeshAgent& a) {
    // A zero velocity request brakes the agent; clearing the target would leave it drifting on
    // its last desired velocity.
    const float zero[3] = {0, 0, 0};
    if (a.crowdIndex_ >= 0) dt_->crowd->requestMoveVelocity(a.crowdIndex_, zero);
    a.travel_ = NavMeshAgent::Travel::Idle;
}

// Warns once, then stays quiet until ReadBack sees a complete path. The message shows the point
// asked for, not the one snapped to the mesh.
void NavWorld::Unreachable(NavMeshAgent& a, NavMeshPathStatus status) {
    if (!a.destinationReported_)
        Debug::LogWarning(Describe(a) + "destination " + Point(a.requested_) + " cannot be reached; it stands still");
    a.destinationReported_ = true;
    a.pathStatus_ = status;
    StandStill(a);
}

// True means the crowd took the request, not that a path exists: ReadBack learns the outcome in a
// later step and then sets Walking or reports failure. False covers a missing mesh, an unplaced
// agent, a target off the mesh and one on another island.
bool NavWorld::SetDestination(NavMeshAgent& a, Vector3 target) {
    a.destination_ = a.requested_ = target;
    // One infinite or NaN coordinate makes the sum non-finite, so a single test covers all three.
    if (!EnsureMesh() || !std::isfinite(target.x + target.y + target.z)) return false;
    if (a.crowdIndex_ < 0) return false;  // its own line says why
    const dtQueryFilter filter = FilterOf(a.areaMask);
    float p[3], ext[3], snapped[3];
    ToDt(target, p);
    ToDt(PlacementExtents(), ext);
    dtPolyRef ref = 0;
    dt_->query->findNearestPoly(p, ext, &filter, &ref, snapped);
    if (!ref) {
        if (!a.destinationReported_)
            Debug::LogWarning(Describe(a) + "destination " + Point(target) + " is off the navigation mesh; it stands still");
        a.destinationReported_ = true;
        a.pathStatus_ = NavMeshPathStatus::PathInvalid;
        StandStill(a);
        return false;
    }
    a.destination_ = FromDt(snapped);
    // ReadBack compares this with the last polygon of the planned corridor to tell a full path
    // from one that ends short.
    a.targetPoly_ = ref;
    // The agent's side of the comparison is the first polygon of its corridor, the one it stands
    // on.
    if (dt_->IslandOf(ref) != dt_->IslandOf(dt_->crowd->getAgent(a.crowdIndex_)->corridor.getFirstPoly())) {
        Unreachable(a, NavMeshPathStatus::PathPartial);
        return false;
    }
    dt_->crowd->requestMoveTarget(a.crowdIndex_, ref, snapped);
    // Walking on towards a new destination keeps its path until the new one is planned.
    if (a.travel_ == NavMeshAgent::Travel::Idle) a.travel_ = NavMeshAgent::Travel::Planning;
    return true;
}

// Unplace has to come first, because Place returns at once for an agent that still has an index.
// The destination is dropped, and if no mesh lies near the position the agent stays out of the
// crowd.
bool NavWorld::Warp(NavMeshAgent& a, Vector3 position) {
    if (!EnsureMesh()) return false;
    Unplace(a);
    a.placementTried_ = false;  // a new place deserves its own report
    a.travel_ = NavMeshAgent::Travel::Idle;
    return Place(a, position);
}

void NavWorld::ResetPath(NavMeshAgent& a) { StandStill(a); }

bool NavWorld::PathPending(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || a.travel_ == NavMeshAgent::Travel::Idle) return false;
    // Asks the crowd rather than travel_, because an agent given a new destination while walking
    // stays in Walking although its new path is still pending.
    return Planning(dt_->crowd->getAgent(a.crowdIndex_)->targetState);
}

// Length of the path ahead, not the straight line: zero when idle or unplaced, infinite while the
// first path is planned. Corners 3 and then 4 units apart give 7.
float NavWorld::RemainingDistance(const NavMeshAgent& a) const {
    if (a.crowdIndex_ < 0 || a.travel_ == NavMeshAgent::Travel::Idle) return 0.0f;
    if (a.travel_ == NavMeshAgent::Travel::Planning) return std::numeric_limits<float>::infinity();
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.crowdIndex_);
    float total = 0.0f;
    const float* from = ag->npos;
    // The end flag on the last corner means the crowd's short list reaches the target, so adding
    // up its legs is enough.
    if (ag->ncorners > 0 && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        for (int i = 0; i < ag->ncorners; ++i) {
            total += dtVdist(from, &ag->cornerVerts[i * 3]);
            from = &ag->cornerVerts[i * 3];
        }
        return total;
    }
    // The corners the crowd keeps do not reach the end: walk the whole corridor.
    constexpr int kMax = 256;
    float corners[kMax * 3];
    int n = 0;
    dt_->query->findStraightPath(ag->npos, ag->corridor.getTarget(), ag->corridor.getPath(), ag->corridor.getPathCount(), corners,
                                 nullptr, nullptr, &n, kMax);
    // The first corner is the start itself and adds practically nothing; beyond kMax corners the
    // sum stops at the last one returned.
    for (int i = 0; i < n; ++i) {
        total += dtVdist(from, &corners[i * 3]);
        from = &corners[i * 3];
    }
    return total;
}

// Runs before each crowd update, so changed fields such as speed, radius, area mask or the stopped
// state take effect in that step. The agent must be placed.
void NavWorld::SyncParameters(NavMeshAgent& a) {
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.crowdIndex_);
    const dtCrowdAgentParams want = ParamsOf(a, FilterFor(a.areaMask));
    if (std::memcmp(&want, &ag->params, sizeof want) != 0) dt_->crowd->updateAgentParameters(a.crowdIndex_, &want);
}

void NavWorld::MoveObject(NavMeshAgent& a, Vector3 meshPosition, bool teleport) {
    const Vector3 p = meshPosition + Vector3(0, a.baseOffset, 0);
    Rigidbody* body = a.GetComponent<Rigidbody>();
    if (body && !teleport) {
        body->MovePosition(p);
    } else {
        if (body) body->set_position(p);
        a.transform()->set_position(p);
    }
    // Recorded for both kinds of move: OnFixedStep compares the transform with it and places the
    // agent anew when they differ by more than kMovedAway.
    a.written_ = p;
}

// Copies one agent's result out of the crowd after its update: first whether it is still on the
// mesh, then the state of its path, then position, velocity and facing.
void NavWorld::ReadBack(NavMeshAgent& a, float dt) {
    const dtCrowdAgent* ag = dt_->crowd->getAgent(a.crowdIndex_);
    if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
        // The mesh under it went away.
        Unplace(a);
        a.placementTried_ = false;
        Place(a, a.simulated_);
        return;
    }
    if (a.travel_ != NavMeshAgent::Travel::Idle) {
        if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) Unreachable(a, NavMeshPathStatus::PathInvalid);
        else if (ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
            // When the target can't be reached, Detour gives a path to the closest polygon it
            // found, so a valid target state alone doesn't prove arrival is possible.
            if (ag->corridor.getLastPoly() != a.targetPoly_) Unreachable(a, NavMeshPathStatus::PathPartial);
            else {
                // Must be set before the distance is asked for: RemainingDistance returns infinity
                // while Planning, and the arrival test would fail.
                a.travel_ = NavMeshAgent::Travel::Walking;
                a.pathStatus_ = NavMeshPathStatus::PathComplete;
                a.destinationReported_ = false;
                // A stoppingDistance of 0 stops the agent at 0.1, and one of 2 stops it at 2.
                if (RemainingDistance(a) <= std::max(a.stoppingDistance, kArrival)) StandStill(a);
            }
        }
    }
    a.simulated_ = FromDt(ag->npos);
    a.velocity_ = FromDt(ag->vel);
    a.desiredVelocity_ = FromDt(ag->dvel);
    a.steeringTarget_ = ag->ncorners > 0 ? FromDt(ag->cornerVerts) : a.simulated_;
    if (a.updatePosition) MoveObject(a, a.simulated_, false);
    if (a.updateRotation) {
        const Vector3 flat(a.velocity_.x, 0.0f, a.velocity_.z);
        // Below a horizontal speed of 0.01 the direction is mostly noise, so the agent keeps its
        // facing.
        if (flat.sqrMagnitude() > 1e-4f) {
            Rigidbody* body = a.GetComponent<Rigidbody>();
            const Quaternion now = a.transform()->rotation();
            // The turn is limited per step: an angularSpeed of 120 with a dt of 0.02 allows 2.4.
            const Quaternion turned = Quaternion::RotateTowards(now, Quaternion::LookRotation(flat), std::max(0.0f, a.angularSpeed) * dt);
            if (body) body->MoveRotation(turned);
            else a.transform()->set_rotation(turned);
        }
    }
}

// One simulation step in a fixed order: bring the mesh up to date, place or re-place agents, pass
// on their settings, update the crowd once, then read the results back.
void NavWorld::OnFixedStep(float dt) {
    if (dirty_) EnsureMesh();
    const std::vector<NavMeshAgent*> agents = LiveAgents();
    if (!dt_->crowd) {
        if (ActiveSurface()) return;  // the surface's own line says the build failed
        for (NavMeshAgent* a : agents)
            if (a->isActiveAndEnabled() && !a->noMeshReported_) {
                Debug::LogWarning(Describe(*a) + "the scene has no navigation mesh (no NavMeshSurface); it stands still");
                a->noMeshReported_ = true;
            }
        return;
    }
    for (NavMeshAgent* a : agents) {
        if (!a->isActiveAndEnabled()) continue;
        if (a->crowdIndex_ < 0) {
            const Vector3 at = MeshPointOf(*a);
            if (!a->placementTried_ || Vector3::Distance(at, a->placementAt_) > kMovedAway) Place(*a, at);
            // Place has just handed over current parameters, so there is nothing to synchronise.
            continue;
        }
        // Moved by something else (a teleport, a carrier): the agent goes where the object is.
        if (a->updatePosition && Vector3::Distance(a->transform()->position(), a->written_) > kMovedAway) {
            // Saved beforehand because Place ends in StandStill, which sets travel_ to Idle.
            const bool going = a->travel_ != NavMeshAgent::Travel::Idle;
            Unplace(*a);
            if (Place(*a, MeshPointOf(*a)) && going) SetDestination(*a, a->destination_);
            continue;
        }
        SyncParameters(*a);
    }
    dt_->crowd->update(dt, nullptr);
    for (NavMeshAgent* a : LiveAgents())
        if (a->crowdIndex_ >= 0 && a->isActiveAndEnabled()) ReadBack(*a, dt);
}

}  // namespace engine
