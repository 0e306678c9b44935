#pragma once
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

// Position, rotation and scale in a parent hierarchy. World values are cached and recomputed
// lazily; every change bumps `version`, which physics uses to notice moved colliders.
class Transform final : public Component {
public:
    Transform() = default;

    Vector3 localPosition() const { return localPosition_; }
    void set_localPosition(Vector3 p);
    Quaternion localRotation() const { return localRotation_; }
    void set_localRotation(Quaternion q);
    Vector3 localScale() const { return localScale_; }
    void set_localScale(Vector3 s);
    Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void set_localEulerAngles(Vector3 e) { set_localRotation(Quaternion::Euler(e)); }

    Vector3 position() const;
    void set_position(Vector3 p);
    Quaternion rotation() const;
    void set_rotation(Quaternion q);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void set_eulerAngles(Vector3 e) { set_rotation(Quaternion::Euler(e)); }
    Vector3 lossyScale() const;
    void SetPositionAndRotation(Vector3 p, Quaternion q);

    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 up() const { return rotation() * Vector3::up; }
    Vector3 right() const { return rotation() * Vector3::right; }
    void set_forward(Vector3 f) { set_rotation(Quaternion::LookRotation(f)); }

    const Matrix4x4& localToWorldMatrix() const;
    const Matrix4x4& worldToLocalMatrix() const;

    Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint3x4(p); }
    Vector3 InverseTransformPoint(Vector3 p) const;
    Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
    Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }
    Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
    Vector3 InverseTransformVector(Vector3 v) const;

    void Translate(Vector3 delta, bool relativeToSelf = true);
    void Rotate(Vector3 eulers, bool relativeToSelf = true);
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::up);
    void LookAt(const Transform* target, Vector3 worldUp = Vector3::up) { LookAt(target->position(), worldUp); }

    Transform* parent() const { return parent_; }
    void set_parent(Transform* p) { SetParent(p, true); }
    void SetParent(Transform* p, bool worldPositionStays = true);
    Transform* root();
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int i) const { return children_.at(static_cast<size_t>(i)); }
    // Child by name, or by a slash path of names ("Weapon/Muzzle").
    Transform* Find(std::string_view path) const;
    bool IsChildOf(const Transform* other) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void DetachChildren();

    uint64_t version() const { return version_; }

private:
    friend class World;
    void MarkDirty();
    void RemoveChild(Transform* c);

    Vector3 localPosition_{0, 0, 0};
    Quaternion localRotation_ = Quaternion::identity;
    Vector3 localScale_{1, 1, 1};
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;

    // Beside the children and the dirty flag: a move of many objects touches one line of each.
    mutable bool worldDirty_ = true;
    uint64_t version_ = 1;
    mutable Matrix4x4 localToWorld_ = Matrix4x4::identity;
    // The inverse of localToWorld_, worked out once per change: children placed in world space
    // (a body's pose written back every step) ask their parent for it each time.
    mutable bool inverseValid_ = false;
    mutable Matrix4x4 worldToLocal_ = Matrix4x4::identity;
    mutable Quaternion worldRotation_ = Quaternion::identity;
};

}  // namespace engine
