#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/nav/internal/NavGeometry.h"

namespace engine {

class NavMeshSurface;

// What decides a build besides the geometry, in world units and degrees.
struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentMaxClimb = 0.4f;
    float agentMaxSlope = 45.0f;
    float voxelSize = 0.0f;      // 0: a third of the agent radius
    float minRegionArea = 2.0f;  // islands smaller than this (m²) are dropped

    float cellSize() const { return voxelSize > 0.0f ? voxelSize : agentRadius / 3.0f; }
    float cellHeight() const { return cellSize() * 0.5f; }
    void AddTo(NavHash& h) const;

    // The settings a surface asks for.
    static NavBuildSettings Of(const NavMeshSurface& surface);
};

// A built navigation mesh as Detour's tile data, ready to be loaded (and copied) as often as
// needed; the cache keeps these.
struct NavMeshData {
    std::vector<unsigned char> bytes;
    int polygons = 0;
    float buildMs = 0.0f;
};

// Recast's whole pipeline on one tile. Null with the reason when nothing walkable comes out or
// the input cannot be voxelised.
std::shared_ptr<const NavMeshData> BuildNavMeshData(const NavGeometry& geometry, const NavBuildSettings& settings,
                                                    std::string& problem);

}  // namespace engine
