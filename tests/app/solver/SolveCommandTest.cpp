// `zorvan solve` as a user runs it: what it needs, what it prints, what it writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/engine/TestWorld.h"
#include "tests/support/engine/ZorvanProcess.h"

namespace {

using zorvan::test::RunZorvan;

const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";

TEST(ZorvanSolve, NeedsOneLevelOrTheWholeList) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"solve"}, {"solve", "--scene", "Tutorial", "--all"}}) {
        auto r = RunZorvan(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_NE(r.err.find("--scene NAME or --all"), std::string::npos) << r.err;
    }
}

TEST(ZorvanSolve, ALevelThatCannotBeOpenedIsReportedAndFails) {
    auto r = RunZorvan({"solve", "--assets", kAssets, "--scene", "NoSuchLevel", "--check", "--quiet"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.out.find("verdict:         cannot open: no level named 'NoSuchLevel'"), std::string::npos) << r.out;
}

TEST(ZorvanSolve, TheCheckOfALevelSaysWhyItIsSound) {
    auto r = RunZorvan({"solve", "--assets", kAssets, "--scene", "Crate", "--check", "--quiet", "--jobs", "2"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("no portal:       lost (Player was defeated)"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stored solution: won"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("one portal:      0 wins in"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("verdict:         ok"), std::string::npos) << r.out;
    EXPECT_TRUE(r.err.empty()) << "--quiet prints no progress: " << r.err;
}

TEST(ZorvanSolve, ALevelWonWithoutPortalsIsBroken) {
    zorvan::test::TempDir assets;
    std::filesystem::copy(kAssets, assets.path(), std::filesystem::copy_options::recursive);
    std::ifstream in(kAssets + "/Scenes/Tutorial.json");
    std::string scene((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string hero = "\"position\": [-3.5, 0, 0]";
    ASSERT_NE(scene.find(hero), std::string::npos) << "the fixture expects the hero where the shipped Tutorial has him";
    // Put the hero on the ledge behind the shooter: the shooter turns his gun and the first shot
    // goes through his own body, so the level falls without the player.
    scene.replace(scene.find(hero), hero.size(), "\"position\": [4.3, 4.0, 0]");
    assets.Write("Scenes/Tutorial.json", scene);
    auto r = RunZorvan({"solve", "--assets", assets.path(), "--scene", "Tutorial", "--check", "--quiet", "--jobs", "2"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("verdict:         broken: won without any portal"), std::string::npos) << r.out;
}

TEST(ZorvanSolve, ProgressGoesToTheErrorStreamAndTheReportIsTheSameRunToRun) {
    const std::vector<std::string> args = {"solve", "--assets", kAssets, "--scene", "Ricochet", "--check", "--jobs", "2"};
    auto a = RunZorvan(args), b = RunZorvan(args);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.err.find("[Ricochet] fixed samples:"), std::string::npos) << a.err;
    EXPECT_NE(a.err.find("placements tried"), std::string::npos) << a.err;
}

}  // namespace

namespace {

TEST(ZorvanSolve, AStoredSolutionThatWinsOnlyAtSomeClockPhasesIsBroken) {
    // Conveyor's stones thrown out of a portal just over the brutes' heads: the run depends on
    // where the 50 Hz physics steps fall between the 60 Hz frames when the level opens.
    zorvan::test::TempDir assets;
    std::filesystem::copy(kAssets, assets.path(), std::filesystem::copy_options::recursive);
    assets.Write("Solutions/Conveyor.solution.txt", "0.50  tap world 0 2.9 0\n1.00  tap world -3 8.5 0\n2.00  tap ui PlayButton\n");
    auto r = RunZorvan({"solve", "--assets", assets.path(), "--scene", "Conveyor", "--check", "--quiet", "--jobs", "2"});
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.out.find("stored solution: won"), std::string::npos) << "it wins as the playthrough opens it\n" << r.out;
    EXPECT_NE(r.out.find("verdict:         broken: the stored solution wins at "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("wins at 6 of 6"), std::string::npos) << r.out;
}

}  // namespace
