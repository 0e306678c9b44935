/*
 * Opens an SDL window with an OpenGL 3.3 core context and wraps its sizes, buffer swap and
 * shutdown. Open tries the candidate video drivers in turn until one yields both window and
 * context, then checks the GL version and records the renderer. The process-wide g_open flag
 * refuses a second device until the first is destroyed.
 */
#include "engine/device/GlDevice.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <cstdlib>
#include <vector>

namespace engine::gl {

namespace {
bool g_open = false;

// A variable that is set but empty counts as no display.
bool HasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The video drivers to try, in order; SDL_VIDEODRIVER, when set, is the only one.
std::vector<const char*> Drivers(bool visible) {
    if (const char* forced = std::getenv("SDL_VIDEODRIVER"); forced && *forced) return {forced};
    // A null name lets SDL choose. A visible window has no offscreen fallback, since nobody would
    // see it.
    if (visible) return {nullptr};
    if (HasDisplay()) return {nullptr, "offscreen"};
    return {"offscreen"};
}
}  // namespace

std::unique_ptr<GlDevice> GlDevice::Open(const DeviceOptions& o, std::string& error) {
    if (g_open) {
        error = "a GL device is already open in this process";
        return nullptr;
    }
    // Touches stay touches and the mouse stays the mouse: the input bridge decides what a finger means.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Events only: video is started below with a chosen driver, which SDL_Init would not allow
    // for.
    if (SDL_Init(SDL_INIT_EVENTS) != 0) {
        error = std::string("SDL: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<GlDevice> d(new GlDevice());
    std::string why;
    for (const char* driver : Drivers(o.visible)) {
        if (SDL_VideoInit(driver) != 0) {
            // Failures accumulate as "default: reason; offscreen: reason", so the final error
            // covers each driver tried.
            why += std::string(why.empty() ? "" : "; ") + (driver ? driver : "default") + ": " + SDL_GetError();
            continue;
        }
        // Set again for each driver, after its video start and before the window is created,
        // because SDL reads them when creating the window and context.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
        flags |= o.visible ? SDL_WINDOW_RESIZABLE : SDL_WINDOW_HIDDEN;
        // A hidden window ignores the requested width and height, so windowSize does not report
        // them.
        const int w = o.visible ? o.width : 16, h = o.visible ? o.height : 16;
        d->window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
        if (d->window_) d->context_ = SDL_GL_CreateContext(d->window_);
        if (d->context_) {
            d->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "?";
            break;
        }
        // The error text is read before the cleanup below, whose SDL calls could replace it.
        why += std::string(why.empty() ? "" : "; ") + (driver ? driver : "default") + ": " + SDL_GetError();
        if (d->window_) SDL_DestroyWindow(d->window_);
        d->window_ = nullptr;
        // Ends this driver's video so that the next one can be started.
        SDL_VideoQuit();
    }
    if (!d->context_) {
        error = "no OpenGL 3.3 context (" + why + ")";
        SDL_Quit();
        return nullptr;
    }
    SDL_GL_MakeCurrent(d->window_, d->context_);
    // epoxy reports 10 * major + minor, so 33 means 3.3; it needs the current context set just
    // above.
    if (epoxy_gl_version() < 33) {
        error = "the OpenGL context is older than 3.3";
        SDL_GL_DeleteContext(d->context_);
        SDL_DestroyWindow(d->window_);
        SDL_Quit();
        return nullptr;
    }
    // Applies to the current context; a hidden device never waits for vertical sync.
    SDL_GL_SetSwapInterval(o.vsync && o.visible ? 1 : 0);
    d->visible_ = o.visible;
    const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    d->renderer_ = r ? r : "?";
    // Set last, so a failed attempt does not block a later one.
    g_open = true;
    return d;
}

// The context goes before its window. SDL_Quit ends every SDL subsystem, audio included, so close
// an AudioDevice first.
GlDevice::~GlDevice() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_Quit();
    g_open = false;
}

Vector2 GlDevice::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return Vector2(static_cast<float>(w), static_cast<float>(h));
}

// Measured in pixels, whereas windowSize uses window units: at a display scale of 2, a 540 x 960
// window has a 1080 x 1920 drawable.
Vector2 GlDevice::drawableSize() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return Vector2(static_cast<float>(w), static_cast<float>(h));
}

void GlDevice::MakeCurrent() { SDL_GL_MakeCurrent(window_, context_); }
void GlDevice::Swap() { SDL_GL_SwapWindow(window_); }

}  // namespace engine::gl
