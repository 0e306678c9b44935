/*
 * Runs a game without a visible window and reads its frames back as pictures. Sessions in a
 * process share one hidden render host, while each has its own runtime and, if no data folder is
 * given, its own temporary one. Open must succeed before anything else is called; then a scene is
 * loaded, frames are stepped undrawn, and Capture steps and draws one more.
 */
#include "engine/render/OffscreenSession.h"

#include <atomic>
#include <cmath>
#include <filesystem>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/host/Host.h"
#include "engine/input/InputScript.h"
#include "engine/render/internal/LevelStart.h"
#include "engine/render/internal/SceneStart.h"

namespace engine::gl {

namespace {
std::unique_ptr<RenderHost>& SharedHost() {
    static std::unique_ptr<RenderHost>* host = new std::unique_ptr<RenderHost>();  // outlives static teardown
    return *host;
}
}  // namespace

// The next Open creates a new host. A session still alive must not capture after this, because
// Capture reads through the shared host.
void OffscreenSession::CloseDevice() { SharedHost().reset(); }

std::unique_ptr<OffscreenSession> OffscreenSession::Open(const SessionOptions& o, std::string& error) {
    if (o.width <= 0 || o.height <= 0) {
        error = "the picture needs a positive width and height";
        return nullptr;
    }
    auto& host = SharedHost();
    if (!host) {
        RenderHostOptions ho;
        ho.device.visible = false;
        ho.msaaSamples = o.msaaSamples;
        host = RenderHost::Open(ho, error);
        if (!host) return nullptr;
    }
    // The host may come from an earlier session with another sample count, so it is set each time.
    host->target().SetSamples(o.msaaSamples);

    std::unique_ptr<OffscreenSession> s(new OffscreenSession());
    HostOptions ho;
    ho.assetsDir = o.assetsDir;
    ho.buildList = o.buildList;
    ho.seed = o.seed;
    ho.fixedClock = true;
    ho.screenWidth = o.width;
    ho.screenHeight = o.height;
    ho.dataDir = o.dataDir;
    if (ho.dataDir.empty()) {
        // Process id and counter together keep the folders of parallel processes and of several
        // sessions in one process apart.
        static std::atomic<int> counter{0};
        s->ownedData_ = (std::filesystem::temp_directory_path() /
                         ("zorvan-shot-" + std::to_string(::getpid()) + "-" + std::to_string(counter++)))
                            .string();
        std::filesystem::create_directories(s->ownedData_);
        ho.dataDir = s->ownedData_;
    }
    s->options_ = ho;
    ContentErrors errors;
    s->runtime_ = CreateRuntime(ho, errors);
    if (!s->runtime_) {
        error = FormatErrors(errors);
        return nullptr;
    }
    s->module_ = &InstallRenderer(*s->runtime_, *host);
    s->module_->drawEveryFrame = false;
    s->module_->menu().buildList = ho.buildList.empty() ? "build.json" : ho.buildList;
    return s;
}

OffscreenSession::~OffscreenSession() {
    // The runtime goes first, so nothing in it still uses the data folder when that is removed.
    // The error code keeps a failed removal from throwing out of the destructor.
    runtime_.reset();
    if (!ownedData_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ownedData_, ec);
    }
}

bool OffscreenSession::LoadScene(const std::string& name, std::string& error) {
    ContentErrors errors;
    return LoadStartScene(*runtime_, name, errors, error);
}

bool OffscreenSession::PlayInput(const std::string& file, std::string& error) {
    InputScript script;
    if (!LoadInputScript(file, script, error)) return false;
    runtime_->module<InputScriptPlayer>()->Play(std::move(script));
    return true;
}

void OffscreenSession::Advance(double seconds) {
    // The clock is fixed, so whole frames of frameTime make up the span.
    const double frame = runtime_->clock().frameTime;
    // The small addend absorbs rounding: 0.3 / 0.1 comes out just below 3 and would otherwise lose
    // a frame. A real remainder is dropped, so 0.25 at 0.1 per frame runs 2 frames.
    const int frames = frame > 0 ? static_cast<int>(std::floor(seconds / frame + 1e-6)) : 0;
    AdvanceFrames(frames);
}

void OffscreenSession::AdvanceFrames(int frames) {
    for (int i = 0; i < frames && !runtime_->quitRequested; ++i) runtime_->Step();
}

bool OffscreenSession::FollowMenuRequest(std::string& error) {
    const auto menu = module_->sharedMenu();
    if (!menu->request) return true;
    const bool drawEvery = module_->drawEveryFrame;
    // The module belongs to the runtime about to be replaced. If no new runtime results, the
    // pointer stays null and renderer() must not be used.
    module_ = nullptr;
    error.clear();
    const bool started = FollowLevelRequest(runtime_, options_, *SharedHost(), menu, error);
    if (runtime_) {
        module_ = runtime_->module<RenderModule>();
        module_->drawEveryFrame = drawEvery;
    }
    // A level can start and still leave a message in error; that counts as failure here.
    return started && error.empty();
}

Picture OffscreenSession::Capture() {
    module_->RequestDraw();
    runtime_->Step();
    return SharedHost()->target().Read();
}

}  // namespace engine::gl
