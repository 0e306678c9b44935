/*
 * Keeps one GPU copy per mesh, keyed by the mesh's address. Get uploads on a miss, uploads again
 * when the revision differs, and otherwise returns what is stored. Entries stay until the cache is
 * destroyed, which needs the GL context still current because it deletes GL objects.
 */
#include "engine/render/internal/MeshCache.h"

#include <vector>

namespace engine::gl {

MeshCache::~MeshCache() {
    for (auto& [k, e] : meshes_) Release(e.gpu);
}

void MeshCache::Release(GpuMesh& g) {
    glDeleteVertexArrays(1, &g.vao);
    glDeleteBuffers(1, &g.vbo);
    glDeleteBuffers(1, &g.ibo);
    g = GpuMesh{};
}

// `mesh` must not be null. The returned reference survives later insertions, since unordered_map
// does not move its elements, but a new revision changes the contents behind it. Vertex edits show
// only once the revision changes.
const GpuMesh& MeshCache::Get(const std::shared_ptr<const Mesh>& mesh) {
    if (auto it = meshes_.find(mesh.get()); it != meshes_.end()) {
        Entry& e = it->second;
        if (e.revision != mesh->revision) {
            Release(e.gpu);
            e.gpu = Upload(*mesh);
            e.revision = mesh->revision;
        }
        return e.gpu;
    }
    return meshes_.emplace(mesh.get(), Entry{mesh, Upload(*mesh), mesh->revision}).first->second.gpu;
}

GpuMesh MeshCache::Upload(const Mesh& m) {
    std::vector<float> data;
    data.reserve(m.vertices.size() * 8);
    for (size_t i = 0; i < m.vertices.size(); ++i) {
        const Vector3 p = m.vertices[i];
        // Short arrays are padded: with 4 vertices and 3 normals, the fourth gets straight up.
        const Vector3 n = i < m.normals.size() ? m.normals[i] : Vector3(0, 1, 0);
        const Vector2 uv = i < m.uv.size() ? m.uv[i] : Vector2(0, 0);
        data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    // The vertex array records the index buffer binding and the attribute layout, so it must be
    // bound before both are set.
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.triangles.size() * sizeof(uint32_t)), m.triangles.data(),
                 GL_STATIC_DRAW);
    // Eight floats make 32 bytes per vertex: position at byte 0, normal at 12, uv at 24.
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    // Unbound so that a later index buffer binding cannot replace this mesh's.
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(m.triangles.size());
    return g;
}

}  // namespace engine::gl
