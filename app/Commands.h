#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace zorvan::app {

struct CommonOptions {
    std::string assetsDir;
    std::string dataDir;
    std::string build;  // empty or "puzzle": Assets/build.json; another NAME: Assets/build.NAME.json
};

// The build list file inside the assets folder for a --build name; empty means the default.
inline std::string BuildListFile(const std::string& build) {
    if (build.empty() || build == "puzzle") return "";
    return "build." + build + ".json";
}
inline bool IsRunnerBuild(const std::string& build) { return build == "runner"; }

struct RunOptions {
    CommonOptions common;
    std::string scene;             // empty: the build list from index 0
    std::optional<int> frames;
    std::optional<double> seconds;
    uint64_t seed = 1;
    std::string inputFile;
    bool playthrough = false;
    std::string inputs = "solution";  // solution | losing
    std::optional<int> levels;
    std::string from;              // playthrough: start at this level as if it were the saved one
    bool quiet = false;            // playthrough: only the per-level lines
    std::string solutionsDir;      // playthrough: where the input files are (default: the assets' Solutions/)
    std::string trace;             // comma-separated object names whose positions are logged
    double traceInterval = 0.1;
};

int RunCommand(const RunOptions& options);
// Plays the build list from the loading scene, replaying each level's solution or losing input.
struct PlaythroughResult {
    int exitCode = 2;
    int levelsPlayed = 0;
    int unexpected = 0;
    double simulatedSeconds = 0.0;
    uint64_t frames = 0;
};
PlaythroughResult RunPlaythrough(const RunOptions& options);
int PlaythroughCommand(const RunOptions& options);
int CheckCommand(const CommonOptions& options);

struct SolveOptions {
    CommonOptions common;
    std::string scene;          // one level, or
    bool all = false;           // every level of the build list
    int samples = 1000;         // uniform placements for the difficulty share
    int search = 2000;          // guided placements before the search gives up
    bool check = false;         // only the cheap verdict: stored solution, no portal, small samples
    bool samplesGiven = false;
    int jobs = 0;               // processes; 0: every core this process may use
    uint64_t seed = 1;          // the search's seed (the game's own seed stays the playthrough's)
    std::string out;            // the best solution's input file (with --all: a folder for them)
    std::optional<double> horizon;  // seconds after Play before a level counts as undecided
    bool quiet = false;         // no progress lines
};
int SolveCommand(const SolveOptions& options);
int AnalyticsCommand(const CommonOptions& options);

// The JSON Schema of scene and template files (to --out, or stdout) and the component reference
// in Markdown (to --reference).
struct SchemaOptions {
    CommonOptions common;
    std::string out;
    std::string reference;
};
int SchemaCommand(const SchemaOptions& options);

// The window commands (app/PlayCommand.cpp, app/ScreenshotCommand.cpp) keep their own options;
// in a build without the renderer they say so and exit 2.
using AddCommonOptions = std::function<void(CLI::App*)>;
CLI::App* AddPlayCommand(CLI::App& cli, const AddCommonOptions& addCommon);
int PlayCommand(const CommonOptions& options);
CLI::App* AddScreenshotCommand(CLI::App& cli, const AddCommonOptions& addCommon);
int ScreenshotCommand(const CommonOptions& options);

}  // namespace zorvan::app
