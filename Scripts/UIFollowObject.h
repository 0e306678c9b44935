#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// Keeps a screen marker over a world object: each physics step the marker goes to the object's
// screen position.
class UIFollowObject : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> objective;
    engine::Ref<engine::GameObject> objectiveImage;

    void FixedUpdate() override;

    static void Register();
};

}  // namespace zorvan
