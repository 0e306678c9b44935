#pragma once

namespace engine {
struct SceneCheckContext;
}

namespace zorvan {

// What `zorvan check` finds in the runner's hazards: obstacles without their group, breakable
// walls short of colliders, empty treadmills and spawners, homing shots without a target, jumps
// without their paths or helpers. The game survives each, so each is a warning.
void ValidateRunnerHazards(engine::SceneCheckContext& ctx);

}  // namespace zorvan
