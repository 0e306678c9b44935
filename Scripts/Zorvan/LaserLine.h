#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/AnimationCurve.h"

namespace engine {
class LineRenderer;
}

namespace zorvan {

// The line drawn from the player avatar to a portal just placed; it animates by a progress value
// and hides itself when the progress reaches 1.
class LaserLine : public engine::Behaviour {
public:
    engine::AnimationCurve shaderProgressCurve;
    engine::AnimationCurve lineWidthCurve;
    float globalProgressSpeed = 0.1f;
    engine::Ref<engine::LineRenderer> lineRend;
    float globalProgress = 0.0f;

    void CastLaserRay();
    void Update() override;
    void DrawLine();

    static void Register();
};

}  // namespace zorvan
