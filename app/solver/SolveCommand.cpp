/*
 * Runs the solver from the command line, on one named scene or on the levels of the build list.
 * SolveCommand turns the options into settings, then gives each level its own worker pool, passes
 * it to SolveLevel and prints the report before going on to the next. SolveLevel receives two
 * callbacks: one drives the progress line, the other replays a script in a child process and reads
 * the verdict from its output. Reports go to stdout, while progress and timing go to stderr, so
 * the two can be redirected apart.
 */
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "app/Commands.h"
#include "app/solver/LevelSolver.h"
#include "app/solver/SolveReport.h"
#include "app/solver/WorkerPool.h"

namespace zorvan::app {

using namespace solver;
namespace fs = std::filesystem;

namespace {

// Appends the file stem of each scene path, so "dir/Name.ext" becomes "Name". Returns false with
// error set when the list cannot be used.
bool LevelsOfBuildList(const std::string& assetsDir, std::vector<std::string>& out, std::string& error) {
    std::ifstream in(fs::path(assetsDir) / "build.json");
    if (!in) {
        error = assetsDir + "/build.json cannot be read";
        return false;
    }
    // With exceptions turned off, malformed JSON yields a discarded value, which the next test
    // catches.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("scenes") || !j["scenes"].is_array()) {
        error = assetsDir + "/build.json: expected {\"scenes\": [...]}";
        return false;
    }
    // Counting starts at 1, so the first scene of the list is not taken as a level. Entries that
    // are not strings are skipped.
    for (size_t i = 1; i < j["scenes"].size(); ++i) {
        if (!j["scenes"][i].is_string()) continue;
        out.push_back(fs::path(j["scenes"][i].get<std::string>()).stem().string());
    }
    return true;
}

// Plays a solution file as `zorvan run --playthrough` does, in a fresh process of this program.
bool VerifyByPlaythrough(const std::string& assetsDir, const std::string& level, const std::string& script, std::string& detail) {
    // The process id in the name keeps solvers running side by side out of each other's files.
    const fs::path dir = fs::temp_directory_path() / ("zorvan-solve-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::create_directories(dir, ec);
    {
        // The inner scope closes the file, and so flushes it, before the child is started to read
        // it.
        std::ofstream f(dir / (level + ".solution.txt"));
        f << script;
    }
    int out[2];
    if (pipe(out) != 0) {
        detail = "cannot start the playthrough";
        return false;
    }
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Both output streams of the child go into the one pipe, so its messages and its verdict
        // arrive in the same text.
        dup2(out[1], 1);
        dup2(out[1], 2);
        close(out[0]);
        close(out[1]);
        const std::string dirs = dir.string();
        const char* args[] = {"zorvan", "run", "--playthrough", "--inputs", "solution", "--from", level.c_str(), "--levels", "1", "--quiet",
                              "--assets", assetsDir.c_str(), "--solutions", dirs.c_str(), nullptr};
        execv("/proc/self/exe", const_cast<char* const*>(args));
        // Reached only when execv fails. The nonzero status then counts as not won, and _exit
        // leaves the stdio buffers copied from the parent unflushed.
        _exit(127);
    }
    // The parent has to give up its write end, or the read loop below would never see the end of
    // the pipe.
    close(out[1]);
    std::string text;
    char buf[4096];
    // Reading to the end comes before waitpid: a child that fills the pipe would block, and
    // waiting for it first would hang both.
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    close(out[0]);
    int status = 0;
    // After a failed fork pid is -1, which waitpid would take as "any child". The status then
    // stays 0 and would look like a clean exit, so the test for a win checks pid as well.
    if (pid > 0) waitpid(pid, &status, 0);
    fs::remove_all(dir, ec);
    // A win needs both a zero exit status and the line that names this level as won.
    const bool won = pid > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0 && text.find(" " + level + ": won") != std::string::npos;
    if (!won) {
        // The last line that starts with "level " ends up as the detail, since later matches
        // overwrite earlier ones.
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("level ", 0) == 0) detail = "the playthrough says: " + line;
        if (detail.empty()) detail = "the playthrough did not win it";
    } else {
        detail = "won by the playthrough";
    }
    return won;
}

// One progress line per stage and every few seconds, with the time the stage still needs.
class ProgressPrinter {
public:
    explicit ProgressPrinter(bool quiet) : quiet_(quiet), tty_(isatty(2)) {}

    // A terminal gets one line that is redrawn in place at each call. Other outputs get a new line
    // at most every five seconds, except at the start of a stage and when done reaches total.
    void operator()(const std::string& level, const std::string& stage, size_t done, size_t total, int wins) {
        if (quiet_) return;
        const auto now = std::chrono::steady_clock::now();
        const bool newStage = level != level_ || stage != stage_;
        if (newStage) {
            if (tty_ && !level_.empty()) std::fputc('\n', stderr);
            level_ = level;
            stage_ = stage;
            stageStart_ = now;
            // A stage may begin with some work already counted, which must not enter the rate.
            startDone_ = done;
        } else if (!tty_ && done < total && now - lastPrint_ < std::chrono::seconds(5)) {
            return;
        }
        lastPrint_ = now;
        const double elapsed = std::chrono::duration<double>(now - stageStart_).count();
        std::string left = "";
        if (done > startDone_ && done < total) {
            char b[64];
            // Time per placement in this stage times the placements left: 20 done in 10 s with 80
            // to go gives 40 s.
            std::snprintf(b, sizeof b, ", about %.0f s left", elapsed / static_cast<double>(done - startDone_) * static_cast<double>(total - done));
            left = b;
        }
        // The trailing spaces on a terminal wipe what a slightly longer previous line left behind.
        std::fprintf(stderr, "%s[%s] %s: %zu of %zu placements tried, %d wins so far%s%s", tty_ ? "\r" : "", level.c_str(), stage.c_str(), done,
                     total, wins, left.c_str(), tty_ ? "   " : "\n");
        std::fflush(stderr);
    }
    void Finish() {
        if (!quiet_ && tty_ && !level_.empty()) std::fputc('\n', stderr);
        // With the name cleared, the next call counts as a new stage and does not end the line a
        // second time.
        level_.clear();
    }

private:
    bool quiet_;
    bool tty_;
    std::string level_, stage_;
    size_t startDone_ = 0;
    std::chrono::steady_clock::time_point stageStart_, lastPrint_;
};

}  // namespace

// Returns 2 when the arguments or the build list are unusable, 1 when some level's report is not
// ok, and 0 otherwise.
int SolveCommand(const SolveOptions& o) {
    // True when both are given and also when neither is.
    if (o.all == !o.scene.empty()) {
        std::fprintf(stderr, "zorvan solve: give either --scene NAME or --all\n");
        return 2;
    }
    std::vector<std::string> levels;
    std::string error;
    if (o.all) {
        if (!LevelsOfBuildList(o.common.assetsDir, levels, error)) {
            std::fprintf(stderr, "zorvan solve: %s\n", error.c_str());
            return 2;
        }
    } else {
        levels.push_back(o.scene);
    }
    const int jobs = o.jobs > 0 ? o.jobs : AvailableCores();

    SolveSettings settings;
    settings.assetsDir = o.common.assetsDir;
    settings.seed = o.seed;
    settings.samples = o.samples;
    settings.searchTrials = o.search;
    // A quarter of the samples but at least 100: 1000 gives 250, and 200 gives 100.
    settings.onePortalSamples = std::max(100, o.samples / 4);
    settings.checkOnly = o.check;
    if (o.check) {
        // Small fixed samples unless asked for more: this is the verdict CI keeps.
        settings.samples = o.samplesGiven ? o.samples : 48;
        settings.onePortalSamples = o.samplesGiven ? std::max(1, o.samples / 2) : 24;
    }
    settings.horizon = o.horizon;
    settings.verify = [&](const std::string& level, const std::string& script, std::string& detail) {
        return VerifyByPlaythrough(o.common.assetsDir, level, script, detail);
    };
    ProgressPrinter printer(o.quiet);
    ProgressSink progress = [&](const std::string& level, const std::string& stage, size_t done, size_t total, int wins) {
        printer(level, stage, done, total, wins);
    };

    std::vector<LevelReport> reports;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& level : levels) {
        const auto levelStart = std::chrono::steady_clock::now();
        // The pool is started for one level, so each pass of the loop needs a fresh one.
        WorkerPool pool;
        LevelReport report;
        // A pool that fails to start costs only this level: its report carries the error and the
        // loop goes on.
        if (!pool.Start(o.common.assetsDir, level, jobs, error)) {
            report.level = level;
            report.error = error;
        } else {
            report = SolveLevel(pool, level, settings, progress);
            pool.Stop();
        }
        // Ends the redrawn progress line before the report is printed, so the two do not share a
        // line on a terminal.
        printer.Finish();
        std::string writtenTo;
        if (report.best && !o.out.empty()) {
            // With --all the output option names a directory that gets one file per level;
            // otherwise it is the file itself.
            fs::path file = o.all ? fs::path(o.out) / (level + ".solution.txt") : fs::path(o.out);
            std::error_code ec;
            // The error code is not looked at here, because a missing directory shows up as a
            // failed stream below.
            if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
            std::ofstream f(file);
            f << report.best->script;
            // writtenTo stays empty on failure, and the report then names no file.
            if (f) writtenTo = file.string();
            else std::fprintf(stderr, "zorvan solve: cannot write %s\n", file.string().c_str());
        }
        std::fputs(FormatLevelReport(report, writtenTo).c_str(), stdout);
        std::fflush(stdout);
        if (!o.quiet)
            std::fprintf(stderr, "[%s] %ld trials in %.1f s with %d processes\n", level.c_str(), report.trials,
                         std::chrono::duration<double>(std::chrono::steady_clock::now() - levelStart).count(), jobs);
        // The report is moved from, so this has to come after its last use in the loop.
        reports.push_back(std::move(report));
    }
    if (reports.size() > 1) std::fputs(("\n" + FormatSummary(reports)).c_str(), stdout);
    if (!o.quiet)
        std::fprintf(stderr, "solved %zu level%s in %.1f s with %d processes\n", reports.size(), reports.size() == 1 ? "" : "s",
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), jobs);
    bool allOk = true;
    for (auto& r : reports) allOk = allOk && r.ok();
    return allOk ? 0 : 1;
}

}  // namespace zorvan::app
