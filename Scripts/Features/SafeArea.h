#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class RectTransform;
}

namespace zorvan {

// Stretches its UI rectangle over the screen's safe area when it is made, so what it holds
// stays clear of notches and rounded corners.
class SafeArea : public engine::Behaviour {
public:
    void Awake() override;
    static void Register();

private:
    engine::Ref<engine::RectTransform> rect;
};

}  // namespace zorvan
