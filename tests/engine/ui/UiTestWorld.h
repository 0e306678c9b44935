/*
 * Gives the UI tests a running world with an event system, short ways to build canvases, images
 * and buttons, and pointer input that is processed before the call returns. A test builds its
 * elements first, then calls Down, Move and Up; each queues one event and runs one frame, so
 * results can be checked on the next line. ExpectRect compares rects with a small tolerance and
 * labels its failures.
 */
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/input/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiLayout.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::ui {

// A runtime with an event system, plus helpers that place elements by screen pixels: the
// canvases made here are authored for the default 540x960 screen, so a canvas unit is a pixel.
class UiWorld {
public:
    explicit UiWorld(std::string assetsDir = "") : w(std::move(assetsDir)), input(*w.rt().module<engine::InputState>()) {
        events = w.Create("EventSystem")->AddComponent<engine::EventSystem>();
    }

    // Must stay the first member: members are initialised in the order they are declared, and
    // input is taken from w's runtime.
    TestWorld w;
    engine::InputState& input;
    engine::EventSystem* events;

    engine::Canvas* AddCanvas(const std::string& name, int sortingOrder = 0) {
        engine::GameObject* go = w.Create(name);
        go->AddComponent<engine::RectTransform>();
        auto* c = go->AddComponent<engine::Canvas>();
        c->referenceResolution = {540.0f, 960.0f};
        c->sortingOrder = sortingOrder;
        return c;
    }

    // Anchored at the parent's bottom-left corner, so `px` is the rect inside the parent.
    static engine::RectTransform* Place(engine::GameObject* go, engine::Rect px) {
        auto* rt = go->AddComponent<engine::RectTransform>();
        // With both anchors and the pivot at the corner, anchoredPosition is the offset from the
        // parent's corner and sizeDelta is the full size. A child placed at (10, 10) in a parent
        // at (100, 100) therefore starts at pixel (110, 110).
        rt->anchorMin = rt->anchorMax = rt->pivot = {0.0f, 0.0f};
        rt->anchoredPosition = px.position();
        rt->sizeDelta = px.size();
        return rt;
    }

    // Only the parent's transform is used, so a canvas, a slider or a button can all be the
    // parent.
    engine::Image* AddImage(const std::string& name, engine::Component* parent, engine::Rect px) {
        engine::GameObject* go = w.Create(name, parent->transform());
        Place(go, px);
        return go->AddComponent<engine::Image>();
    }

    // The Image is added first so that the button has a graphic to be hit on. clicks may be null
    // when nobody counts; otherwise the listener keeps the pointer, so the int must live as long
    // as the button can be clicked.
    engine::Button* AddButton(const std::string& name, engine::Component* parent, engine::Rect px, int* clicks) {
        engine::Image* image = AddImage(name, parent, px);
        auto* b = image->gameObject()->AddComponent<engine::Button>();
        if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
        return b;
    }

    void Down(engine::Vector2 p) { Frame([&] { input.QueuePointerDown(p); }); }
    void Move(engine::Vector2 p) { Frame([&] { input.QueuePointerMove(p); }); }
    void Up(engine::Vector2 p) { Frame([&] { input.QueuePointerUp(p); }); }
    void TouchDown(int finger, engine::Vector2 p) { Frame([&] { QueueTouch(engine::InputState::EventKind::TouchBegin, finger, p); }); }
    void TouchUp(int finger, engine::Vector2 p) { Frame([&] { QueueTouch(engine::InputState::EventKind::TouchEnd, finger, p); }); }
    // Only puts the event in the queue. Unlike TouchDown and TouchUp it runs no frame, so several
    // touches can be gathered for the same one.
    void QueueTouch(engine::InputState::EventKind kind, int finger, engine::Vector2 p) { input.Queue({kind, p, finger}); }

    // The event goes in before the frame runs, so that very frame picks it up.
    template <class F>
    void Frame(F&& queue) {
        queue();
        w.Frames(1);
    }
};

inline void ExpectRect(const engine::Rect& actual, const engine::Rect& expected, const std::string& what) {
    // A thousandth of a pixel allows for float rounding in the layout without hiding a real
    // offset.
    constexpr float eps = 1e-3f;
    EXPECT_NEAR(actual.x, expected.x, eps) << what;
    EXPECT_NEAR(actual.y, expected.y, eps) << what;
    EXPECT_NEAR(actual.width, expected.width, eps) << what;
    EXPECT_NEAR(actual.height, expected.height, eps) << what;
}

}  // namespace zorvan::test::ui
