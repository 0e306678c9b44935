/*
 * Links the surface component to the navigation world: enabling adds it there, disabling removes
 * it, and rebuild requests and mesh queries are passed on to the same object.
 */
#include "engine/nav/NavMeshSurface.h"

#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/nav/internal/NavWorld.h"

namespace engine {

namespace {
// Looked up on each call and null while no runtime is current, so a component enabled or disabled
// at such a time does nothing instead of dereferencing null.
NavWorld* Nav() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->module<NavWorld>() : nullptr;
}
}  // namespace

void NavMeshSurface::Register() {
    RegisterType<NavMeshSurface, Behaviour>("NavMeshSurface", [](TypeBuilder<NavMeshSurface>& t) {
        t.field("layerMask", &NavMeshSurface::layerMask)
            .field("agentRadius", &NavMeshSurface::agentRadius)
            .field("agentHeight", &NavMeshSurface::agentHeight)
            .field("agentMaxClimb", &NavMeshSurface::agentMaxClimb)
            .field("agentMaxSlope", &NavMeshSurface::agentMaxSlope)
            .field("voxelSize", &NavMeshSurface::voxelSize)
            .field("minRegionArea", &NavMeshSurface::minRegionArea)
            .op("BuildNavMesh", &NavMeshSurface::BuildNavMesh)
            .disallowMultiple();
    });
}

void NavMeshSurface::OnEnable() {
    if (NavWorld* w = Nav()) w->AddSurface(this);
}

void NavMeshSurface::OnDisable() {
    if (NavWorld* w = Nav()) w->RemoveSurface(this);
}

void NavMeshSurface::BuildNavMesh() {
    if (NavWorld* w = Nav()) w->Rebuild();
}

bool NavMeshSurface::hasNavMesh() const {
    NavWorld* w = Nav();
    // Without a navigation world the answer is false; the null test must come before the call.
    return w && w->EnsureMesh();
}

}  // namespace engine
