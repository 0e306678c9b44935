/*
 * Opens the process's single renderer and draws runtimes through it. Each runtime gets a
 * RenderModule whose OnRender handles the toggle keys, feeds the sound and, when a draw is due,
 * calls RenderHost::RenderFrame. That draws scene, game UI, debug panel and menu, in this order,
 * into the shared target and resolves it. The host, with its device, mixer and caches, must
 * outlive the modules, which hold it by reference.
 */
#include "engine/render/internal/RenderHost.h"

#include <chrono>
#include <cstdio>

#include "engine/core/Runtime.h"
#include "engine/fx/internal/AudioPlayLog.h"
#include "engine/host/Host.h"
#include "engine/host/StatusProvider.h"
#include "engine/input/InputState.h"
#include "engine/nav/internal/NavWorld.h"
#include "engine/platform/Vibration.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/internal/UiLayout.h"

namespace engine::gl {

namespace {
// Set only after Open has fully succeeded and cleared by that host's destructor, after which
// another may open.
RenderHost* g_active = nullptr;
}

std::unique_ptr<RenderHost> RenderHost::Open(const RenderHostOptions& o, std::string& error) {
    if (g_active) {
        error = "a renderer is already open in this process";
        return nullptr;
    }
    auto device = GlDevice::Open(o.device, error);
    if (!device) return nullptr;
    std::unique_ptr<RenderHost> h(new RenderHost());
    // Init below needs the GL context this device brings. When it fails, the half-built host is
    // destroyed with g_active still null.
    h->device_ = std::move(device);
    h->target_.SetSamples(o.msaaSamples);
    if (!h->scene_.Init(error) || !h->ui_.Init(error)) {
        error = "renderer set-up failed: " + error;
        return nullptr;
    }
    g_active = h.get();
    return h;
}

RenderHost* RenderHost::Active() { return g_active; }

RenderHost::~RenderHost() {
    // The device was opened on mixer_, so it goes while the mixer still exists.
    audioDevice_.reset();
    if (g_active == this) g_active = nullptr;
}

AudioMixer* RenderHost::EnableAudio(std::string* whyNot) {
    // Later calls keep an open device; after a failure the next call tries again.
    if (!audioDevice_) audioDevice_ = AudioDevice::Open(mixer_, whyNot);
    return mixer();
}

FrameStats RenderHost::RenderFrame(Runtime& rt, const std::vector<std::string>& panel, DeveloperMenuState* menu, bool* overlay) {
    FrameStats stats;
    const InputState* input = rt.module<InputState>();
    const Vector2 screen = input ? input->screenSize : Vector2(540, 960);
    // Fractions are cut off and the size is kept at 1 or more: 540.9 becomes 540, and 0 becomes 1,
    // so the framebuffer is never empty.
    const int w = std::max(1, static_cast<int>(screen.x)), h = std::max(1, static_cast<int>(screen.y));
    const AssetDatabase* assets = rt.module<AssetDatabase>();
    const std::string root = assets ? assets->root() : std::string();

    // The menu's pointer: the window's own when the host passes it on, else the game's input.
    std::optional<Vector2> pointer;
    bool pointerDown = false;
    if (menu && menu->hostPointer) {
        pointer = menu->hostPointer;
        pointerDown = menu->hostPointerDown;
    } else if (input) {
        // A touch counts as pressed for as long as it is listed, and wins over the mouse.
        if (!input->touches().empty()) {
            pointer = input->touches().front().position;
            pointerDown = true;
        } else {
            pointer = input->mousePosition();
            pointerDown = input->button(0);
        }
    }

    target_.Resize(w, h);
    target_.BindForDrawing();
    ui_.BeginFrame(screen, rt.clock().unscaledDeltaTime, pointer, pointerDown);
    scene_.showColliders = menu && menu->showColliders;
    scene_.Render(w, h, root, ui_, stats);
    // The UI covers the whole target, whatever viewport the scene pass left.
    glViewport(0, 0, w, h);
    stats.drawCalls += ui_.DrawOverlay(CollectUiGraphics(), screen, scene_.textures(), root);
    if (!panel.empty()) stats.drawCalls += ui_.DrawPanel(panel, screen);
    if (menu && overlay && (menu->open || menu->cornerButton)) {
        bool over = false;
        stats.drawCalls += ui_.DrawToolWindows([&] { BuildDeveloperMenu(rt, *menu, *overlay, screen, root); }, screen, &over);
        // MenuPointerGate reads this when the next press arrives.
        menu->wantsPointer = over;
    } else if (menu) {
        // Nothing of the menu on screen: nothing of it may take the pointer.
        menu->entries.clear();
        menu->windows.clear();
        menu->wantsPointer = false;
    }
    ui_.EndFrame();
    // Last, because the window and screenshots read the plain buffer, which gets the frame only
    // here.
    target_.Resolve();
    return stats;
}

// ---- the per-runtime module ----

struct RenderModule::Shared {
    ScreenShake shake;
    double now = 0.0;
};

RenderModule::RenderModule(RenderHost& host, Runtime& rt)
    : host_(host), rt_(rt), shared_(std::make_shared<Shared>()), menu_(std::make_shared<DeveloperMenuState>()) {
    if (auto* haptics = rt.module<HapticsDevice>()) {
        // The handler may outlive this module. Only the module keeps shared_ alive, so lock()
        // fails once it is gone and `r` is not touched.
        std::weak_ptr<Shared> weak = shared_;
        Runtime* r = &rt;
        haptics->onVibrate.Subscribe(nullptr, [weak, r](int ms) {
            if (auto s = weak.lock()) s->shake.Start(ms, r->clock().unscaledTime);
        });
    }
    // The feed is created only here, so EnableAudio must succeed before the module is installed
    // for this runtime to be heard.
    if (host.mixer()) feed_ = std::make_unique<AudioFeed>(*host.mixer());
    auto& textures = host.scene().textures();
    textures.warn = [](const std::string& m) { Debug::LogWarning(m); };
}

RenderModule::~RenderModule() = default;

void RenderModule::OnShutdown() {
    // The mixer belongs to the host and lives on, so the old runtime's sounds would otherwise play
    // into the next.
    if (host_.mixer()) host_.mixer()->StopAll();
}

// Reads the same unscaled clock that started the shake, so time scaling does not stretch it.
Vector2 RenderModule::shakeOffset() const { return shared_->shake.Offset(rt_.clock().unscaledTime); }

// Draw time, draw calls and particles come from the previous drawn frame, because the lines are
// built before RenderFrame runs.
std::vector<std::string> RenderModule::OverlayLines() const {
    char buf[160];
    std::vector<std::string> lines;
    const float dt = rt_.clock().unscaledDeltaTime;
    // A delta of 0.02 prints as 20.0 ms and 50 fps; zero gives 0 fps instead of a division by
    // zero.
    std::snprintf(buf, sizeof buf, "frame %.1f ms (%.0f fps)  draw %.1f ms", dt * 1000.0f, dt > 0 ? 1.0f / dt : 0.0f, renderMs_);
    lines.push_back(buf);
    std::snprintf(buf, sizeof buf, "objects %zu  draw calls %d  particles %d", rt_.world().objectCount(), stats_.drawCalls,
                  stats_.particles);
    lines.push_back(buf);
    const SceneLoader* loader = rt_.module<SceneLoader>();
    lines.push_back("scene " + (loader ? loader->ActiveScene().name : std::string("-")));
    if (const NavWorld* nav = rt_.module<NavWorld>(); nav && nav->hasMesh()) {
        const NavWorld::Stats& s = nav->stats();
        std::snprintf(buf, sizeof buf, "navmesh %d polygons (built in %.1f ms, %d from cache)  agents %zu", s.polygons, s.lastBuildMs,
                      s.cacheHits, nav->agentCount());
        lines.push_back(buf);
    }
    const std::string status = StatusText();
    size_t start = 0;
    // Splits at newlines: "a\nb\n" gives two lines with no empty one at the end, while a blank
    // line in the middle is kept.
    while (start < status.size()) {
        const size_t nl = status.find('\n', start);
        lines.push_back(status.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    lines.push_back(host_.device().glRenderer());
    return lines;
}

void RenderModule::OnRender() {
    if (const InputState* in = rt_.module<InputState>()) {
        if (in->keyDown(KeyCode::F3) || in->keyDown(KeyCode::Backquote)) overlayVisible = !overlayVisible;
        if (in->keyDown(DeveloperMenuState::kToggleKey)) menu_->open = !menu_->open;
    }
    if (feed_)
        if (const AudioPlayLog* log = rt_.module<AudioPlayLog>()) feed_->Poll(*log);
    // Keys and sound are handled above this point, so they keep working on frames that are not
    // drawn.
    if (!drawEveryFrame && !drawRequested_) return;
    drawRequested_ = false;
    const auto t0 = std::chrono::steady_clock::now();
    // The scene renderer is shared by the host's runtimes, so the flag is set anew for each drawn
    // frame.
    host_.scene().showNavMesh = overlayVisible || menu_->showNavMesh;
    stats_ = host_.RenderFrame(rt_, overlayVisible ? OverlayLines() : std::vector<std::string>{}, menu_.get(), &overlayVisible);
    // Time spent on the CPU side; GL may still be working on the commands.
    renderMs_ = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    ++framesDrawn_;
}

RenderModule& InstallRenderer(Runtime& rt, RenderHost& host) {
    // A module already present is returned as it is and keeps its own host; `host` is then
    // ignored.
    if (RenderModule* m = rt.module<RenderModule>()) return *m;
    return rt.AddModule(std::make_unique<RenderModule>(host, rt));
}

}  // namespace engine::gl
