#pragma once

namespace engine {
struct SceneCheckContext;
}

namespace zorvan {

// What a portal-puzzle level needs (Assets/README.md, "A level"): its rules, the player avatar,
// the level interface, a main camera and ground. A level survives each of these missing (the
// game logs the fault when it matters), so only `zorvan check` reports them, as warnings. A scene
// that holds a puzzle character is a level.
void ValidatePuzzleLevel(engine::SceneCheckContext& ctx);

// A ranged enemy with no shot of its own and none under its weapon point never fires; reported
// wherever it is made, its template included.
void ValidateRangedEnemies(engine::SceneCheckContext& ctx);

}  // namespace zorvan
