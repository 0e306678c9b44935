#pragma once
#include "engine/core/Component.h"

namespace zorvan {

// Faces the way the main camera looks, upside down to it (the camera's down is its up).
class Billboard : public engine::Behaviour {
public:
    void FixedUpdate() override;
    static void Register();
};

// Turns to face the runner hero.
class LookAtBehavior : public engine::Behaviour {
public:
    bool x = false, y = false, z = false;  // kept for content; the turn uses none of them
    void FixedUpdate() override;
    static void Register();
};

}  // namespace zorvan
