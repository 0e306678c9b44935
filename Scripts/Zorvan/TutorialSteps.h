#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// Shows one hint at a time and moves on when the player has done what it asks: place the first
// portal, the second, move one, turn one, press Play. It only watches; it never changes them.
class TutorialSteps : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> step1, step2, step3, step4, step5;
    engine::Ref<engine::GameObject> step5_dependentObject;
    float initDst = 0.0f;
    float initX1 = 0.0f;
    float initX2 = 0.0f;

    void Start() override {}
    void Update() override;

    static void Register();
};

}  // namespace zorvan
