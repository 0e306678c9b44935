// What the writer produces for every shipped scene reads back into the same objects, so writing
// the read-back copy gives the same file.
#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneWriter.h"
#include "tests/support/engine/SceneRoundTrip.h"
#include "tests/support/engine/TestWorld.h"

namespace {

using namespace engine;
using zorvan::test::Read;
using zorvan::test::SameJson;
using zorvan::test::Staged;
namespace fs = std::filesystem;

TEST(SceneWriterTest, EveryShippedSceneReadsBackToTheSameFile) {
    // A copy of the shipped assets, so the written scenes can be read with their templates.
    zorvan::test::TempDir assets;
    fs::copy(std::string(ZORVAN_SOURCE_DIR) + "/Assets", assets.path(), fs::copy_options::recursive);
    std::vector<std::string> scenes;
    // The levels; the stress scenes in their own folder are generated loads, checked by `zorvan check`.
    for (auto& e : fs::directory_iterator(assets.path() + "/Scenes"))
        if (e.is_regular_file()) scenes.push_back("Scenes/" + e.path().filename().string());
    std::sort(scenes.begin(), scenes.end());
    ASSERT_GE(scenes.size(), 6u);

    zorvan::test::TestWorld w(assets.path());
    for (const std::string& scene : scenes) {
        Staged first = Read(w.rt(), scene);
        ASSERT_TRUE(first.ok) << scene << ": " << FormatErrors(first.errors);
        SceneWriter writer(w.rt().module<AssetDatabase>());
        const nlohmann::json written = writer.WriteScene(first.roots);
        EXPECT_TRUE(writer.unresolved().empty()) << scene << ": " << writer.unresolved().front();
        ASSERT_FALSE(written["objects"].empty()) << scene;

        const std::string copy = "Scenes/Written" + fs::path(scene).stem().string() + ".json.out";
        assets.Write(copy, written.dump(2));
        Staged second = Read(w.rt(), copy);
        ASSERT_TRUE(second.ok) << scene << " written back does not read: " << FormatErrors(second.errors);
        const nlohmann::json again = SceneWriter(w.rt().module<AssetDatabase>()).WriteScene(second.roots);
        EXPECT_TRUE(SameJson(written, again)) << scene;
    }
}

}  // namespace
