/*
 * Runs the `run`, `check` and `analytics` commands on fixture folders, small projects written on
 * the spot and the shipped assets, then compares exit codes and output. A result holds the output
 * both as one text and as lines: whole lines are looked up by index, which also serves to compare
 * their order, while fragments are searched for in the text. Runs keep their data in temporary
 * folders, so no test sees a store left by another.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/engine/TestWorld.h"
#include "tests/support/engine/ZorvanProcess.h"

namespace {

using Result = zorvan::test::ZorvanResult;
Result Zorvan(const std::vector<std::string>& args) { return zorvan::test::RunZorvan(args); }

// Gives the index of the first line equal to `line` as a whole, or -1. As -1 is below every index,
// an EXPECT_LT on two results proves that its right-hand line exists, but not its left-hand one.
int Find(const Result& r, const std::string& line) {
    auto it = std::find(r.lines.begin(), r.lines.end(), line);
    return it == r.lines.end() ? -1 : static_cast<int>(it - r.lines.begin());
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ZorvanRunTest, TheLifecycleSceneLogsTheEngineOrder) {
    zorvan::test::TempDir data;
    // Frames are 1/60 s apart, so 12 of them end at 0.200, past the last line expected below at
    // 0.133.
    const Result r = Zorvan({"run", "--assets", zorvan::test::Fixture("lifecycle"), "--data", data.path(), "--frames", "12"});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    EXPECT_EQ(r.err, "");

    // Each probe's own story, in the order the engine promises.
    for (const std::string who : {"first", "child"}) {
        // The stamps are frame numbers divided by 60: frame 1 is 0.017, frame 2 is 0.033, frame 5
        // is 0.083 and frame 8 is 0.133. The routine's wait of 0.05 s begins in frame 2 and so
        // ends in frame 5, as 0.033 + 0.05 = 0.083.
        const std::vector<std::string> story = {
            "[    0.000] " + who + ": Awake",
            "[    0.000] " + who + ": OnEnable",
            "[    0.017] " + who + ": Start",
            "[    0.017] " + who + ": routine begins",
            "[    0.017] " + who + ": Update frame 1",
            "[    0.017] " + who + ": LateUpdate frame 1",
            "[    0.033] " + who + ": FixedUpdate at 0.020000",  // the first 0.02 s step falls in frame 2
            "[    0.033] " + who + ": routine after one frame",
            "[    0.083] " + who + ": routine after 0.050000 s",
            "[    0.083] " + who + ": routine at end of frame",
            "[    0.133] " + who + ": delayed call Ping",
        };
        // Starts at the value Find gives for a missing line, so the first line of the story must
        // exist to pass too.
        int previous = -1;
        for (const std::string& line : story) {
            const int at = Find(r, line);
            EXPECT_GT(at, previous) << "\"" << line << "\" missing or out of order in:\n" << r.out;
            // Keeps the last good place when a line is missing, so the lines after the gap are
            // still checked against it.
            previous = std::max(previous, at);
        }
    }
    // Object by object on activation, parent first; every Start after every Awake and OnEnable.
    EXPECT_LT(Find(r, "[    0.000] first: OnEnable"), Find(r, "[    0.000] child: Awake"));
    EXPECT_LT(Find(r, "[    0.000] child: OnEnable"), Find(r, "[    0.017] first: Start"));
    // Within a frame: Update before LateUpdate; the routine's frame wait resumes after Update.
    EXPECT_LT(Find(r, "[    0.033] first: Update frame 2"), Find(r, "[    0.033] first: routine after one frame"));
    // Also proves that the Update line, the left side of the check above, is there: were it
    // missing, its index would be -1 and nothing is below that.
    EXPECT_LT(Find(r, "[    0.033] first: FixedUpdate at 0.020000"), Find(r, "[    0.033] first: Update frame 2"));
    // Compares two objects: the child's routine resumes before the parent's LateUpdate, so a frame
    // goes through its phases across objects instead of finishing one object first.
    EXPECT_LT(Find(r, "[    0.033] child: routine after one frame"), Find(r, "[    0.033] first: LateUpdate frame 2"));
    EXPECT_EQ(Find(r, "[    0.033] child: Update frame 2"), -1) << "the child logs one frame of updates";
    EXPECT_FALSE(Contains(r.out, "sleeping")) << "an inactive object runs nothing";
    EXPECT_FALSE(Contains(r.out, "OnDisable")) << "nothing is switched off during the run";
}

TEST(ZorvanRunTest, TwoRunsPrintTheSameBytes) {
    zorvan::test::TempDir a, b;
    const std::vector<std::string> common = {"run", "--assets", zorvan::test::Fixture("lifecycle"), "--seconds", "1", "--seed", "9"};
    // Copies the shared arguments, so the runs differ in their data folder and in nothing else.
    auto withData = [&](const std::string& dir) {
        auto args = common;
        args.insert(args.end(), {"--data", dir});
        return args;
    };
    const Result first = Zorvan(withData(a.path()));
    const Result second = Zorvan(withData(b.path()));
    // Has to come after the first run, whose data folder it uses again; the second run started
    // with an empty one.
    const Result again = Zorvan(withData(a.path()));
    ASSERT_EQ(first.exitCode, 0) << first.err;
    // Two runs that print next to nothing would also be equal, so a real amount of output is asked
    // for first.
    ASSERT_GT(first.lines.size(), 20u);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(first.out, again.out) << "an existing store does not change the run";
    EXPECT_EQ(first.exitCode, second.exitCode);
}

TEST(ZorvanRunTest, ABrokenSceneExitsNonZeroWithoutRunning) {
    zorvan::test::TempDir data;
    const Result r = Zorvan({"run", "--assets", zorvan::test::Fixture("broken_assets"), "--data", data.path(), "--scene",
                             "UnknownComponent", "--frames", "5"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(r.out, "") << "no object woke: nothing was logged";
    // Indexes in a path count from 0: this is the second component of the second object. The place
    // and the words are those that `check` must give for the same file.
    EXPECT_TRUE(Contains(r.err, "Scenes/UnknownComponent.json: /objects/1/components/1/type: unknown component type \"PortalGunn\""))
        << r.err;
}

TEST(ZorvanRunTest, AnUnknownSceneNameExitsNonZero) {
    zorvan::test::TempDir data;
    const Result r = Zorvan({"run", "--assets", zorvan::test::Fixture("lifecycle"), "--data", data.path(), "--scene", "Nowhere",
                             "--frames", "5"});
    EXPECT_NE(r.exitCode, 0);
    // Empty output shows that the run did not fall back to the folder's own scene, whose probes
    // would have logged.
    EXPECT_EQ(r.out, "");
    EXPECT_TRUE(Contains(r.err, "no scene named 'Nowhere'")) << r.err;
}

TEST(ZorvanRunTest, TheGoodBrokenAssetsSceneRuns) {
    zorvan::test::TempDir data;
    // Other scenes in this folder are faulty, and `run` must not be stopped by faults outside the
    // scene it was given.
    const Result r = Zorvan({"run", "--assets", zorvan::test::Fixture("broken_assets"), "--data", data.path(), "--scene", "Good",
                             "--frames", "10"});
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // Index 0 is a real place, so presence is tested with >= 0.
    EXPECT_GE(Find(r, "[    0.017] hub: Start, partner Left"), 0) << r.out;
    EXPECT_GE(Find(r, "[    0.017] left gate: Start, partner Frame"), 0) << r.out;
    EXPECT_GE(Find(r, "[    0.017] watcher: Start, partner Gate"), 0) << r.out;
    EXPECT_EQ(Find(r, "[    0.017] left gate: Update frame 1"), -1) << "quiet probes log no frames";
    // The hub does log this frame, so the gate's silence above is not just a frame that never ran.
    EXPECT_GE(Find(r, "[    0.017] hub: Update frame 1"), 0) << r.out;
}

// What `zorvan check` must say about each broken file: the file, the JSON path and the words
// that tell what was expected and what was found.
struct Expected {
    // Compared with the start of a line. The closing colon and space keep a path such as
    // /objects/1/tag from matching a longer one.
    const char* prefix;  // "file: path" or "file:line:column"
    // All of them must be in the first line that has the prefix, not spread over several lines.
    std::vector<std::string> words;
};

const std::vector<Expected>& BrokenAssetFaults() {
    // One cause can take two rows. LeavesAssets is reported at the template reference and again at
    // the file it leads to. The loop of two prefabs is found from both ends: starting at LoopA,
    // the reference that closes it stands in LoopB, and starting at LoopB it stands in LoopA.
    static const std::vector<Expected> faults = {
        {"Scenes/BadJson.json:4:34: ", {"syntax error", "unexpected string literal"}},
        {"Scenes/UnknownComponent.json: /objects/1/components/1/type: ", {"unknown component type", "\"PortalGunn\""}},
        {"Scenes/WrongFieldType.json: /objects/1/components/0/updateFrames: ", {"expected an integer", "the string \"two\""}},
        {"Scenes/UnknownEnum.json: /objects/1/components/0/verbosity: ", {"expected one of \"quiet\", \"normal\"", "the string \"loud\""}},
        {"Scenes/MissingId.json: /objects/1/components/0/partner: ", {"missing id", "\"goood\""}},
        {"Scenes/UnknownTag.json: /objects/1/tag: ", {"unknown tag", "\"Villain\""}},
        {"Scenes/UnknownLayerName.json: /objects/1/layer: ", {"unknown layer", "\"Lava\""}},
        {"Scenes/LayerOutOfRange.json: /objects/1/layer: ", {"expected a layer number 0..31", "32"}},
        {"Scenes/DuplicateId.json: /objects/1/id: ", {"\"twin\"", "used twice"}},
        {"Scenes/LeavesAssets.json: /objects/1/template: ", {"could not be read", "\"../lifecycle/build.json\""}},
        {"../lifecycle/build.json: ", {"expected a path inside the assets folder"}},
        {"Scenes/MissingOperation.json: /objects/1/components/0/onPing/0/target: ", {"no component on \"Good\"", "\"Explode\""}},
        {"Prefabs/IncludesItself.json: /root/children/0/children/0/template: ", {"includes itself", "Prefabs/IncludesItself.json"}},
        {"Prefabs/LoopB.json: /root/children/0/template: ", {"includes itself", "Prefabs/LoopA.json -> Prefabs/LoopB.json -> Prefabs/LoopA.json"}},
        {"Prefabs/LoopA.json: /root/children/0/template: ", {"includes itself", "Prefabs/LoopB.json -> Prefabs/LoopA.json -> Prefabs/LoopB.json"}},
    };
    return faults;
}

TEST(ZorvanCheckTest, ReportsEveryFaultOfTheBrokenFolderWithItsPath) {
    const Result r = Zorvan({"check", "--assets", zorvan::test::Fixture("broken_assets")});
    EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
    for (const Expected& f : BrokenAssetFaults()) {
        // With position 0, rfind can match only at the start of the line, which makes this a
        // starts-with test.
        const auto it = std::find_if(r.lines.begin(), r.lines.end(), [&](const std::string& l) { return l.rfind(f.prefix, 0) == 0; });
        // Has to stop the test on failure, because the next line reads through `it`.
        ASSERT_NE(it, r.lines.end()) << "no line starts with \"" << f.prefix << "\" in:\n" << r.out;
        for (const std::string& w : f.words) EXPECT_TRUE(Contains(*it, w)) << "\"" << w << "\" not in: " << *it;
    }
    for (const std::string& l : r.lines) {
        // One fragment covers both good files, the scene and the prefab, which share this name.
        EXPECT_FALSE(Contains(l, "Good.json")) << "the good files are clean: " << l;
    }
    // Every fault line, then the summary.
    ASSERT_FALSE(r.lines.empty());
    // The summary does not count itself: 15 fault lines would be followed by "check: 15 problems".
    // The check for an empty list comes first because back() needs a line and the unsigned size
    // less one would wrap around.
    EXPECT_EQ(r.lines.back(), "check: " + std::to_string(r.lines.size() - 1) + " problems");
    // A lower bound, so the folder may give more fault lines than the table lists.
    EXPECT_GE(r.lines.size() - 1, BrokenAssetFaults().size());
}

TEST(ZorvanCheckTest, ACleanFolderPasses) {
    const Result r = Zorvan({"check", "--assets", zorvan::test::Fixture("lifecycle")});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The exact text includes the number of files, so adding a file to the fixture means changing
    // it here.
    EXPECT_EQ(r.out, "check: 3 files, no problems\n");
}

TEST(ZorvanCheckTest, TheShippedAssetsPass) {
    // Levels, templates and the generated stress scenes alike: a template change that breaks any
    // of them shows here.
    const Result r = Zorvan({"check", "--assets", std::string(ZORVAN_SOURCE_DIR) + "/Assets"});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    // The number of files is left out here, so new levels do not need a change to this test.
    EXPECT_TRUE(Contains(r.out, "no problems")) << r.out;
}

// A warning names its file and path and fails the check, but the scene still plays.
TEST(ZorvanCheckTest, AWarningIsReportedAndTheSceneStillRuns) {
    zorvan::test::TempDir dir;
    dir.Write("build.json", R"({"scenes": ["Scenes/Sunk.json"]})");
    // With the shelf centred on the origin, its height of 1 puts its top at y = 0.5. The ball's
    // lowest point is 0.8 - 0.5 = 0.3, so it starts 0.2 deep in the shelf.
    dir.Write("Scenes/Sunk.json", R"({"objects": [
        {"name": "Shelf", "components": [{"type": "BoxCollider", "size": [4, 1, 2]}]},
        {"name": "Ball", "position": [0, 0.8, 0], "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]}]})");
    const Result check = Zorvan({"check", "--assets", dir.path()});
    EXPECT_EQ(check.exitCode, 1) << check.out << check.err;
    EXPECT_TRUE(Contains(check.out, "Scenes/Sunk.json: /objects/1: warning: the body \"Ball\" starts inside \"Shelf\"")) << check.out;
    EXPECT_TRUE(Contains(check.out, "check: 1 problem (1 warning)")) << check.out;
    zorvan::test::TempDir data;
    // No scene is named, so the run relies on the build list, whose one entry is the scene with
    // the warning.
    const Result run = Zorvan({"run", "--assets", dir.path(), "--data", data.path(), "--frames", "3"});
    EXPECT_EQ(run.exitCode, 0) << run.out << run.err;
}

TEST(ZorvanCheckTest, OnlyTheGoodFilesOfTheBrokenFolderPass) {
    // The same folder with the faulty files left out.
    zorvan::test::TempDir copy;
    for (const char* f : {"ProjectSettings.json", "Scenes/Good.json", "Prefabs/Good.json"}) {
        std::ifstream in(zorvan::test::Fixture(std::string("broken_assets/") + f));
        std::stringstream ss;
        ss << in.rdbuf();
        // Written under the same relative path, so that references by path mean the same in the
        // copy.
        copy.Write(f, ss.str());
    }
    const Result r = Zorvan({"check", "--assets", copy.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "check: 4 files, no problems\n");
}

TEST(ZorvanCheckTest, FaultySettingsAreReported) {
    zorvan::test::TempDir dir;
    // Three separate faults: 3 is not a name, 40 is above the last layer number 31, and `speed` is
    // not a known key. One run must report them all, so `check` may not stop at the first.
    dir.Write("ProjectSettings.json", R"({"tags": ["Ok", 3], "layers": {"40": "Deep"}, "speed": 1})");
    const Result r = Zorvan({"check", "--assets", dir.path()});
    EXPECT_NE(r.exitCode, 0);
    // These are looked up as whole lines, so any change to the wording of a message has to be made
    // here too.
    for (const char* line : {"ProjectSettings.json: /tags/1: expected a tag name",
                             "ProjectSettings.json: /layers/40: expected a layer number 0..31 as the key",
                             "ProjectSettings.json: /speed: unknown settings key \"speed\""})
        EXPECT_NE(Find(r, line), -1) << line << " not in:\n" << r.out;
}

TEST(ZorvanAnalyticsTest, ListsTheLevelEventsWaitingInTheQueue) {
    zorvan::test::TempDir data;
    const std::string assets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";
    // Asked before anything was played: having no queue is an answer, not an error, so the exit
    // code is 0.
    const Result none = Zorvan({"analytics", "--data", data.path()});
    EXPECT_EQ(none.exitCode, 0);
    EXPECT_TRUE(Contains(none.out, "no analytics queue")) << none.out;

    const Result play = Zorvan({"run", "--assets", assets, "--data", data.path(), "--playthrough", "--levels", "1", "--quiet"});
    ASSERT_EQ(play.exitCode, 0) << play.out << play.err;
    const Result listed = Zorvan({"analytics", "--data", data.path()});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    // The first level's start and completion, then the second level's start, in that order.
    const std::vector<std::string> kinds = {"start    level0001", "complete level0001", "start    level0002"};
    // Each search starts at the previous match, so the order counts. The three texts differ, so
    // one entry cannot satisfy two of them.
    size_t at = 0;
    for (auto& k : kinds) {
        size_t found = listed.out.find(k, at);
        ASSERT_NE(found, std::string::npos) << k << " missing or out of order in:\n" << listed.out;
        at = found;
    }
    // Playing one level leaves three events, not two, because the second level has started by the
    // time the run ends.
    EXPECT_TRUE(Contains(listed.out, "3 events waiting to be sent")) << listed.out;
}

}  // namespace
