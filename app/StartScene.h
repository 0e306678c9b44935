#pragma once
#include <string>

#include "engine/scene/ContentError.h"

namespace engine {
class Runtime;
}

namespace zorvan::app {

// Opens the scene a command names (`--scene`; empty: the loading scene). A level of the build
// list opens as a player's start opens it: the store is set at that level and the loading scene
// opens it after its intro, so the game's own log and state are a start's. The loading scene and
// scenes outside the build list load at once. `level` gets the level's build index, or -1.
bool OpenStartScene(engine::Runtime& rt, const std::string& scene, bool runner, engine::ContentErrors& errors,
                    std::string& message, int* level = nullptr);

// Steps `rt` until a level of the build list is the active scene. False with a message when none
// opens within a minute of game time; true at once when the game quits meanwhile.
bool StepUntilALevelOpens(engine::Runtime& rt, const std::string& scene, std::string& message);

}  // namespace zorvan::app
