/*
 * Builds a headless runtime from the command's options, opens the requested scene, steps it for a
 * set length and turns the outcome into an exit code. A failed setup gives 2; otherwise the
 * runtime's own code is returned, or 1 if that was 0 but errors were logged. The log sink and
 * trace module go in before the scene opens, while the input starts only after it has.
 */
#include <cstdio>
#include <optional>

#include "Scripts/GameTypes.h"
#include "app/Commands.h"
#include "app/ScratchData.h"
#include "app/StartScene.h"
#include "app/Trace.h"
#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"

namespace zorvan::app {

using namespace engine;

int RunCommand(const RunOptions& o) {
    RegisterGameTypes();
    // Declared before the runtime and so destroyed after it: the folder goes only once the runtime
    // is gone.
    std::optional<ScratchData> scratch;
    HostOptions ho;
    ho.assetsDir = o.common.assetsDir;
    ho.dataDir = o.common.dataDir;
    if (ho.dataDir.empty()) {
        scratch.emplace("run");  // trying a level must never move the player's real progress
        ho.dataDir = scratch->path;
    }
    ho.buildList = BuildListFile(o.common.build);
    ho.seed = o.seed;
    ContentErrors errors;
    auto rt = CreateRuntime(ho, errors);
    if (!rt) {
        std::fputs(FormatErrors(errors).c_str(), stderr);
        return 2;
    }
    ConsoleLogSink console(stdout);
    rt->log().AddSink(&console);
    if (!o.trace.empty()) {
        rt->AddModule(std::make_unique<TraceModule>(TraceModule::SplitNames(o.trace), o.traceInterval));
        TraceModule::LogModules(*rt);
    }

    InputScript script;
    if (!o.inputFile.empty()) {
        std::string error;
        // Read before any frame runs, so a bad file ends the command at once.
        if (!LoadInputScript(o.inputFile, script, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    // The input and the run's length count from the moment the level opens.
    std::string message;
    int level = -1;
    if (!OpenStartScene(*rt, o.scene, IsRunnerBuild(o.common.build), errors, message, &level) ||
        (level > 0 && !StepUntilALevelOpens(*rt, o.scene, message))) {
        std::fprintf(stderr, "zorvan: %s\n", message.c_str());
        return 2;
    }
    if (!o.inputFile.empty() && !rt->quitRequested) rt->module<InputScriptPlayer>()->Play(std::move(script));

    if (!rt->quitRequested) {
        if (o.frames) {
            rt->StepFrames(*o.frames);
        } else {
            // --frames wins when both lengths are given; with neither, ten game seconds run.
            rt->StepSeconds(o.seconds.value_or(10.0));
        }
    }
    if (!rt->quitRequested) Application::NotifyQuit();
    int code = rt->exitCode;
    if (code == 0 && rt->log().errorCount() > 0) code = 1;
    rt->log().RemoveSink(&console);
    return code;
}

}  // namespace zorvan::app
