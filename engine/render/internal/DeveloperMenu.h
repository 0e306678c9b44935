#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/math/Rect.h"
#include "engine/core/math/Vector2.h"
#include "engine/input/KeyCode.h"

namespace engine {
class Runtime;
}

namespace engine::gl {

// One build list of the assets folder: "build.json" is the puzzle's, "build.NAME.json" NAME's.
struct BuildListInfo {
    std::string name;  // "puzzle", "runner", ...
    std::string file;  // inside the assets folder
    std::vector<std::string> scenes;
};
std::vector<BuildListInfo> FindBuildLists(const std::string& assetsRoot);
// The scenes of the assets folder that no build list holds (showcases, stress loads...), by path.
std::vector<std::string> FindOtherScenes(const std::string& assetsRoot, const std::vector<BuildListInfo>& lists);

// A level to start afresh: the runtime is replaced by a new one on that build list, which opens
// the scene through its loading scene, as `zorvan play --build NAME --scene PATH` would.
struct LevelRequest {
    std::string buildList;  // file inside the assets folder
    std::string scene;      // its path ("Scenes/Ricochet.json"), in the list or not
};

// What the developer's menu shows and asks for. It outlives the runtimes it is drawn over, so
// its switches hold across a jump to another level.
struct DeveloperMenuState {
    static constexpr KeyCode kToggleKey = KeyCode::F1;

    bool open = false;
    bool cornerButton = false;  // a small button in the top-left corner opens it (the play window)
    bool showColliders = false;
    bool showNavMesh = false;
    bool slowMotion = false;
    float slowMotionFactor = 0.25f;  // game time per real second while slowed

    std::string buildList = "build.json";  // the list the current runtime plays
    std::optional<LevelRequest> request;   // for the host to carry out after the frame

    // The pointer as the menu sees it: from the window when the host gives it, else the
    // runtime's own input (scripted runs). Positions are screen pixels from the bottom-left.
    std::optional<Vector2> hostPointer;
    bool hostPointerDown = false;
    bool wantsPointer = false;  // the pointer is over the menu: the host keeps its presses from the game
    std::vector<Rect> windows;  // the menu's windows as last drawn (screen pixels from the bottom-left)
    bool Covers(Vector2 p) const {
        for (const Rect& r : windows)
            if (r.Contains(p)) return true;
        return false;
    }

    // Where each clickable entry was drawn (screen pixels from the bottom-left), by its label,
    // so scripted runs and tests can press them.
    std::map<std::string, Rect> entries;

    std::vector<BuildListInfo> lists;  // read once per assets folder
    std::vector<std::string> otherScenes;
    std::string listsRoot;
};

// Draws the menu (or its corner button) into the UI painter's ImGui frame. `overlay` is the
// debug overlay's switch, which the menu shares.
void BuildDeveloperMenu(Runtime& rt, DeveloperMenuState& state, bool& overlay, Vector2 screen, const std::string& assetsRoot);

}  // namespace engine::gl
