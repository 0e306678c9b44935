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

namespace {
int ResolveScene(SceneLoader& loader, const std::string& name) {
    int index = loader.BuildIndexOf(name);
    if (index < 0) index = loader.BuildIndexOf("Scenes/" + name + ".json");
    return index;
}
}  // namespace

int RunCommand(const RunOptions& o) {
    RegisterGameTypes();
    HostOptions ho;
    ho.assetsDir = o.common.assetsDir;
    ho.dataDir = o.common.dataDir;
    ho.seed = o.seed;
    ContentErrors errors;
    auto rt = CreateRuntime(ho, errors);
    if (!rt) {
        std::fputs(FormatErrors(errors).c_str(), stderr);
        return 2;
    }
    ConsoleLogSink console(stdout);
    rt->log().AddSink(&console);
    if (!o.trace.empty()) rt->AddModule(std::make_unique<TraceModule>(TraceModule::SplitNames(o.trace), o.traceInterval));

    auto* loader = rt->module<SceneLoader>();
    int index = 0;
    bool loaded = false;
    if (!o.scene.empty()) {
        index = ResolveScene(*loader, o.scene);
        if (index >= 0) {
            loaded = loader->LoadNow(index, &errors);
        } else if (AssetDatabase* db = rt->module<AssetDatabase>(); db->Exists("Scenes/" + o.scene + ".json")) {
            loaded = loader->LoadNowByPath("Scenes/" + o.scene + ".json", &errors);  // a scene outside the build list
        } else {
            std::fprintf(stderr, "zorvan: no scene named '%s' in %s\n", o.scene.c_str(), o.common.assetsDir.c_str());
            return 2;
        }
    } else {
        if (loader->buildList().empty()) {
            std::fprintf(stderr, "zorvan: the build list in %s/build.json is empty\n", o.common.assetsDir.c_str());
            return 2;
        }
        loaded = loader->LoadNow(0, &errors);
    }
    if (!loaded) {
        std::fputs(FormatErrors(errors).c_str(), stderr);
        return 2;
    }

    if (!o.inputFile.empty()) {
        InputScript script;
        std::string error;
        if (!LoadInputScript(o.inputFile, script, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 2;
        }
        auto* player = rt->module<InputScriptPlayer>();
        player->onError = [](const std::string& e) { Debug::LogError(e); };
        player->onApplicationEvent = [&rt](const ScriptEvent& e) {
            if (e.kind == ScriptEvent::Kind::Pause) Application::NotifyPause(true);
            if (e.kind == ScriptEvent::Kind::Resume) Application::NotifyPause(false);
            if (e.kind == ScriptEvent::Kind::Quit) Application::Quit(0);
        };
        player->Play(std::move(script));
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
