/*
 * Decides for each SDL event whether the menu or the game gets it. A press settles the owner:
 * holding_ for the menu, gameHolds_ for the game, never both, and the release frees it. Along the
 * way the pointer position and button state are written into the menu state, which
 * RenderHost::RenderFrame reads when it draws.
 */
#include "engine/render/internal/MenuPointerGate.h"

namespace engine::gl {

bool MenuPointerGate::Take(const SDL_Event& e, const ViewMapping& view, DeveloperMenuState& menu) {
    auto press = [&](Vector2 window, bool finger, SDL_FingerID id) {
        const auto p = view.ToScreen(window);
        if (p) menu.hostPointer = *p;
        if (holding_ || gameHolds_) return holding_;
        // wantsPointer dates from the last drawn frame, so a finger landing without hovering first
        // is caught by Covers. A press with no screen position goes to the game.
        if (!p || !(menu.wantsPointer || menu.Covers(*p))) {
            gameHolds_ = true;
            return false;
        }
        holding_ = true;
        byFinger_ = finger;
        finger_ = id;
        menu.hostPointerDown = true;
        return true;
    };
    auto move = [&](Vector2 window) {
        if (holding_) {
            // Clamped, so a drag that leaves the picture still moves the menu's pointer and stays
            // with the menu.
            menu.hostPointer = view.ToScreenClamped(window);
            return true;
        }
        if (const auto p = view.ToScreen(window)) menu.hostPointer = *p;
        return false;
    };
    auto release = [&](Vector2 window) {
        if (!holding_) {
            gameHolds_ = false;
            return false;
        }
        menu.hostPointer = view.ToScreenClamped(window);
        menu.hostPointerDown = false;
        holding_ = false;
        return true;
    };

    switch (e.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            // SDL also reports touches as mouse events under this id; the finger cases below
            // handle those already.
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return false;
            const Vector2 w(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
            if (e.type == SDL_MOUSEBUTTONDOWN) return press(w, false, 0);
            if (holding_ && byFinger_) return false;
            return release(w);
        }
        case SDL_MOUSEMOTION: {
            if (e.motion.which == SDL_TOUCH_MOUSEID) return false;
            if (holding_ && byFinger_) return false;
            return move(Vector2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        }
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger coordinates are fractions of the window: 0.5 in a window 800 wide is 400.
            const Vector2 w(e.tfinger.x * view.windowSize.x, e.tfinger.y * view.windowSize.y);
            const bool mine = holding_ && byFinger_ && e.tfinger.fingerId == finger_;
            if (e.type == SDL_FINGERDOWN) {
                if (holding_ || gameHolds_) return false;  // a second finger: the game's
                return press(w, true, e.tfinger.fingerId);
            }
            if (e.type == SDL_FINGERMOTION) return mine ? move(w) : false;
            // While the menu holds, another finger lifting goes to the game and does not end the
            // hold.
            return mine ? release(w) : (holding_ ? false : release(w));
        }
        default: return false;
    }
}

}  // namespace engine::gl
