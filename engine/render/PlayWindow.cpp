/*
 * Runs the game in a visible window until the player, the game or a time limit ends it, and
 * returns the process exit code. Each turn of the loop drains the window events, steps the runtime
 * by the measured time, carries out a level jump if the menu asked for one, and otherwise presents
 * the frame and waits for the target rate. The host and the menu state outlive level jumps; the
 * runtime and the pointers taken from it do not.
 */
#include "engine/render/PlayWindow.h"

#include <SDL2/SDL.h>

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/host/Host.h"
#include "engine/input/InputState.h"
#include "engine/platform/Application.h"
#include "engine/render/internal/RenderHost.h"
#include "engine/render/internal/LevelStart.h"
#include "engine/render/internal/MenuPointerGate.h"
#include "engine/render/internal/SceneStart.h"
#include "engine/device/SdlInput.h"

namespace engine::gl {

int RunPlayWindow(const PlayOptions& o) {
    if (o.width <= 0 || o.height <= 0) {
        std::fprintf(stderr, "zorvan: the window needs a positive width and height\n");
        return 2;
    }
    RenderHostOptions ro;
    ro.device.title = "Zorvan";
    ro.device.width = o.width;
    ro.device.height = o.height;
    ro.device.visible = true;
    std::string error;
    auto host = RenderHost::Open(ro, error);
    if (!host) {
        std::fprintf(stderr, "zorvan: cannot open the window: %s\n", error.c_str());
        return 2;
    }
    if (o.sound) {
        std::string why;
        // Missing sound is only a warning; the game goes on silently.
        if (!host->EnableAudio(&why)) std::fprintf(stderr, "zorvan: no sound (%s)\n", why.c_str());
    }

    // The shape of the picture is fixed by the requested size. Later window sizes change the
    // mapping, not the aspect.
    const float aspect = static_cast<float>(o.width) / static_cast<float>(o.height);
    ViewMapping view = ViewMapping::For(host->device().windowSize(), host->device().drawableSize(), aspect);

    HostOptions ho;
    ho.assetsDir = o.assetsDir;
    ho.dataDir = o.dataDir;
    ho.buildList = o.buildList;
    ho.seed = o.seed;
    ho.fixedClock = false;
    ho.screenWidth = view.view.width;
    ho.screenHeight = view.view.height;
    auto menu = std::make_shared<DeveloperMenuState>();
    menu->cornerButton = true;
    ConsoleLogSink console(stdout);
    const SceneOpener open = o.openScene ? SceneOpener(o.openScene) : [&o](Runtime& r, ContentErrors& errors, std::string& why) {
        return LoadStartScene(r, o.scene, errors, why);
    };
    auto rt = StartLevel(ho, *host, menu, open, error, &console);
    if (!rt) {
        std::fprintf(stderr, "zorvan: %s\n", error.c_str());
        return 2;
    }
    RenderModule* module = rt->module<RenderModule>();
    module->overlayVisible = o.overlay;

    InputState* input = rt->module<InputState>();
    SdlInputBridge bridge;
    MenuPointerGate gate;
    bool running = true, paused = false;
    const Uint64 freq = SDL_GetPerformanceFrequency();
    const Uint64 started = SDL_GetPerformanceCounter();
    Uint64 last = started;
    // Minimizing can arrive as more than one event, so only a real change of state notifies the
    // application and the audio device.
    auto setPaused = [&](bool p) {
        if (p == paused) return;
        paused = p;
        Application::NotifyPause(p);
        if (host->audioDevice()) host->audioDevice()->SetPaused(p);
    };
    while (running && !rt->quitRequested) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) {
                running = false;
            } else if (e.type == SDL_WINDOWEVENT) {
                switch (e.window.event) {
                    case SDL_WINDOWEVENT_MINIMIZED:
                    case SDL_WINDOWEVENT_HIDDEN: setPaused(true); break;
                    case SDL_WINDOWEVENT_RESTORED:
                    case SDL_WINDOWEVENT_SHOWN:
                    case SDL_WINDOWEVENT_MAXIMIZED: setPaused(false); break;
                    default: break;
                }
            } else if (e.type == SDL_APP_WILLENTERBACKGROUND) {
                setPaused(true);
            } else if (e.type == SDL_APP_DIDENTERFOREGROUND) {
                setPaused(false);
            } else if (!gate.Take(e, view, *menu)) {
                bridge.Handle(e, *input, view);
            }
        }
        const Uint64 now = SDL_GetPerformanceCounter();
        // Counted in real time since the loop was set up, so pauses and slow motion do not extend
        // it.
        if (o.closeAfter && static_cast<double>(now - started) / static_cast<double>(freq) >= *o.closeAfter) running = false;
        if (!running) break;
        if (paused) {
            // With a null event SDL leaves whatever arrives in the queue for the poll above. The
            // 100 ms limit keeps closeAfter working while paused.
            SDL_WaitEventTimeout(nullptr, 100);
            last = SDL_GetPerformanceCounter();  // no catching up on the time spent away
            continue;
        }
        view = ViewMapping::For(host->device().windowSize(), host->device().drawableSize(), aspect);
        input->screenSize = view.screenSize();
        const double dt = static_cast<double>(now - last) / static_cast<double>(freq);
        last = now;
        // Slow motion slows the whole clock, so the game's own time scale keeps its meaning.
        rt->Step(menu->slowMotion ? dt * menu->slowMotionFactor : dt);
        if (menu->request) {
            // A jump from the menu: a fresh runtime as a new window would start it; the old one
            // goes first, its teardown messages still on the console.
            const bool overlay = module->overlayVisible;
            ho.screenWidth = view.view.width;
            ho.screenHeight = view.view.height;
            // On success the old runtime is gone, so the module and input pointers are fetched
            // again below and the overlay choice and screen size are carried over. An error text
            // can accompany a successful start and is then only printed.
            if (!FollowLevelRequest(rt, ho, *host, menu, error, &console)) {
                std::fprintf(stderr, "zorvan: %s\n", error.c_str());
                return 2;
            }
            if (!error.empty()) std::fprintf(stderr, "zorvan: %s\n", error.c_str());
            error.clear();
            module = rt->module<RenderModule>();
            module->overlayVisible = overlay;
            input = rt->module<InputState>();
            input->screenSize = view.screenSize();
            // A fresh bridge carries no input state from the old level into the new one.
            bridge = SdlInputBridge();
            continue;
        }
        const Vector2 shake = module->shakeOffset();
        host->target().Present(static_cast<int>(view.drawableSize.x), static_cast<int>(view.drawableSize.y), view.view, shake.x,
                               shake.y);
        host->device().Swap();
        const int fps = rt->clock().targetFrameRate;
        if (fps > 0) {
            // The time spent includes stepping, drawing and the swap. At 60 frames a second and 5
            // ms spent, about 11.67 ms remain and the delay is cut to 11; a remainder of 1 ms or
            // less is not slept.
            const double spent = static_cast<double>(SDL_GetPerformanceCounter() - now) / static_cast<double>(freq);
            const double wait = 1.0 / fps - spent;
            if (wait > 0.001) SDL_Delay(static_cast<Uint32>(wait * 1000.0));
        }
    }
    // When the game itself asked to quit, the notification is not sent from here; this covers a
    // closed window and the time limit.
    if (!rt->quitRequested) Application::NotifyQuit();
    // Read before the reset, since the code lives in the runtime.
    const int code = rt->exitCode;
    rt.reset();  // while the console still listens: teardown messages are part of the run
    return code;
}

}  // namespace engine::gl
