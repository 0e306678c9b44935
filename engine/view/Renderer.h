#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Bounds.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Vector2.h"
#include "engine/view/Material.h"
#include "engine/view/MeshField.h"
#include "engine/core/reflection/StructFields.h"

namespace engine {

// This renderer's own copy of its material; Instantiate gives the copy a copy of its own.
struct MaterialInstance {
    std::shared_ptr<Material> material;
};

template <>
struct FieldTraits<MaterialInstance> {
    static std::string TypeName() { return "a material instance"; }
    static void Read(MaterialInstance&, const nlohmann::json& j, ReadContext& c) { c.Fail("a material instance is runtime state"); }
    static nlohmann::json Write(const MaterialInstance&, WriteContext&) { return nullptr; }
    static void Copy(MaterialInstance& d, const MaterialInstance& s, const CloneContext&) {
        d.material = s.material ? std::make_shared<Material>(*s.material) : nullptr;
    }
};

// Anything drawn. The file's "material" is the shared one; material() hands out this renderer's
// own copy (made on first use), so changing it never changes another renderer.
class Renderer : public Behaviour {
public:
    std::shared_ptr<Material> sharedMaterial() const { return shared_; }
    void set_sharedMaterial(std::shared_ptr<Material> m);
    // Never null: a renderer without a material gets a default one of its own.
    std::shared_ptr<Material> material();
    // Makes `m` this renderer's own material (no copy is taken).
    void set_material(std::shared_ptr<Material> m);
    // What to draw with: the own copy when there is one, else the shared material (may be null).
    const Material* renderMaterial() const { return instance_.material ? instance_.material.get() : shared_.get(); }
    bool hasMaterialInstance() const { return instance_.material != nullptr; }

    int sortingOrder = 0;
    bool castShadows = true;
    bool receiveShadows = true;

    // World-space box around what is drawn.
    virtual Bounds bounds() const;

    static void RegisterBase();

protected:
    Renderer() = default;

private:
    std::shared_ptr<Material> shared_;
    MaterialInstance instance_;
};

class MeshFilter final : public Component {
public:
    std::shared_ptr<const Mesh> mesh;
    static void Register();
};

// Draws its object's MeshFilter mesh.
class MeshRenderer final : public Renderer {
public:
    Bounds bounds() const override;
    static void Register();
};

// One drawn piece of a body: a unit primitive scaled to `size`, placed at `offset`/`rotation` in
// the bone's space. A piece without a bone hangs on the renderer's own transform.
struct SkinnedBone {
    Ref<Transform> bone;
    std::shared_ptr<const Mesh> mesh = Mesh::Primitive("Box");
    Vector3 size{1, 1, 1};
    Vector3 offset{0, 0, 0};
    Quaternion rotation = Quaternion::identity;

    static constexpr const char* kName = "bone";
    template <class V>
    static void Fields(V&& v) {
        v("bone", &SkinnedBone::bone);
        v("mesh", &SkinnedBone::mesh);
        v("size", &SkinnedBone::size);
        v("offset", &SkinnedBone::offset);
        v("rotation", &SkinnedBone::rotation);
    }
};

// A body drawn from primitives that follow their bones (a ragdoll's limbs), all with the
// renderer's material.
class SkinnedMeshRenderer final : public Renderer {
public:
    std::vector<SkinnedBone> bones;

    // Where a piece is drawn: its bone's pose times its own offset, rotation and size.
    Matrix4x4 PieceMatrix(const SkinnedBone& b) const;
    Bounds bounds() const override;
    static void Register();
};

class SpriteRenderer final : public Renderer {
public:
    std::string sprite;  // a texture name; empty: a plain quad
    Color color = Color::white;
    Vector2 size{1, 1};  // in local units, in the x-y plane
    bool flipX = false;
    bool flipY = false;

    Bounds bounds() const override;
    static void Register();
};

// World-space box of a local box carried by `m`.
Bounds TransformBounds(const Matrix4x4& m, const Bounds& local);

}  // namespace engine
