#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/scene/ContentError.h"

namespace engine {
class Runtime;
}

namespace engine::gl {

struct PlayOptions {
    std::string assetsDir;
    std::string dataDir;   // empty: the user's data directory
    std::string buildList;  // empty: "build.json"
    std::string scene;     // empty: the build list from index 0 (the loading scene)
    // How `scene` opens at the start, when the game has its own way (a level through its loading
    // scene); empty: the build list's entry, or Scenes/<scene>.json, loads at once.
    std::function<bool(Runtime&, ContentErrors&, std::string& message)> openScene;
    int width = 540;       // the window's starting size; its shape is kept when resized
    int height = 960;
    uint64_t seed = 1;
    bool overlay = false;  // start with the debug overlay shown
    bool sound = true;
    std::optional<double> closeAfter;  // real seconds, for smoke runs: then it closes as if by the user
};

// Opens the window and plays on the real-time clock until the window is closed (or the game
// quits). Closing delivers the quit notification so the game saves; minimising pauses and
// restoring resumes. Returns the process exit code; messages go to stderr.
int RunPlayWindow(const PlayOptions& options);

}  // namespace engine::gl
