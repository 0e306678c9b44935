#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ModuleOrder.h"
#include "engine/core/ObjectId.h"
#include "engine/core/RuntimeModule.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/internal/NavMeshBuild.h"

namespace engine {

class NavMeshAgent;
class NavMeshSurface;

// The runtime's navigation: the mesh of the enabled NavMeshSurface, a cache of built meshes
// keyed by geometry and settings, and the crowd that walks the agents in the fixed step.
//
// The mesh is built when the scene becomes active, and otherwise at the first need after a
// surface was enabled or disabled (the next frame, a query, an agent). Each scene activation
// starts a fresh crowd, so a level plays the same however it was reached.
class NavWorld final : public RuntimeModule {
public:
    NavWorld();
    ~NavWorld() override;

    int order() const override { return ModuleOrder::Nav; }
    void OnFrameBegin() override;
    void OnFixedStep(float dt) override;
    void OnShutdown() override;

    void AddSurface(NavMeshSurface* surface);
    void RemoveSurface(NavMeshSurface* surface);
    void OnSceneActivated();
    // Builds from the colliders as they are now; unchanged geometry keeps the mesh and the crowd.
    void Rebuild();
    // Runs a pending build; true when there is a mesh.
    bool EnsureMesh();
    bool hasMesh() const;

    void AddAgent(NavMeshAgent* agent);
    void RemoveAgent(NavMeshAgent* agent);
    bool SetDestination(NavMeshAgent& agent, Vector3 target);
    bool Warp(NavMeshAgent& agent, Vector3 position);
    void ResetPath(NavMeshAgent& agent);
    bool PathPending(const NavMeshAgent& agent) const;
    float RemainingDistance(const NavMeshAgent& agent) const;

    bool SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask);
    bool RandomPoint(Vector3 center, float radius, NavMeshHit& hit, int areaMask);
    bool CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path);
    // Cached until the mesh changes; `version()` tells when it did.
    const NavMeshTriangulation& Triangulation();
    uint64_t version() const { return version_; }

    struct Stats {
        int builds = 0;      // Recast runs
        int cacheHits = 0;   // builds served from the cache
        int polygons = 0;
        float lastBuildMs = 0.0f;
        uint64_t key = 0;    // the digest of the current mesh's geometry and settings
    };
    const Stats& stats() const { return stats_; }
    size_t agentCount() const { return agents_.size(); }
    // Benchmarks measure builds with the cache off.
    bool cacheEnabled = true;

private:
    struct Detour;
    NavMeshSurface* ActiveSurface() const;
    void DropMesh();
    bool LoadMesh(std::shared_ptr<const NavMeshData> data);
    void ResetCrowd(int capacity);
    bool Place(NavMeshAgent& a, Vector3 onMeshNear);
    void Unplace(NavMeshAgent& a);
    void StandStill(NavMeshAgent& a);
    void Unreachable(NavMeshAgent& a, NavMeshPathStatus status);
    void SyncParameters(NavMeshAgent& a);
    void ReadBack(NavMeshAgent& a, float dt);
    void MoveObject(NavMeshAgent& a, Vector3 meshPosition, bool teleport);
    int FilterFor(int areaMask);
    Vector3 PlacementExtents() const;
    std::vector<NavMeshAgent*> LiveAgents() const;

    std::unique_ptr<Detour> dt_;
    std::vector<ObjectId> surfaces_;  // in enable order; the first enabled one is used
    std::vector<ObjectId> agents_;    // in enable order: the crowd's order, so runs repeat
    bool dirty_ = false;
    bool freshCrowd_ = false;         // the next build starts a new crowd even for the same mesh
    NavBuildSettings settings_;
    std::shared_ptr<const NavMeshData> data_;
    uint64_t version_ = 0;
    NavMeshTriangulation triangulation_;
    uint64_t triangulationVersion_ = ~0ull;
    Stats stats_;

    struct CacheEntry {
        uint64_t key;
        std::shared_ptr<const NavMeshData> data;
    };
    std::vector<CacheEntry> cache_;  // most recent last
};

}  // namespace engine
