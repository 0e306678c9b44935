/*
 * Converts points between world, viewport and screen space, builds the camera matrices, and
 * answers which cameras are in use. Cameras enter the ViewRegistry when enabled and leave it when
 * disabled; main() and allCameras() filter that list on each call. Screen conversions go through
 * viewport space, and the screen size is read from InputState each time, so results follow a
 * resize without any cached state.
 */
#include "engine/view/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/view/internal/ViewRegistry.h"

namespace engine {

namespace {

Vector2 ScreenSize() {
    Runtime* rt = Runtime::currentOrNull();
    if (InputState* in = rt ? rt->module<InputState>() : nullptr) return in->screenSize;
    // Without a runtime or input module a portrait size stands in, which gives an aspect of 540 /
    // 960 = 0.5625.
    return Vector2(540, 960);
}

bool Usable(const Camera* c) { return c->enabled() && c->gameObject()->activeInHierarchy() && !c->destroyed(); }

}  // namespace

Camera* Camera::main() {
    ViewRegistry* reg = ViewRegistry::Find();
    if (!reg) return nullptr;
    // The first match in registry order wins; depth plays no part here.
    for (Camera* c : reg->cameras())
        if (Usable(c) && c->CompareTag("MainCamera")) return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    if (ViewRegistry* reg = ViewRegistry::Find())
        for (Camera* c : reg->cameras())
            if (Usable(c)) out.push_back(c);
    // The sort must be stable: cameras of equal depth keep their registry order. Depths 1, 0, 0
    // come out as second, third, first.
    std::stable_sort(out.begin(), out.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

void Camera::OnEnable() {
    if (ViewRegistry* reg = ViewRegistry::Find()) reg->AddCamera(this);
}

void Camera::OnDisable() {
    if (ViewRegistry* reg = ViewRegistry::Find()) reg->RemoveCamera(this);
}

int Camera::pixelWidth() const { return static_cast<int>(ScreenSize().x); }
int Camera::pixelHeight() const { return static_cast<int>(ScreenSize().y); }

float Camera::aspect() const {
    const Vector2 s = ScreenSize();
    // A zero height would divide by zero, so a square view is assumed instead.
    return s.y > 0.0f ? s.x / s.y : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
    const Transform* t = transform();
    // Inverse of the rigid pose, then z flipped so the camera looks down −Z.
    Matrix4x4 view = Matrix4x4::Rotate(Quaternion::Inverse(t->rotation())) * Matrix4x4::Translate(-t->position());
    // Negating the whole row, translation column included, equals multiplying by a z flip on the
    // left. A point 5 units ahead gets view z -5.
    for (int col = 0; col < 4; ++col) view(2, col) = -view(2, col);
    return view;
}

Matrix4x4 Camera::cameraToWorldMatrix() const {
    const Transform* t = transform();
    // Exact reverse of the view matrix: the z flip is its own inverse and is applied first, then
    // the pose. Scale is fixed at one so that it matches the view matrix, which leaves the
    // transform's scale out.
    return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one) * Matrix4x4::Scale(Vector3(1, 1, -1));
}

Matrix4x4 Camera::projectionMatrix() const {
    const float a = aspect();
    // The size is half the height, so the half width follows from the aspect: size 5 at aspect
    // 0.5625 spans -2.8125 to 2.8125 across.
    if (orthographic)
        return Matrix4x4::Ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                                nearClipPlane, farClipPlane);
    return Matrix4x4::Perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
    const Vector3 view = worldToCameraMatrix().MultiplyPoint3x4(world);
    const Vector4 clip = projectionMatrix() * Vector4(view, 1.0f);
    // In perspective, w is zero for a point in the plane through the eye; dividing by 1 then keeps
    // the result finite.
    const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1.0f;
    // Clip x and y run from -1 to 1 and are mapped to 0..1. Negating view z turns it back into a
    // distance that is positive in front.
    return Vector3((clip.x / w + 1.0f) * 0.5f, (clip.y / w + 1.0f) * 0.5f, -view.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
    // Undoes the 0..1 mapping, so the centre 0.5 becomes 0.
    const float nx = viewport.x * 2.0f - 1.0f, ny = viewport.y * 2.0f - 1.0f, d = viewport.z;
    Vector3 local;
    if (orthographic) {
        local = Vector3(nx * orthographicSize * aspect(), ny * orthographicSize, d);
    } else {
        const float tanHalf = std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
        // The view widens with distance, hence the factor d. At 60 degrees, aspect 0.5625 and
        // viewport (1, 0.5, 10), x is 0.577 * 0.5625 * 10, about 3.25, and y is 0.
        local = Vector3(nx * tanHalf * aspect() * d, ny * tanHalf * d, d);
    }
    return transform()->position() + transform()->rotation() * local;
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const { return ViewportToWorldPoint(ScreenToViewportPoint(screen)); }

Vector3 Camera::ScreenToViewportPoint(Vector3 screen) const {
    const Vector2 s = ScreenSize();
    return Vector3(s.x > 0 ? screen.x / s.x : 0.0f, s.y > 0 ? screen.y / s.y : 0.0f, screen.z);
}

Vector3 Camera::ViewportToScreenPoint(Vector3 viewport) const {
    const Vector2 s = ScreenSize();
    return Vector3(viewport.x * s.x, viewport.y * s.y, viewport.z);
}

Ray Camera::ViewportPointToRay(Vector3 viewport) const {
    // The caller's z is overwritten, so only x and y choose the ray.
    viewport.z = nearClipPlane;
    const Vector3 origin = ViewportToWorldPoint(viewport);
    if (orthographic) return Ray(origin, transform()->forward());
    // Perspective rays fan out from the eye through the near-plane point; orthographic ones all
    // run parallel to forward.
    return Ray(origin, origin - transform()->position());
}

Ray Camera::ScreenPointToRay(Vector3 screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

void Camera::Register() {
    RegisterType<Camera, Behaviour>("Camera", [](TypeBuilder<Camera>& t) {
        t.field("fieldOfView", &Camera::fieldOfView)
            .field("nearClipPlane", &Camera::nearClipPlane)
            .field("farClipPlane", &Camera::farClipPlane)
            .field("orthographic", &Camera::orthographic)
            .field("orthographicSize", &Camera::orthographicSize)
            .field("backgroundColor", &Camera::backgroundColor)
            .field("clearFlags", &Camera::clearFlags)
            .field("cullingMask", &Camera::cullingMask)
            .field("depth", &Camera::depth)
            .disallowMultiple();
    });
}

}  // namespace engine
