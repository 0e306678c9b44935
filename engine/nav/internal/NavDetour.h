#pragma once
// Detour's objects behind NavWorld, shared by its mesh and crowd halves.
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <array>
#include <vector>

#include "engine/core/math/Vector3.h"
#include "engine/nav/internal/NavWorld.h"

namespace engine {

struct NavWorld::Detour {
    dtNavMesh* mesh = nullptr;
    dtNavMeshQuery* query = nullptr;  // queries of game code; the crowd has its own
    dtCrowd* crowd = nullptr;
    int crowdCapacity = 0;
    std::array<int, DT_CROWD_MAX_QUERY_FILTER_TYPE> filterMasks{};  // the area mask each crowd filter stands for
    int filterCount = 0;
    // Which connected part of the mesh each polygon belongs to, by tile and polygon index: a
    // destination on another part cannot be reached, and is known so without a search.
    std::vector<std::vector<int>> islands;

    ~Detour() { Clear(); }
    void FindIslands();
    int IslandOf(dtPolyRef ref) const;
    void Clear() {
        dtFreeCrowd(crowd);
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(mesh);
        crowd = nullptr;
        query = nullptr;
        mesh = nullptr;
        crowdCapacity = 0;
        filterCount = 0;
        islands.clear();
    }
};

inline dtQueryFilter FilterOf(int areaMask) {
    dtQueryFilter f;
    f.setIncludeFlags(static_cast<unsigned short>(areaMask & 0xffff));
    f.setExcludeFlags(0);
    return f;
}

inline Vector3 FromDt(const float* p) { return Vector3(p[0], p[1], p[2]); }
inline void ToDt(Vector3 v, float* p) {
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
}

}  // namespace engine
