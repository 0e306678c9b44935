/*
 * Stretches its object from the underside of the parent floor to below the visible part of the
 * screen. Start and LateUpdate both call Fit, which measures the floor, asks ViewBottomAt how low
 * the camera sees and rewrites the transform when that answer changes. A missing or turned floor
 * disables the component.
 */
#include "Scripts/Zorvan/Footing.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/math/Plane.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/view/Camera.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

namespace {

// The lowest point where the bottom edge of the camera's view meets the plane z = `frontZ`.
bool ViewBottomAt(const Camera& cam, float frontZ, float& bottom) {
    const Plane front(Vector3::back, Vector3(0, 0, frontZ));
    bool any = false;
    // Samples both corners and the middle of the bottom edge, since a tilted camera can see lower
    // on one side.
    for (float x : {0.0f, 0.5f, 1.0f}) {
        const Ray ray = cam.ViewportPointToRay(Vector3(x, 0, 0));
        float enter = 0.0f;
        // Tries both facings of the plane, so it can be met from either side; a ray that misses
        // both is skipped.
        if (!front.Raycast(ray, enter) && !front.flipped().Raycast(ray, enter)) continue;
        const float y = ray.GetPoint(enter).y;
        bottom = any ? std::min(bottom, y) : y;
        any = true;
    }
    return any;
}

}  // namespace

void Footing::Start() { Fit(); }

// A phone turned or a camera moved shows more or less below the floor.
void Footing::LateUpdate() { Fit(); }

void Footing::Fit() {
    Transform* floor = transform()->parent();
    const Renderer* drawn = floor ? floor->GetComponent<MeshRenderer>() : nullptr;
    if (!drawn) {
        if (!fitted_) Debug::LogWarning("Footing on '" + gameObject()->name + "' has no drawn floor above it; it stays as it is");
        fitted_ = true;
        set_enabled(false);
        return;
    }
    // The size comes from a world-aligned box, which for a turned floor would be larger than the
    // floor itself.
    if (Quaternion::Angle(floor->rotation(), Quaternion::identity) > 0.01f) {
        Debug::LogWarning("Footing on '" + gameObject()->name + "': its floor is turned; it stays as it is");
        fitted_ = true;
        set_enabled(false);
        return;
    }
    const Bounds box = drawn->bounds();
    const float top = box.min().y;
    float bottom = top - depthWithoutView;
    const Camera* cam = Camera::main();
    float seen = 0.0f;
    // A view that ends above the floor's underside is ignored, as it would give a negative height.
    if (cam && ViewBottomAt(*cam, box.min().z, seen) && seen < top) bottom = seen - margin;
    // An unmoved camera gives exactly the same number again, so the transform is not rewritten
    // each frame.
    if (fitted_ && bottom == fittedBottom_) return;
    fitted_ = true;
    fittedBottom_ = bottom;
    const Vector3 size(box.size().x, top - bottom, box.size().z);
    const Vector3 parentScale = floor->lossyScale();
    auto divide = [](float a, float b) { return std::fabs(b) > 1e-6f ? a / b : a; };
    transform()->set_rotation(Quaternion::identity);
    transform()->set_position(Vector3(box.center.x, (top + bottom) * 0.5f, box.center.z));
    // Local scale is multiplied by the parent's, so the world size is divided by it first. With
    // top 0, seen -6 and margin 1, bottom is -7, the height 7 and the centre -3.5; under a parent
    // scaled 0.5 in y, the local y becomes 14.
    transform()->set_localScale(Vector3(divide(size.x, parentScale.x), divide(size.y, parentScale.y), divide(size.z, parentScale.z)));
}

void Footing::Register() {
    RegisterType<Footing, Behaviour>("Footing", [](TypeBuilder<Footing>& t) {
        t.field("margin", &Footing::margin).field("depthWithoutView", &Footing::depthWithoutView);
    });
}

}  // namespace zorvan
