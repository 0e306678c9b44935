#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {

class Camera;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

// The root of a UI tree. An overlay canvas covers the screen, is drawn over the 3D view and takes
// pointer input first; a world-space canvas is drawn in the 3D view and takes the pointer where
// its worldCamera (or the main camera) sees it. The Transforms of a world-space canvas's
// elements are kept at their laid-out pivots (position only: each frame before constraints,
// and at once when RectTransform::set_position moves one), so what follows them sees them. Disabling a
// canvas hides everything under it. Only the topmost canvas of a tree sorts; nested canvases are
// laid out as ordinary elements and only gate their subtree with their enabled flag.
class Canvas : public Behaviour {
public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    int sortingOrder = 0;  // higher draws on top
    // Layout is authored at this resolution and scaled to the screen: log-space blend between
    // matching the width (0) and the height (1).
    Vector2 referenceResolution{1080.0f, 1920.0f};
    float matchWidthOrHeight = 0.0f;
    // The camera that sees a world-space canvas: screen points reach its plane through it.
    Ref<Camera> worldCamera;

    float ScaleFactorFor(Vector2 screenSize) const;
    float scaleFactor() const;  // for the current screen size
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;

    void OnEnable() override;
    void OnDisable() override;

    static void Register();
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::RenderMode, ScreenSpaceOverlay, WorldSpace);
