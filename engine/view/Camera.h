#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Ray.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };

// Looks along its transform's +Z with +Y up. Screen points are pixels from the bottom-left corner
// of the whole screen; viewport points run 0..1 over it. View space follows the OpenGL convention
// (looking down −Z), so projectionMatrix() * worldToCameraMatrix() gives clip space directly.
// The transform's scale is ignored.
class Camera final : public Behaviour {
public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view's height in world units
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    LayerMask cullingMask = LayerMask::Everything;
    float depth = 0.0f;  // cameras draw in increasing depth

    // The first enabled camera on an active object tagged "MainCamera", or null.
    static Camera* main();
    // Enabled cameras on active objects in drawing order (depth, then enable order).
    static std::vector<Camera*> allCameras();

    float aspect() const;  // screen width / height
    int pixelWidth() const;
    int pixelHeight() const;

    Matrix4x4 worldToCameraMatrix() const;
    Matrix4x4 cameraToWorldMatrix() const;
    Matrix4x4 projectionMatrix() const;

    // z of the result is the distance in front of the camera along its forward axis.
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    // z of the argument is that distance.
    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // Starts on the near plane.
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    void OnEnable() override;
    void OnDisable() override;
    static void Register();
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::CameraClearFlags, Skybox, SolidColor, Depth, Nothing);
