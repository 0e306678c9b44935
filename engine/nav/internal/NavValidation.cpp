/*
 * Checks a scene's navigation components and reports problems as errors tied to the component at
 * fault. ValidateNavigation hands the context to a Checker, whose Run tests every surface and
 * agent against its ranges and gathers them into two lists. If that adds no error and a thorough
 * check is asked for, the lists go on to a trial build with the same CollectNavGeometry and
 * BuildNavMeshData that NavWorld uses. A Probe then loads the result and tells whether each active
 * agent has mesh near its feet.
 */
#include "engine/nav/internal/NavSetup.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/internal/NavMeshBuild.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/SceneReader.h"

namespace engine {

namespace {

bool Finite(float f) { return std::isfinite(f); }

std::string Num(float f) {
    char buf[32];
    // %g drops trailing zeros, so 2.5 prints as 2.5 and not 2.500000, and 32 bytes hold any float
    // in this form.
    std::snprintf(buf, sizeof buf, "%g", f);
    return buf;
}

std::string Point(Vector3 p) { return "(" + Num(p.x) + ", " + Num(p.y) + ", " + Num(p.z) + ")"; }

bool ActiveAndEnabled(const Behaviour* b) {
    if (!b->enabled()) return false;
    // activeSelf speaks for one object only, so the walk goes up to the root: an active child of
    // an inactive parent counts as inactive.
    for (const Transform* t = b->transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

// A built mesh loaded for a few nearest-point questions.
class Probe {
public:
    explicit Probe(const NavMeshData& data) {
        // The mesh frees its tile bytes with dtFree, so it gets its own copy from dtAlloc and the
        // caller's data stays untouched.
        auto* bytes = static_cast<unsigned char*>(dtAlloc(data.bytes.size(), DT_ALLOC_TEMP));
        std::memcpy(bytes, data.bytes.data(), data.bytes.size());
        mesh_ = dtAllocNavMesh();
        // The bytes pass to the mesh only when init succeeds; on failure they are still ours to
        // free. query_ then stays null and Near answers false.
        if (dtStatusFailed(mesh_->init(bytes, static_cast<int>(data.bytes.size()), DT_TILE_FREE_DATA))) {
            dtFree(bytes);
            return;
        }
        query_ = dtAllocNavMeshQuery();
        // The 256 nodes serve path searches; nearest-polygon lookups use none of them.
        if (dtStatusFailed(query_->init(mesh_, 256))) {
            dtFreeNavMeshQuery(query_);
            query_ = nullptr;
        }
    }
    ~Probe() {
        // The query points into the mesh, so it goes first. Both free functions accept null.
        dtFreeNavMeshQuery(query_);
        dtFreeNavMesh(mesh_);
    }
    bool Near(Vector3 p, Vector3 extents) const {
        if (!query_) return false;
        dtQueryFilter filter;
        const float c[3] = {p.x, p.y, p.z}, e[3] = {extents.x, extents.y, extents.z};
        dtPolyRef ref = 0;
        float nearest[3];
        query_->findNearestPoly(c, e, &filter, &ref, nearest);
        // Finding nothing in the box is not a failure to Detour, so the reference decides and not
        // the status. The extents are half sizes, measured from p to each side.
        return ref != 0;
    }

private:
    dtNavMesh* mesh_ = nullptr;
    dtNavMeshQuery* query_ = nullptr;
};

struct Checker {
    SceneCheckContext& ctx;

    // An empty field means the error concerns the component as a whole.
    void Fail(const Component* c, const std::string& type, const std::string& field, const std::string& message) {
        ctx.errors.push_back(ctx.ErrorAtComponent(c, field, type + " on \"" + c->gameObject()->name + "\": " + message));
    }

    void Settings(const NavMeshSurface& s) {
        const char* T = "NavMeshSurface";
        if (!(Finite(s.agentRadius) && s.agentRadius > 0)) Fail(&s, T, "agentRadius", "agentRadius must be above 0");
        if (!(Finite(s.agentHeight) && s.agentHeight > 0)) Fail(&s, T, "agentHeight", "agentHeight must be above 0");
        if (!(Finite(s.agentMaxClimb) && s.agentMaxClimb >= 0)) Fail(&s, T, "agentMaxClimb", "agentMaxClimb must not be negative");
        // The two bounds already rule out NaN and infinity, so this check needs no Finite.
        if (!(s.agentMaxSlope >= 0 && s.agentMaxSlope < 90)) Fail(&s, T, "agentMaxSlope", "agentMaxSlope must lie in 0..90 (degrees, 90 excluded)");
        if (!(Finite(s.voxelSize) && s.voxelSize >= 0)) Fail(&s, T, "voxelSize", "voxelSize must not be negative (0 picks a third of agentRadius)");
        if (!(Finite(s.minRegionArea) && s.minRegionArea >= 0)) Fail(&s, T, "minRegionArea", "minRegionArea must not be negative");
        if (s.layerMask.value == 0) Fail(&s, T, "layerMask", "layerMask names no layer, so nothing can be walked on");
    }

    void Settings(const NavMeshAgent& a) {
        const char* T = "NavMeshAgent";
        struct Rule {
            const char* field;
            float value;
            bool positive;  // else: not negative
        };
        // Each rule reports by itself, so one agent can yield several errors in a single pass.
        const Rule rules[] = {{"speed", a.speed, false},         {"angularSpeed", a.angularSpeed, false},
                              {"acceleration", a.acceleration, false}, {"stoppingDistance", a.stoppingDistance, false},
                              {"radius", a.radius, true},        {"height", a.height, true}};
        for (const Rule& r : rules) {
            const bool ok = Finite(r.value) && (r.positive ? r.value > 0 : r.value >= 0);
            if (!ok) Fail(&a, T, r.field, std::string(r.field) + (r.positive ? " must be above 0" : " must not be negative"));
        }
        // Kept out of the table because a negative offset is allowed.
        if (!Finite(a.baseOffset)) Fail(&a, T, "baseOffset", "baseOffset must be a finite number");
    }

    // What a level survives but a designer wants to hear of: the mesh cannot be built, an agent
    // stands off it, an agent has no mesh at all, a body the agent would fight with physics.
    void Thorough(const std::vector<NavMeshSurface*>& surfaces, const std::vector<NavMeshAgent*>& agents) {
        // Covers inactive agents too, and stands ahead of the surface lookup, whose early return
        // would skip it.
        for (NavMeshAgent* a : agents) {
            const Rigidbody* body = a->GetComponent<Rigidbody>();
            if (body && !body->isKinematic())
                Fail(a, "NavMeshAgent", "", "its Rigidbody is not kinematic; the agent moves the body, so make it kinematic");
        }
        const NavMeshSurface* surface = nullptr;
        // Run reports a second surface as an error and then does not come here, so this loop only
        // finds out whether the one surface is active.
        for (NavMeshSurface* s : surfaces)
            if (ActiveAndEnabled(s)) {
                surface = s;
                break;
            }
        // Without an active surface, agents are reported only if the context covers a whole scene;
        // otherwise the check ends silently.
        if (!surface) {
            if (ctx.wholeScene)
                for (NavMeshAgent* a : agents)
                    if (ActiveAndEnabled(a)) Fail(a, "NavMeshAgent", "", "the scene has no NavMeshSurface, so the agent stands still");
            return;
        }
        const NavBuildSettings settings = NavBuildSettings::Of(*surface);
        NavGeometry geometry;
        CollectNavGeometry(ctx.roots, surface->layerMask, geometry);
        std::string problem;
        auto data = BuildNavMeshData(geometry, settings, problem);
        if (!data) {
            // With no triangles collected the layer mask is named as the field at fault; other
            // build failures concern the whole component.
            Fail(surface, "NavMeshSurface", geometry.triangles.empty() ? "layerMask" : "", "the navigation mesh cannot be built: " + problem);
            return;
        }
        const Probe probe(*data);
        // The same box as NavWorld::PlacementExtents, and the two must stay alike for this check
        // to match the running game. Radius 0.5 and height 2 look 1 sideways and 2 up and down.
        const Vector3 extents(settings.agentRadius * 2.0f, settings.agentHeight, settings.agentRadius * 2.0f);
        for (NavMeshAgent* a : agents) {
            if (!ActiveAndEnabled(a)) continue;
            // The mesh is expected baseOffset below the transform: an agent at y 1 with offset 1
            // is looked up at y 0.
            const Vector3 at = a->transform()->position() - Vector3(0, a->baseOffset, 0);
            if (!probe.Near(at, extents)) Fail(a, "NavMeshAgent", "", "not on the navigation mesh at " + Point(at) + ", so it stands still");
        }
    }

    void Run() {
        // The list may already hold errors from elsewhere, so only its growth from here on counts.
        const size_t before = ctx.errors.size();
        std::vector<NavMeshSurface*> surfaces;
        std::vector<NavMeshAgent*> agents;
        ctx.ForEachObject([&](GameObject* go) {
            for (NavMeshSurface* s : go->GetComponents<NavMeshSurface>()) {
                Settings(*s);
                surfaces.push_back(s);
            }
            for (NavMeshAgent* a : go->GetComponents<NavMeshAgent>()) {
                Settings(*a);
                agents.push_back(a);
            }
        });
        // Starts at 1, so the first surface found passes and each further one is reported, active
        // or not.
        for (size_t i = 1; i < surfaces.size(); ++i)
            Fail(surfaces[i], "NavMeshSurface", "", "a second NavMeshSurface in one file; a scene has one navigation mesh");
        // A trial build needs sound settings.
        if (ctx.thorough && ctx.errors.size() == before) Thorough(surfaces, agents);
    }
};

}  // namespace

void ValidateNavigation(SceneCheckContext& ctx) { Checker{ctx}.Run(); }

}  // namespace engine
