/*
 * Steps the game through its build list, gives each opened level its input file and compares the
 * outcome with the one those inputs should produce. A scene change resets the level record and
 * starts the input; the main loop then polls the level's standing, reports the decision and, after
 * a loss, loads the next level itself. Callbacks and loop share the level record, the counts and
 * the stop flag, so the scene subscription must be in place before the loading scene is loaded.
 */
#include <cstdio>
#include <filesystem>
#include <optional>

#include <unistd.h>

#include "Scripts/GameStatus.h"
#include "Scripts/GameTypes.h"
#include "engine/platform/PrefsStore.h"
#include "app/Commands.h"
#include "app/ScratchData.h"
#include "app/Trace.h"
#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"

namespace zorvan::app {

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A level that is not decided in this much game time counts as a failure of the run.
constexpr double kLevelTimeoutSeconds = 120.0;

// Echoes the game's log unless the run is quiet; the per-level lines are always printed.
class PlaythroughLog final : public LogSink {
public:
    explicit PlaythroughLog(bool quiet) : quiet_(quiet) {}
    void Write(const LogEntry& e) override {
        // Errors pass even in a quiet run, so a fault in an input script, logged through onError,
        // still reaches the output.
        if (!quiet_ || e.type == LogType::Error) console_.Write(e);
    }

private:
    bool quiet_;
    ConsoleLogSink console_{stdout};
};

// The level being followed. Open and not decided means it is being played; decided means its
// result is printed and the next opening is awaited; not open means nothing has opened yet or the
// next level has been requested.
struct CurrentLevel {
    bool open = false;
    bool decided = false;
    int counter = 0;
    int buildIndex = 0;
    std::string name;
    double openedAt = 0.0;
    double decidedAt = 0.0;
    bool lost = false;
};

}  // namespace

PlaythroughResult RunPlaythrough(const RunOptions& o) {
    // Returns during setup hand this back as it is, with its default exit code of 2, which keeps
    // "could not run" apart from the 1 of a run with unexpected results.
    PlaythroughResult result;
    RegisterGameTypes();
    std::optional<ScratchData> scratch;
    HostOptions ho;
    ho.assetsDir = o.common.assetsDir;
    ho.dataDir = o.common.dataDir;
    ho.buildList = BuildListFile(o.common.build);
    if (ho.dataDir.empty()) {
        scratch.emplace("playthrough");  // earlier progress on this machine must not skip levels
        ho.dataDir = scratch->path;
    }
    ho.seed = o.seed;
    ContentErrors errors;
    auto rt = CreateRuntime(ho, errors);
    if (!rt) {
        std::fputs(FormatErrors(errors).c_str(), stderr);
        return result;
    }
    PlaythroughLog sink(o.quiet);
    rt->log().AddSink(&sink);
    if (!o.trace.empty()) {
        rt->AddModule(std::make_unique<TraceModule>(TraceModule::SplitNames(o.trace), o.traceInterval));
        TraceModule::LogModules(*rt);
    }

    auto& loader = *rt->module<SceneLoader>();
    auto& assets = *rt->module<AssetDatabase>();
    auto& player = *rt->module<InputScriptPlayer>();
    // Index 0 is the loading scene, so a list of 6 entries holds 5 levels at indices 1 to 5.
    const int levelCount = static_cast<int>(loader.buildList().size()) - 1;
    if (levelCount < 1) {
        std::fprintf(stderr, "zorvan: the build list has no levels after the loading scene\n");
        return result;
    }
    // Asking for more levels than the list has is cut down: 8 requested out of 5 plays 5.
    const int toPlay = o.levels ? std::min(*o.levels, levelCount) : levelCount;
    const bool expectWin = o.inputs == "solution";

    int played = 0;
    int failures = 0;
    bool stop = false;
    CurrentLevel level;
    // A script error counts as a failure but does not set stop, so the level plays on to its
    // decision.
    player.onError = [&](const std::string& e) {
        Debug::LogError(e);
        ++failures;
    };
    player.onApplicationEvent = [](const ScriptEvent& e) {
        if (e.kind == ScriptEvent::Kind::Pause) Application::NotifyPause(true);
        if (e.kind == ScriptEvent::Kind::Resume) Application::NotifyPause(false);
    };

    // Closes the books on a level: prints its line, counts it as played, and counts it as a
    // failure if the outcome was not the expected one. The flush makes the line visible at once
    // when output goes to a file or pipe. decidedAt starts the waiting times used by the main
    // loop.
    auto report = [&](const std::string& outcome, bool matched) {
        std::printf("level %d %s: %s\n", level.counter, level.name.c_str(), outcome.c_str());
        std::fflush(stdout);
        if (!matched) ++failures;
        ++played;
        level.decided = true;
        level.decidedAt = rt->clock().time;
        if (played >= toPlay) stop = true;
    };

    // Each level's input starts when the level opens.
    auto onOpen = [&](Scene next) {
        // The loading scene has no input of its own, and a level that opens after the last one
        // wanted must not start another script.
        if (next.buildIndex < 1 || stop) return;
        // The values are positional and must follow the field order of CurrentLevel. lost is not
        // listed and falls back to false, which clears a loss left from the level before.
        level = CurrentLevel{true, false, CurrentLevelStanding().counter, next.buildIndex, next.name, rt->clock().time, 0.0};
        const std::string file = "Solutions/" + next.name + "." + o.inputs + ".txt";
        auto full = o.solutionsDir.empty() ? assets.Resolve(file)
                                           : std::optional<std::string>((fs::path(o.solutionsDir) / (next.name + "." + o.inputs + ".txt")).string());
        InputScript script;
        std::string error;
        // Two cases meet here: Resolve may find nothing, and a path built from solutionsDir may
        // name a file that does not exist. Either ends the run, since a level without input proves
        // nothing.
        if (!full || !fs::exists(*full)) {
            std::fprintf(stderr, "zorvan: %s is missing\n", full ? full->c_str() : (o.common.assetsDir + "/" + file).c_str());
            ++failures;
            stop = true;
            return;
        }
        if (!LoadInputScript(*full, script, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            ++failures;
            stop = true;
            return;
        }
        player.Play(std::move(script));
    };
    loader.activeSceneChanged.Subscribe(nullptr, std::function<void(Scene, Scene)>([&](Scene, Scene n) { onOpen(n); }));

    if (!o.from.empty()) {
        const int index = loader.BuildIndexOf(o.from);
        // The test turns away the loading scene at index 0 as well as a name that is not in the
        // list.
        if (index < 1) {
            std::fprintf(stderr, "zorvan: no level named '%s' in the build list\n", o.from.c_str());
            return result;
        }
        // As if the player had saved there: the loading scene opens it.
        SaveProgressAt(IsRunnerBuild(o.common.build), index);
    }
    if (!loader.LoadNow(0, &errors)) {
        std::fputs(FormatErrors(errors).c_str(), stderr);
        return result;
    }

    while (!stop && !rt->quitRequested) {
        // Simulated time moves on here, so the timeouts below measure game time and not real time.
        rt->Step();
        // A decided level whose successor never opens (or a start that opens nothing) ends the run.
        const double since = level.decided ? rt->clock().time - level.decidedAt : rt->clock().time - level.openedAt;
        // This covers the wait between levels; a level that is open and undecided has its own
        // timeout further down. Before the first opening, openedAt is still 0, so the wait is
        // counted from the start of the clock.
        if ((level.decided || !level.open) && since > kLevelTimeoutSeconds) {
            std::fprintf(stderr, "zorvan: no level opened within %d s\n", static_cast<int>(kLevelTimeoutSeconds));
            ++failures;
            break;
        }
        // A won level also ends in the continue below, leaving it to the game to open the next
        // one.
        if (!level.open || level.decided) {
            // After a loss the level waits for a retry; a playthrough moves on to the next level.
            if (level.decided && level.lost && rt->clock().time - level.decidedAt > 1.5 && !stop) {
                // With 5 levels, a loss at index 3 leads to 4 and a loss at index 5 leads back to
                // 1, past the loading scene at 0. The wrap matters when --from started the run in
                // the middle of the list.
                const int next = level.buildIndex == levelCount ? 1 : level.buildIndex + 1;
                level.open = false;
                SceneManager::LoadScene(next);
            }
            continue;
        }
        const LevelStanding standing = CurrentLevelStanding();
        if (!standing.inLevel) continue;
        if (standing.decided && standing.won) {
            // What counts as a match depends on the inputs: a win is expected with "solution" and
            // counts as a failure with any other value, and a loss the other way round.
            report("won", expectWin);
        } else if (standing.decided) {
            level.lost = true;
            report("lost: " + standing.reason, !expectWin);
        } else if (rt->clock().time - level.openedAt > kLevelTimeoutSeconds) {
            // A timeout is passed as unmatched even when a loss was expected, because the game
            // never decided the level.
            report("lost: undecided after " + std::to_string(static_cast<int>(kLevelTimeoutSeconds)) + " s", false);
            stop = true;
        }
    }
    // Let the last decision's sequence finish, so a win's save happens as a player would see it.
    if (played > 0 && expectWin && rt->exitCode == 0) rt->StepSeconds(3.0);
    Application::NotifyQuit();
    rt->log().RemoveSink(&sink);
    result.levelsPlayed = played;
    result.unexpected = failures;
    result.simulatedSeconds = rt->clock().time;
    result.frames = rt->clock().frameCount;
    // A nonzero exit code set by the runtime wins over the tally, and the summary line is left
    // out.
    if (rt->exitCode != 0) {
        result.exitCode = rt->exitCode;
        return result;
    }
    std::printf("playthrough: %d of %d level%s played, %s\n", played, toPlay, toPlay == 1 ? "" : "s",
                failures == 0 ? "all as expected" : (std::to_string(failures) + " unexpected").c_str());
    // Both conditions are needed for 0: if the game quits after 3 of 5 levels with no failure, the
    // summary says "all as expected" but the exit code is 1.
    result.exitCode = failures == 0 && played == toPlay ? 0 : 1;
    return result;
}

int PlaythroughCommand(const RunOptions& o) { return RunPlaythrough(o).exitCode; }

}  // namespace zorvan::app
