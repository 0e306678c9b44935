/*
 * Declares the command line with CLI11, parses it and calls the handler of the chosen subcommand,
 * whose result becomes the exit code. Parsing writes into local structs. The common options share
 * one struct, which is copied into the run, solve or schema options just before their command is
 * called, and passed directly to the others. The play and screenshot subcommands are declared by
 * their own functions, which receive addCommon so that they accept the same shared options.
 */
#include <CLI/CLI.hpp>

#include <cstdio>

#include "app/Commands.h"

#ifndef ZORVAN_DEFAULT_ASSETS
// Applies only when the build defines no path of its own; --assets overrides either.
#define ZORVAN_DEFAULT_ASSETS "Assets"
#endif

int main(int argc, char** argv) {
    using namespace zorvan::app;
    CLI::App cli{"Zorvan: a one-finger portal puzzle"};
    // Exactly one subcommand must be given, so a bare call ends as a parse error.
    cli.require_subcommand(1);

    CommonOptions common;
    // Set before the options are declared, because capture_default_str copies the current value
    // into the help text.
    common.assetsDir = ZORVAN_DEFAULT_ASSETS;
    // Each subcommand binds these options to the same common. As only one subcommand can be
    // parsed, they cannot overwrite each other's values.
    auto addCommon = [&](CLI::App* c) {
        c->add_option("--assets", common.assetsDir, "the project's Assets folder")->capture_default_str();
        c->add_option("--data", common.dataDir, "where the player's progress is stored (default: the user's data directory)");
        c->add_option("--build", common.build, "which game's build list: puzzle (the default) or runner (Assets/build.NAME.json)");
    };

    RunOptions run;
    CLI::App* runCmd = cli.add_subcommand("run", "headless run: a scene or the build list, printing the log");
    addCommon(runCmd);
    runCmd->add_option("--scene", run.scene, "scene name (default: the build list from index 0)");
    // The parser accepts --frames together with --seconds; RunCommand then uses the frames and
    // ignores the seconds.
    runCmd->add_option("--frames", run.frames, "number of frames to run")->check(CLI::PositiveNumber);
    runCmd->add_option("--seconds", run.seconds, "game seconds to run")->check(CLI::PositiveNumber);
    runCmd->add_option("--seed", run.seed, "random seed")->capture_default_str();
    runCmd->add_option("--input", run.inputFile, "scripted input file to replay");
    // Selects another handler at the end of main: with it, run goes to PlaythroughCommand instead
    // of RunCommand.
    runCmd->add_flag("--playthrough", run.playthrough, "play the build list, replaying each level's input file");
    runCmd->add_option("--inputs", run.inputs, "which input each level replays in a playthrough")
        ->check(CLI::IsMember({"solution", "losing"}))
        ->capture_default_str();
    runCmd->add_option("--levels", run.levels, "playthrough: play only the first N levels")->check(CLI::PositiveNumber);
    runCmd->add_option("--from", run.from, "playthrough: start at this level (as if it were saved progress)");
    runCmd->add_flag("--quiet", run.quiet, "playthrough: print only the per-level lines");
    runCmd->add_option("--solutions", run.solutionsDir, "playthrough: the folder of input files (default: the assets' Solutions)");
    runCmd->add_option("--trace", run.trace, "log the positions of these objects (comma-separated names)");
    runCmd->add_option("--trace-interval", run.traceInterval, "seconds between trace lines")->capture_default_str();

    CLI::App* checkCmd = cli.add_subcommand("check", "load every scene and template and report every problem");
    addCommon(checkCmd);

    SolveOptions solve;
    CLI::App* solveCmd = cli.add_subcommand("solve", "search portal placements: can a level be won, how hard it is, its best solution");
    addCommon(solveCmd);
    solveCmd->add_option("--scene", solve.scene, "the level to solve");
    solveCmd->add_flag("--all", solve.all, "solve every level of the build list");
    solveCmd->add_option("--samples", solve.samples, "uniformly sampled placements for the difficulty share")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    solveCmd->add_option("--search", solve.search, "guided placements tried before the search gives up")
        ->check(CLI::PositiveNumber)
        ->capture_default_str();
    solveCmd->add_flag("--check", solve.check,
                       "only the verdict, cheaply: the stored solution wins, no portal and small fixed samples of one "
                       "portal win nothing, random placements rarely win");
    // Zero passes this check, whereas --samples and --search must be above zero.
    solveCmd->add_option("--jobs", solve.jobs, "processes to run trials in (default: every core available)")->check(CLI::NonNegativeNumber);
    solveCmd->add_option("--seed", solve.seed, "seed of the search")->capture_default_str();
    solveCmd->add_option("--out", solve.out, "where the best solution is written (with --all: a folder)");
    solveCmd->add_option("--horizon", solve.horizon, "seconds after Play before a trial counts as undecided")->check(CLI::PositiveNumber);
    solveCmd->add_flag("--quiet", solve.quiet, "no progress lines");

    CLI::App* analyticsCmd = cli.add_subcommand("analytics", "list the level events waiting in the local analytics queue");
    addCommon(analyticsCmd);

    SchemaOptions schema;
    CLI::App* schemaCmd = cli.add_subcommand("schema", "write the JSON Schema of scene and template files, and the component reference");
    addCommon(schemaCmd);
    // SchemaCommand prints the schema only when neither --out nor --reference is given;
    // --reference alone writes just the reference.
    schemaCmd->add_option("--out", schema.out, "where the schema goes (default: standard output)");
    schemaCmd->add_option("--reference", schema.reference, "write the component reference (Markdown) here");

    // Both calls must come before the parse, or their subcommands would be unknown to it. The
    // returned pointers stay owned by cli and serve below to ask which one was parsed.
    CLI::App* playCmd = AddPlayCommand(cli, addCommon);
    CLI::App* shotCmd = AddScreenshotCommand(cli, addCommon);

    // On a parse error or a help request this macro returns from main with CLI11's own code, so
    // what follows sees only a successful parse.
    CLI11_PARSE(cli, argc, argv);
    // A default and the same number typed by hand look alike in solve.samples; only the parser's
    // count tells them apart, and it is known only after the parse.
    solve.samplesGiven = solveCmd->count("--samples") > 0;

    if (runCmd->parsed()) {
        run.common = common;
        return run.playthrough ? PlaythroughCommand(run) : RunCommand(run);
    }
    if (checkCmd->parsed()) return CheckCommand(common);
    if (solveCmd->parsed()) {
        solve.common = common;
        return SolveCommand(solve);
    }
    if (analyticsCmd->parsed()) return AnalyticsCommand(common);
    if (schemaCmd->parsed()) {
        schema.common = common;
        return SchemaCommand(schema);
    }
    if (playCmd->parsed()) return PlayCommand(common);
    if (shotCmd->parsed()) return ScreenshotCommand(common);
    return 2;
}
