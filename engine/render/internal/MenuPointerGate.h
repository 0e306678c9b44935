#pragma once
#include <SDL2/SDL.h>

#include "engine/device/ViewMapping.h"
#include "engine/render/internal/DeveloperMenu.h"

namespace engine::gl {

// Sits in front of the window's input bridge: tells the developer's menu where the pointer is and
// keeps a press that starts on the menu (and its moves and release) from reaching the game, so
// ticking a box does not also tap the level behind it. The left mouse button and the first
// finger are the menu's pointer.
class MenuPointerGate {
public:
    // True when the event belongs to the menu and must not be passed on.
    bool Take(const SDL_Event& e, const ViewMapping& view, DeveloperMenuState& menu);
    bool holding() const { return holding_; }

private:
    bool holding_ = false;
    SDL_FingerID finger_ = 0;
    bool byFinger_ = false;
    bool gameHolds_ = false;  // a press the game took: the menu leaves it alone until its release
};

}  // namespace engine::gl
