#include "engine/render/internal/LevelStart.h"

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/internal/RenderHost.h"
#include "engine/render/internal/SceneStart.h"
#include "engine/scene/SceneManager.h"

namespace engine::gl {

namespace {
// The name a start takes: a build list's path is found by either form, a scene outside the
// lists only by its name under Scenes/ without the extension.
std::string StartNameOf(const std::string& path) {
    constexpr std::string_view folder = "Scenes/", ext = ".json";
    if (path.size() > folder.size() + ext.size() && path.starts_with(folder) && path.ends_with(ext))
        return path.substr(folder.size(), path.size() - folder.size() - ext.size());
    return path;
}
}  // namespace

std::unique_ptr<Runtime> StartLevel(const HostOptions& options, RenderHost& host, const std::shared_ptr<DeveloperMenuState>& menu,
                                    const std::string& scene, std::string& message, LogSink* console) {
    ContentErrors errors;
    auto rt = CreateRuntime(options, errors);
    if (!rt) {
        message = FormatErrors(errors);
        return nullptr;
    }
    RenderModule& module = InstallRenderer(*rt, host);
    if (menu) {
        module.ShareMenu(menu);
        menu->buildList = options.buildList.empty() ? "build.json" : options.buildList;
    }
    if (console) rt->log().AddSink(console);
    if (!LoadStartScene(*rt, StartNameOf(scene), errors, message)) {
        if (console) rt->log().RemoveSink(console);
        return nullptr;
    }
    return rt;
}

bool FollowLevelRequest(std::unique_ptr<Runtime>& rt, HostOptions options, RenderHost& host,
                        const std::shared_ptr<DeveloperMenuState>& menu, std::string& message, LogSink* console) {
    if (!menu || !menu->request) return true;
    const LevelRequest wanted = *menu->request;
    menu->request.reset();
    LevelRequest before{menu->buildList, {}};
    if (rt)
        if (const SceneLoader* loader = rt->module<SceneLoader>()) before.scene = loader->ActiveScene().path;
    rt.reset();

    options.buildList = wanted.buildList;
    rt = StartLevel(options, host, menu, wanted.scene, message, console);
    if (rt) return true;
    const std::string why = message;
    options.buildList = before.buildList;
    rt = StartLevel(options, host, menu, before.scene, message, console);
    message = "cannot open " + wanted.scene + ": " + why;
    return rt != nullptr;
}

}  // namespace engine::gl
