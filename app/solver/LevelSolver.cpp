/*
 * Judges a level and looks for its best solution by running many trials through the worker pool.
 * SolveLevel replays the stored solution, watches the level without portals, and then either draws
 * fixed samples and returns, or searches, refines, estimates the winning share and compiles a
 * solution. Wins from the search and the samples gather in one list, which is grouped into
 * families; those families first shape the sampling boxes and, grouped again, supply the
 * candidates. The horizon and the move window must be known before the searches start, because
 * trials and domains are built from them.
 */
#include "app/solver/LevelSolver.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/solver/TurnSolver.h"
#include "app/solver/WorkerPool.h"

namespace zorvan::solver {

namespace {

namespace fs = std::filesystem;

// Whether to go on searching is decided between batches, so the number of wins can end above
// kEnoughSearchWins.
constexpr int kBatch = 250;
constexpr int kEnoughSearchWins = 80;
constexpr int kRefinePerSeed = 24;
// The spreads of the nudges around a known win, in world units, degrees and seconds. The
// robustness spreads below are smaller, as they ask whether a plan survives slight inaccuracy and
// not what else lies near it.
constexpr double kRefinePosition = 0.3, kRefineAngle = 8.0, kRefineTime = 0.2;
constexpr double kFamilyLink = 1.5;
constexpr double kRobustPosition = 0.1, kRobustAngle = 2.0, kRobustTime = 0.05;
// Degrees by which a turn gesture may miss the wanted exit.
constexpr double kTurnTolerance = 0.3;
constexpr double kWinSequenceSeconds = 2.5;  // from the win to the next level's load
constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x = 0, y = 0;
};

// What the level tells the search: where things pass when nobody intervenes (an entry there
// catches them) and what they should be sent at (an exit aimed there).
struct Survey {
    std::vector<std::vector<Point>> paths;
    std::vector<Point> targets;
};

// Needs a baseline that was run with record set; otherwise there are no tracks and only the
// streams supply paths.
Survey MakeSurvey(const LevelInfo& info, const TrialResult& baseline) {
    Survey s;
    for (const Track& t : baseline.tracks) {
        if (t.x.size() < 2) continue;
        double travel = 0;
        for (size_t i = 1; i < t.x.size(); ++i) travel += std::hypot(t.x[i] - t.x[i - 1], t.y[i] - t.y[i - 1]);
        // A total travel under 0.3 units counts as standing still. Such a track would attract
        // entries to a spot where nothing passes by.
        if (travel < 0.3) continue;
        std::vector<Point> path;
        for (size_t i = 0; i < t.x.size(); ++i) path.push_back({t.x[i], t.y[i]});
        s.paths.push_back(std::move(path));
    }
    for (const Segment& seg : info.streams) {
        std::vector<Point> path;
        // Twelve even points along the stream, leaving out its start: one from x = 0 to x = 6
        // gives 0.5, 1.0 and so on up to 6.0.
        for (int i = 1; i <= 12; ++i) {
            const double f = i / 12.0;
            path.push_back({seg.x0 + (seg.x1 - seg.x0) * f, seg.y0 + (seg.y1 - seg.y0) * f});
        }
        s.paths.push_back(std::move(path));
    }
    for (const Actor& a : info.actors) {
        if (a.role == "enemy") s.targets.push_back({a.x, a.y + 1.0});
        // A car is worth aiming at only when the level asks someone to escape.
        if (a.role == "car" && (info.hostageEscape || info.playerEscape)) s.targets.push_back({a.x, a.y + 0.8});
        if (a.role == "deadly" || a.role == "switch") s.targets.push_back({a.x, a.y});
        if (a.role == "spike") s.targets.push_back({a.x, a.y + 0.3});
    }
    return s;
}

double Clamp(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// Draws plans that are likelier to do something than uniform ones. It holds references, so the
// survey and the domain must outlive it, and a later change to the domain shows in its draws.
class Proposer {
public:
    Proposer(const Survey& survey, const Domain& domain) : survey_(survey), domain_(domain) {}

    // Picks a path first and then a point on it, so a long track does not crowd out a short one.
    // The position is nudged and clamped to the domain, and the exit is left to chance. Without
    // paths the pose is uniform.
    PortalPose Entry(SearchRandom& rng) const {
        if (survey_.paths.empty()) return UniformPose(rng, domain_);
        const auto& path = survey_.paths[static_cast<size_t>(rng.Index(static_cast<int>(survey_.paths.size())))];
        const Point& p = path[static_cast<size_t>(rng.Index(static_cast<int>(path.size())))];
        PortalPose pose;
        pose.x = Clamp(p.x + rng.Normal(0.25), domain_.minX, domain_.maxX);
        pose.y = Clamp(p.y + rng.Normal(0.25), domain_.minY, domain_.maxY);
        pose.exitDeg = rng.Uniform(0, 360);
        return pose;
    }

    // Works backward from a target: it chooses a direction and a distance and places the portal
    // that far behind. For a target at (5, 2), direction 90 and distance 2 the portal stands at
    // (5, 0) with its exit pointing up, give or take the noise.
    PortalPose Exit(SearchRandom& rng) const {
        if (survey_.targets.empty()) return UniformPose(rng, domain_);
        const Point& t = survey_.targets[static_cast<size_t>(rng.Index(static_cast<int>(survey_.targets.size())))];
        for (int tries = 0; tries < 20; ++tries) {
            const double a = rng.Uniform(0, 360);
            const double d = rng.Uniform(0.8, 7.0);
            PortalPose pose;
            pose.x = t.x - d * std::cos(a * kPi / 180);
            pose.y = t.y - d * std::sin(a * kPi / 180);
            // A place outside the domain is redrawn and not clamped, since clamping would spoil
            // the aim. After 20 misses a uniform pose is used.
            if (pose.x < domain_.minX || pose.x > domain_.maxX || pose.y < domain_.minY || pose.y > domain_.maxY) continue;
            pose.exitDeg = NormalizeDegrees(a + rng.Normal(6.0));
            return pose;
        }
        return UniformPose(rng, domain_);
    }

    // On a path and aimed at a target: a portal that is an entry for one thing and the exit of
    // another (two shots crossing through one pair).
    PortalPose Both(SearchRandom& rng) const {
        // Keeps the entry's position and replaces its random exit by the direction to a target;
        // without targets the random exit stays.
        PortalPose pose = Entry(rng);
        if (survey_.targets.empty()) return pose;
        const Point& t = survey_.targets[static_cast<size_t>(rng.Index(static_cast<int>(survey_.targets.size())))];
        pose.exitDeg = NormalizeDegrees(std::atan2(t.y - pose.y, t.x - pose.x) * 180 / kPi + rng.Normal(3.0));
        return pose;
    }

    // Shares of 35, 25, 20 and 20 percent. The uniform part keeps the search able to reach places
    // that the survey says nothing about.
    PortalPose Any(SearchRandom& rng) const {
        const double u = rng.Uniform();
        return u < 0.35 ? Entry(rng) : u < 0.6 ? Exit(rng) : u < 0.8 ? Both(rng) : UniformPose(rng, domain_);
    }

    // The two portals are drawn independently, so either may end up as the entry or the exit.
    Plan Static(SearchRandom& rng) const {
        Plan p;
        p.portals = 2;
        p.a = Any(rng);
        p.b = Any(rng);
        return p;
    }

    // Half of the drags end where an exit would be drawn, the rest anywhere. Only the position of
    // the drawn pose is used.
    PortalMove Move(SearchRandom& rng) const {
        PortalMove m;
        m.portal = rng.Index(2);
        m.afterPlay = rng.Uniform(0, domain_.moveWindow);
        const PortalPose to = rng.Chance(0.5) ? Exit(rng) : UniformPose(rng, domain_);
        m.x = to.x;
        m.y = to.y;
        return m;
    }

    // Positions and the move time are clamped to the domain, while angles wrap around. Which
    // portal moves is kept. An exit of exactly 0 is nudged as well, so a caller that wants an
    // untouched portal must set it back.
    Plan Perturbed(const Plan& p, SearchRandom& rng, double pos, double angle, double time) const {
        Plan q = p;
        for (int k = 0; k < q.portals; ++k) {
            PortalPose& s = q.pose(k);
            s.x = Clamp(s.x + rng.Normal(pos), domain_.minX, domain_.maxX);
            s.y = Clamp(s.y + rng.Normal(pos), domain_.minY, domain_.maxY);
            s.exitDeg = NormalizeDegrees(s.exitDeg + rng.Normal(angle));
        }
        if (q.hasMove) {
            q.move.afterPlay = Clamp(q.move.afterPlay + rng.Normal(time), 0, domain_.moveWindow);
            q.move.x = Clamp(q.move.x + rng.Normal(pos), domain_.minX, domain_.maxX);
            q.move.y = Clamp(q.move.y + rng.Normal(pos), domain_.minY, domain_.maxY);
        }
        return q;
    }

private:
    const Survey& survey_;
    const Domain& domain_;
};

// Events are joined in the order they first happened, so the same events in another order make a
// different story. Events after the decision are left out and cannot split a family.
std::string Signature(const TrialResult& r) {
    std::string s;
    for (const std::string& e : r.events) s += (s.empty() ? "" : ", ") + e;
    return s.empty() ? "(nothing seen)" : s;
}

// Runs plans as trials, counting wins for the progress line.
class Trials {
public:
    // Adds the size of each batch to the report's trial count. The horizon given here applies to
    // plans passed to Run; requests made by hand carry their own.
    Trials(WorkerPool& pool, LevelReport& report, double horizon, const ProgressSink& progress)
        : pool_(pool), report_(report), horizon_(horizon), progress_(progress) {}

    std::vector<TrialResult> Run(const std::vector<Plan>& plans, const std::string& stage, size_t stageDone = 0, size_t stageTotal = 0,
                                 int winsBefore = 0) {
        std::vector<TrialRequest> batch;
        for (const Plan& p : plans) {
            TrialRequest r;
            r.plan = p;
            r.horizon = horizon_;
            batch.push_back(r);
        }
        return RunRequests(batch, stage, stageDone, stageTotal, winsBefore);
    }

    // Callers pair results[i] with batch[i], so the results must come back in the order of the
    // batch. A stageTotal of 0 means that this batch is the whole stage; the win count kept here
    // serves the progress line only.
    std::vector<TrialResult> RunRequests(const std::vector<TrialRequest>& batch, const std::string& stage, size_t stageDone = 0,
                                         size_t stageTotal = 0, int winsBefore = 0) {
        const size_t total = stageTotal ? stageTotal : batch.size();
        if (progress_) progress_(report_.level, stage, stageDone, total, winsBefore);
        int wins = winsBefore;
        auto results = pool_.Run(batch, [&](size_t done, const TrialResult& r) {
            if (r.outcome == Outcome::Won) ++wins;
            if (progress_ && (done % 25 == 0 || done == batch.size())) progress_(report_.level, stage, stageDone + done, total, wins);
        });
        report_.trials += static_cast<long>(batch.size());
        return results;
    }

    double horizon() const { return horizon_; }

private:
    WorkerPool& pool_;
    LevelReport& report_;
    double horizon_;
    const ProgressSink& progress_;
};

// Picks wins that lie far apart: starting with the first, it repeatedly takes the one farthest
// from those already chosen. For wins at 0, 1 and 5 on a line the order is 0, 5, 1.
std::vector<size_t> DiverseWins(const std::vector<Win>& wins, size_t count) {
    std::vector<size_t> chosen;
    if (wins.empty()) return chosen;
    chosen.push_back(0);
    std::vector<double> nearest(wins.size(), 1e18);
    while (chosen.size() < std::min(count, wins.size())) {
        const Plan& last = wins[chosen.back()].plan;
        size_t best = 0;
        double bestD = -1;
        for (size_t i = 0; i < wins.size(); ++i) {
            // The distances to earlier picks are already held in nearest, so comparing with the
            // latest pick is enough.
            nearest[i] = std::min(nearest[i], PlanDistance(wins[i].plan, last));
            if (nearest[i] > bestD) bestD = nearest[i], best = i;
        }
        // The remaining wins coincide with chosen ones, so fewer than count may be returned.
        if (bestD <= 0) break;
        chosen.push_back(best);
    }
    return chosen;
}

// The coordinate-wise median of a family, angles taken around its first member's.
Plan MedianOf(const Family& f) {
    // Needs a family with at least one member. The first member supplies the portal count, the
    // moving portal and the reference angles.
    Plan m = f.members.front();
    // With an even count the upper of the two middle values is taken: 1, 2, 3, 4 gives 3. The list
    // must not be empty.
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    for (int k = 0; k < m.portals; ++k) {
        std::vector<double> xs, ys, turns;
        for (const Plan& p : f.members) {
            xs.push_back(p.pose(k).x);
            ys.push_back(p.pose(k).y);
            // Differences avoid the jump at 360: exits of 350, 10 and 20 become 0, 20 and 30,
            // whose median 20 leads to 10 degrees. The reference must stay unchanged until this
            // loop is done.
            turns.push_back(AngleDifference(p.pose(k).exitDeg, m.pose(k).exitDeg));
        }
        m.pose(k).x = median(xs);
        m.pose(k).y = median(ys);
        m.pose(k).exitDeg = NormalizeDegrees(m.pose(k).exitDeg + median(turns));
    }
    if (m.hasMove) {
        std::vector<double> ts, xs, ys;
        for (const Plan& p : f.members) {
            // Members that drag the other portal are not comparable. The first member passes this
            // test itself, so the lists hold at least one value.
            if (p.move.portal != m.move.portal) continue;
            ts.push_back(p.move.afterPlay);
            xs.push_back(p.move.x);
            ys.push_back(p.move.y);
        }
        m.move.afterPlay = median(ts);
        m.move.x = median(xs);
        m.move.y = median(ys);
    }
    return m;
}

// Brings a plan to round numbers: 0.01 units, 0.1 degrees and whole frames for the move. Because
// rounding changes the plan, the result is played again before it is used.
Plan Rounded(Plan p) {
    auto r = [](double v) { return std::round(v * 100.0) / 100.0; };
    for (int k = 0; k < p.portals; ++k) {
        p.pose(k).x = r(p.pose(k).x);
        p.pose(k).y = r(p.pose(k).y);
        // An exit of exactly 0 marks an untouched portal and must stay exactly 0, or the plan
        // would gain a turn.
        p.pose(k).exitDeg = p.pose(k).exitDeg == 0 ? 0 : NormalizeDegrees(std::round(p.pose(k).exitDeg * 10.0) / 10.0);
    }
    if (p.hasMove) {
        p.move.x = r(p.move.x);
        p.move.y = r(p.move.y);
        // CompileSolution also times the drag by MoveFrames, so the trials and the written script
        // agree.
        p.move.afterPlay = MoveFrames(p.move) * kFrameSeconds;
    }
    return p;
}

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

}  // namespace

size_t LevelReport::familyCount() const {
    size_t n = 0;
    // The comparison adds 1 for a family that is large enough and 0 otherwise.
    for (const Family& f : families) n += f.members.size() >= kFamilyMinimum;
    return n;
}

// Counts wins and not families: two small families with two members each add 4.
size_t LevelReport::loneWins() const {
    size_t n = 0;
    for (const Family& f : families)
        if (f.members.size() < kFamilyMinimum) n += f.members.size();
    return n;
}

// The first test that holds decides. The portal checks come before winnability, so a level that
// wins by itself is called broken even if it also has a proper solution.
std::string LevelReport::Verdict() const {
    if (!opened) return "cannot open: " + error;
    if (wonWithoutPortal()) return "broken: won without any portal";
    if (wonWithOnePortal()) return "broken: won with one portal";
    if (!winnable()) return checkOnly && storedExists ? "broken: the stored solution does not win" : "unsolved";
    if (checkOnly && storedPhases < kClockPhases)
        return "broken: the stored solution wins at " + std::to_string(storedPhases) + " of " + std::to_string(kClockPhases) + " clock phases";
    if (tooEasy()) return "broken: most random placements win";
    if (checkOnly) return "ok";
    if (!best) return "ok (stored solution only)";
    return "ok";
}

// Runs the stages in order, each drawing from its own random stream made from the seed, the
// stage's name and the level. Taking more draws in one stage therefore does not shift the draws of
// another.
LevelReport SolveLevel(WorkerPool& pool, const std::string& level, const SolveSettings& settings, const ProgressSink& progress) {
    LevelReport rep;
    rep.level = level;
    rep.info = pool.info();
    rep.opened = true;

    // The stored solution first: how long a won run lasts sets the horizon of every trial.
    const fs::path storedPath = fs::path(settings.assetsDir) / "Solutions" / (level + ".solution.txt");
    rep.storedExists = fs::exists(storedPath);
    {
        // A separate runner with a long limit of 60 seconds, because the horizon for the other
        // trials is derived from this result.
        Trials first(pool, rep, 60.0, progress);
        if (rep.storedExists) {
            TrialRequest r;
            r.kind = TrialRequest::Kind::Script;
            r.script = ReadFile(storedPath);
            r.horizon = 60.0;
            std::vector<TrialRequest> phases;
            // The same script is started 0 to 5 frames late. The unshifted run becomes the stored
            // result, and storedPhases counts the starts that win.
            for (int phase = 0; phase < kClockPhases; ++phase) {
                phases.push_back(r);
                phases.back().script = ShiftScript(r.script, phase);
            }
            auto played = first.RunRequests(phases, "stored solution");
            rep.stored = played.front();
            for (const TrialResult& p : played) rep.storedPhases += p.outcome == Outcome::Won;
            std::string detail;
            // Asked only in check mode and only after a win in the trial. A refusal turns the
            // stored result into a loss, which also sends the horizon below to its default.
            if (settings.checkOnly && rep.stored.outcome == Outcome::Won && settings.verify && !settings.verify(level, r.script, detail)) {
                rep.stored.outcome = Outcome::Lost;
                rep.stored.reason = detail;
            }
        }
    }
    if (settings.horizon) {
        rep.horizon = *settings.horizon;
    } else if (rep.storedExists && rep.stored.outcome == Outcome::Won) {
        // Half as long again as the known win plus 3 seconds: a win 6 s after Play gives 12. A win
        // after 1 s would give 4.5 and is raised to 8, while long runs stop at 40.
        rep.horizon = Clamp(1.5 * (rep.stored.decidedAt - rep.stored.playAt) + 3.0, 8.0, 40.0);
    } else {
        rep.horizon = 15.0;
    }
    // The latest moment after Play for a drag: the length of the stored win but at least 2 s, or
    // half the horizon, which is 7.5 for the default 15.
    const double moveWindow = rep.storedExists && rep.stored.outcome == Outcome::Won
                                  ? std::max(2.0, rep.stored.decidedAt - rep.stored.playAt)
                                  : rep.horizon / 2;
    Trials trials(pool, rep, rep.horizon, progress);
    {
        // Serves two ends: it shows whether the level is won with no portal at all, and its
        // recorded tracks tell the survey where things pass.
        TrialRequest none;
        none.plan.portals = 0;
        none.record = true;
        none.horizon = rep.horizon;
        rep.noPortal = trials.RunRequests({none}, "no portal").front();
    }

    const Survey survey = MakeSurvey(rep.info, rep.noPortal);
    // Not const, because the move search replaces it and the stages after it then sample the
    // larger space.
    Domain domain = Domain::Of(rep.info, 2, false, moveWindow);
    // Check mode draws its plans from one stream, the one-portal plans first. Changing their
    // number therefore also changes which two-portal plans follow. It returns before the search
    // begins.
    if (settings.checkOnly) {
        rep.checkOnly = true;
        SearchRandom rng = SearchRandom::For(settings.seed, "check:" + level);
        const Domain one = Domain::Of(rep.info, 1, false, moveWindow);
        std::vector<Plan> plans;
        for (int i = 0; i < settings.onePortalSamples; ++i) plans.push_back(UniformPlan(rng, one));
        for (int i = 0; i < settings.samples; ++i) plans.push_back(UniformPlan(rng, domain));
        auto results = trials.Run(plans, "fixed samples");
        for (size_t i = 0; i < plans.size(); ++i) {
            // Trials that could not be set up count neither as losses nor as tries, so they do not
            // lower the winning rate.
            if (results[i].outcome == Outcome::Infeasible) continue;
            const bool won = results[i].outcome == Outcome::Won;
            if (plans[i].portals == 1) {
                ++rep.onePortalTrials;
                if (won && !rep.onePortalWin) rep.onePortalWin = plans[i];
                rep.onePortalWins += won;
            } else {
                ++rep.uniformFeasible;
                rep.uniformWins += won;
            }
        }
        rep.uniformN = settings.samples;
        rep.uniformCi = WilsonInterval(rep.uniformWins, rep.uniformFeasible);
        return rep;
    }
    // Filled by the search, the refinement, the uniform sample and the boxes. Wins with a lone
    // portal are kept out of it.
    std::vector<Win> wins;
    std::vector<std::pair<Plan, TrialResult>> tried;  // static search trials, for the move search's bases

    // Guided search: entries on the paths, exits aimed at the targets, a few placed anywhere.
    {
        const Proposer propose(survey, domain);
        SearchRandom rng = SearchRandom::For(settings.seed, "search:" + level);
        int done = 0;
        while (done < settings.searchTrials && static_cast<int>(wins.size()) < kEnoughSearchWins) {
            std::vector<Plan> plans;
            // The last batch is cut to fit: 600 trials run as 250, 250 and 100.
            for (int i = 0; i < kBatch && done + i < settings.searchTrials; ++i) plans.push_back(propose.Static(rng));
            auto results = trials.Run(plans, "search", static_cast<size_t>(done), static_cast<size_t>(settings.searchTrials),
                                      static_cast<int>(wins.size()));
            for (size_t i = 0; i < plans.size(); ++i) {
                if (results[i].outcome == Outcome::Won) wins.push_back({plans[i], Signature(results[i])});
                // Losses are kept as well, since the move search starts from those that came
                // closest.
                tried.emplace_back(plans[i], results[i]);
            }
            done += static_cast<int>(plans.size());
        }
        rep.searchTrials += done;
    }

    // Tries small changes around wins that lie far apart, which fills out the families found so
    // far. The seeds are chosen before new wins are added. The purpose keeps the random streams of
    // its two uses apart, and without wins nothing is run.
    auto refine = [&](const Proposer& propose, const std::string& purpose) {
        SearchRandom rng = SearchRandom::For(settings.seed, purpose + level);
        std::vector<Plan> plans;
        for (size_t seed : DiverseWins(wins, static_cast<size_t>(settings.refineSeeds)))
            for (int i = 0; i < kRefinePerSeed; ++i)
                plans.push_back(propose.Perturbed(wins[seed].plan, rng, kRefinePosition, kRefineAngle, kRefineTime));
        if (plans.empty()) return;
        auto results = trials.Run(plans, "refine", 0, 0, static_cast<int>(wins.size()));
        for (size_t i = 0; i < plans.size(); ++i)
            if (results[i].outcome == Outcome::Won) wins.push_back({plans[i], Signature(results[i])});
        rep.searchTrials += static_cast<int>(plans.size());
    };
    refine(Proposer(survey, domain), "refine:");

    // Nothing static wins: the level may need a portal dragged while it runs. Start from the
    // static trials that got furthest and add one move.
    if (wins.empty()) {
        rep.withMove = true;
        // From here on the move belongs to the space, so the boxes, the uniform sample and the
        // volume below all include it.
        domain = Domain::Of(rep.info, 2, true, moveWindow);
        const Proposer propose(survey, domain);
        // Scores how far a trial got: 100 for an enemy down, 10 for a passage and 5 if still
        // undecided. One enemy, two passages and no decision make 125, so between otherwise equal
        // trials the undecided one goes first.
        auto progressOf = [](const TrialResult& r) {
            int through = 0;
            for (auto& e : r.events)
                if (e.rfind("through ", 0) == 0) ++through;
            return r.enemiesDown * 100 + through * 10 + (r.outcome == Outcome::Undecided ? 5 : 0);
        };
        // A stable sort keeps equal scores in trial order, so the choice of bases is repeatable.
        std::stable_sort(tried.begin(), tried.end(),
                         [&](const auto& a, const auto& b) { return progressOf(a.second) > progressOf(b.second); });
        std::vector<Plan> bases;
        for (auto& [plan, result] : tried) {
            // Takes the 40 best plans whose portals could be placed.
            if (result.outcome == Outcome::Infeasible || bases.size() >= 40) continue;
            bases.push_back(plan);
        }
        SearchRandom rng = SearchRandom::For(settings.seed, "move:" + level);
        int done = 0;
        while (done < settings.moveSearchTrials && static_cast<int>(wins.size()) < kEnoughSearchWins) {
            std::vector<Plan> plans;
            for (int i = 0; i < kBatch && done + i < settings.moveSearchTrials; ++i) {
                // Four in five start from a base and the rest from a fresh plan, so a poor set of
                // bases does not confine the search. Both then get a new random move.
                Plan p = !bases.empty() && rng.Chance(0.8) ? bases[static_cast<size_t>(rng.Index(static_cast<int>(bases.size())))]
                                                            : propose.Static(rng);
                p.hasMove = true;
                p.move = propose.Move(rng);
                plans.push_back(p);
            }
            auto results = trials.Run(plans, "search with a move", static_cast<size_t>(done),
                                      static_cast<size_t>(settings.moveSearchTrials), static_cast<int>(wins.size()));
            for (size_t i = 0; i < plans.size(); ++i)
                if (results[i].outcome == Outcome::Won) wins.push_back({plans[i], Signature(results[i])});
            done += static_cast<int>(plans.size());
        }
        rep.searchTrials += done;
        refine(propose, "refine-move:");
    }
    // Taken before the samples below add their own wins.
    rep.searchWins = static_cast<int>(wins.size());

    // Fewer portals: a lone portal, anywhere and on the paths.
    {
        Domain one = Domain::Of(rep.info, 1, false, moveWindow);
        const Proposer propose(survey, one);
        SearchRandom rng = SearchRandom::For(settings.seed, "one:" + level);
        std::vector<Plan> plans;
        const int n = settings.onePortalSamples;
        for (int i = 0; i < n; ++i) {
            Plan p;
            p.portals = 1;
            // Half of the lone portals are uniform and half lie on a path.
            p.a = i % 2 == 0 ? UniformPose(rng, one) : propose.Entry(rng);
            plans.push_back(p);
        }
        auto results = trials.Run(plans, "one portal");
        for (size_t i = 0; i < plans.size(); ++i) {
            if (results[i].outcome == Outcome::Infeasible) continue;
            ++rep.onePortalTrials;
            if (results[i].outcome == Outcome::Won) {
                ++rep.onePortalWins;
                if (!rep.onePortalWin) rep.onePortalWin = plans[i];
            }
        }
    }

    // The share: a uniform sample of the whole space, and a closer look inside boxes around the
    // families found so far (each point counted in the first box that holds it).
    std::vector<Family> families = GroupFamilies(wins, kFamilyLink);
    std::vector<PlanBox> boxes;
    // Each family adds two boxes, its own and the one with the portals exchanged, as its members
    // are stored in one portal order only. With maxBoxes at 5 the loop stops at 10. The largest
    // families come first and so are the ones that get boxes.
    for (size_t f = 0; f < families.size() && static_cast<int>(boxes.size()) < 2 * settings.maxBoxes; ++f) {
        PlanBox b = PlanBox::Around(families[f], domain, 0.5, 20.0, 0.3);
        boxes.push_back(b);
        boxes.push_back(b.Swapped());
    }
    // Gives the index of the first box holding the plan, or -1. Boxes may overlap; a win inside
    // boxes 0 and 2 is credited to box 0 alone, so it is not counted twice in the share.
    auto firstBoxOf = [&](const Plan& p) {
        for (size_t j = 0; j < boxes.size(); ++j)
            if (boxes[j].Contains(p)) return static_cast<long>(j);
        return -1L;
    };
    // Entry 0 stands for the space outside the boxes, and box j follows at 1 + j. The box sampling
    // below relies on this order.
    std::vector<Stratum> strata;
    {
        SearchRandom rng = SearchRandom::For(settings.seed, "uniform:" + level);
        std::vector<Plan> plans;
        for (int i = 0; i < settings.samples; ++i) plans.push_back(UniformPlan(rng, domain));
        auto results = trials.Run(plans, "uniform sample");
        // Drawn from the whole domain, hence weight 1.0, but credited only with wins outside the
        // boxes. With 12 wins in 1000 samples, 9 of them in boxes, it holds 3 of 1000.
        Stratum rest{1.0, 0, settings.samples};
        rep.uniformN = settings.samples;
        for (size_t i = 0; i < plans.size(); ++i) {
            if (results[i].outcome == Outcome::Infeasible) continue;
            ++rep.uniformFeasible;
            if (results[i].outcome != Outcome::Won) continue;
            ++rep.uniformWins;
            wins.push_back({plans[i], Signature(results[i])});
            if (firstBoxOf(plans[i]) < 0) ++rest.wins;
        }
        rep.uniformCi = WilsonInterval(rep.uniformWins, rep.uniformFeasible);
        strata.push_back(rest);
    }
    {
        SearchRandom rng = SearchRandom::For(settings.seed, "strata:" + level);
        std::vector<Plan> plans;
        std::vector<size_t> boxOf;
        for (size_t j = 0; j < boxes.size(); ++j)
            for (int i = 0; i < settings.strataSamples; ++i) {
                plans.push_back(boxes[j].Sample(rng));
                boxOf.push_back(j);
            }
        auto results = plans.empty() ? std::vector<TrialResult>{} : trials.Run(plans, "boxes around families");
        const double volume = domain.Volume();
        // The weight of a box is its part of the domain's volume.
        for (size_t j = 0; j < boxes.size(); ++j) strata.push_back(Stratum{boxes[j].Volume() / volume, 0, settings.strataSamples});
        for (size_t i = 0; i < plans.size(); ++i) {
            if (results[i].outcome != Outcome::Won) continue;
            wins.push_back({plans[i], Signature(results[i])});
            // A plan drawn from a later box that also lies in an earlier one is not credited here,
            // because the earlier box has its own samples for that overlap. It still joins the
            // list of wins.
            if (firstBoxOf(plans[i]) == static_cast<long>(boxOf[i])) ++strata[1 + boxOf[i]].wins;
        }
        rep.boxes = static_cast<int>(boxes.size());
    }
    // The part of uniform placements that could be set up at all: 900 of 1000 gives 0.9. With no
    // samples it is taken as 1.
    const double feasible = rep.uniformN > 0 ? static_cast<double>(rep.uniformFeasible) / rep.uniformN : 1.0;
    rep.share = StratifiedShare(strata, feasible);
    // Grouped again because the sampling stages have added wins. Indices into the earlier list do
    // not fit this one.
    rep.families = GroupFamilies(wins, kFamilyLink);

    // The best solution: a robust member of each large family, turns dropped where they do not
    // matter, turned by real gestures, then played as the playthrough plays it.
    {
        const Proposer propose(survey, domain);
        SearchRandom rng = SearchRandom::For(settings.seed, "compile:" + level);
        std::vector<Plan> candidates;
        std::vector<size_t> familyOf;
        for (size_t f = 0; f < rep.families.size() && f < static_cast<size_t>(settings.compileFamilies); ++f) {
            const Family& fam = rep.families[f];
            const Plan median = MedianOf(fam);
            // Pairs of distance and index, so sorting brings the member closest to the median to
            // the front.
            std::vector<std::pair<double, size_t>> near;
            for (size_t i = 0; i < fam.members.size(); ++i) near.emplace_back(PlanDistance(fam.members[i], median), i);
            std::stable_sort(near.begin(), near.end());
            // The median sits in the middle of the family but need not win itself. The nearest
            // real member is added as a second candidate in case it does not.
            candidates.push_back(Rounded(median));
            familyOf.push_back(f);
            for (size_t i = 0; i < near.size() && i < 1; ++i) {
                candidates.push_back(Rounded(fam.members[near[i].second]));
                familyOf.push_back(f);
            }
        }
        // Each candidate, then its simpler forms: with one or both portals left as placed.
        std::vector<Plan> variants;
        // Leads from a variant back to its candidate, and familyOf leads from there to the family.
        std::vector<size_t> variantOf;
        for (size_t c = 0; c < candidates.size(); ++c) {
            const Plan& p = candidates[c];
            variants.push_back(p);
            variantOf.push_back(c);
            const auto turned = TurnedPortals(p);
            // Each bit sets one turned portal back to 0. With both turned, masks 1, 2 and 3 give
            // the first straight, the second straight and both; with none turned the loop does not
            // run.
            for (int mask = 1; mask < (1 << turned.size()); ++mask) {
                Plan q = p;
                for (size_t k = 0; k < turned.size(); ++k)
                    if (mask & (1 << k)) q.pose(turned[k]).exitDeg = 0;
                variants.push_back(q);
                variantOf.push_back(c);
            }
        }
        // Each variant fills a block: itself first, then its nudged copies. The evaluation below
        // finds the blocks by position, so both must change together.
        std::vector<Plan> plans;
        for (const Plan& v : variants) {
            plans.push_back(v);
            for (int i = 0; i < settings.robustnessTrials; ++i) {
                Plan q = propose.Perturbed(v, rng, kRobustPosition, kRobustAngle, kRobustTime);
                for (int k = 0; k < q.portals; ++k)
                    if (v.pose(k).exitDeg == 0) q.pose(k).exitDeg = 0;  // an untouched portal stays untouched
                plans.push_back(q);
            }
        }
        auto results = plans.empty() ? std::vector<TrialResult>{} : trials.Run(plans, "choosing solutions");
        struct Choice {
            Plan plan;
            double robustness = 0;
            size_t family = 0;
        };
        std::vector<std::optional<Choice>> perFamily(rep.families.size());
        for (size_t v = 0; v < variants.size(); ++v) {
            // With 20 robustness trials a block has 21 entries, and variant 3 starts at 63.
            const size_t base = v * (1 + settings.robustnessTrials);
            if (results[base].outcome != Outcome::Won) continue;
            int won = 0;
            for (int i = 1; i <= settings.robustnessTrials; ++i) won += results[base + static_cast<size_t>(i)].outcome == Outcome::Won;
            const double robustness = static_cast<double>(won) / settings.robustnessTrials;
            // The exact plan must win, and so must at least half of its nudged copies: 12 of 20
            // gives 0.6 and stays.
            if (robustness < 0.5) continue;
            const size_t f = familyOf[variantOf[v]];
            auto& slot = perFamily[f];
            const size_t turns = TurnedPortals(variants[v]).size();
            // Fewer turns come before robustness: one turn at 0.6 replaces two turns at 0.95. With
            // equally many turns the more robust variant is kept, and a tie leaves the earlier
            // one.
            if (!slot || turns < TurnedPortals(slot->plan).size() ||
                (turns == TurnedPortals(slot->plan).size() && robustness > slot->robustness))
                slot = Choice{variants[v], robustness, f};
        }

        // Turn gestures: the game's easing predicts where the finger goes for each hold, probes
        // of the real gesture (played up to Play) correct it; the shortest hold that lands wins.
        auto turnFor = [&](const Plan& plan, int portal) -> std::optional<TurnGesture> {
            // Plays each proposed gesture in a trial that ends at Play and returns the exit it
            // reached, one value per gesture in the same order. The other portal is placed but not
            // turned.
            TurnProbe probe = [&](const std::vector<TurnGesture>& gs) {
                std::vector<TrialRequest> batch;
                for (const TurnGesture& g : gs) {
                    TrialRequest r;
                    r.kind = TrialRequest::Kind::Script;
                    Plan still = plan;
                    still.hasMove = false;
                    r.script = CompileSolution(still, {g}, rep.info, "").script;
                    r.stopAtPlay = true;
                    batch.push_back(r);
                }
                auto res = trials.RunRequests(batch, "turn gestures");
                std::vector<double> reached;
                for (auto& r : res) {
                    const PortalPose& p = portal == 0 ? r.poseA : r.poseB;
                    const bool there = r.playAt >= 0 && (portal == 0 ? r.placedA : r.placedB) &&
                                       std::fabs(p.x - plan.pose(portal).x) < 0.05 && std::fabs(p.y - plan.pose(portal).y) < 0.05;
                    // NaN marks a gesture without a usable reading: Play was not reached, the
                    // portal is missing, or the press shifted it by 0.05 or more instead of only
                    // turning it.
                    reached.push_back(there ? AngleDifference(p.exitDeg, 0) : std::nan(""));
                }
                return reached;
            };
            // The goal and the readings are both differences from 0 degrees, so they can be
            // compared directly.
            return FindTurn(portal, AngleDifference(plan.pose(portal).exitDeg, 0), probe, kTurnTolerance);
        };

        // Fewest turns first: a solution with fewer gestures is better whatever its holds.
        std::vector<Choice> choices;
        for (auto& c : perFamily)
            if (c) choices.push_back(*c);
        std::stable_sort(choices.begin(), choices.end(),
                         [](const Choice& a, const Choice& b) { return TurnedPortals(a.plan).size() < TurnedPortals(b.plan).size(); });
        // Takes the choices in groups with equally many turns and stops at the first group that
        // yields a solution. Plans with more turns cost no gesture probes unless the simpler ones
        // have failed.
        for (size_t from = 0; from < choices.size() && !rep.best;) {
            size_t to = from;
            while (to < choices.size() && TurnedPortals(choices[to].plan).size() == TurnedPortals(choices[from].plan).size()) ++to;
            std::vector<Solution> compiled;
            std::vector<std::string> comments;
            for (size_t c = from; c < to; ++c) {
                std::vector<TurnGesture> turns;
                bool ok = true;
                for (int k : TurnedPortals(choices[c].plan)) {
                    auto g = turnFor(choices[c].plan, k);
                    if (!g) {
                        ok = false;
                        break;
                    }
                    turns.push_back(*g);
                }
                // A plan is dropped when no gesture was found for one of its turns.
                if (!ok) continue;
                const Family& fam = rep.families[choices[c].family];
                std::string comment = "Found by zorvan solve: " + fam.signature + ".\n" + Describe(choices[c].plan) + ".";
                compiled.push_back(CompileSolution(choices[c].plan, turns, rep.info, comment));
                comments.push_back(comment);
            }
            // Each played at every phase of the game's two clocks, and on past the win for as long
            // as the win sequence keeps the level on screen: fewest gestures first, then one that
            // wins at every phase, then one in which no one but villains is struck down (before
            // or after the win), then the one with the least holding.
            std::vector<TrialRequest> checks;
            // Solution i at a given phase sits at i * kClockPhases + phase, so solution 2 at phase
            // 3 is entry 15. The lambdas below read the results by this rule.
            for (size_t i = 0; i < compiled.size(); ++i)
                for (int phase = 0; phase < kClockPhases; ++phase) {
                    TrialRequest r;
                    r.kind = TrialRequest::Kind::Script;
                    r.script = CompileSolution(compiled[i].plan, compiled[i].turns, rep.info, comments[i], phase).script;
                    r.horizon = rep.horizon;
                    r.afterDecision = kWinSequenceSeconds;
                    checks.push_back(r);
                }
            auto played = checks.empty() ? std::vector<TrialResult>{} : trials.RunRequests(checks, "checking the best solution");
            // Written in the same form as the observer's events, with names cleaned in the same
            // way, so plain string comparison finds them.
            std::vector<std::string> innocents;
            for (const Actor& a : rep.info.actors)
                if (a.role == "player" || a.role == "hostage") innocents.push_back("down " + a.name);
            // Looks at the unshifted run, both before and after the decision.
            auto harms = [&](size_t i) {
                const TrialResult& r = played[i * kClockPhases];
                for (const auto* list : {&r.events, &r.lateEvents})
                    for (const std::string& e : *list)
                        for (const std::string& v : innocents)
                            if (e == v) return true;
                return false;
            };
            auto phasesWon = [&](size_t i) {
                int n = 0;
                for (int phase = 0; phase < kClockPhases; ++phase) n += played[i * kClockPhases + static_cast<size_t>(phase)].outcome == Outcome::Won;
                return n;
            };
            // Indices are sorted and not the solutions themselves, because played is laid out by
            // the original positions.
            std::vector<size_t> order(compiled.size());
            for (size_t i = 0; i < order.size(); ++i) order[i] = i;
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                if (compiled[a].gestures != compiled[b].gestures) return compiled[a].gestures < compiled[b].gestures;
                if (phasesWon(a) != phasesWon(b)) return phasesWon(a) > phasesWon(b);
                if (harms(a) != harms(b)) return !harms(a);
                return compiled[a].gestureSeconds < compiled[b].gestureSeconds;
            });
            for (size_t i : order) {
                const Solution& s = compiled[i];
                // The script that is kept starts without an offset, so it must win at phase 0.
                // Winning at fewer than all the phases does not rule a solution out; bestPhases
                // records the number.
                if (played[i * kClockPhases].outcome != Outcome::Won) continue;
                std::string detail;
                // The last gate before a solution is accepted. After a refusal the next in order
                // is tried; if none passes, bestDetail holds the latest reason.
                if (settings.verify && !settings.verify(level, s.script, detail)) {
                    rep.bestDetail = detail;
                    continue;
                }
                rep.best = s;
                rep.bestPhases = phasesWon(i);
                rep.bestDetail = detail;
                break;
            }
            from = to;
        }
    }
    return rep;
}

}  // namespace zorvan::solver
