#pragma once

namespace engine {
struct SceneCheckContext;
}

namespace zorvan {

// `zorvan check`: agents the game runs but that cannot do their part (a patrol of one point, a
// guard without its agent, a ranged guard without its bullet, followers without a trail...).
void ValidateAgents(engine::SceneCheckContext& ctx);

}  // namespace zorvan
