// The runner's levels, played through the real executable with --build runner from the runner's
// loading scene: each solution wins, each losing input loses for its reason, progress goes to the
// runner's own keys, and `zorvan check` names what a runner level is missing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/platform/PrefsStore.h"
#include "tests/support/engine/TestWorld.h"
#include "tests/support/engine/ZorvanProcess.h"

namespace {

// The level name is the bare scene file name and the key under which a playthrough's parsed
// outcome is looked up. Both outcome strings are compared whole, so a reworded losing reason in
// the game needs the same change here.
struct Outcome {
    std::string level;
    std::string whenSolved;
    std::string whenLost;
};

// Rows stand in build list order, because one test compares them with that list position by
// position and another takes the number of levels from the table's size. A new level needs its row
// at the same place as in the list.
const std::vector<Outcome>& Expected() {
    static const std::vector<Outcome> table = {
        {"Meadow", "won", "lost: The hero fell off the track"},
        {"Bend", "won", "lost: The hero fell off the track"},
        {"Rail", "won", "lost: The hero ran out of energy"},
        {"Canyon", "won", "lost: The hero ran out of energy"},
        {"Hurdles", "won", "lost: The hero was knocked out"},
        {"Grip", "won", "lost: The hero was knocked out"},
        {"Leap", "won", "lost: The hero was knocked out"},
        {"Treadmill", "won", "lost: The hero was knocked out"},
        {"Sentry", "won", "lost: The hero was knocked out"},
        {"Rebound", "won", "lost: The hero was knocked out"},
        {"Watchtower", "won", "lost: The hero was knocked out"},
        {"Crowd", "won", "lost: The hero fell off the track"},
        {"Pass", "won", "lost: The hero was knocked out"},
    };
    return table;
}

const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";

struct ProcessRun {
    int status = -1;
    std::string output;
};

// The first argument is the command and has to stay in front of the options added here, so `args`
// must not be empty: {"check", "--build", "runner"} runs as check --assets A --data D --build
// runner.
ProcessRun Zorvan(const std::string& assets, const std::string& data, std::vector<std::string> args) {
    std::vector<std::string> all = {args.front(), "--assets", assets, "--data", data};
    all.insert(all.end(), args.begin() + 1, args.end());
    auto r = zorvan::test::RunZorvan(all);
    // Standard error is appended after all of standard output, so a search finds text from either
    // stream, but the order of lines between the two is lost.
    return {r.exitCode, r.out + r.err};
}


TEST(RunnerLevels, EveryLevelInTheRunnerBuildListHasAnExpectedOutcome) {
    std::ifstream in(kAssets + "/build.runner.json");
    nlohmann::json j = nlohmann::json::parse(in);
    std::vector<std::string> listed, named;
    // Entry 0 is the loading scene, which has no outcome and is checked by itself at the end, so
    // levels start at 1.
    for (size_t i = 1; i < j["scenes"].size(); ++i) {
        std::string p = j["scenes"][i];
        // Cuts the bare name out of the path. In "Scenes/Runner/Meadow.json" the last slash is at
        // 13 and the dot at 20, so 20 - 13 - 1 = 6 characters from 14 on give "Meadow".
        listed.push_back(p.substr(p.rfind('/') + 1, p.rfind('.') - p.rfind('/') - 1));
    }
    for (auto& e : Expected()) named.push_back(e.level);
    // Comparing whole vectors also catches a level listed twice or in another position, not just
    // one that is absent.
    EXPECT_EQ(listed, named);
    EXPECT_EQ(j["scenes"][0], "Scenes/Runner/Loading.json") << "the runner has its own loading scene";
}

TEST(RunnerLevels, SolutionsWinEveryLevelInOrderAndKeepProgressUnderTheRunnersKeys) {
    zorvan::test::TempDir data;
    ProcessRun r = Zorvan(kAssets, data.path(), {"run", "--playthrough", "--build", "runner", "--inputs", "solution", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.output;
    auto lines = zorvan::test::PlaythroughOutcomes(r.output);
    for (auto& e : Expected()) EXPECT_EQ(lines[e.level], e.whenSolved) << e.level << "\n" << r.output;
    EXPECT_NE(r.output.find("level 1 Meadow: won"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("level 4 Canyon: won"), std::string::npos) << r.output;

    // Opened on the run's own data directory after the process has ended, so the static
    // PlayerPrefs calls below read what that run saved.
    zorvan::test::TestWorld store(kAssets, 1, data.path());
    // The counter starts at 1 and grows by one per win, so 13 levels leave 14. The default of -1
    // makes an unsaved key fail instead of passing for a real value.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RunnerLevelCounter", -1), static_cast<int>(Expected().size()) + 1);
    // The index wraps to 1 and not to 0, since 0 is the loading scene.
    EXPECT_EQ(engine::PlayerPrefs::GetInt("RunnerSceneIndex", -1), 1) << "after the last level, the first again";
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("LevelCounter")) << "the puzzle's progress is not the runner's";
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("SceneIndex"));
}

TEST(RunnerLevels, LosingInputsLoseEveryLevelForItsReason) {
    zorvan::test::TempDir data;
    ProcessRun r = Zorvan(kAssets, data.path(), {"run", "--playthrough", "--build", "runner", "--inputs", "losing", "--quiet"});
    // A playthrough on losing inputs still exits with 0 when its levels are lost, so the status
    // alone says nothing about the reasons; those are compared per level below.
    ASSERT_EQ(r.status, 0) << r.output;
    auto lines = zorvan::test::PlaythroughOutcomes(r.output);
    for (auto& e : Expected()) EXPECT_EQ(lines[e.level], e.whenLost) << e.level << "\n" << r.output;
}

TEST(RunnerLevels, APlaythroughIsTheSameRunTwice) {
    // Each run gets a data directory of its own, otherwise the second would start from the
    // progress saved by the first and print something else.
    zorvan::test::TempDir a, b;
    ProcessRun first = Zorvan(kAssets, a.path(), {"run", "--playthrough", "--build", "runner", "--inputs", "solution", "--levels", "2"});
    ProcessRun second = Zorvan(kAssets, b.path(), {"run", "--playthrough", "--build", "runner", "--inputs", "solution", "--levels", "2"});
    ASSERT_EQ(first.status, 0) << first.output;
    // Neither run is given --quiet, so the whole log has to match and not just the outcome lines.
    EXPECT_EQ(first.output, second.output);
}

// The agent levels with the paths of their guards, shooter, followers and the shots traced.
TEST(RunnerLevels, TheAgentLevelsPlayTheSameRunTwice) {
    // With --from and no --levels the run goes on past Sentry, the ninth level, and reaches Crowd,
    // the twelfth. The traced positions become part of the output, so a path that differs between
    // runs shows up as differing text.
    const std::vector<std::string> args = {"run",     "--playthrough", "--build", "runner", "--inputs", "solution", "--from", "Sentry", "--trace",
                                           "Hero,GuardAhead,GuardBehind,Shooter,Shot,Guard0,Guard1,Bullet,Follower0,Follower2,Bystander0",
                                           "--trace-interval", "0.25"};
    zorvan::test::TempDir a, b;
    ProcessRun first = Zorvan(kAssets, a.path(), args);
    ProcessRun second = Zorvan(kAssets, b.path(), args);
    ASSERT_EQ(first.status, 0) << first.output;
    // Makes sure the trace really printed a follower; without such lines two equal outputs would
    // prove nothing about the paths.
    EXPECT_NE(first.output.find("trace Follower0 pos"), std::string::npos);
    EXPECT_NE(first.output.find("level 12 Crowd: won"), std::string::npos) << first.output;
    EXPECT_EQ(first.output, second.output);
}

TEST(RunnerLevels, FromStartsAtALevelAsIfItWereSaved) {
    zorvan::test::TempDir data;
    ProcessRun r = Zorvan(kAssets, data.path(), {"run", "--playthrough", "--build", "runner", "--inputs", "solution", "--from", "Rail", "--levels", "1", "--quiet"});
    ASSERT_EQ(r.status, 0) << r.output;
    // Rail is the third row, and the counter has to say 3 although it is the only level this run
    // plays.
    EXPECT_NE(r.output.find("level 3 Rail: won"), std::string::npos) << r.output;
}

TEST(RunnerLevels, AnUnknownBuildListIsNamed) {
    zorvan::test::TempDir data;
    // The name given to --build becomes the middle of the file name, so "sprint" has to be
    // reported as build.sprint.json.
    ProcessRun r = Zorvan(kAssets, data.path(), {"run", "--build", "sprint", "--seconds", "1"});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.output.find("build.sprint.json"), std::string::npos) << r.output;
}

// A copy of the shipped assets with one runner scene changed by `edit`.
std::unique_ptr<zorvan::test::TempDir> AssetsWithMeadow(const std::function<void(nlohmann::json&)>& edit) {
    auto dir = std::make_unique<zorvan::test::TempDir>();
    std::filesystem::copy(kAssets, dir->path(), std::filesystem::copy_options::recursive);
    const std::string path = dir->path() + "/Scenes/Runner/Meadow.json";
    // The temporary stream is closed at the end of this statement, before the same file is opened
    // again for writing below.
    nlohmann::json scene = nlohmann::json::parse(std::ifstream(path));
    edit(scene);
    // This temporary is flushed and closed at the semicolon, so the edited scene is complete on
    // disk before a process reads it.
    std::ofstream(path) << scene.dump(2);
    return dir;
}

// Removes the first top-level object of that name; children are not searched. A name that is not
// there fails the test, so a renamed object cannot leave the scene silently unedited. FAIL needs a
// void function and leaves only this helper, not the test that called it.
void DropObject(nlohmann::json& scene, const std::string& name) {
    auto& objs = scene["objects"];
    for (size_t i = 0; i < objs.size(); ++i)
        if (objs[i].value("name", "") == name) {
            // Erasing shifts the later objects down by one, so the loop must not go on with its
            // old index.
            objs.erase(i);
            return;
        }
    FAIL() << "no object " << name;
}

TEST(RunnerLevels, CheckNamesTheFileAndPathOfALevelWithoutItsHudOrJoystick) {
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        std::vector<std::string> expected;
    };
    // The number in /objects/3 counts from 0 in the scene after the drop, so reordering Meadow's
    // top-level objects changes these texts. Dropping GameplayUI takes the joystick away too,
    // which is why that case expects two findings.
    const std::vector<Case> cases = {
        {"no HUD", [](nlohmann::json& s) { DropObject(s, "GameplayUI"); },
         {"Scenes/Runner/Meadow.json: /objects/3: a runner level needs a GameplayUI", "needs a FloatingJoystick"}},
        {"no camera rig", [](nlohmann::json& s) { DropObject(s, "CameraRig"); },
         {"Scenes/Runner/Meadow.json: /objects/3: a runner level needs a StateDrivenCamera"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto assets = AssetsWithMeadow(c.edit);
        zorvan::test::TempDir data;
        ProcessRun r = Zorvan(assets->path(), data.path(), {"check", "--build", "runner"});
        EXPECT_NE(r.status, 0) << r.output;
        for (const std::string& e : c.expected) EXPECT_NE(r.output.find(e), std::string::npos) << e << "\n" << r.output;
    }
}

TEST(RunnerLevels, ALevelWithoutItsHudOrJoystickStillRunsWithOneLineEach) {
    auto assets = AssetsWithMeadow([](nlohmann::json& s) { DropObject(s, "GameplayUI"); });
    zorvan::test::TempDir data;
    zorvan::test::TempDir inputs;
    // A touch goes down at 0.5 s, slides 30 to the right by 0.7 s and lifts at 3.0 s, so the game
    // gets a steering drag while no joystick is there to take it.
    inputs.Write("steer.txt", "0.5 down 270 300\n0.7 move 300 300\n3.0 up\n");
    ProcessRun r = Zorvan(assets->path(), data.path(),
                   {"run", "--build", "runner", "--scene", "Meadow", "--seconds", "14", "--input", inputs.File("steer.txt")});
    EXPECT_EQ(r.output.find("Segmentation"), std::string::npos) << r.output;
    // Counts the places where the text occurs. The search resumes one character after each hit, so
    // it ends once find returns npos.
    auto count = [&](const std::string& text) {
        size_t n = 0;
        for (size_t at = r.output.find(text); at != std::string::npos; at = r.output.find(text, at + 1)) ++n;
        return n;
    };
    // Exactly one is expected: none would mean the gap went unreported, more would mean the line
    // is repeated while the level runs.
    EXPECT_EQ(count("the progress bar is not shown"), 1u) << r.output;
    EXPECT_EQ(count("the level has no FloatingJoystick"), 1u) << r.output;
    EXPECT_EQ(count("gravity bar"), 1u) << r.output;
    EXPECT_NE(r.output.find("Finish line crossed"), std::string::npos) << "the hero ran the level unsteered\n" << r.output;
}

}  // namespace
