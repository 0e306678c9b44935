// What every level needs, as `zorvan check` reads a level: each part a shipped level holds, taken
// away in turn, is reported as a warning, while the level still loads; a gunman with nothing to
// fire says so once when it tries.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/internal/World.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneReader.h"
#include "tests/game/hazards/PlayLevel.h"
#include "tests/game/levels/ShippedCheck.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kShipped = fs::path(ZORVAN_SOURCE_DIR) / "Assets";

Json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return Json::parse(in);
}

// The shipped templates and settings with one level scene, and what a check's read of it finds.
struct CheckedLevel {
    TempDir dir;
    explicit CheckedLevel(const Json& scene, const std::function<void(const TempDir&)>& extra = {}) {
        WriteBesideShipped(dir.path(), scene);
        if (extra) extra(dir);
    }
    // What the check finds in a template file read on its own.
    engine::ContentErrors CheckTemplate(const std::string& path) {
        TestWorld w(dir.path());
        engine::SceneReader reader(*w.rt().module<engine::AssetDatabase>(), w.rt().settings());
        reader.thorough = true;
        engine::ContentErrors found;
        if (engine::GameObject* root = reader.ReadTemplate(path, engine::World::kStaging, found)) w.rt().world().DestroyNow(root);
        return found;
    }
    // The check's findings and whether a plain load accepts the file.
    engine::ContentErrors Check(bool& loads) { return CheckLevelIn(dir.path(), loads); }
};

// The Tutorial level without the objects `drop` picks.
Json TutorialWithout(const std::function<bool(const Json&)>& drop) {
    Json scene = ReadJson(kShipped / "Scenes/Tutorial.json");
    Json kept = Json::array();
    for (auto& o : scene["objects"])
        if (!drop(o)) kept.push_back(o);
    scene["objects"] = kept;
    return scene;
}

bool Placing(const Json& o, const std::string& templatePath) { return o.value("template", "") == templatePath; }

TEST(LevelContentCheck, EachPartALevelNeedsIsReportedWhenMissing) {
    struct Case {
        const char* name;
        std::function<bool(const Json&)> drop;
        std::string reported;  // part of the one warning; empty: none
    };
    const std::vector<Case> cases = {
        {"the shipped level", [](const Json&) { return false; }, ""},
        {"no WinConditions", [](const Json& o) { return o.value("name", "") == "WinConditions"; }, "no WinConditions"},
        {"no level interface", [](const Json& o) { return Placing(o, "Prefabs/LevelUI.json"); }, "no level interface"},
        {"no camera", [](const Json& o) { return Placing(o, "Prefabs/Level/LevelView.json"); }, "no main camera"},
        {"no ground",
         [](const Json& o) { return Placing(o, "Prefabs/Level/Ground.json") || Placing(o, "Prefabs/Level/Platform.json"); },
         "no ground"},
        {"no player avatar", nullptr, "no player avatar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json scene = TutorialWithout(c.drop ? c.drop : [](const Json&) { return false; });
        if (!c.drop) {
            // The hero's place taken by a hostage, so that what aims at the hero still finds a body.
            for (auto& o : scene["objects"])
                if (Placing(o, "Prefabs/Characters/Player.json")) o["template"] = "Prefabs/Characters/Hostage.json";
        }
        CheckedLevel level(scene);
        bool loads = false;
        const engine::ContentErrors found = level.Check(loads);
        EXPECT_TRUE(loads) << "a level without a part still loads";
        if (c.reported.empty()) {
            EXPECT_TRUE(found.empty()) << engine::FormatErrors(found);
            continue;
        }
        ASSERT_EQ(found.size(), 1u) << engine::FormatErrors(found);
        EXPECT_TRUE(found[0].warning);
        EXPECT_EQ(found[0].file, "Scenes/Level.json");
        EXPECT_EQ(found[0].path, "/objects");
        EXPECT_NE(found[0].message.find(c.reported), std::string::npos) << found[0].message;
    }
}

// A gunman template without a weapon point (or with an empty one) is reported where it is made.
TEST(LevelContentCheck, AGunmanWithNothingToFireIsReported) {
    struct Case {
        const char* name;
        std::function<void(Json& root)> change;
        bool reported;
    };
    auto weapon = [](Json& root) -> Json& {
        for (auto& ch : root["children"])
            if (ch.value("name", "") == "WeaponPoint") return ch;
        throw std::runtime_error("no WeaponPoint in the shipped gunman");
    };
    auto gunmanField = [](Json& root, const char* field) {
        for (auto& comp : root["components"])
            if (comp.value("type", "") == "Zorvan_Enemy") comp.erase(field);
    };
    const std::vector<Case> cases = {
        {"the shipped gunman", [](Json&) {}, false},
        {"no weapon point and no shot of its own",
         [&](Json& root) {
             gunmanField(root, "weaponPoint");
             gunmanField(root, "projectilePrefab");
         },
         true},
        {"an empty weapon point",
         [&](Json& root) {
             gunmanField(root, "projectilePrefab");
             weapon(root).erase("children");
         },
         true},
    };
    // The Tutorial with its gunman placed plainly (its shots' aim overrides need the shots).
    Json scene = ReadJson(kShipped / "Scenes/Tutorial.json");
    for (auto& o : scene["objects"])
        if (o.value("name", "") == "Shooter") o.erase("overrides");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json gunman = ReadJson(kShipped / "Prefabs/Characters/EnemyRanged.json");
        c.change(gunman["root"]);
        CheckedLevel level(scene,
                           [&](const TempDir& d) { d.Write("Prefabs/Characters/EnemyRanged.json", gunman.dump(2)); });
        bool loads = false;
        engine::ContentErrors found = level.Check(loads);
        EXPECT_TRUE(loads);
        if (!c.reported) {
            EXPECT_TRUE(found.empty()) << engine::FormatErrors(found);
            continue;
        }
        // In the level, where it places the gunman; in the template, at the field.
        ASSERT_EQ(found.size(), 1u) << engine::FormatErrors(found);
        EXPECT_TRUE(found[0].warning);
        EXPECT_EQ(found[0].file, "Scenes/Level.json");
        EXPECT_NE(found[0].message.find("\"Shooter\""), std::string::npos) << found[0].message;
        EXPECT_NE(found[0].message.find("never fires"), std::string::npos) << found[0].message;
        const engine::ContentErrors inTemplate = level.CheckTemplate("Prefabs/Characters/EnemyRanged.json");
        ASSERT_EQ(inTemplate.size(), 1u) << engine::FormatErrors(inTemplate);
        EXPECT_EQ(inTemplate[0].file, "Prefabs/Characters/EnemyRanged.json");
        EXPECT_EQ(inTemplate[0].path.substr(inTemplate[0].path.size() - 12), "/weaponPoint") << inTemplate[0].path;
    }
}

}  // namespace
}  // namespace zorvan::test
