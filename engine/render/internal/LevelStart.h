#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/host/Host.h"
#include "engine/render/internal/DeveloperMenu.h"

namespace engine {
class LogSink;
class Runtime;
}

namespace engine::gl {

class RenderHost;

// Opens the first scene of a new runtime; false with a message (and the content errors).
using SceneOpener = std::function<bool(Runtime&, ContentErrors&, std::string& message)>;

// A runtime on `options` with the renderer installed, drawing `menu` (the one state every runtime
// of a window shares), its scene opened by `open`, `console` (when given) listening from before
// the scene loads. Null with a message when the build list or the scene cannot be loaded.
std::unique_ptr<Runtime> StartLevel(const HostOptions& options, RenderHost& host, const std::shared_ptr<DeveloperMenuState>& menu,
                                    const SceneOpener& open, std::string& message, LogSink* console = nullptr);

// Carries out the menu's pending level request, if any: `rt` is torn down first (only one runtime
// is current at a time) and replaced by the requested level's. When that cannot start, the level
// that was playing starts again, so the window keeps a game. False when nothing could start.
bool FollowLevelRequest(std::unique_ptr<Runtime>& rt, HostOptions options, RenderHost& host,
                        const std::shared_ptr<DeveloperMenuState>& menu, std::string& message, LogSink* console = nullptr);

}  // namespace engine::gl
