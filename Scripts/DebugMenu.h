#pragma once
#include <string>

#include "engine/core/Component.h"

namespace engine {
class Button;
}

namespace zorvan {

// The game's own debug panel: toggles its buttons between green and red, and reloads the level.
class DebugMenu : public engine::Behaviour {
public:
    void Start() override;
    void ButtonSetup(engine::Button* button);
    void ButtonToggle(std::string _group);
    void ApplyChanges();

    static void Register();
};

}  // namespace zorvan
