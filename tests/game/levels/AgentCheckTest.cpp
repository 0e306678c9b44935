// What `zorvan check` says of agents that cannot do their part: each fault added to a shipped
// agent level is one warning at the object that has it, and the level still loads.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/game/levels/ShippedCheck.h"

namespace zorvan::test {
namespace {

using Json = nlohmann::json;

// An agent standing on the level's track, its body kinematic as the navigation check wants.
Json OnTrack(const std::string& name, Json components) {
    Json all = {{{"type", "Rigidbody"}, {"isKinematic", true}}, {{"type", "NavMeshAgent"}, {"id", name + "Agent"}}};
    for (auto& c : components) all.push_back(c);
    return {{"name", name}, {"position", {0, 0, 30}}, {"components", all}};
}

Json Aside(const std::string& name, Json components) { return {{"name", name}, {"position", {40, 0, 40}}, {"components", components}}; }

TEST(AgentCheck, EachFaultIsOneWarningAtItsObject) {
    ExpectOneWarningAtEachFault("Scenes/Runner/Sentry.json", {
        {"a patrol of one point",
         Aside("Patrol", {{{"type", "ObjectPoints"}, {"id", "route"}, {"savedPositions", {{1, 0, 1}}}},
                          {{"type", "ObjectMoveToPoints"}, {"points", {{"ref", "route"}}}, {"isActive", true}}}),
         "has a route of 1 point (a patrol needs two)"},
        {"a guard without its agent", Aside("Guard", {{{"type", "NavMeshPuppet"}}}), "the NavMeshPuppet on \"Guard\" has no agent"},
        {"a ranged guard without a bullet",
         OnTrack("Sniper", {{{"type", "NavMeshPuppet"}, {"agent", {{"ref", "SniperAgent"}}}, {"enemyType", "ranged"}}}),
         "is ranged and has no bullet"},
        {"a follower in a level without a trail", OnTrack("Fan", {{{"type", "NavMeshPuppetAlly"}, {"agent", {{"ref", "FanAgent"}}}}}),
         "the level has no PlayerTrailRecord"},
        {"a shooter without its shot", Aside("Drone", {{{"type", "AttackAgentBehavior"}, {"attackDelay", 3}}}), "has no projectile"},
        {"a camera that cannot sweep", Aside("Camera", {{{"type", "SecurityCameraBehavior"}}}), "has no objMove"},
        {"a view cone without its parts", Aside("Eyes", {{{"type", "InteractInFOV"}}}), "needs its fov and hitBox"},
    });
}

}  // namespace
}  // namespace zorvan::test
