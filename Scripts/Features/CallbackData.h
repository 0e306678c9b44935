#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// A switch a level designer puts on any object: scene events call it to hide one list of objects
// or to flip two lists against each other. The two runner settings are only carried for others.
class CallbackData : public engine::Behaviour {
public:
    float IncreaseSpeedValue() const { return _increaseSpeedValue; }
    bool InstantDieWhenNoEnergy() const { return _instantDieWhenNoEnergy; }

    void OnCallback();
    void OnSwitch(bool _showEnableObjects);

    static void Register();

private:
    std::vector<engine::Ref<engine::GameObject>> listOfDisableObjects;
    std::vector<engine::Ref<engine::GameObject>> listOfEnableObjects;
    float _increaseSpeedValue = 1.0f;
    bool _instantDieWhenNoEnergy = true;
};

}  // namespace zorvan
