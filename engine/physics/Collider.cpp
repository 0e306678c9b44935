/*
 * Carries the component side of collision shapes and passes their changes to the physics world
 * through PhysicsBridge. Each collider owns a ColliderHandle that holds its world, body and built
 * shape. Setters store a value and then notify the bridge: material changes go straight there,
 * while changes of geometry pass through ShapeChanged. Queries first check the handle's wanted
 * flag, so a collider outside the simulation reports no hit and empty bounds. The Register
 * functions at the end bind field names to members for reflection.
 */
#include "engine/physics/Collider.h"

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/internal/PhysicsInternal.h"
#include "engine/physics/internal/PhysicsShapes.h"
#include "engine/physics/internal/PhysicsBridge.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

namespace {
// Prefers the world the handle is already registered with, and uses the current one only when none
// is recorded. The result can be null, so callers test it.
PhysicsWorld* WorldOf(const ColliderHandle* h) { return h->world ? h->world : PhysicsWorld::Of(); }

// Finds the first hit of a ray on one shape placed at `pose`.
bool RayOnShape(const btCollisionShape* shape, const Pose& pose, const Ray& ray, float maxDistance, RaycastHit& hit,
                Collider* owner) {
    // Written as a negated comparison so that a NaN distance is refused too, along with zero and
    // negative ones.
    if (!shape || !(maxDistance > 0) || !Finite(ray.origin) || !Finite(ray.direction)) return false;
    // A direction shorter than about 1e-6 points nowhere usable.
    if (ray.direction.sqrMagnitude() < 1e-12f) return false;
    // Bullet needs a finite end point, so an infinite distance is cut to 100000 units.
    const float length = std::min(maxDistance, 1e5f);
    btVector3 from = ToBt(ray.origin), to = ToBt(ray.GetPoint(length));
    btCollisionObject probe;
    probe.setCollisionShape(const_cast<btCollisionShape*>(shape));
    btTransform world = ToBt(pose);
    probe.setWorldTransform(world);
    btCollisionWorld::ClosestRayResultCallback cb(from, to);
    // Triangles facing away from the ray are skipped, so a mesh is hit from its front side only.
    cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from), btTransform(btQuaternion::getIdentity(), to), &probe,
                                    shape, world, cb);
    if (!cb.hasHit()) return false;
    hit.point = FromBt(cb.m_hitPointWorld);
    hit.normal = FromBt(cb.m_hitNormalWorld).normalized();
    // The fraction is relative to the shortened ray, not to maxDistance: a fraction of 0.25 on a
    // length of 40 gives a distance of 10.
    hit.distance = cb.m_closestHitFraction * length;
    hit.collider = owner;
    hit.rigidbody = owner->attachedRigidbody();
    return true;
}
}  // namespace

Collider::Collider() : handle_(std::make_unique<ColliderHandle>(this)) { handle_->id = GetInstanceID(); }

// The handle is still alive here, because members are destroyed after this body runs. The world
// has to drop its pointer now, before the handle goes.
Collider::~Collider() {
    if (handle_ && handle_->world) PhysicsBridge::Forget(*handle_->world, handle_.get());
}

void Collider::set_isTrigger(bool t) {
    // Setting the same value again must not restart contacts, so it returns early.
    if (isTrigger_ == t) return;
    isTrigger_ = t;
    // Contacts of the old kind end without callbacks; overlaps start afresh as the new kind.
    if (handle_->wanted)
        if (PhysicsWorld* w = WorldOf(handle_.get())) {
            PhysicsBridge::ColliderDisabled(*w, handle_.get());
            PhysicsBridge::ColliderEnabled(*w, handle_.get());
        }
}

void Collider::set_friction(float f) {
    if (RefuseNonFinite(this, "Collider.friction", f)) return;
    // Negative friction becomes 0. A non-finite value was refused above and leaves the old one in
    // place.
    friction_ = std::max(0.0f, f);
    if (PhysicsWorld* w = WorldOf(handle_.get())) PhysicsBridge::ColliderMaterialChanged(*w, handle_.get());
}

void Collider::set_bounciness(float b) {
    if (RefuseNonFinite(this, "Collider.bounciness", b)) return;
    bounciness_ = std::clamp(b, 0.0f, 1.0f);
    if (PhysicsWorld* w = WorldOf(handle_.get())) PhysicsBridge::ColliderMaterialChanged(*w, handle_.get());
}

// Uses the body already bound to the handle. A wanted collider that has none yet asks the bridge
// to resolve it, so the answer does not have to wait for the binding.
Rigidbody* Collider::attachedRigidbody() const {
    if (handle_->body) return handle_->body->owner;
    if (!handle_->wanted) return nullptr;
    BodyHandle* b = PhysicsBridge::ResolveBody(this);
    return b ? b->owner : nullptr;
}

Bounds Collider::bounds() const {
    // A collider outside the simulation has no extent.
    if (!handle_->wanted) return Bounds();
    return ColliderBounds(*this);
}

Vector3 Collider::ClosestPoint(Vector3 position) const { return ColliderClosestPoint(*this, position); }

// Tests the ray against this collider alone, in its present pose. The built shape is reused when
// its scale still matches; otherwise a temporary one is built for this call.
bool Collider::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance) const {
    if (!handle_->wanted) return false;
    // Applies queued registrations first, so that a shape waiting to be built can be used below.
    if (PhysicsWorld* w = WorldOf(handle_.get())) w->Flush();
    Pose pose = ColliderWorldPose(*this);
    if (!Finite(pose.position) || !Finite(pose.rotation)) return false;
    Collider* self = const_cast<Collider*>(this);
    Vector3 scale = transform()->lossyScale();
    if (handle_->shape && handle_->shapeScale == scale) return RayOnShape(handle_->shape.get(), pose, ray, maxDistance, hit, self);
    // Declared before the shape so that it is destroyed after it: a Bullet mesh shape refers to
    // its triangle data without owning it.
    std::unique_ptr<btTriangleMesh> mesh;
    auto shape = BuildShape(*this, scale, mesh, nullptr);
    return RayOnShape(shape.get(), pose, ray, maxDistance, hit, self);
}

void Collider::OnEnable() {
    if (PhysicsWorld* w = PhysicsWorld::Of()) PhysicsBridge::ColliderEnabled(*w, handle_.get());
}

// Uses the recorded world where there is one, so the collider leaves the world it was added to
// even if another is current.
void Collider::OnDisable() {
    if (PhysicsWorld* w = WorldOf(handle_.get())) PhysicsBridge::ColliderDisabled(*w, handle_.get());
}

void Collider::OnDestroy() {}

// A new parent can mean another Rigidbody above this collider and another world scale.
void Collider::OnTransformParentChanged() {
    if (handle_->wanted)
        if (PhysicsWorld* w = WorldOf(handle_.get())) PhysicsBridge::ColliderChanged(*w, handle_.get());
}

// Called by the setters after the new value is stored, since a rebuild reads the members. An
// unwanted collider just keeps the value.
void Collider::ShapeChanged() {
    if (handle_->wanted)
        if (PhysicsWorld* w = WorldOf(handle_.get())) PhysicsBridge::ColliderChanged(*w, handle_.get());
}

void BoxCollider::set_center(Vector3 c) {
    if (RefuseNonFinite(this, "BoxCollider.center", c)) return;
    center_ = c;
    ShapeChanged();
}
void BoxCollider::set_size(Vector3 s) {
    if (RefuseNonFinite(this, "BoxCollider.size", s)) return;
    size_ = s;
    ShapeChanged();
}
void SphereCollider::set_center(Vector3 c) {
    if (RefuseNonFinite(this, "SphereCollider.center", c)) return;
    center_ = c;
    ShapeChanged();
}
void SphereCollider::set_radius(float r) {
    if (RefuseNonFinite(this, "SphereCollider.radius", r)) return;
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::set_center(Vector3 c) {
    if (RefuseNonFinite(this, "CapsuleCollider.center", c)) return;
    center_ = c;
    ShapeChanged();
}
void CapsuleCollider::set_radius(float r) {
    if (RefuseNonFinite(this, "CapsuleCollider.radius", r)) return;
    radius_ = r;
    ShapeChanged();
}
void CapsuleCollider::set_height(float h) {
    if (RefuseNonFinite(this, "CapsuleCollider.height", h)) return;
    height_ = h;
    ShapeChanged();
}
void CapsuleCollider::set_direction(int d) {
    // Out-of-range axes go to the nearest valid one: -1 becomes 0 and 5 becomes 2.
    direction_ = std::clamp(d, 0, 2);
    ShapeChanged();
}

// Binds names to the data members themselves, not to the setters, so the clamping in the setters
// is no part of this path.
void Collider::RegisterBase() {
    RegisterType<Collider, Behaviour>("Collider", [](TypeBuilder<Collider>& t) {
        t.field("isTrigger", &Collider::isTrigger_).field("friction", &Collider::friction_).field("bounciness", &Collider::bounciness_);
    });
}

void BoxCollider::Register() {
    RegisterType<BoxCollider, Collider>("BoxCollider", [](TypeBuilder<BoxCollider>& t) {
        t.field("center", &BoxCollider::center_).field("size", &BoxCollider::size_);
    });
}

void SphereCollider::Register() {
    RegisterType<SphereCollider, Collider>("SphereCollider", [](TypeBuilder<SphereCollider>& t) {
        t.field("center", &SphereCollider::center_).field("radius", &SphereCollider::radius_);
    });
}

void CapsuleCollider::Register() {
    RegisterType<CapsuleCollider, Collider>("CapsuleCollider", [](TypeBuilder<CapsuleCollider>& t) {
        t.field("center", &CapsuleCollider::center_)
            .field("radius", &CapsuleCollider::radius_)
            .field("height", &CapsuleCollider::height_)
            .field("direction", &CapsuleCollider::direction_);
    });
}

void MeshCollider::Register() {
    RegisterType<MeshCollider, Collider>("MeshCollider", [](TypeBuilder<MeshCollider>& t) {
        t.field("primitive", &MeshCollider::primitive)
            .field("vertices", &MeshCollider::vertices)
            .field("triangles", &MeshCollider::triangles);
    });
}

}  // namespace engine
