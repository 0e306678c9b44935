/*
 * Builds a runtime, hooks the renderer, shared menu and log sink into it, then opens its scene. A
 * level change goes through the same path: the pending request is taken out of the menu state, the
 * old runtime destroyed and a new one started, with the previous level as fallback.
 */
#include "engine/render/internal/LevelStart.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/internal/RenderHost.h"
#include "engine/render/internal/SceneStart.h"
#include "engine/scene/SceneManager.h"

namespace engine::gl {

std::unique_ptr<Runtime> StartLevel(const HostOptions& options, RenderHost& host, const std::shared_ptr<DeveloperMenuState>& menu,
                                    const SceneOpener& open, std::string& message, LogSink* console) {
    ContentErrors errors;
    auto rt = CreateRuntime(options, errors);
    if (!rt) {
        message = FormatErrors(errors);
        return nullptr;
    }
    RenderModule& module = InstallRenderer(*rt, host);
    if (menu) {
        module.ShareMenu(menu);
        // FollowLevelRequest reads this back as the list to return to.
        menu->buildList = options.buildList.empty() ? "build.json" : options.buildList;
    }
    if (console) rt->log().AddSink(console);
    if (!open(*rt, errors, message)) {
        // Detached before the return destroys the runtime.
        if (console) rt->log().RemoveSink(console);
        return nullptr;
    }
    return rt;
}

bool FollowLevelRequest(std::unique_ptr<Runtime>& rt, HostOptions options, RenderHost& host,
                        const std::shared_ptr<DeveloperMenuState>& menu, std::string& message, LogSink* console) {
    if (!menu || !menu->request) return true;
    const LevelRequest wanted = *menu->request;
    // Cleared before the attempt, so a level that fails to open is not requested again on the next
    // call.
    menu->request.reset();
    // Taken before the runtime goes and before StartLevel overwrites menu->buildList.
    LevelRequest before{menu->buildList, {}};
    if (rt)
        if (const SceneLoader* loader = rt->module<SceneLoader>()) before.scene = loader->ActiveScene().path;
    rt.reset();

    // The menu's jumps and restarts open their level at once, without the loading scene's intro.
    const auto at = [](const std::string& scene) {
        return [scene](Runtime& r, ContentErrors& errors, std::string& why) { return LoadStartScene(r, scene, errors, why); };
    };
    options.buildList = wanted.buildList;
    rt = StartLevel(options, host, menu, at(wanted.scene), message, console);
    if (rt) return true;
    // The second start may overwrite `message`; the first failure is the one reported, even when
    // the fallback succeeds and the result is true.
    const std::string why = message;
    options.buildList = before.buildList;
    rt = StartLevel(options, host, menu, at(before.scene), message, console);
    message = "cannot open " + wanted.scene + ": " + why;
    return rt != nullptr;
}

}  // namespace engine::gl
