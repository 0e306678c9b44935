/*
 * Turns a text script of timed pointer, key and application events into queued input. Parsing
 * builds a time-ordered event list and stops at the first bad line; the player then walks that
 * list against the unscaled clock and turns each point into screen pixels only when its event
 * fires. Taps, key presses and drags span several frames, so their unfinished half is kept in
 * member flags and completed by later OnInput calls before new events are read.
 */
#include "engine/input/InputScript.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/Runtime.h"
#include "engine/input/InputState.h"

namespace engine {

namespace {

// The whole word must be one finite number: strtod stops at the first character it cannot use, so
// "12px" leaves `end` on 'p' and fails, while "inf" and "nan" convert but fail isfinite.
bool ParseNumber(const std::string& s, double& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    out = std::strtod(s.c_str(), &end);
    return end && *end == '\0' && std::isfinite(out);
}

// Reads one point starting at word `i` and moves `i` past it, so the caller can go on with "to",
// "over" or the end-of-line check. On failure `i` stays where it was and `why` holds the reason.
bool ParsePoint(const std::vector<std::string>& w, size_t& i, ScriptPoint& p, std::string& why) {
    if (i >= w.size()) {
        why = "expected a point (X Y, screen X Y, world X Y Z or ui NAME)";
        return false;
    }
    double a, b, c;
    if (w[i] == "ui") {
        if (i + 1 >= w.size()) {
            why = "expected a UI element name after 'ui'";
            return false;
        }
        p.kind = ScriptPoint::Kind::UiElement;
        p.element = w[i + 1];
        i += 2;
        return true;
    }
    if (w[i] == "world") {
        if (i + 3 >= w.size() || !ParseNumber(w[i + 1], a) || !ParseNumber(w[i + 2], b) || !ParseNumber(w[i + 3], c)) {
            why = "expected three numbers after 'world'";
            return false;
        }
        p.kind = ScriptPoint::Kind::World;
        p.value = Vector3(float(a), float(b), float(c));
        i += 4;
        return true;
    }
    // The word "screen" is optional. For "1.5 tap screen 10 20" `i` is 2, `j` is 3 and `i` ends at
    // 5; for "1.5 tap 10 20" `j` is 2 and `i` ends at 4.
    size_t j = w[i] == "screen" ? i + 1 : i;
    if (j + 1 >= w.size() || !ParseNumber(w[j], a) || !ParseNumber(w[j + 1], b)) {
        why = "expected two screen numbers X Y";
        return false;
    }
    p.kind = ScriptPoint::Kind::Screen;
    p.value = Vector3(float(a), float(b), 0);
    i = j + 2;
    return true;
}

}  // namespace

// On failure `out` still holds the events read before the bad line, so use it only when this
// returns true. Text without events is valid and gives an empty list.
bool ParseInputScript(const std::string& text, const std::string& fileName, InputScript& out, std::string& error) {
    out.file = fileName;
    out.events.clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    double busyUntil = 0.0;  // end of the previous event (a drag lasts)
    auto fail = [&](const std::string& why) {
        error = fileName + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream ws(line);
        std::vector<std::string> w;
        for (std::string t; ws >> t;) w.push_back(t);
        if (w.empty()) continue;
        ScriptEvent e;
        e.line = lineNo;
        if (!ParseNumber(w[0], e.time) || e.time < 0) return fail("expected a time in seconds, found '" + w[0] + "'");
        if (w.size() < 2) return fail("expected an event after the time");
        // Equal times are allowed. The tolerance absorbs rounding: a drag at 0.1 over 0.2 ends at
        // 0.30000000000000004 in doubles, and an event written at 0.3 must still pass.
        if (e.time + 1e-9 < busyUntil)
            return fail("event at " + w[0] + " s is out of time order (the previous event runs until " +
                        std::to_string(busyUntil) + " s)");
        const std::string& kind = w[1];
        size_t i = 2;
        std::string why;
        if (kind == "down" || kind == "move" || kind == "up" || kind == "tap") {
            e.kind = kind == "down" ? ScriptEvent::Kind::Down
                     : kind == "move" ? ScriptEvent::Kind::Move
                     : kind == "up"   ? ScriptEvent::Kind::Up
                                      : ScriptEvent::Kind::Tap;
            if (kind == "up" && w.size() == 2) {
                e.point.kind = ScriptPoint::Kind::Screen;
                // NaN is the marker Resolve looks for. It cannot clash with a written coordinate,
                // because ParseNumber rejects NaN.
                e.point.value = Vector3(NAN, NAN, 0);  // release where the pointer is
            } else if (!ParsePoint(w, i, e.point, why)) {
                return fail(why);
            }
        } else if (kind == "drag") {
            e.kind = ScriptEvent::Kind::Drag;
            if (!ParsePoint(w, i, e.point, why)) return fail(why);
            if (i >= w.size() || w[i] != "to") return fail("expected 'to' in a drag");
            ++i;
            if (!ParsePoint(w, i, e.to, why)) return fail(why);
            // The duration must be above zero because OnInput divides by it.
            if (i + 1 >= w.size() || w[i] != "over" || !ParseNumber(w[i + 1], e.duration) || e.duration <= 0)
                return fail("expected 'over <seconds>' with a positive duration at the end of a drag");
            i += 2;
        } else if (kind == "key" || kind == "keydown" || kind == "keyup") {
            e.kind = kind == "key" ? ScriptEvent::Kind::KeyPress : kind == "keydown" ? ScriptEvent::Kind::KeyDown : ScriptEvent::Kind::KeyUp;
            if (i >= w.size()) return fail("expected a key name");
            auto k = KeyCodeFromName(w[i]);
            if (!k) return fail("unknown key '" + w[i] + "'");
            e.key = *k;
            ++i;
        } else if (kind == "pause" || kind == "resume" || kind == "quit") {
            e.kind = kind == "pause" ? ScriptEvent::Kind::Pause : kind == "resume" ? ScriptEvent::Kind::Resume : ScriptEvent::Kind::Quit;
        } else {
            return fail("unknown event '" + kind + "'");
        }
        // Each branch leaves `i` just past the words it used, so anything left over is an error;
        // after "2 quit" `i` is still 2, equal to the word count.
        if (i != w.size()) return fail("unexpected '" + w[i] + "' at the end of the line");
        // Only a drag takes up time: one at 1 over 0.5 keeps the next event from starting before
        // 1.5.
        busyUntil = e.time + (e.kind == ScriptEvent::Kind::Drag ? e.duration : 0.0);
        out.events.push_back(std::move(e));
    }
    return true;
}

bool LoadInputScript(const std::string& path, InputScript& out, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the input file";
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseInputScript(ss.str(), path, out, error);
}

void InputScriptPlayer::Play(InputScript script) {
    script_ = std::move(script);
    index_ = 0;
    // Event times count from this moment, so the same script can be played at any point of a run.
    start_ = Runtime::current().clock().unscaledTime;
    dragActive_ = pendingTapUp_ = pendingKeyUp_ = false;
}

void InputScriptPlayer::Stop() {
    script_.events.clear();
    index_ = 0;
    dragActive_ = pendingTapUp_ = false;
}

// Gives the point in screen pixels as of now. World and UI points depend on the callbacks; an
// unset callback is treated like a failed lookup, which reports through onError and returns
// nothing, and the caller then skips the event.
std::optional<Vector2> InputScriptPlayer::Resolve(const ScriptPoint& p, int line) {
    std::optional<Vector2> r;
    switch (p.kind) {
        case ScriptPoint::Kind::Screen:
            if (std::isnan(p.value.x)) return input_.mousePosition();
            return Vector2(p.value.x, p.value.y);
        case ScriptPoint::Kind::World:
            if (worldToScreen) r = worldToScreen(p.value);
            if (!r && onError) onError(script_.file + ":" + std::to_string(line) + ": the world point cannot be seen by a main camera");
            return r;
        case ScriptPoint::Kind::UiElement:
            if (uiElementCenter) r = uiElementCenter(p.element);
            if (!r && onError) onError(script_.file + ":" + std::to_string(line) + ": no visible UI element named '" + p.element + "'");
            return r;
    }
    return r;
}

void InputScriptPlayer::OnInput() {
    // The small addition lets an event fire in this frame when rounding puts the clock a hair
    // before its time.
    const double now = Runtime::current().clock().unscaledTime - start_ + 1e-9;
    // Releases left by the previous call go first. InputState applies its whole queue in one step,
    // so a press and release queued together would never be seen as held.
    if (pendingTapUp_) {
        input_.QueuePointerUp(tapPos_);
        pendingTapUp_ = false;
    }
    if (pendingKeyUp_) {
        input_.QueueKey(keyUp_, false);
        pendingKeyUp_ = false;
    }
    if (dragActive_) {
        // Fraction of the drag completed: one that starts at 2 and lasts 0.5 is at t = 0.5 when
        // `now` is 2.25. Capping it at 1 makes a late frame end exactly on the target.
        double t = (now - drag_.time) / drag_.duration;
        Vector2 p = Vector2::Lerp(dragFrom_, dragTo_, static_cast<float>(std::min(1.0, t)));
        input_.QueuePointerMove(p);
        if (t >= 1.0) {
            input_.QueuePointerUp(p);
            dragActive_ = false;
        }
        // Later events wait for the next call, even when the drag ended in this one.
        return;
    }
    // One call takes all events that are due, so a long frame catches up, until a tap, drag or key
    // press needs a further frame and returns early.
    while (index_ < script_.events.size() && script_.events[index_].time <= now) {
        // The index moves on before the event is handled, so one whose point cannot be resolved is
        // not tried again.
        const ScriptEvent& e = script_.events[index_++];
        switch (e.kind) {
            case ScriptEvent::Kind::Down:
                if (auto p = Resolve(e.point, e.line)) input_.QueuePointerDown(*p);
                break;
            case ScriptEvent::Kind::Move:
                if (auto p = Resolve(e.point, e.line)) input_.QueuePointerMove(*p);
                break;
            case ScriptEvent::Kind::Up:
                if (auto p = Resolve(e.point, e.line)) input_.QueuePointerUp(*p);
                break;
            case ScriptEvent::Kind::Tap:
                if (auto p = Resolve(e.point, e.line)) {
                    input_.QueuePointerDown(*p);
                    tapPos_ = *p;
                    pendingTapUp_ = true;  // released on the next frame
                    return;
                }
                break;
            case ScriptEvent::Kind::Drag: {
                // Both ends are fixed when the drag starts, so a target that moves later is not
                // followed. If either is missing, nothing is pressed and the loop goes on to the
                // next event.
                auto a = Resolve(e.point, e.line);
                auto b = Resolve(e.to, e.line);
                if (a && b) {
                    input_.QueuePointerDown(*a);
                    drag_ = e;
                    dragFrom_ = *a;
                    dragTo_ = *b;
                    dragActive_ = true;
                    return;
                }
                break;
            }
            case ScriptEvent::Kind::KeyPress:
                input_.QueueKey(e.key, true);
                keyUp_ = e.key;
                pendingKeyUp_ = true;
                return;
            case ScriptEvent::Kind::KeyDown: input_.QueueKey(e.key, true); break;
            case ScriptEvent::Kind::KeyUp: input_.QueueKey(e.key, false); break;
            case ScriptEvent::Kind::Pause:
            case ScriptEvent::Kind::Resume:
            case ScriptEvent::Kind::Quit:
                if (onApplicationEvent) onApplicationEvent(e);
                break;
        }
    }
}

}  // namespace engine
