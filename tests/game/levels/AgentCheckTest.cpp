// What `zorvan check` says of agents that cannot do their part: each fault added to a shipped
// agent level is one warning at the object that has it, and the level still loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "engine/core/internal/World.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneReader.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kShipped = fs::path(ZORVAN_SOURCE_DIR) / "Assets";

engine::ContentErrors Check(const Json& scene, bool& loads) {
    TempDir dir;
    fs::copy_file(kShipped / "ProjectSettings.json", fs::path(dir.path()) / "ProjectSettings.json");
    for (const char* folder : {"Prefabs", "Materials", "Animators", "Audio"})
        fs::copy(kShipped / folder, fs::path(dir.path()) / folder, fs::copy_options::recursive);
    dir.Write("Scenes/Level.json", scene.dump(2));
    TestWorld w(dir.path());
    engine::SceneReader reader(*w.rt().module<engine::AssetDatabase>(), w.rt().settings());
    reader.thorough = true;
    const int staging = w.rt().world().CreateScene("check", "Scenes/Level.json", -1, false);
    std::vector<engine::GameObject*> roots;
    engine::ContentErrors found;
    reader.ReadScene("Scenes/Level.json", staging, roots, found);
    w.rt().world().DestroyScene(staging);
    engine::ContentErrors errors;
    loads = w.rt().module<engine::SceneLoader>()->LoadNowByPath("Scenes/Level.json", &errors);
    return found;
}

// An agent standing on the level's track, its body kinematic as the navigation check wants.
Json OnTrack(const std::string& name, Json components) {
    Json all = {{{"type", "Rigidbody"}, {"isKinematic", true}}, {{"type", "NavMeshAgent"}, {"id", name + "Agent"}}};
    for (auto& c : components) all.push_back(c);
    return {{"name", name}, {"position", {0, 0, 30}}, {"components", all}};
}

Json Aside(const std::string& name, Json components) { return {{"name", name}, {"position", {40, 0, 40}}, {"components", components}}; }

TEST(AgentCheck, EachFaultIsOneWarningAtItsObject) {
    struct Case {
        const char* name;
        Json object;
        const char* says;
    };
    const std::vector<Case> cases = {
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
    };
    const Json sentry = [] {
        std::ifstream in(kShipped / "Scenes/Runner/Sentry.json");
        return Json::parse(in);
    }();
    {
        bool loads = false;
        engine::ContentErrors clean = Check(sentry, loads);
        ASSERT_TRUE(loads);
        ASSERT_TRUE(clean.empty()) << engine::FormatErrors(clean);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json scene = sentry;
        scene["objects"].push_back(c.object);
        bool loads = false;
        engine::ContentErrors found = Check(scene, loads);
        EXPECT_TRUE(loads);
        ASSERT_EQ(found.size(), 1u) << engine::FormatErrors(found);
        EXPECT_TRUE(found[0].warning);
        EXPECT_NE(found[0].message.find(c.says), std::string::npos) << found[0].message;
        EXPECT_EQ(found[0].path, "/objects/" + std::to_string(scene["objects"].size() - 1));
    }
}

}  // namespace
}  // namespace zorvan::test
