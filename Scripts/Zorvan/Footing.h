#pragma once
#include "engine/core/Component.h"

namespace zorvan {

// What stands under a floor: sizes its own object (a drawn box, nothing solid) to the floor's width
// and depth, from the floor's underside down past the bottom edge of the main camera's view, so the
// ground reaches the bottom of the screen whatever the floor's height. It sits on a child of the
// floor; the floor is not turned.
class Footing : public engine::Behaviour {
public:
    float margin = 1.0f;        // metres past the view's bottom edge
    float depthWithoutView = 30.0f;  // how far down it reaches when no camera sees the floor

    void Start() override;
    void LateUpdate() override;

    static void Register();

private:
    void Fit();
    float fittedBottom_ = 0.0f;
    bool fitted_ = false;
};

}  // namespace zorvan
