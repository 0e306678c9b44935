#pragma once
#include "engine/core/Component.h"

namespace zorvan {

// Keeps its object across scene loads.
class DontDestroyMe : public engine::Behaviour {
public:
    void Awake() override;
    static void Register();
};

// An animation event's way to hide the animated object.
class AnimatorCallbacks : public engine::Behaviour {
public:
    void OnDisableSelf();
    static void Register();
};

}  // namespace zorvan
