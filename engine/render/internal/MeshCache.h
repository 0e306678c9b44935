#pragma once
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>

#include "engine/core/mesh/Mesh.h"

namespace engine::gl {

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
};

// Vertex arrays for meshes, uploaded on first draw (positions, normals and uv interleaved).
// Keeps each mesh alive so its address is never reused by another while cached; a mesh whose
// revision moved on is uploaded again.
class MeshCache {
public:
    MeshCache() = default;
    ~MeshCache();
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;
    const GpuMesh& Get(const std::shared_ptr<const Mesh>& mesh);

private:
    struct Entry {
        std::shared_ptr<const Mesh> mesh;
        GpuMesh gpu;
        uint64_t revision = 0;
    };
    static GpuMesh Upload(const Mesh& m);
    static void Release(GpuMesh& g);
    std::unordered_map<const Mesh*, Entry> meshes_;
};

}  // namespace engine::gl
