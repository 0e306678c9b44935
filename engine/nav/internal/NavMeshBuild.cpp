/*
 * Turns collected triangles and solid colliders into the bytes of a single Detour tile. Control
 * runs straight down BuildNavMeshData: check the input, size the voxel grid, rasterize, fill the
 * solids, filter, erode, divide into regions, trace outlines, make polygons with height detail,
 * then serialize. Each stage reads what the one before it left behind, so the order is fixed. A
 * failing stage puts its reason in the caller's string and returns null, and the Recast objects
 * made so far are freed on the way out.
 */
#include "engine/nav/internal/NavMeshBuild.h"

#include "engine/nav/NavMeshSurface.h"

#include <recastnavigation/DetourAlloc.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

// Keeps Recast's last error, which names the step that failed.
class BuildContext final : public rcContext {
public:
    // Passing true turns on logging, without which doLog is not called; the timers it also turns
    // on are switched off again.
    BuildContext() : rcContext(true) { enableTimer(false); }
    std::string lastError;

protected:
    void doLog(const rcLogCategory category, const char* msg, const int len) override {
        // The clamp keeps a negative length from becoming a huge size_t.
        if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<size_t>(std::max(0, len)));
    }
};

// Frees a Recast object with its matching function at scope end, so every early return in
// BuildNavMeshData releases what it holds. Build it in place and never copy it, as both copies
// would free the same pointer.
template <class T, void (*Free)(T*)>
struct Owned {
    T* p;
    ~Owned() { Free(p); }
    T* operator->() const { return p; }
    T& operator*() const { return *p; }
};

// Cells of one layer past which the build would need more memory than a level should.
constexpr long long kMaxCells = 4096LL * 4096LL;

// Fills the inside of each solid collider from its bottom up to just under its top surface, so
// a floor enclosed by a box is not walkable and the top keeps the surface's own marking.
void FillSolids(rcContext& ctx, const NavGeometry& g, rcHeightfield& hf, int mergeThreshold) {
    const float cs = hf.cs, ch = hf.ch;
    for (const NavSolid& s : g.solids) {
        Vector3 lo, hi;
        if (s.kind == NavSolid::Kind::Box) {
            const Vector3 ax = s.rotation * Vector3(s.halfExtents.x, 0, 0), ay = s.rotation * Vector3(0, s.halfExtents.y, 0),
                          az = s.rotation * Vector3(0, 0, s.halfExtents.z);
            // The half size on x is the sum of the absolute x parts of the three rotated half
            // axes, and likewise on z. A box with halves 2 and 1 turned 45 degrees about y reaches
            // 1.41 + 0.71 = 2.12 both ways. y stays 0 because heights come from VerticalSpan,
            // column by column.
            const Vector3 ext(std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x), 0, std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z));
            lo = s.center - ext;
            hi = s.center + ext;
        } else {
            lo = Vector3(std::min(s.a.x, s.b.x) - s.radius, 0, std::min(s.a.z, s.b.z) - s.radius);
            hi = Vector3(std::max(s.a.x, s.b.x) + s.radius, 0, std::max(s.a.z, s.b.z) + s.radius);
        }
        // Clipping to the grid leaves x0 above x1 for a solid wholly outside it, and the loops
        // then do nothing.
        const int x0 = std::max(0, static_cast<int>(std::floor((lo.x - hf.bmin[0]) / cs)));
        const int x1 = std::min(hf.width - 1, static_cast<int>(std::floor((hi.x - hf.bmin[0]) / cs)));
        const int z0 = std::max(0, static_cast<int>(std::floor((lo.z - hf.bmin[2]) / cs)));
        const int z1 = std::min(hf.height - 1, static_cast<int>(std::floor((hi.z - hf.bmin[2]) / cs)));
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                float y0, y1;
                // A column is tested at its cell's centre, so a solid that only clips a cell's
                // corner does not fill it.
                const float cx = hf.bmin[0] + (static_cast<float>(x) + 0.5f) * cs, cz = hf.bmin[2] + (static_cast<float>(z) + 0.5f) * cs;
                if (!s.VerticalSpan(cx, cz, y0, y1)) continue;
                const int smin = std::clamp(static_cast<int>(std::floor((y0 - hf.bmin[1]) / ch)), 0, RC_SPAN_MAX_HEIGHT);
                // Rounding the top down keeps the fill under the surface. With ch 0.1 a top 1.05
                // above the grid's floor gives 10, while the rasterized surface itself spans 10 to
                // 11.
                const int smax = std::clamp(static_cast<int>(std::floor((y1 - hf.bmin[1]) / ch)), 0, RC_SPAN_MAX_HEIGHT);
                // Both ends of a thin solid can fall in the same layer, and then there is no
                // inside to fill.
                if (smax <= smin) continue;
                // Where spans merge with tops within mergeThreshold of each other, Recast keeps
                // the larger area value. Null is the smallest, so the fill does not wipe out a
                // walkable top.
                rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(smin), static_cast<unsigned short>(smax), RC_NULL_AREA,
                          mergeThreshold);
            }
    }
}

}  // namespace

NavBuildSettings NavBuildSettings::Of(const NavMeshSurface& surface) {
    NavBuildSettings b;
    b.agentRadius = surface.agentRadius;
    b.agentHeight = surface.agentHeight;
    b.agentMaxClimb = surface.agentMaxClimb;
    b.agentMaxSlope = surface.agentMaxSlope;
    b.voxelSize = surface.voxelSize;
    b.minRegionArea = surface.minRegionArea;
    return b;
}

void NavBuildSettings::AddTo(NavHash& h) const {
    h.Add(agentRadius);
    h.Add(agentHeight);
    h.Add(agentMaxClimb);
    h.Add(agentMaxSlope);
    // The resolved cell size is hashed, not voxelSize, so 0 and an explicit third of the radius
    // share a key when they come to the same number. The cell height follows from it and needs no
    // entry.
    h.Add(cellSize());
    h.Add(minRegionArea);
}

std::shared_ptr<const NavMeshData> BuildNavMeshData(const NavGeometry& g, const NavBuildSettings& s, std::string& problem) {
    const auto t0 = std::chrono::steady_clock::now();
    const float cs = s.cellSize();
    // The comparisons are negated so that NaN fails them too. A zero radius with voxelSize 0 gives
    // a cell size of 0 and stops here, ahead of the divisions below.
    if (!(std::isfinite(cs) && cs > 0.0f) || !(s.agentHeight > 0.0f) || !(s.agentMaxClimb >= 0.0f) ||
        !(s.agentMaxSlope >= 0.0f && s.agentMaxSlope < 90.0f)) {
        problem = "its agent settings are out of range";
        return nullptr;
    }
    // rcCalcBounds starts from the first vertex, so empty geometry must not get that far.
    if (g.triangles.empty()) {
        problem = "no static collider on its layers";
        return nullptr;
    }
    BuildContext ctx;
    rcConfig cfg;
    std::memset(&cfg, 0, sizeof cfg);
    cfg.cs = s.cellSize();
    cfg.ch = s.cellHeight();
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Height and radius round up and climb rounds down, so the voxel agent is not smaller or more
    // agile than asked. With a cell height of 0.0833 a climb of 0.4 is 4.8 layers and becomes 4.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Converts square metres to cells: 2 m² at a cell size of 0.3 is 2 / 0.09 = 22.2, so 22 cells.
    cfg.minRegionArea = static_cast<int>(s.minRegionArea / (cfg.cs * cfg.cs));
    // This one is a plain cell count, so the ground it covers changes with the voxel size.
    cfg.mergeRegionArea = 400;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;

    const int nverts = static_cast<int>(g.vertices.size() / 3), ntris = g.triangleCount();
    rcCalcBounds(g.vertices.data(), nverts, cfg.bmin, cfg.bmax);
    // Room above the highest floor for an agent to stand.
    cfg.bmax[1] += s.agentHeight;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Widened before multiplying, since 50000 x 50000 overflows an int. The test must precede
    // rcCreateHeightfield, which allocates by this product.
    if (static_cast<long long>(cfg.width) * cfg.height > kMaxCells) {
        problem = "the geometry spans " + std::to_string(cfg.width) + " x " + std::to_string(cfg.height) +
                  " voxels, more than a level can use; raise voxelSize";
        return nullptr;
    }

    Owned<rcHeightfield, rcFreeHeightField> solid{rcAllocHeightfield()};
    if (!rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        problem = "no memory for the voxels";
        return nullptr;
    }
    std::vector<unsigned char> areas(static_cast<size_t>(ntris), RC_NULL_AREA);
    // Sets only the triangles flat enough to walk on; steep ones keep the null area but are still
    // rasterized, as obstacles.
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, g.vertices.data(), nverts, g.triangles.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&ctx, g.vertices.data(), nverts, g.triangles.data(), areas.data(), ntris, *solid, cfg.walkableClimb)) {
        problem = "the triangles could not be voxelised: " + ctx.lastError;
        return nullptr;
    }
    // Comes before the filters, so that they judge filled solids and not hollow shells.
    FillSolids(ctx, g, *solid, cfg.walkableClimb);
    // Runs first because it can make a null span walkable again, such as a low kerb beside a
    // floor. The ledge and headroom filters must then test those spans as well.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf{rcAllocCompactHeightfield()};
    // The || chain stops at the first failure. Erosion comes before the distance field so that
    // regions already keep the agent's radius from walls, and the border size is 0 because a lone
    // tile has no neighbours.
    if (!rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf) ||
        !rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        problem = "the walkable area could not be divided: " + ctx.lastError;
        return nullptr;
    }
    Owned<rcContourSet, rcFreeContourSet> contours{rcAllocContourSet()};
    if (!rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours)) {
        problem = "the outlines could not be traced: " + ctx.lastError;
        return nullptr;
    }
    Owned<rcPolyMesh, rcFreePolyMesh> poly{rcAllocPolyMesh()};
    if (!rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *poly)) {
        problem = "the polygons could not be made: " + ctx.lastError;
        return nullptr;
    }
    // Recast does not treat an empty mesh as an error, so it is caught here.
    if (poly->npolys == 0) {
        problem = "no walkable geometry (no surface flat, wide and high enough for the agent)";
        return nullptr;
    }
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> detail{rcAllocPolyMeshDetail()};
    if (!rcBuildPolyMeshDetail(&ctx, *poly, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail)) {
        problem = "the surface heights could not be sampled: " + ctx.lastError;
        return nullptr;
    }
    // One area, "Walkable" (0); its flag bit is what area masks select.
    for (int i = 0; i < poly->npolys; ++i) {
        // The flag must be read off the area before the next line overwrites it. Detour's filters
        // reject a polygon whose flags are 0.
        poly->flags[i] = poly->areas[i] == RC_WALKABLE_AREA ? 1 : 0;
        poly->areas[i] = 0;
    }

    dtNavMeshCreateParams p;
    // Zero leaves the fields not set below, such as off-mesh connections and tile position, at
    // none and the origin.
    std::memset(&p, 0, sizeof p);
    p.verts = poly->verts;
    p.vertCount = poly->nverts;
    p.polys = poly->polys;
    p.polyAreas = poly->areas;
    p.polyFlags = poly->flags;
    p.polyCount = poly->npolys;
    p.nvp = poly->nvp;
    p.detailMeshes = detail->meshes;
    p.detailVerts = detail->verts;
    p.detailVertsCount = detail->nverts;
    p.detailTris = detail->tris;
    p.detailTriCount = detail->ntris;
    // Detour takes these three in world units, not the voxel counts held in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentMaxClimb;
    // Polygon vertices are stored as cell steps from bmin, so the bounds, cs and ch must be the
    // ones the mesh was built with.
    std::copy(poly->bmin, poly->bmin + 3, p.bmin);
    std::copy(poly->bmax, poly->bmax + 3, p.bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) {
        problem = "the mesh is too large for one tile (" + std::to_string(poly->nverts) + " vertices); raise voxelSize";
        return nullptr;
    }
    auto out = std::make_shared<NavMeshData>();
    // Detour allocated the block, so it is copied out and given back with dtFree.
    out->bytes.assign(data, data + size);
    dtFree(data);
    out->polygons = poly->npolys;
    out->buildMs = std::chrono::duration<float, std::milli>(std::chrono::steady_clock::now() - t0).count();
    return out;
}

}  // namespace engine
