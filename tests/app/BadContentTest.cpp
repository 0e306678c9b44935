/*
 * Runs the `check` and `run` commands on small asset folders, each with one fault, and compares
 * exit codes and printed words. One table drives both tests: a valid minimal project is written
 * first and the row then adds its fault, so nothing else can be the cause of a failure. The report
 * is looked for on standard output for `check` and on standard error for `run`.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/engine/TestWorld.h"
#include "tests/support/engine/ZorvanProcess.h"

namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A folder the commands can start from: a build list of one empty scene.
void WriteMinimalProject(const zorvan::test::TempDir& assets) {
    // The faulty scenes are not added to this list: `check` must find them all the same, and `run`
    // gets the scene by name.
    assets.Write("build.json", R"({"scenes": ["Scenes/Empty.json"]})");
    assets.Write("Scenes/Empty.json", R"({"objects": []})");
}

// Faults in the files or the file system under the assets folder. `check` and `run` report each as a
// content error naming the file and end with their own exit codes (1 and 2); none aborts.
struct BadFolder {
    const char* what;
    // `outside` is a second folder, for a link in `assets` to point at.
    std::function<void(const zorvan::test::TempDir& assets, const zorvan::test::TempDir& outside)> make;
    std::string scene;                 // for `run --scene`; empty: `check` only
    std::vector<std::string> words;    // in what each command prints
};

std::vector<BadFolder> BadFolders() {
    // A row that expects a line and column fails while the text is parsed; in the first, 1:28 is
    // where 1e400 starts, counting columns from 1. A row that expects a JSON path parses but holds
    // a bad value: 1e300 fits a double, not a float.
    return {
        {"a number too large for a double",
         [](auto& a, auto&) { a.Write("Scenes/Big.json", R"({"objects": [], "comment": 1e400})"); }, "Big",
         {"Scenes/Big.json:1:28: ", "out of range"}},
        {"a position beyond a float",
         [](auto& a, auto&) { a.Write("Scenes/Far.json", R"({"objects": [{"name": "A", "position": [1e300, 0, 0]}]})"); }, "Far",
         {"Scenes/Far.json: /objects/0/position/0: expected a number between"}},
        {"a folder named like a scene", [](auto& a, auto&) { fs::create_directories(a.File("Scenes/Dir.json")); }, "Dir",
         {"Scenes/Dir.json: ", "a folder"}},
        {"a symbolic link loop",
         [](auto& a, auto&) {
             // Each link names the other, relative to the folder they share, so following either
             // one never reaches a file. A link can be made before its target exists.
             fs::create_symlink("Loop2.json", a.File("Scenes/Loop1.json"));
             fs::create_symlink("Loop1.json", a.File("Scenes/Loop2.json"));
         },
         "Loop1", {"Scenes/Loop1.json: ", "loop"}},
        {"a dangling link", [](auto& a, auto&) { fs::create_symlink("Gone.json", a.File("Scenes/Dangling.json")); }, "Dangling",
         {"Scenes/Dangling.json: ", "points to nothing"}},
        {"a link out of the assets folder",
         [](auto& a, auto& o) {
             // The target is a readable scene, so its place outside the folder is the only fault.
             o.Write("Out.json", R"({"objects": [{"name": "Stranger"}]})");
             fs::create_symlink(o.File("Out.json"), a.File("Scenes/Out.json"));
         },
         "Out", {"Scenes/Out.json: ", "inside the assets folder"}},
        {"a scene name too long for the file system", [](auto&, auto&) {}, std::string(300, 'x'), {"too long"}},
        {"an include cycle under many spellings",
         [](auto& a, auto&) {
             std::string kids;
             // Spells one file in eight ways: i = 0 gives Prefabs/A.json and i = 2 gives
             // Prefabs///A.json. The cycle has to be recognised by file, not by the text of the
             // path.
             for (int i = 0; i < 8; ++i) kids += std::string(i ? ", " : "") + R"({"template": "Prefabs/)" + std::string(i, '/') + R"(A.json"})";
             a.Write("Prefabs/A.json", R"({"root": {"name": "A", "children": [)" + kids + "]}}");
             a.Write("Scenes/Cycle.json", R"({"objects": [{"template": "Prefabs/A.json"}]})");
         },
         "Cycle", {"Prefabs/A.json: /root/children/7/template: ", "includes itself"}},
    };
}

TEST(BadContent, CheckReportsEachFaultWithItsFile) {
    for (const BadFolder& f : BadFolders()) {
        // The 300-letter row writes no file, so `check` would have nothing to report.
        if (f.scene.size() > 255) continue;  // a name only a command line can carry
        SCOPED_TRACE(f.what);
        zorvan::test::TempDir assets, outside;
        WriteMinimalProject(assets);
        f.make(assets, outside);
        const auto r = zorvan::test::RunZorvan({"check", "--assets", assets.path()});
        EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
        for (const std::string& w : f.words) EXPECT_TRUE(Contains(r.out, w)) << "\"" << w << "\" not in:\n" << r.out.substr(0, 2000);
        // If each spelling counted as a new file, the eight children would already give 64 paths
        // two levels down, past this limit.
        EXPECT_LT(r.lines.size(), 40u) << "each fault once, not once per way of reaching it";
    }
}

TEST(BadContent, RunRefusesTheSceneAndSaysWhy) {
    for (const BadFolder& f : BadFolders()) {
        SCOPED_TRACE(f.what);
        zorvan::test::TempDir assets, outside, data;
        WriteMinimalProject(assets);
        f.make(assets, outside);
        const auto r = zorvan::test::RunZorvan(
            {"run", "--assets", assets.path(), "--data", data.path(), "--scene", f.scene, "--frames", "3"});
        EXPECT_EQ(r.exitCode, 2) << r.out << r.err;
        EXPECT_EQ(r.out, "") << "nothing ran";
        for (const std::string& w : f.words) EXPECT_TRUE(Contains(r.err, w)) << "\"" << w << "\" not in:\n" << r.err.substr(0, 2000);
    }
}

}  // namespace
