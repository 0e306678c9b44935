#pragma once
#include <SDL2/SDL.h>

#include <array>
#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/device/ViewMapping.h"

namespace engine {
class InputState;
}

namespace engine::gl {

// Turns SDL's events into the raw events the input state takes, in engine screen pixels (origin
// bottom-left, bars removed). The mouse is the primary pointer (left button 0, right 1, middle 2);
// fingers are touches, and the first finger also drives the pointer while no mouse button is
// held, as a phone's would. A press that starts in a bar is ignored; a held pointer that leaves
// the view is kept on its edge, so its release still arrives.
class SdlInputBridge {
public:
    // True when the event was pointer, touch or key input (whether or not it was passed on).
    bool Handle(const SDL_Event& e, InputState& input, const ViewMapping& view);

    static KeyCode MapKey(SDL_Keycode key);
    bool mouseHeld() const { return held_[0] || held_[1] || held_[2]; }
    int primaryFinger() const { return primary_; }
    size_t fingerCount() const { return fingers_.size(); }

private:
    int EngineFinger(SDL_FingerID id, bool create);
    std::array<bool, 3> held_{};
    struct Finger {
        SDL_FingerID sdl;
        int id;
    };
    std::vector<Finger> fingers_;
    int primary_ = -1;  // the engine id of the finger acting as the pointer
};

}  // namespace engine::gl
