// Every shipped level, played through the real executable from the loading scene: its solution
// wins it, its losing input loses it for the level's own reason.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/PrefsStore.h"
#include "tests/support/engine/TestWorld.h"
#include "tests/support/engine/ZorvanProcess.h"

namespace {

struct Outcome {
    std::string level;
    std::string whenSolved;
    std::string whenLost;
};

// What each level's losing input runs into.
const std::vector<Outcome>& Expected() {
    static const std::vector<Outcome> table = {
        {"Tutorial", "won", "lost: Player was defeated"},  {"Ricochet", "won", "lost: Player was defeated"},
        {"TwoBirds", "won", "lost: Player was defeated"},  {"Drop", "won", "lost: Player was defeated"},
        {"Getaway", "won", "lost: The hostage was killed"}, {"NoEscape", "won", "lost: The criminal has escaped"},
        {"Crate", "won", "lost: Player was defeated"},     {"Boulder", "won", "lost: Player was defeated"},
        {"Slider", "won", "lost: Player was defeated"},    {"Flame", "won", "lost: Player was defeated"},
        {"Pinned", "won", "lost: Player was defeated"},    {"Spheres", "won", "lost: Player was defeated"},
        {"Gate", "won", "lost: Player was defeated"},      {"Lever", "won", "lost: Player was defeated"},
        {"Firewall", "won", "lost: The hostage was killed"}, {"Detour", "won", "lost: Player was defeated"},
        {"Conveyor", "won", "lost: Player was defeated"},  {"Torch", "won", "lost: The criminal has escaped"},
        {"Sideways", "won", "lost: Player was defeated"},  {"Ambush", "won", "lost: Player was defeated"},
        {"Rescue", "won", "lost: The hostage was killed"},  {"Volley", "won", "lost: Player was defeated"},
        {"Barrage", "won", "lost: Player was defeated"},   {"Crossfire", "won", "lost: Player was defeated"},
    };
    return table;
}

// One process run: its exit status and everything it printed.
struct ProcessRun {
    int status = -1;
    std::string output;
};

ProcessRun RunOn(const std::string& assets, const std::vector<std::string>& args);
ProcessRun RunShipped(const std::vector<std::string>& args) { return RunOn(std::string(ZORVAN_SOURCE_DIR) + "/Assets", args); }


std::vector<std::string> BuildListLevels() {
    std::ifstream in(std::string(ZORVAN_SOURCE_DIR) + "/Assets/build.json");
    nlohmann::json j = nlohmann::json::parse(in);
    std::vector<std::string> names;
    for (size_t i = 1; i < j["scenes"].size(); ++i) {
        std::string p = j["scenes"][i];
        names.push_back(p.substr(p.rfind('/') + 1, p.rfind('.') - p.rfind('/') - 1));
    }
    return names;
}

TEST(ShippedLevels, EveryLevelInTheBuildListHasAnExpectedOutcome) {
    std::vector<std::string> named;
    for (auto& e : Expected()) named.push_back(e.level);
    EXPECT_EQ(BuildListLevels(), named) << "the table above must follow the build list";
}

TEST(ShippedLevels, SolutionsWinEveryLevelInOrder) {
    ProcessRun r = RunShipped({"--playthrough", "--inputs", "solution", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.output;
    auto lines = zorvan::test::PlaythroughOutcomes(r.output);
    for (auto& e : Expected()) EXPECT_EQ(lines[e.level], e.whenSolved) << e.level << "\n" << r.output;
    // The counter shown grows by one per level won, starting at 1.
    EXPECT_NE(r.output.find("level 1 Tutorial: won"), std::string::npos);
    EXPECT_NE(r.output.find("level 13 Gate: won"), std::string::npos);
    EXPECT_NE(r.output.find("level 24 Crossfire: won"), std::string::npos);
}

TEST(ShippedLevels, LosingInputsLoseEveryLevelForItsReason) {
    ProcessRun r = RunShipped({"--playthrough", "--inputs", "losing", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.output;
    auto lines = zorvan::test::PlaythroughOutcomes(r.output);
    for (auto& e : Expected()) EXPECT_EQ(lines[e.level], e.whenLost) << e.level << "\n" << r.output;
}

TEST(ShippedLevels, APlaythroughIsTheSameRunTwice) {
    ProcessRun a = RunShipped({"--playthrough", "--inputs", "solution", "--levels", "3"});
    ProcessRun b = RunShipped({"--playthrough", "--inputs", "solution", "--levels", "3"});
    ASSERT_EQ(a.status, 0) << a.output;
    EXPECT_EQ(a.output, b.output);
}

// A copy of the shipped assets with one solution file replaced.
std::unique_ptr<zorvan::test::TempDir> AssetsWithTutorialSolution(const std::string& solution) {
    auto dir = std::make_unique<zorvan::test::TempDir>();
    std::filesystem::copy(std::string(ZORVAN_SOURCE_DIR) + "/Assets", dir->path(), std::filesystem::copy_options::recursive);
    dir->Write("Solutions/Tutorial.solution.txt", solution);
    return dir;
}

ProcessRun RunOn(const std::string& assets, const std::vector<std::string>& args) {
    zorvan::test::TempDir data;
    std::vector<std::string> all = {"run", "--assets", assets, "--data", data.path()};
    all.insert(all.end(), args.begin(), args.end());
    auto r = zorvan::test::RunZorvan(all);
    return {r.exitCode, r.out + r.err};
}

TEST(ShippedLevels, ASolutionThatLosesFailsTheRun) {
    auto assets = AssetsWithTutorialSolution("1.0  tap ui PlayButton\n");
    ProcessRun r = RunOn(assets->path(), {"--playthrough", "--inputs", "solution", "--levels", "1", "--quiet"});
    EXPECT_NE(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("level 1 Tutorial: lost: Player was defeated"), std::string::npos) << r.output;
}

// Game times of the log lines ("[   12.345] text") that contain `text`.
std::vector<double> LogTimes(const std::string& output, const std::string& text) {
    std::vector<double> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find(text) != std::string::npos && line.size() > 11 && line[0] == '[') out.push_back(std::stod(line.substr(1, 10)));
    return out;
}

// Without --data a run keeps its progress in a store of its own: the player's real progress (here
// the default store, named by the environment) is never touched.
TEST(ShippedLevels, ARunWithoutDataLeavesThePlayersProgressAlone) {
    zorvan::test::TempDir home;
    const std::string assets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";
    {
        zorvan::test::TestWorld w(assets, 1, home.path());
        engine::PlayerPrefs::SetInt("LevelCounter", 4);
        engine::PlayerPrefs::SetInt("SceneIndex", 4);
        engine::PlayerPrefs::Save();
    }
    ::setenv("ZORVAN_DATA_DIR", home.path().c_str(), 1);
    auto r = zorvan::test::RunZorvan({"run", "--assets", assets, "--scene", "Gate", "--seconds", "1"});
    ::unsetenv("ZORVAN_DATA_DIR");
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("level counter and index saved"), std::string::npos) << "the run saved at its end\n" << r.out;
    zorvan::test::TestWorld after(assets, 1, home.path());
    EXPECT_EQ(engine::PlayerPrefs::GetInt("SceneIndex", 1), 4) << "the run moved the player's saved level";
    EXPECT_EQ(engine::PlayerPrefs::GetInt("LevelCounter", 1), 4);
}

// A named level opens through the loading scene, which says so, and the input starts when the
// level opens: a solution replayed with --scene wins and saves the next level.
TEST(ShippedLevels, ARunOfANamedLevelOpensItThroughTheLoadingScene) {
    ProcessRun gate = RunShipped({"--scene", "Gate", "--seconds", "1"});
    EXPECT_EQ(gate.status, 0) << gate.output;
    EXPECT_NE(gate.output.find("Loading Gate; This was loading scene."), std::string::npos) << gate.output;
    EXPECT_EQ(gate.output.find("Loading Tutorial"), std::string::npos) << gate.output;

    ProcessRun crate = RunShipped({"--scene", "Crate", "--seconds", "12", "--input", std::string(ZORVAN_SOURCE_DIR) + "/Assets/Solutions/Crate.solution.txt"});
    EXPECT_EQ(crate.status, 0) << crate.output;
    EXPECT_NE(crate.output.find("Loading Crate; This was loading scene."), std::string::npos) << crate.output;
    // Counter 7 won becomes 8, and the next level (build index 8) is saved.
    EXPECT_FALSE(LogTimes(crate.output, "level counter and index saved : 8 8").empty()) << "the solution did not win\n" << crate.output;
}

// A scripted pause saves as the device's would, and a scripted quit saves and ends the run early;
// the position trace (a module of its own) must not change that.
TEST(ShippedLevels, ScriptedPauseAndQuitReachTheGame) {
    zorvan::test::TempDir dir;
    const std::string input = dir.path() + "/pause-quit.txt";
    std::ofstream(input) << "1.0 pause\n1.5 resume\n2.0 quit\n";
    for (bool traced : {false, true}) {
        SCOPED_TRACE(traced ? "with --trace" : "without --trace");
        std::vector<std::string> args = {"--scene", "Tutorial", "--seconds", "5", "--input", input};
        if (traced) args.insert(args.end(), {"--trace", "Hero"});
        ProcessRun r = RunShipped(args);
        EXPECT_EQ(r.status, 0) << r.output;
        // The input starts when the level opens, after the loading scene's intro: the pause's save
        // and the quit's come one second apart.
        const std::vector<double> saves = LogTimes(r.output, "level counter and index saved : 1 1");
        // A run that went on to its 5 s would save once more as it ends.
        ASSERT_EQ(saves.size(), 2u) << r.output;
        EXPECT_GT(saves[0], 4.0) << r.output;
        EXPECT_NEAR(saves[1] - saves[0], 1.0, 1e-6) << r.output;
        EXPECT_EQ(r.output.find("trace Hero") != std::string::npos, traced) << r.output;
    }
}

// A playthrough's pause and resume reach the game under the trace too (its quit is the playthrough's own).
TEST(ShippedLevels, APlaythroughWithPauseAndResumeUnderTheTraceStillWins) {
    std::ifstream in(std::string(ZORVAN_SOURCE_DIR) + "/Assets/Solutions/Tutorial.solution.txt");
    std::stringstream solution;
    solution << "0.2 pause\n0.3 resume\n" << in.rdbuf() << "4.0 quit\n";
    auto assets = AssetsWithTutorialSolution(solution.str());
    ProcessRun r = RunOn(assets->path(), {"--playthrough", "--inputs", "solution", "--levels", "1", "--trace", "Hero"});
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("level 1 Tutorial: won"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("level counter and index saved : 1 1"), std::string::npos) << "the pause saved\n" << r.output;
    EXPECT_NE(r.output.find("trace Hero"), std::string::npos) << r.output;
}

TEST(ShippedLevels, MalformedOrUnorderedInputFilesAreReportedWithTheirLine) {
    struct Case {
        const char* file;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {"0.5 tap world -1 2.9 0\n0.2 tap ui PlayButton\n", "Tutorial.solution.txt:2: event at 0.2 s is out of time order"},
        {"0.5 tapp world -1 2.9 0\n", "Tutorial.solution.txt:1: unknown event 'tapp'"},
        {"soon tap ui PlayButton\n", "Tutorial.solution.txt:1: expected a time in seconds"},
    };
    for (auto& c : cases) {
        auto assets = AssetsWithTutorialSolution(c.file);
        ProcessRun r = RunOn(assets->path(), {"--playthrough", "--inputs", "solution", "--levels", "1", "--quiet"});
        EXPECT_NE(r.status, 0) << c.file;
        EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    }
}

}  // namespace
