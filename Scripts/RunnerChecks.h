#pragma once

namespace engine {
struct SceneCheckContext;
}

namespace zorvan {

// What a runner level needs besides its hero: a HUD with its parts, a joystick, a camera rig
// and a hub. A level survives each of these missing (one log line at run time), so only
// `zorvan check` reports them.
void ValidateRunnerLevel(engine::SceneCheckContext& ctx);

}  // namespace zorvan
