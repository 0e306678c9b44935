/*
 * Feeds SDL mouse, touch and key events into an InputState as queued pointer, touch and key
 * events. Handle converts each position through the ViewMapping it is given: presses use ToScreen
 * and are dropped in a bar, while moves and releases of something held use the clamped form so
 * they still get through. Buttons that are down are kept in held_, live touches in fingers_, and
 * the touch that also drives the pointer in primary_, so one bridge has to see both a press and
 * its release.
 */
#include "engine/device/SdlInput.h"

#include <algorithm>

#include "engine/input/InputState.h"

namespace engine::gl {

// The three ranges map by offset, so SDLK_c lands on KeyCode::A + 2; this needs KeyCode to keep
// its letters, digits and F1 to F12 contiguous and in order. Keys without a mapping give None,
// which Handle does not queue.
KeyCode SdlInputBridge::MapKey(SDL_Keycode k) {
    if (k >= SDLK_a && k <= SDLK_z) return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (k - SDLK_a));
    if (k >= SDLK_0 && k <= SDLK_9) return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (k - SDLK_0));
    if (k >= SDLK_F1 && k <= SDLK_F12) return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (k - SDLK_F1));
    switch (k) {
        case SDLK_SPACE: return KeyCode::Space;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return KeyCode::Return;
        case SDLK_ESCAPE: return KeyCode::Escape;
        case SDLK_TAB: return KeyCode::Tab;
        case SDLK_BACKSPACE: return KeyCode::Backspace;
        case SDLK_BACKQUOTE: return KeyCode::Backquote;
        case SDLK_LEFT: return KeyCode::LeftArrow;
        case SDLK_RIGHT: return KeyCode::RightArrow;
        case SDLK_UP: return KeyCode::UpArrow;
        case SDLK_DOWN: return KeyCode::DownArrow;
        default: return KeyCode::None;
    }
}

// Looks up the engine id of an SDL finger and adds one only when create is set; -1 means the
// finger is not tracked. A new finger takes the lowest free id: with 0 and 2 in use it gets 1.
int SdlInputBridge::EngineFinger(SDL_FingerID id, bool create) {
    for (auto& f : fingers_)
        if (f.sdl == id) return f.id;
    if (!create) return -1;
    // Finger ids are small and reused, as a phone's are.
    int next = 0;
    while (std::any_of(fingers_.begin(), fingers_.end(), [&](const Finger& f) { return f.id == next; })) ++next;
    fingers_.push_back({id, next});
    return next;
}

namespace {
int ButtonIndex(Uint8 b) {
    switch (b) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return -1;
    }
}
}  // namespace

bool SdlInputBridge::Handle(const SDL_Event& e, InputState& input, const ViewMapping& view) {
    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL can synthesise mouse events from touches; letting them through would queue the
            // same press twice, once here and once from the finger cases.
            if (e.button.which == SDL_TOUCH_MOUSEID) return true;  // a finger; handled as one
            const int b = ButtonIndex(e.button.button);
            if (b < 0) return true;
            const Vector2 w(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) {
                const auto p = view.ToScreen(w);
                // A second press of a button already held is dropped, so each queued press is
                // paired with one release.
                if (!p || held_[static_cast<size_t>(b)]) return true;
                held_[static_cast<size_t>(b)] = true;
                input.QueuePointerDown(*p, b);
            } else if (held_[static_cast<size_t>(b)]) {
                held_[static_cast<size_t>(b)] = false;
                input.QueuePointerUp(view.ToScreenClamped(w), b);
            }
            return true;
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
            const Vector2 w(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
            // A drag keeps reporting from the view's edge, while a free mouse over a bar reports
            // nothing.
            if (mouseHeld()) input.QueuePointerMove(view.ToScreenClamped(w));
            else if (const auto p = view.ToScreen(w)) input.QueuePointerMove(*p);
            return true;
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // SDL gives touch positions as fractions of the window, so 0.5 in a window 540 wide
            // becomes 270 before mapping.
            const Vector2 w(e.tfinger.x * view.windowSize.x, e.tfinger.y * view.windowSize.y);
            if (e.type == SDL_FINGERDOWN) {
                const auto p = view.ToScreen(w);
                if (!p) return true;
                // The id is created only after the bar test, so a touch that began in a bar stays
                // unknown and its later motion and lift are dropped.
                const int id = EngineFinger(e.tfinger.fingerId, true);
                input.Queue({InputState::EventKind::TouchBegin, *p, id});
                // The pointer role is handed out only at touch down. When the primary finger
                // lifts, fingers already down do not inherit it; the next new touch can take it.
                if (primary_ < 0 && !mouseHeld()) {
                    primary_ = id;
                    input.QueuePointerDown(*p, 0);
                }
                return true;
            }
            const int id = EngineFinger(e.tfinger.fingerId, false);
            if (id < 0) return true;  // began in a bar
            const Vector2 p = view.ToScreenClamped(w);
            if (e.type == SDL_FINGERMOTION) {
                input.Queue({InputState::EventKind::TouchMove, p, id});
                if (id == primary_) input.QueuePointerMove(p);
            } else {
                input.Queue({InputState::EventKind::TouchEnd, p, id});
                if (id == primary_) {
                    input.QueuePointerUp(p, 0);
                    primary_ = -1;
                }
                // Erased after the events that carry the id are queued; from here the id can go to
                // a new finger.
                std::erase_if(fingers_, [&](const Finger& f) { return f.id == id; });
            }
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat is swallowed, so holding a key queues a single key-down.
            if (e.key.repeat) return true;
            const KeyCode k = MapKey(e.key.keysym.sym);
            if (k != KeyCode::None) input.QueueKey(k, e.type == SDL_KEYDOWN);
            return true;
        }
        default: return false;
    }
}

}  // namespace engine::gl
