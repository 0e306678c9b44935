/*
 * Puts a scene into a temporary asset folder, collects what the thorough reader finds in it and
 * notes whether the ordinary loader accepts it. The fault check first runs the unchanged level
 * through this path as a baseline, then once per case with that case's object appended. Findings
 * come from the reader alone; the loader contributes just the yes or no.
 */
#include "tests/game/levels/ShippedCheck.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/internal/World.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
const fs::path kShipped = fs::path(ZORVAN_SOURCE_DIR) / "Assets";
}

void WriteBesideShipped(const std::string& folder, const Json& scene) {
    // copy_file throws if the target exists, so a folder can be filled only once.
    fs::copy_file(kShipped / "ProjectSettings.json", fs::path(folder) / "ProjectSettings.json");
    for (const char* sub : {"Prefabs", "Materials", "Animators", "Audio"})
        fs::copy(kShipped / sub, fs::path(folder) / sub, fs::copy_options::recursive);
    // An ofstream does not create folders, so this has to come before the write.
    fs::create_directories(fs::path(folder) / "Scenes");
    std::ofstream(fs::path(folder) / "Scenes/Level.json") << scene.dump(2);
}

engine::ContentErrors CheckLevelIn(const std::string& folder, bool& loads) {
    TestWorld w(folder);
    engine::SceneReader reader(*w.rt().module<engine::AssetDatabase>(), w.rt().settings());
    reader.thorough = true;
    const int staging = w.rt().world().CreateScene("check", "Scenes/Level.json", -1, false);
    std::vector<engine::GameObject*> roots;
    engine::ContentErrors found;
    reader.ReadScene("Scenes/Level.json", staging, roots, found);
    // The staged objects are destroyed before the real load, which then starts without them.
    w.rt().world().DestroyScene(staging);
    engine::ContentErrors errors;
    loads = w.rt().module<engine::SceneLoader>()->LoadNowByPath("Scenes/Level.json", &errors);
    return found;
}

engine::ContentErrors CheckBesideShipped(const Json& scene, bool& loads) {
    TempDir dir;
    WriteBesideShipped(dir.path(), scene);
    return CheckLevelIn(dir.path(), loads);
}

void ExpectOneWarningAtEachFault(const std::string& level, const std::vector<FaultCase>& cases) {
    const Json shipped = [&] {
        std::ifstream in(kShipped / level);
        return Json::parse(in);
    }();
    {
        bool loads = false;
        engine::ContentErrors clean = CheckBesideShipped(shipped, loads);
        ASSERT_TRUE(loads);
        // Any finding in the unchanged level would spoil the count of one expected below, so the
        // cases are not tried.
        ASSERT_TRUE(clean.empty()) << engine::FormatErrors(clean);
    }
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy each time keeps faults from adding up.
        Json scene = shipped;
        scene["objects"].push_back(c.object);
        bool loads = false;
        engine::ContentErrors found = CheckBesideShipped(scene, loads);
        EXPECT_TRUE(loads);
        // Stops here on any other count, since the lines below index the first finding.
        ASSERT_EQ(found.size(), 1u) << engine::FormatErrors(found);
        EXPECT_TRUE(found[0].warning);
        EXPECT_NE(found[0].message.find(c.says), std::string::npos) << found[0].message;
        EXPECT_EQ(found[0].path, "/objects/" + std::to_string(scene["objects"].size() - 1));
    }
}

}  // namespace zorvan::test
