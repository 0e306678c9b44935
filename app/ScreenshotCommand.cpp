/*
 * Declares the screenshot subcommand and carries it out. Parsing fills one static struct; the
 * command then opens an offscreen session and the scene, replays any input, advances to the
 * requested time, captures one frame and writes it as a PNG. The options must therefore be parsed
 * before the command is called. Without ZORVAN_HAS_RENDER the subcommand still parses, but running
 * it only prints an error and returns 2.
 */
#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/Commands.h"

#ifdef ZORVAN_HAS_RENDER
#include "Scripts/GameTypes.h"
#include "app/StartScene.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/render/OffscreenSession.h"
#endif

namespace zorvan::app {

namespace {
struct ShotArgs {
    std::string scene;
    std::string input;
    // Negative means that --at was not given, as the option itself accepts no negative value.
    double at = -1.0;
    int width = 540;
    int height = 960;
    uint64_t seed = 1;
    bool overlay = false;
    bool debugMenu = false;
    bool debugButton = false;
    bool shapes = false;
    std::string out;
};
// CLI11 keeps references to the fields it fills, so they must outlive AddScreenshotCommand and
// last until the parse. A static does that and lets ScreenshotCommand read the same values.
ShotArgs& Args() {
    static ShotArgs args;
    return args;
}
}  // namespace

CLI::App* AddScreenshotCommand(CLI::App& cli, const AddCommonOptions& addCommon) {
    ShotArgs& a = Args();
    CLI::App* c = cli.add_subcommand("screenshot", "render one frame of a scene offscreen into a portrait PNG");
    addCommon(c);
    c->add_option("--scene", a.scene,
                  "scene name (a build-list name or Scenes/NAME.json); a level opens through the loading scene")
        ->required();
    c->add_option("--input", a.input, "scripted input file to replay first");
    c->add_option("--at", a.at, "unscaled seconds (the input file's clock) to run before the picture, from the scene's opening (default: one frame)")
        ->check(CLI::NonNegativeNumber);
    c->add_option("--width", a.width, "picture width")->capture_default_str()->check(CLI::PositiveNumber);
    c->add_option("--height", a.height, "picture height")->capture_default_str()->check(CLI::PositiveNumber);
    c->add_option("--seed", a.seed, "random seed")->capture_default_str();
    c->add_flag("--overlay", a.overlay, "include the debug overlay");
    c->add_flag("--debug-menu", a.debugMenu, "include the developer's debug menu, open");
    c->add_flag("--debug-button", a.debugButton, "include the play window's corner button that opens the debug menu");
    c->add_flag("--shapes", a.shapes, "outline the physics shapes");
    c->add_option("--out", a.out, "the PNG file to write")->required();
    return c;
}

int ScreenshotCommand(const CommonOptions& common) {
#ifdef ZORVAN_HAS_RENDER
    using namespace engine;
    using namespace engine::gl;
    const ShotArgs& a = Args();
    // A square picture passes. The check comes before any session is opened, so this return has
    // nothing to close.
    if (a.width > a.height) {
        std::fprintf(stderr, "zorvan: the game is portrait: --height (%d) must be at least --width (%d)\n", a.height, a.width);
        return 2;
    }
    RegisterGameTypes();
    SessionOptions so;
    so.assetsDir = common.assetsDir;
    so.dataDir = common.dataDir;
    so.buildList = BuildListFile(common.build);
    so.width = a.width;
    so.height = a.height;
    so.seed = a.seed;
    std::string error;
    // Stands for failure until a PNG has been written: the error branches below leave it at 2, and
    // success sets 0, or 1 if the log holds errors.
    int code = 2;
    {
        // Lives only to the end of this block, so the session is destroyed before the CloseDevice
        // call that follows it.
        auto session = OffscreenSession::Open(so, error);
        if (!session) {
            std::fprintf(stderr, "zorvan: %s\n", error.c_str());
            OffscreenSession::CloseDevice();
            return 2;
        }
        ConsoleLogSink console(stdout);
        Runtime& rt = session->runtime();
        rt.log().AddSink(&console);
        // A level opens through the loading scene; the input and --at count from its opening.
        ContentErrors errors;
        int level = -1;
        // The chain stops at the first step that fails, with the reason in error, and the input
        // starts only once the scene is open.
        if (!OpenStartScene(rt, a.scene, IsRunnerBuild(common.build), errors, error, &level) ||
            (level > 0 && !StepUntilALevelOpens(rt, a.scene, error)) ||
            (!a.input.empty() && !session->PlayInput(a.input, error))) {
            std::fprintf(stderr, "zorvan: %s\n", error.c_str());
        } else {
            session->renderer().overlayVisible = a.overlay;
            session->renderer().menu().open = a.debugMenu;
            session->renderer().menu().cornerButton = a.debugButton;
            session->renderer().menu().showColliders = a.shapes;
            // The picture is the frame that ends at --at: the frames before it run undrawn.
            if (a.at > 0.0) session->Advance(a.at - rt.clock().frameTime);
            // With --at 2 and a frame time of 0.02, say, 1.98 s have run by now and this frame
            // brings the clock to 2.
            const Picture image = session->Capture();
            if (!WritePng(image, a.out, error)) {
                std::fprintf(stderr, "zorvan: %s\n", error.c_str());
            } else {
                // Both clocks: under a time scale the log's stamps run behind --at.
                std::printf("wrote %s (%dx%d, the frame at %.3f s unscaled, %.3f s of game time)\n", a.out.c_str(), image.width,
                            image.height, rt.clock().unscaledTime, rt.clock().time);
                code = rt.log().errorCount() > 0 ? 1 : 0;
            }
        }
        // console is destroyed before the session that owns the log, so the log must drop its
        // pointer first.
        rt.log().RemoveSink(&console);
    }
    OffscreenSession::CloseDevice();
    return code;
#else
    (void)common;
    std::fprintf(stderr, "zorvan: this build has no renderer, so it cannot take screenshots (configure with -DZORVAN_RENDER=ON)\n");
    return 2;
#endif
}

}  // namespace zorvan::app
