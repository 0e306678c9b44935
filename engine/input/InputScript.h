#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/input/KeyCode.h"

namespace engine {

class InputState;

// Where a scripted pointer event happens: screen pixels, a world point seen by the main camera,
// or the centre of a named UI element (a tap where a player would tap).
struct ScriptPoint {
    enum class Kind { Screen, World, UiElement } kind = Kind::Screen;
    Vector3 value;
    std::string element;
};

struct ScriptEvent {
    enum class Kind { Down, Move, Up, Tap, Drag, KeyPress, KeyDown, KeyUp, Pause, Resume, Quit };
    double time = 0.0;  // seconds after the script started
    Kind kind = Kind::Down;
    ScriptPoint point;
    ScriptPoint to;        // Drag
    double duration = 0;  // Drag
    KeyCode key = KeyCode::None;
    int line = 0;
};

struct InputScript {
    std::string file;
    std::vector<ScriptEvent> events;
};

// Parses the text format, one event per line:
//   <seconds> down|move|up|tap <point>       <point> = X Y | screen X Y | world X Y Z | ui NAME
//   <seconds> drag <point> to <point> over <seconds>
//   <seconds> key|keydown|keyup <KeyName>
//   <seconds> pause|resume|quit
// '#' starts a comment. Events must be in time order (a drag lasts until it ends).
// Errors name the file and line.
bool ParseInputScript(const std::string& text, const std::string& fileName, InputScript& out, std::string& error);
bool LoadInputScript(const std::string& path, InputScript& out, std::string& error);

// Replays a script into the input state, in step with game time (unscaled).
class InputScriptPlayer final : public RuntimeModule {
public:
    explicit InputScriptPlayer(InputState& input) : input_(input) {}
    int order() const override { return ModuleOrder::InputScript; }
    void OnInput() override;

    void Play(InputScript script);  // starts at the current time
    void Stop();
    bool finished() const { return index_ >= script_.events.size() && !dragActive_ && !pendingTapUp_; }
    bool playing() const { return !script_.events.empty() || dragActive_; }

    std::function<std::optional<Vector2>(Vector3)> worldToScreen;
    std::function<std::optional<Vector2>(const std::string&)> uiElementCenter;
    std::function<void(const ScriptEvent&)> onApplicationEvent;  // pause, resume, quit
    std::function<void(const std::string&)> onError;

private:
    std::optional<Vector2> Resolve(const ScriptPoint& p, int line);
    InputState& input_;
    InputScript script_;
    size_t index_ = 0;
    double start_ = 0;
    bool dragActive_ = false;
    ScriptEvent drag_;
    Vector2 dragFrom_, dragTo_;
    bool pendingTapUp_ = false;
    Vector2 tapPos_;
    bool pendingKeyUp_ = false;
    KeyCode keyUp_ = KeyCode::None;
};

}  // namespace engine
