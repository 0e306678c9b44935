#pragma once
#include <memory>
#include <string>

#include "engine/core/math/Vector2.h"
#include "engine/device/ViewMapping.h"

struct SDL_Window;

namespace engine::gl {

struct DeviceOptions {
    std::string title = "Zorvan";
    int width = 540;   // window size in window units
    int height = 960;
    bool visible = true;  // false: a hidden window, or no window system at all (offscreen)
    bool vsync = true;
};

// SDL's video and an OpenGL 3.3 core context. Only one can be open in a process at a time.
// A hidden device picks a window system when there is a display (X11, also under Xvfb) and
// SDL's offscreen driver (EGL, surfaceless with Mesa) when there is none.
class GlDevice {
public:
    static std::unique_ptr<GlDevice> Open(const DeviceOptions& options, std::string& error);
    ~GlDevice();
    GlDevice(const GlDevice&) = delete;
    GlDevice& operator=(const GlDevice&) = delete;

    SDL_Window* window() const { return window_; }
    bool visible() const { return visible_; }
    const std::string& videoDriver() const { return driver_; }
    const std::string& glRenderer() const { return renderer_; }

    Vector2 windowSize() const;
    Vector2 drawableSize() const;
    void MakeCurrent();
    void Swap();

private:
    GlDevice() = default;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool visible_ = false;
    std::string driver_;
    std::string renderer_;
};

}  // namespace engine::gl
