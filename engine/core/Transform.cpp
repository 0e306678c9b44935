/*
 * Stores each pose relative to its parent and derives world values on demand. Setters change the
 * local fields and call MarkDirty, which flags the whole subtree; the matrix getters rebuild a
 * stale cache after asking the parent for its own. World-space setters first convert their input
 * through the parent, so the local values remain the single source. SetParent edits both ends of
 * the link, then informs the world and the components below.
 */
#include "engine/core/Transform.h"

#include <algorithm>

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

// Descends even into children that are already dirty: stopping there would leave their version
// unchanged, and a second move would go unnoticed by whoever compares versions.
void Transform::MarkDirty() {
    worldDirty_ = true;
    ++version_;
    for (Transform* c : children_) c->MarkDirty();
}

void Transform::set_localPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}

void Transform::set_localRotation(Quaternion q) {
    localRotation_ = q.normalized();
    MarkDirty();
}

void Transform::set_localScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (worldDirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        if (parent_) {
            localToWorld_ = parent_->localToWorldMatrix() * local;
            // Rotation is multiplied up the chain on its own rather than read back from the
            // matrix, where scale is mixed in.
            worldRotation_ = (parent_->rotation() * localRotation_).normalized();
        } else {
            localToWorld_ = local;
            worldRotation_ = localRotation_;
        }
        worldDirty_ = false;
        // The inverse is only marked stale here, during the rebuild, not in MarkDirty.
        inverseValid_ = false;
    }
    return localToWorld_;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
    // Must come before inverseValid_ is read, since a pending change clears that flag only inside
    // this call.
    const Matrix4x4& m = localToWorldMatrix();
    if (!inverseValid_) {
        worldToLocal_ = m.inverse();
        inverseValid_ = true;
    }
    return worldToLocal_;
}

Vector3 Transform::position() const {
    if (!parent_) return localPosition_;
    return localToWorldMatrix().GetPosition();
}

Quaternion Transform::rotation() const {
    if (!parent_) return localRotation_;
    // Called for its side effect: it refreshes worldRotation_ when the cache is stale.
    localToWorldMatrix();
    return worldRotation_;
}

// Multiplies scales axis by axis up the chain: parent (2,1,1) and local (3,1,1) give (6,1,1).
// Rotations between levels are ignored, so under a rotated, unevenly scaled parent this is an
// approximation.
Vector3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    Vector3 ps = parent_->lossyScale();
    return Vector3(ps.x * localScale_.x, ps.y * localScale_.y, ps.z * localScale_.z);
}

void Transform::set_position(Vector3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}

void Transform::set_rotation(Quaternion q) {
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
    MarkDirty();
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    localRotation_ = parent_ ? (Quaternion::Inverse(parent_->rotation()) * q).normalized() : q.normalized();
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
    MarkDirty();
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const {
    return worldToLocalMatrix().MultiplyPoint3x4(p);
}

Vector3 Transform::InverseTransformVector(Vector3 v) const {
    return worldToLocalMatrix().MultiplyVector(v);
}

void Transform::Translate(Vector3 delta, bool relativeToSelf) {
    // A self-relative delta is rotated but not scaled: (0,0,1) moves one world unit along forward
    // even when the object is scaled by 2.
    set_position(position() + (relativeToSelf ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulers, bool relativeToSelf) {
    Quaternion r = Quaternion::Euler(eulers);
    if (relativeToSelf) {
        // Multiplying on the right turns about the object's own axes; the left-hand product below
        // turns about the world axes.
        set_localRotation(localRotation_ * r);
    } else {
        set_rotation(r * rotation());
    }
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 dir = worldPosition - position();
    // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
    if (dir.sqrMagnitude() < 1e-12f) return;
    set_rotation(Quaternion::LookRotation(dir, worldUp));
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

void Transform::RemoveChild(Transform* c) { children_.erase(std::remove(children_.begin(), children_.end(), c), children_.end()); }

void Transform::SetParent(Transform* p, bool worldPositionStays) {
    if (p == parent_) return;
    // Walks up from the new parent; meeting this object means a cycle, which would make the
    // recursive getters and MarkDirty endless. It also catches parenting to itself.
    for (Transform* t = p; t; t = t->parent_) {
        if (t == this) {
            Debug::LogError("Cannot parent '" + gameObject()->name + "' under its own descendant.");
            return;
        }
    }
    // World values are read while the old link still stands, because these getters go through
    // parent_.
    Vector3 wp = position();
    Quaternion wr = rotation();
    Vector3 ws = lossyScale();
    Transform* old = parent_;
    if (old) old->RemoveChild(this);
    parent_ = p;
    if (p) p->children_.push_back(this);
    if (worldPositionStays) {
        if (p) {
            localPosition_ = p->InverseTransformPoint(wp);
            localRotation_ = (Quaternion::Inverse(p->rotation()) * wr).normalized();
            Vector3 ps = p->lossyScale();
            // Divides out the new parent's scale: world 6 under parent 2 becomes local 3. An axis
            // where the parent's scale is zero gets 0 instead of a division by zero.
            localScale_ = Vector3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            localPosition_ = wp;
            localRotation_ = wr;
            localScale_ = ws;
        }
    }
    // Needed even when the local values were kept, because the same numbers now mean another world
    // pose.
    MarkDirty();
    Runtime::current().world().OnParentChanged(gameObject(), old);
    std::vector<Transform*> stack{this};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        for (auto& c : t->gameObject()->components()) {
            Component* comp = c.get();
            CallGuarded(comp, "OnTransformParentChanged", [comp] { comp->OnTransformParentChanged(); });
        }
        for (Transform* ch : t->children_) stack.push_back(ch);
    }
}

// Matches direct children one level per path part: "Weapon/Muzzle" finds Weapon, drops seven
// characters, then looks for Muzzle beneath it. Among equal names the first sibling wins, with no
// backtracking. An empty path returns this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->gameObject()->name == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

// The walk starts at this transform, so it counts as a child of itself.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == other) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // Root objects have no parent list, so their index comes from the scene's roots, or is 0
        // when the scene or entry is not found.
        if (const SceneRecord* s = Runtime::current().world().scene(gameObject()->sceneHandle())) {
            auto it = std::find(s->roots.begin(), s->roots.end(), gameObject());
            return it == s->roots.end() ? 0 : static_cast<int>(it - s->roots.begin());
        }
        return 0;
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!parent_) return;
    auto& v = parent_->children_;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    // Clamped after the removal: with three siblings two remain, so index 5 becomes 2 and the
    // object goes last.
    index = std::clamp(index, 0, static_cast<int>(v.size()));
    v.insert(v.begin() + index, this);
}

void Transform::DetachChildren() {
    // SetParent erases from children_, so the loop needs its own copy.
    auto kids = children_;
    for (Transform* c : kids) c->SetParent(nullptr, true);
}

}  // namespace engine
