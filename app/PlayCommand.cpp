/*
 * Defines the play command in two steps: AddPlayCommand declares the options, and PlayCommand
 * later turns the parsed values into the window's settings and runs it. The two share one static
 * PlayArgs, so the options must be added and parsed before PlayCommand reads them. Without the
 * renderer the options still exist, but the command prints a message and returns 2.
 */
#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/Commands.h"

#ifdef ZORVAN_HAS_RENDER
#include <optional>

#include "Scripts/GameTypes.h"
#include "app/ScratchData.h"
#include "app/StartScene.h"
#include "engine/render/PlayWindow.h"
#endif

namespace zorvan::app {

namespace {
struct PlayArgs {
    std::string scene;
    int width = 540;
    int height = 960;
    uint64_t seed = 1;
    bool overlay = false;
    bool mute = false;
    double closeAfter = 0.0;
};
// CLI11 keeps references to the variables given to add_option and writes to them during parsing,
// after AddPlayCommand has returned. The function's static object outlives both steps.
PlayArgs& Args() {
    static PlayArgs args;
    return args;
}
}  // namespace

CLI::App* AddPlayCommand(CLI::App& cli, const AddCommonOptions& addCommon) {
    PlayArgs& a = Args();
    CLI::App* c = cli.add_subcommand("play", "open the game window: the saved level through the loading scene");
    addCommon(c);
    c->add_option("--scene", a.scene,
                  "start in this scene instead (a build-list name or Scenes/NAME.json); a level opens through the loading "
                  "scene, with progress kept apart unless --data is given");
    c->add_option("--width", a.width, "window width")->capture_default_str()->check(CLI::PositiveNumber);
    c->add_option("--height", a.height, "window height")->capture_default_str()->check(CLI::PositiveNumber);
    c->add_option("--seed", a.seed, "random seed")->capture_default_str();
    c->add_flag("--overlay", a.overlay, "start with the debug overlay (F3 or ` toggles it)");
    c->add_flag("--mute", a.mute, "no sound");
    // The empty group name hides this option from the help text. Its check rejects a given 0, so
    // the default 0.0 can stand for "not given".
    c->add_option("--close-after", a.closeAfter, "close the window after this many real seconds (smoke runs)")
        ->check(CLI::PositiveNumber)
        ->group("");
    return c;
}

int PlayCommand(const CommonOptions& common) {
#ifdef ZORVAN_HAS_RENDER
    const PlayArgs& a = Args();
    RegisterGameTypes();
    engine::gl::PlayOptions o;
    o.assetsDir = common.assetsDir;
    o.dataDir = common.dataDir;
    // Declared outside the if so the scratch data lives until RunPlayWindow returns. It is used
    // when a scene is named without a data directory; with neither given, dataDir stays empty.
    std::optional<ScratchData> scratch;
    if (o.dataDir.empty() && !a.scene.empty()) {
        scratch.emplace("play");  // trying a level must never move the player's real progress
        o.dataDir = scratch->path;
    }
    o.buildList = BuildListFile(common.build);
    o.scene = a.scene;
    // The callback runs later, inside RunPlayWindow. Holding a by reference is fine because it
    // refers to the static PlayArgs, and the runner flag is worked out now and stored by value.
    o.openScene = [&a, runner = IsRunnerBuild(common.build)](engine::Runtime& rt, engine::ContentErrors& errors,
                                                             std::string& message) {
        return OpenStartScene(rt, a.scene, runner, errors, message);
    };
    o.width = a.width;
    o.height = a.height;
    o.seed = a.seed;
    o.overlay = a.overlay;
    o.sound = !a.mute;
    if (a.closeAfter > 0.0) o.closeAfter = a.closeAfter;
    return engine::gl::RunPlayWindow(o);
#else
    (void)common;
    std::fprintf(stderr, "zorvan: this build has no renderer, so it cannot open a window (configure with -DZORVAN_RENDER=ON)\n");
    return 2;
#endif
}

}  // namespace zorvan::app
