#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "Scripts/GameTypes.h"
#include "Scripts/GameStatus.h"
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


namespace {

// How long a named level may take to open through the loading scene (its intro takes 4 s).
constexpr double kOpenTimeoutSeconds = 60.0;

}  // namespace

int RunCommand(const RunOptions& o) {
    RegisterGameTypes();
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
        if (!LoadInputScript(o.inputFile, script, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
    }
    auto& loader = *rt->module<SceneLoader>();
    auto& player = *rt->module<InputScriptPlayer>();
    int level = o.scene.empty() ? -1 : loader.BuildIndexOf(o.scene);
    if (level < 0 && !o.scene.empty()) level = loader.BuildIndexOf("Scenes/" + o.scene + ".json");

    bool opened = false;  // the subscription below outlives the start: every later level opens too
    if (level > 0) {
        // A level of the build list opens as a start opens it: the store names it and the loading
        // scene opens it, so the game's own log is true. The input and the run's length count
        // from the moment a level opens.
        SaveProgressAt(IsRunnerBuild(o.common.build), level);
        loader.activeSceneChanged.Subscribe(nullptr, std::function<void(Scene, Scene)>([&](Scene, Scene next) {
            if (opened || next.buildIndex < 1) return;
            opened = true;
            if (!o.inputFile.empty()) player.Play(std::move(script));
        }));
        if (!loader.LoadNow(0, &errors)) {
            std::fprintf(stderr, "zorvan: %s\n", FormatErrors(errors).c_str());
            return 2;
        }
        while (!opened && !rt->quitRequested && rt->clock().time < kOpenTimeoutSeconds) rt->Step();
        if (!opened && !rt->quitRequested) {
            std::fprintf(stderr, "zorvan: '%s' did not open within %d s\n", o.scene.c_str(), static_cast<int>(kOpenTimeoutSeconds));
            return 2;
        }
    } else {
        std::string message;
        if (!loader.LoadForStart(o.scene, errors, message)) {
            std::fprintf(stderr, "zorvan: %s\n", message.c_str());
            return 2;
        }
        if (!o.inputFile.empty()) player.Play(std::move(script));
    }

    if (!rt->quitRequested) {
        if (o.frames) {
            rt->StepFrames(*o.frames);
        } else {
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
