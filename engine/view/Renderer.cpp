/*
 * Gives the renderers their materials, world bounds and field registration, and reads mesh fields
 * by primitive name. A renderer holds a shared material and, once asked for, an instance that
 * takes precedence when drawing. Bounds start from a mesh or sprite box in local space and pass
 * through TransformBounds; a renderer with no mesh falls back to an empty box at its position.
 */
#include "engine/view/Renderer.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

void FieldTraits<std::shared_ptr<const Mesh>>::Read(std::shared_ptr<const Mesh>& v, const nlohmann::json& j, ReadContext& c) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) return c.Error(TypeName(), j);
    const std::string name = j.get<std::string>();
    auto mesh = Mesh::Primitive(name);
    if (!mesh) {
        std::string known;
        for (auto& n : Mesh::PrimitiveNames()) known += (known.empty() ? "" : ", ") + n;
        // An unknown name leaves the field as it was and lists the valid ones.
        return c.Fail("unknown primitive mesh \"" + name + "\" (expected one of " + known + ")");
    }
    v = std::move(mesh);
}

nlohmann::json FieldTraits<std::shared_ptr<const Mesh>>::Schema() {
    nlohmann::json names = nlohmann::json::array();
    for (auto& n : Mesh::PrimitiveNames()) names.push_back(n);
    return {{"oneOf", nlohmann::json::array({{{"type", "null"}}, {{"enum", names}}})}};
}

nlohmann::json FieldTraits<std::shared_ptr<const Mesh>>::Write(const std::shared_ptr<const Mesh>& v, WriteContext&) {
    if (!v) return nullptr;
    // Reading this back works only while the mesh's name is one that Mesh::Primitive knows.
    return v->name;
}

// The result encloses the turned box and may be larger than its contents. Extents (1, 2, 3) turned
// 90 degrees about z become (2, 1, 3).
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local) {
    const Vector3 c = m.MultiplyPoint3x4(local.center);
    const Vector3 e = local.extents;
    // Each world axis extent is the sum of the absolute projections of the local half-axes.
    Vector3 ext;
    // Without the absolute values, negative matrix entries would cancel positive ones and shrink
    // the box.
    for (int row = 0; row < 3; ++row)
        ext[row] = std::fabs(m(row, 0)) * e.x + std::fabs(m(row, 1)) * e.y + std::fabs(m(row, 2)) * e.z;
    Bounds b;
    b.center = c;
    b.extents = ext;
    return b;
}

// ---- Renderer ----

void Renderer::set_sharedMaterial(std::shared_ptr<Material> m) {
    shared_ = std::move(m);
    // The old instance would otherwise go on hiding the new shared material in renderMaterial().
    instance_.material.reset();
}

std::shared_ptr<Material> Renderer::material() {
    // Only the first call copies. From then on, changes to the shared material no longer show on
    // this renderer.
    if (!instance_.material) {
        if (shared_) {
            instance_.material = shared_->CreateInstance();
        } else {
            instance_.material = std::make_shared<Material>();
            instance_.material->name = "Default-Material (Instance)";
        }
    }
    return instance_.material;
}

void Renderer::set_material(std::shared_ptr<Material> m) {
    // Both slots hold the same object, so sharedMaterial() returns it too and material() makes no
    // copy. Passing null empties both, and the next material() call creates a default.
    shared_ = m;
    instance_.material = std::move(m);
}

Bounds Renderer::bounds() const { return Bounds(transform()->position(), Vector3::zero); }

void Renderer::RegisterBase() {
    RegisterType<Renderer, Behaviour>("Renderer", [](TypeBuilder<Renderer>& t) {
        // Two slots with different copy rules: shared_ is copied as a pointer, while instance_ has
        // its material duplicated.
        t.field("material", &Renderer::shared_)
            .field("sortingOrder", &Renderer::sortingOrder)
            .field("castShadows", &Renderer::castShadows)
            .field("receiveShadows", &Renderer::receiveShadows)
            .hidden("materialInstance", &Renderer::instance_);
    });
}

// ---- MeshFilter / MeshRenderer ----

void MeshFilter::Register() {
    RegisterType<MeshFilter, Component>("MeshFilter", [](TypeBuilder<MeshFilter>& t) {
        t.field("mesh", &MeshFilter::mesh).disallowMultiple();
    });
}

Bounds MeshRenderer::bounds() const {
    auto* filter = GetComponent<MeshFilter>();
    if (!filter || !filter->mesh) return Renderer::bounds();
    return TransformBounds(transform()->localToWorldMatrix(), filter->mesh->bounds());
}

void MeshRenderer::Register() {
    RegisterType<MeshRenderer, Renderer>("MeshRenderer", [](TypeBuilder<MeshRenderer>& t) { t.disallowMultiple(); });
}

// ---- SkinnedMeshRenderer ----

Matrix4x4 SkinnedMeshRenderer::PieceMatrix(const SkinnedBone& b) const {
    const Transform* t = b.bone ? b.bone.get() : transform();
    // Read from right to left: the piece is sized, turned and offset in bone space, then carried
    // to the world, so the bone's own scale applies as well.
    return t->localToWorldMatrix() * Matrix4x4::TRS(b.offset, b.rotation, b.size);
}

Bounds SkinnedMeshRenderer::bounds() const {
    bool any = false;
    Bounds out;
    for (const SkinnedBone& b : bones) {
        if (!b.mesh) continue;
        Bounds piece = TransformBounds(PieceMatrix(b), b.mesh->bounds());
        // The first piece replaces the default box instead of extending it, so that the default's
        // position can't stretch the result.
        if (!any) {
            out = piece;
            any = true;
        } else {
            out.Encapsulate(piece);
        }
    }
    return any ? out : Renderer::bounds();
}

void SkinnedMeshRenderer::Register() {
    RegisterType<SkinnedMeshRenderer, Renderer>("SkinnedMeshRenderer", [](TypeBuilder<SkinnedMeshRenderer>& t) {
        t.field("bones", &SkinnedMeshRenderer::bones);
    });
}

// ---- SpriteRenderer ----

Bounds SpriteRenderer::bounds() const {
    // The quad is flat along local z. The flips are left out because mirroring a box centred on
    // the origin doesn't change it.
    return TransformBounds(transform()->localToWorldMatrix(), Bounds(Vector3::zero, Vector3(size.x, size.y, 0.0f)));
}

void SpriteRenderer::Register() {
    RegisterType<SpriteRenderer, Renderer>("SpriteRenderer", [](TypeBuilder<SpriteRenderer>& t) {
        t.field("sprite", &SpriteRenderer::sprite)
            .field("color", &SpriteRenderer::color)
            .field("size", &SpriteRenderer::size)
            .field("flipX", &SpriteRenderer::flipX)
            .field("flipY", &SpriteRenderer::flipY);
    });
}

}  // namespace engine
