#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Bounds.h"
#include "engine/core/math/Ray.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

struct ColliderHandle;

// A collision shape. Without a Rigidbody on its object or a parent it is static. Disabling and
// enabling it again (or deactivating its object) removes and re-adds it, so an object that is
// already overlapping it gets a fresh enter.
class Collider : public Behaviour {
public:
    ~Collider() override;

    bool isTrigger() const { return isTrigger_; }
    void set_isTrigger(bool t);
    float friction() const { return friction_; }
    void set_friction(float f);
    float bounciness() const { return bounciness_; }
    void set_bounciness(float b);

    Rigidbody* attachedRigidbody() const;
    Bounds bounds() const;
    Vector3 ClosestPoint(Vector3 position) const;
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;

    ColliderHandle* handle() const { return handle_.get(); }  // the bridge's state; physics internals only

    // Size in local units; derived types say what their shape is.
    virtual Vector3 localCenter() const = 0;

protected:
    Collider();
    void ShapeChanged();  // rebuilds the shape after a size change

private:
    friend class PhysicsWorld;
    static void RegisterBase();
    friend class BoxCollider;
    friend class SphereCollider;
    friend class CapsuleCollider;
    friend class MeshCollider;
    bool isTrigger_ = false;
    float friction_ = 0.6f;
    float bounciness_ = 0.0f;
    std::unique_ptr<ColliderHandle> handle_;
};

class BoxCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void set_center(Vector3 c);
    Vector3 size() const { return size_; }
    void set_size(Vector3 s);
    Vector3 localCenter() const override { return center_; }
    static void Register();

private:
    Vector3 center_{0, 0, 0};
    Vector3 size_{1, 1, 1};
};

class SphereCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void set_center(Vector3 c);
    float radius() const { return radius_; }
    void set_radius(float r);
    Vector3 localCenter() const override { return center_; }
    static void Register();

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
};

class CapsuleCollider final : public Collider {
public:
    Vector3 center() const { return center_; }
    void set_center(Vector3 c);
    float radius() const { return radius_; }
    void set_radius(float r);
    float height() const { return height_; }
    void set_height(float h);
    int direction() const { return direction_; }  // 0 x, 1 y, 2 z
    void set_direction(int d);
    Vector3 localCenter() const override { return center_; }
    static void Register();

private:
    Vector3 center_{0, 0, 0};
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

// A static triangle mesh: a primitive by name ("Plane", "Quad", "Box", "Ramp") or explicit
// vertices and triangles. Only static (or kinematic) use is supported.
class MeshCollider final : public Collider {
public:
    std::string primitive = "Plane";
    std::vector<Vector3> vertices;
    std::vector<int> triangles;
    Vector3 localCenter() const override { return Vector3(0, 0, 0); }
    static void Register();
};

}  // namespace engine
