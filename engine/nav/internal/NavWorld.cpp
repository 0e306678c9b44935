// The mesh half of NavWorld: builds, the cache and the queries. The crowd half is NavCrowd.cpp.
#include <recastnavigation/DetourAlloc.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/GameObject.h"
#include "engine/core/internal/ObjectTable.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/math/Mathf.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/nav/internal/NavDetour.h"

namespace engine {

namespace {

// Once this many builds are held, the least recently used one makes room.
constexpr size_t kCacheEntries = 8;
// Bounds one path search; a search that runs out of nodes ends with a partial path.
constexpr int kQueryNodes = 2048;
// Sizes the stack arrays in CalculatePath, for the polygons of a path as well as for its corners.
constexpr int kMaxPathPolys = 256;

// The nearest point of any polygon the box touches.
class NearestInBox final : public dtPolyQuery {
public:
    NearestInBox(const dtNavMeshQuery& q, const float* center) : q_(q), center_(center) {}
    // Detour hands over polygons in batches, so the best match is kept in members from one call to
    // the next.
    void process(const dtMeshTile*, dtPoly** polys, dtPolyRef* refs, int count) override {
        for (int i = 0; i < count; ++i) {
            float p[3];
            if (dtStatusFailed(q_.closestPointOnPoly(refs[i], center_, p, nullptr))) continue;
            // Plain straight-line distance, which SamplePosition compares with maxDistance.
            // Detour's findNearestPoly scores differently: above a polygon it counts only the
            // height, less the climb.
            const float d = dtVdistSqr(p, center_);
            if (d < bestDistSq) {
                bestDistSq = d;
                best = refs[i];
                area = polys[i]->getArea();
                dtVcopy(point, p);
            }
        }
    }
    // Stays 0 when no polygon was usable, which callers must test before reading the other
    // results.
    dtPolyRef best = 0;
    float bestDistSq = 1e30f;
    float point[3] = {0, 0, 0};
    int area = 0;

private:
    const dtNavMeshQuery& q_;
    const float* center_;
};

}  // namespace

// Labels each polygon with a number shared by all it is linked to, using a flood fill, so that two
// lookups tell whether one polygon can be reached from another. Area masks play no part. Three
// unconnected floors get 0, 1 and 2.
void NavWorld::Detour::FindIslands() {
    islands.assign(static_cast<size_t>(mesh->getMaxTiles()), {});
    const dtNavMesh& m = *mesh;
    // -1 marks a polygon not yet visited. Tile slots without a header keep an empty list, which
    // IslandOf answers with -1.
    for (int t = 0; t < m.getMaxTiles(); ++t)
        if (const dtMeshTile* tile = m.getTile(t); tile && tile->header) islands[static_cast<size_t>(t)].assign(static_cast<size_t>(tile->header->polyCount), -1);
    int next = 0;
    std::vector<dtPolyRef> open;
    for (int t = 0; t < m.getMaxTiles(); ++t) {
        const dtMeshTile* tile = m.getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i) {
            if (islands[static_cast<size_t>(t)][static_cast<size_t>(i)] >= 0) continue;
            const int id = next++;
            islands[static_cast<size_t>(t)][static_cast<size_t>(i)] = id;
            // The base reference stands for polygon 0 of the tile, so the index can simply be
            // or-ed in.
            open.assign(1, m.getPolyRefBase(tile) | static_cast<dtPolyRef>(i));
            while (!open.empty()) {
                const dtPolyRef ref = open.back();
                open.pop_back();
                const dtMeshTile* pt = nullptr;
                const dtPoly* poly = nullptr;
                m.getTileAndPolyByRefUnsafe(ref, &pt, &poly);
                // A polygon's links form a chain of indices into its tile's link array, ending at
                // DT_NULL_LINK.
                for (unsigned int k = poly->firstLink; k != DT_NULL_LINK; k = pt->links[k].next) {
                    const dtPolyRef n = pt->links[k].ref;
                    unsigned int salt, it, ip;
                    m.decodePolyId(n, salt, it, ip);
                    int& slot = islands[it][ip];
                    if (slot < 0) {
                        // Labelled when pushed and not when popped, so a polygon enters the stack
                        // only once.
                        slot = id;
                        open.push_back(n);
                    }
                }
            }
        }
    }
}

// Gives -1 for a missing mesh, a null reference or one outside the table; real islands start at 0.
int NavWorld::Detour::IslandOf(dtPolyRef ref) const {
    if (!mesh || !ref) return -1;
    unsigned int salt, it, ip;
    mesh->decodePolyId(ref, salt, it, ip);
    if (it >= islands.size() || ip >= islands[it].size()) return -1;
    return islands[it][ip];
}

NavWorld::NavWorld() : dt_(std::make_unique<Detour>()) {}
// Defined here because the unique_ptr needs the complete Detour type to destroy it.
NavWorld::~NavWorld() = default;

void NavWorld::OnFrameBegin() {
    // Changes made during a frame only set the flag, so many of them cost one update here, unless
    // a query needs the mesh sooner.
    if (dirty_) EnsureMesh();
}

void NavWorld::OnShutdown() {
    DropMesh();
    agents_.clear();
    surfaces_.clear();
}

void NavWorld::AddSurface(NavMeshSurface* s) {
    const ObjectId id = s->GetInstanceID();
    // Adding a surface twice keeps its first place, which matters because ActiveSurface takes the
    // first usable one.
    if (std::find(surfaces_.begin(), surfaces_.end(), id) == surfaces_.end()) surfaces_.push_back(id);
    dirty_ = true;
}

void NavWorld::RemoveSurface(NavMeshSurface* s) {
    std::erase(surfaces_, s->GetInstanceID());
    dirty_ = true;
}

void NavWorld::OnSceneActivated() {
    dirty_ = true;
    // Makes EnsureMesh load again even if the new scene has the same key as the old one, so that
    // agents do not keep crowd slots from before.
    freshCrowd_ = true;
    EnsureMesh();
}

// Asks for a fresh look, not a forced build: if settings and geometry hash to the same key,
// EnsureMesh keeps the mesh.
void NavWorld::Rebuild() {
    dirty_ = true;
    EnsureMesh();
}

bool NavWorld::hasMesh() const { return dt_->mesh != nullptr; }

NavMeshSurface* NavWorld::ActiveSurface() const {
    for (ObjectId id : surfaces_) {
        // The list holds ids and not pointers, so each surface is looked up anew; a result that is
        // null or of another type fails the cast and is passed over.
        auto* s = dynamic_cast<NavMeshSurface*>(detail::FindObject(id));
        if (s && s->isActiveAndEnabled()) return s;
    }
    return nullptr;
}

// Brings the mesh in line with the scene when something was marked dirty. Geometry and settings
// are hashed into a key; the same key keeps the mesh, a cached key reloads its data, and otherwise
// a new build runs. Returns whether a mesh is loaded afterwards.
bool NavWorld::EnsureMesh() {
    if (!dirty_) return hasMesh();
    // Cleared before the work, so a failed build is not repeated on each frame and query but waits
    // for the next change.
    dirty_ = false;
    NavMeshSurface* surface = ActiveSurface();
    if (!surface) {
        DropMesh();
        return false;
    }
    const NavBuildSettings settings = NavBuildSettings::Of(*surface);
    NavGeometry geometry;
    CollectNavGeometry(LiveRoots(), surface->layerMask, geometry);
    // The layer mask is not hashed itself; it counts through the geometry it let in.
    NavHash hash;
    settings.AddTo(hash);
    hash.Add(geometry.vertices.data(), geometry.vertices.size() * sizeof(float));
    hash.Add(geometry.triangles.data(), geometry.triangles.size() * sizeof(int));
    const uint64_t key = hash.value();

    if (hasMesh() && key == stats_.key && !freshCrowd_) return true;  // nothing changed
    freshCrowd_ = false;

    std::shared_ptr<const NavMeshData> data;
    if (cacheEnabled)
        for (auto it = cache_.begin(); it != cache_.end(); ++it)
            if (it->key == key) {
                // Copied first because the erase invalidates the iterator. Moving the entry to the
                // back keeps the least recently used in front: a hit on A turns A, B, C into B, C,
                // A.
                CacheEntry e = *it;
                cache_.erase(it);
                cache_.push_back(e);
                data = e.data;
                ++stats_.cacheHits;
                break;
            }
    if (!data) {
        std::string problem;
        data = BuildNavMeshData(geometry, settings, problem);
        ++stats_.builds;
        if (!data) {
            Debug::LogWarning("NavMeshSurface on \"" + surface->gameObject()->name + "\": the navigation mesh cannot be built: " + problem +
                              "; agents stand still");
            // The old mesh no longer matches the scene, so it goes as well. Failures are not
            // cached, and the next change tries again.
            DropMesh();
            stats_.key = 0;
            return false;
        }
        stats_.lastBuildMs = data->buildMs;
        if (cacheEnabled) {
            cache_.push_back({key, data});
            if (cache_.size() > kCacheEntries) cache_.erase(cache_.begin());
        }
    }
    settings_ = settings;
    stats_.key = key;
    // Read before the move empties data, and stored only after LoadMesh, whose DropMesh sets the
    // count to 0.
    const int polygons = data->polygons;
    if (!LoadMesh(std::move(data))) return false;
    stats_.polygons = polygons;
    return true;
}

void NavWorld::DropMesh() {
    // Crowd slots end with the mesh, so no agent may keep an index into them.
    for (NavMeshAgent* a : LiveAgents()) a->crowdIndex_ = -1;
    dt_->Clear();
    data_.reset();
    stats_.polygons = 0;
    // Tells Triangulation that its stored copy is out of date.
    ++version_;
}

bool NavWorld::LoadMesh(std::shared_ptr<const NavMeshData> data) {
    DropMesh();
    // Detour keeps and frees its own copy; the cache keeps ours.
    auto* bytes = static_cast<unsigned char*>(dtAlloc(data->bytes.size(), DT_ALLOC_PERM));
    std::memcpy(bytes, data->bytes.data(), data->bytes.size());
    dt_->mesh = dtAllocNavMesh();
    // As the flag says, the mesh frees the bytes later, but only once init has succeeded; before
    // that they must be freed here.
    if (dtStatusFailed(dt_->mesh->init(bytes, static_cast<int>(data->bytes.size()), DT_TILE_FREE_DATA))) {
        dtFree(bytes);
        dt_->Clear();
        return false;
    }
    dt_->query = dtAllocNavMeshQuery();
    dt_->query->init(dt_->mesh, kQueryNodes);
    // Needs the links between polygons, which exist once init has added the tile.
    dt_->FindIslands();
    data_ = std::move(data);
    ResetCrowd(0);
    return true;
}

Vector3 NavWorld::PlacementExtents() const {
    // Erosion keeps the mesh an agent radius from walls, so look a little farther than that.
    return Vector3(settings_.agentRadius * 2.0f, settings_.agentHeight, settings_.agentRadius * 2.0f);
}

// ---- queries ----

bool NavWorld::SamplePosition(Vector3 source, NavMeshHit& hit, float maxDistance, int areaMask) {
    // Reset first, so a failed call leaves no result from an earlier one.
    hit = NavMeshHit{};
    // One NaN or infinite coordinate makes the sum non-finite, so a single test covers all three.
    // The negated comparison turns away a NaN distance.
    if (!EnsureMesh() || !(maxDistance >= 0.0f) || !std::isfinite(source.x + source.y + source.z)) return false;
    const dtQueryFilter filter = FilterOf(areaMask);
    float center[3], ext[3];
    ToDt(source, center);
    ToDt(Vector3(maxDistance, maxDistance, maxDistance), ext);
    NearestInBox nearest(*dt_->query, center);
    dt_->query->queryPolygons(center, ext, &filter, &nearest);
    // The box reaches farther at its corners than maxDistance: with 1 they lie 1.73 away, so the
    // true distance is tested again.
    if (!nearest.best || nearest.bestDistSq > maxDistance * maxDistance) return false;
    hit.position = FromDt(nearest.point);
    hit.distance = std::sqrt(nearest.bestDistSq);
    hit.mask = 1 << nearest.area;
    hit.hit = true;
    return true;
}

// Draws points in the disc and keeps the first that lands on the same island as the mesh nearest
// the centre, so the result can be reached from there.
bool NavWorld::RandomPoint(Vector3 center, float radius, NavMeshHit& hit, int areaMask) {
    hit = NavMeshHit{};
    Runtime* rt = Runtime::currentOrNull();
    if (!rt || !EnsureMesh() || !(radius >= 0.0f)) return false;
    NavMeshHit start;
    if (!SamplePosition(center, start, std::max(radius, settings_.agentHeight), areaMask)) return false;
    const dtQueryFilter filter = FilterOf(areaMask);
    // Narrow sideways and tall, so a draw takes the mesh above or below it and is not pulled to an
    // edge farther off.
    const float ext[3] = {settings_.cellSize(), std::max(radius, settings_.agentHeight), settings_.cellSize()};
    float from[3], snapped[3];
    ToDt(start.position, from);
    dtPolyRef startRef = 0;
    dt_->query->findNearestPoly(from, ext, &filter, &startRef, snapped);
    const int island = dt_->IslandOf(startRef);
    if (island < 0) return false;
    // Uniform over the disc, kept where the reachable mesh lies under it: big polygons and small
    // ones are drawn alike.
    RandomGenerator& random = rt->random();
    // After 32 misses it gives up, so false can also mean that the mesh covers only a little of
    // the disc.
    for (int attempt = 0; attempt < 32; ++attempt) {
        // The square root evens out the density: half of a disc's area lies within 0.707 of its
        // radius, and a draw of 0.5 gives just that.
        const float r = radius * std::sqrt(random.Value()), a = random.Value() * 2.0f * Mathf::PI;
        const float p[3] = {center.x + r * std::cos(a), start.position.y, center.z + r * std::sin(a)};
        dtPolyRef ref = 0;
        float q[3];
        dt_->query->findNearestPoly(p, ext, &filter, &ref, q);
        if (!ref || dt_->IslandOf(ref) != island) continue;
        const Vector3 v = FromDt(q);
        const float dx = v.x - center.x, dz = v.z - center.z;
        // Snapping can move a point up to a cell sideways, so the disc is checked again on x and
        // z. hit.distance below includes height.
        if (dx * dx + dz * dz > radius * radius) continue;
        const dtMeshTile* tile = nullptr;
        const dtPoly* poly = nullptr;
        dt_->mesh->getTileAndPolyByRefUnsafe(ref, &tile, &poly);
        hit.position = v;
        hit.distance = Vector3::Distance(v, center);
        hit.mask = 1 << poly->getArea();
        hit.hit = true;
        return true;
    }
    return false;
}

bool NavWorld::CalculatePath(Vector3 source, Vector3 target, int areaMask, NavMeshPath& path) {
    path.ClearCorners();
    if (!EnsureMesh()) return false;
    const dtQueryFilter filter = FilterOf(areaMask);
    float ext[3], s[3], t[3], sp[3], tp[3];
    ToDt(PlacementExtents(), ext);
    ToDt(source, s);
    ToDt(target, t);
    dtPolyRef startRef = 0, endRef = 0;
    dt_->query->findNearestPoly(s, ext, &filter, &startRef, sp);
    dt_->query->findNearestPoly(t, ext, &filter, &endRef, tp);
    if (!startRef || !endRef) return false;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    if (dtStatusFailed(dt_->query->findPath(startRef, endRef, sp, tp, &filter, polys, &count, kMaxPathPolys)) || count == 0) return false;
    // When the target cannot be reached, Detour still returns a path to the polygon nearest to it,
    // so a different last polygon means a partial path.
    const bool complete = polys[count - 1] == endRef;
    // Moves the goal onto the last polygon reached, since the corners must stay within the
    // polygons found.
    if (!complete) dt_->query->closestPointOnPoly(polys[count - 1], tp, tp, nullptr);
    float corners[kMaxPathPolys * 3];
    unsigned char flags[kMaxPathPolys];
    dtPolyRef refs[kMaxPathPolys];
    int n = 0;
    dt_->query->findStraightPath(sp, tp, polys, count, corners, flags, refs, &n, kMaxPathPolys);
    for (int i = 0; i < n; ++i) path.corners.push_back(FromDt(&corners[i * 3]));
    path.status = complete ? NavMeshPathStatus::PathComplete : NavMeshPathStatus::PathPartial;
    return true;
}

const NavMeshTriangulation& NavWorld::Triangulation() {
    EnsureMesh();
    if (triangulationVersion_ == version_) return triangulation_;
    // Set before the mesh is looked at, so that having no mesh is remembered too, as an empty
    // result. The returned reference shows new contents after a later change.
    triangulationVersion_ = version_;
    triangulation_ = NavMeshTriangulation{};
    if (!dt_->mesh) return triangulation_;
    const dtNavMesh& mesh = *dt_->mesh;
    int polygonIndex = 0;
    for (int t = 0; t < mesh.getMaxTiles(); ++t) {
        const dtMeshTile* tile = mesh.getTile(t);
        if (!tile || !tile->header) continue;
        for (int i = 0; i < tile->header->polyCount; ++i, ++polygonIndex) {
            const dtPoly& poly = tile->polys[i];
            // Such a polygon has no surface to draw, but the loop still counts it, so polygonIndex
            // follows Detour's own order across tiles.
            if (poly.getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
            const dtPolyDetail& pd = tile->detailMeshes[i];
            for (int j = 0; j < pd.triCount; ++j) {
                // Each detail triangle takes four bytes: three corner indices and one of edge
                // flags.
                const unsigned char* tri = &tile->detailTris[(pd.triBase + static_cast<unsigned int>(j)) * 4];
                for (int k = 0; k < 3; ++k) {
                    // Indices below vertCount are the polygon's own corners, the rest count into
                    // its detail vertices. With 4 corners, index 5 is detail vertex vertBase + 1.
                    const float* v = tri[k] < poly.vertCount ? &tile->verts[poly.verts[tri[k]] * 3]
                                                            : &tile->detailVerts[(pd.vertBase + tri[k] - poly.vertCount) * 3];
                    // Corners are not shared between triangles; each gets a new vertex, so its
                    // index is the size before the push.
                    triangulation_.indices.push_back(static_cast<int>(triangulation_.vertices.size()));
                    triangulation_.vertices.push_back(FromDt(v));
                }
                triangulation_.areas.push_back(poly.getArea());
                triangulation_.polygon.push_back(polygonIndex);
            }
        }
    }
    return triangulation_;
}

}  // namespace engine
