#pragma once
#include <memory>
#include <string>

#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"
#include "engine/device/AudioFeed.h"
#include "engine/device/AudioMixer.h"
#include "engine/render/internal/FrameTarget.h"
#include "engine/device/GlDevice.h"
#include "engine/render/internal/DeveloperMenu.h"
#include "engine/render/internal/SceneRenderer.h"
#include "engine/render/internal/ScreenShake.h"
#include "engine/render/internal/UiPainter.h"

namespace engine {
class Runtime;
}

namespace engine::gl {

struct RenderHostOptions {
    DeviceOptions device;
    int msaaSamples = 4;
};

// The process's window (or offscreen context) and everything that draws into it. Whoever opens
// one gives the runtimes it draws a RenderModule (InstallRenderer); headless runs never open
// one, so they never touch SDL or GL.
class RenderHost {
public:
    static std::unique_ptr<RenderHost> Open(const RenderHostOptions& options, std::string& error);
    static RenderHost* Active();
    ~RenderHost();
    RenderHost(const RenderHost&) = delete;
    RenderHost& operator=(const RenderHost&) = delete;

    GlDevice& device() { return *device_; }
    FrameTarget& target() { return target_; }
    SceneRenderer& scene() { return scene_; }
    UiPainter& ui() { return ui_; }

    // Sound, for the window: null when there is no audio device.
    AudioMixer* EnableAudio(std::string* whyNot = nullptr);
    AudioMixer* mixer() { return audioDevice_ ? &mixer_ : nullptr; }
    AudioDevice* audioDevice() { return audioDevice_.get(); }

    // Draws the current runtime's frame at its screen size into the target. `panel` lines, when
    // any, are the debug overlay; `menu`, when given, the developer's menu over everything.
    FrameStats RenderFrame(Runtime& rt, const std::vector<std::string>& panel, DeveloperMenuState* menu = nullptr,
                           bool* overlay = nullptr);

private:
    RenderHost() = default;
    std::unique_ptr<GlDevice> device_;
    FrameTarget target_;
    SceneRenderer scene_;
    UiPainter ui_;
    AudioMixer mixer_;
    std::unique_ptr<AudioDevice> audioDevice_;
};

// Per runtime: draws in OnRender (every frame, or the frames it is asked to), toggles the debug
// overlay on F3 or the backquote key and the developer's menu on F1, shakes the picture when the
// haptics device buzzes, and feeds the mixer from the play log.
class RenderModule final : public RuntimeModule {
public:
    RenderModule(RenderHost& host, Runtime& rt);
    ~RenderModule() override;
    int order() const override { return ModuleOrder::Render; }
    void OnRender() override;
    void OnShutdown() override;

    bool drawEveryFrame = true;
    void RequestDraw() { drawRequested_ = true; }
    bool overlayVisible = false;
    // The developer's menu; the host that replaces runtimes hands the same state to each.
    DeveloperMenuState& menu() { return *menu_; }
    void ShareMenu(std::shared_ptr<DeveloperMenuState> state) { menu_ = std::move(state); }
    const std::shared_ptr<DeveloperMenuState>& sharedMenu() const { return menu_; }

    Vector2 shakeOffset() const;
    const FrameStats& lastStats() const { return stats_; }
    int framesDrawn() const { return framesDrawn_; }
    std::vector<std::string> OverlayLines() const;

private:
    struct Shared;
    RenderHost& host_;
    Runtime& rt_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<AudioFeed> feed_;
    std::shared_ptr<DeveloperMenuState> menu_;
    bool drawRequested_ = false;
    FrameStats stats_;
    int framesDrawn_ = 0;
    double renderMs_ = 0.0;
};

// Adds the module that draws `rt` into `host`, after the host's own facilities; idempotent.
RenderModule& InstallRenderer(Runtime& rt, RenderHost& host);

}  // namespace engine::gl
