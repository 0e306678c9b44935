#include <cstdio>
#include <filesystem>

#include "Scripts/GameTypes.h"
#include "app/Commands.h"
#include "app/Trace.h"
#include "engine/core/Log.h"
#include "engine/host/Host.h"
#include "engine/input/InputScript.h"
#include "engine/platform/Application.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"

namespace zorvan::app {

using namespace engine;


int RunCommand(const RunOptions& o) {
    RegisterGameTypes();
    HostOptions ho;
    ho.assetsDir = o.common.assetsDir;
    ho.dataDir = o.common.dataDir;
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

    std::string message;
    if (!rt->module<SceneLoader>()->LoadForStart(o.scene, errors, message)) {
        std::fprintf(stderr, "zorvan: %s\n", message.c_str());
        return 2;
    }

    if (!o.inputFile.empty()) {
        InputScript script;
        std::string error;
        if (!LoadInputScript(o.inputFile, script, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        rt->module<InputScriptPlayer>()->Play(std::move(script));
    }

    if (o.frames) {
        rt->StepFrames(*o.frames);
    } else {
        rt->StepSeconds(o.seconds.value_or(10.0));
    }
    if (!rt->quitRequested) Application::NotifyQuit();
    int code = rt->exitCode;
    if (code == 0 && rt->log().errorCount() > 0) code = 1;
    rt->log().RemoveSink(&console);
    return code;
}

}  // namespace zorvan::app
