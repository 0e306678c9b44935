#pragma once
#include <string>

#include "engine/core/RuntimeModule.h"

namespace engine {

// The platform state of one runtime.
struct AppState final : RuntimeModule {
    bool paused = false;
    bool quitDelivered = false;
};

// Platform notifications and settings. The window loop, the headless runner and scripted input
// report pause, resume and quit here; components hear them as OnApplicationPause/OnApplicationQuit.
struct Application {
    static int targetFrameRate();
    static void set_targetFrameRate(int fps);
    static std::string persistentDataPath();
    static bool isPaused();

    static void Quit(int exitCode = 0);
    static void NotifyPause(bool paused);
    static void NotifyQuit();  // delivered once; then the store is flushed

    // The user's data directory: ZORVAN_DATA_DIR, else $XDG_DATA_HOME/zorvan, else ~/.local/share/zorvan.
    static std::string DefaultDataDirectory();
};

}  // namespace engine
