#pragma once
#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"

namespace engine {

// Declares a scene's navigation mesh: built with these settings from the static colliders on
// `layerMask` when the scene loads, and reused from a cache when the same geometry and settings
// were built before. One surface per scene; the mesh goes when the surface is disabled.
class NavMeshSurface final : public Behaviour {
public:
    LayerMask layerMask = LayerMask::Everything;  // layers whose static colliders are walked on or block
    float agentRadius = 0.5f;                     // how far the mesh keeps from walls
    float agentHeight = 2.0f;                     // the clearance a floor needs
    float agentMaxClimb = 0.4f;                   // the highest step walked up
    float agentMaxSlope = 45.0f;                  // degrees; steeper is a wall
    float voxelSize = 0.0f;                       // 0: a third of agentRadius
    float minRegionArea = 2.0f;                   // m²; smaller islands are dropped

    // Builds the mesh again from the colliders as they are now (after geometry changed at run
    // time); unchanged geometry is served from the cache. Agents keep their destinations.
    void BuildNavMesh();

    // Whether the last build made a mesh.
    bool hasNavMesh() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Register();
};

}  // namespace engine
