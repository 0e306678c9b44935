/*
 * Formats solver results as plain text: one block per level and one table across levels.
 * FormatLevelReport stops early for a level that did not open and for a check run, and otherwise
 * goes on to the search, the families, the share and the best script. FormatSummary picks one of
 * two tables and, in the full one, adds how the share changes over the levels. Both return a
 * string and leave the printing to the caller.
 */
#include "app/solver/SolveReport.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "app/solver/Statistics.h"

namespace zorvan::solver {

namespace {
// The format must take exactly one double. Text beyond 63 characters is cut off.
std::string Fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

// A loss, an infeasible trial and a crash show their reason; an undecided one shows its name
// alone. Both times count from the opening of the level, so their difference is the time after
// Play: opened to Play 0.35 and decided at 2.85 gives "2.50 s after Play".
std::string OutcomeLine(const TrialResult& r) {
    std::string s = OutcomeName(r.outcome);
    if (r.outcome == Outcome::Lost || r.outcome == Outcome::Infeasible || r.outcome == Outcome::Crashed) s += " (" + r.reason + ")";
    if (r.outcome == Outcome::Won && r.playAt >= 0) s += " (" + Fmt("%.2f", r.decidedAt - r.playAt) + " s after Play)";
    return s;
}

// Text longer than the column is kept whole, which pushes the rest of its row to the right.
std::string Pad(std::string s, size_t n) {
    if (s.size() < n) s.append(n - s.size(), ' ');
    return s;
}
}  // namespace

std::string Percent(double share) {
    // Returns before the logarithm, which has no finite value for zero.
    if (share <= 0) return "0%";
    const double pct = share * 100.0;
    // Keeps about three significant digits: 0.5 gives "50.0%", 0.0123 gives "1.23%" and 0.000456
    // gives "0.0456%". At 100 percent no decimals are left, and below one percent the count grows
    // until the cap of 6.
    const int decimals = std::max(0, 2 - static_cast<int>(std::floor(std::log10(pct))));
    char b[64];
    std::snprintf(b, sizeof b, "%.*f%%", std::min(decimals, 6), pct);
    return b;
}

// writtenTo is the path of the saved script, or empty when none was saved; it appears only beside
// a best solution.
std::string FormatLevelReport(const LevelReport& r, const std::string& writtenTo) {
    std::ostringstream o;
    o << "== " << r.level;
    if (r.opened) o << " (build index " << r.info.buildIndex << ")";
    o << "\n";
    // Without an opened level there are no trial results to show, so the verdict is the whole
    // block.
    if (!r.opened) {
        o << "verdict:         " << r.Verdict() << "\n";
        return o.str();
    }
    o << "no portal:       " << OutcomeLine(r.noPortal) << "\n";
    o << "one portal:      " << r.onePortalWins << " wins in " << r.onePortalTrials << " placements";
    if (r.onePortalWin) o << " (e.g. " << Describe(*r.onePortalWin) << ")";
    o << "\n";
    o << "stored solution: " << (r.storedExists ? OutcomeLine(r.stored) : std::string("none"));
    if (r.storedExists) o << "; wins at " << r.storedPhases << " of " << kClockPhases << " clock phases";
    o << "\n";
    // A check run ends here with the random placements and the verdict, and prints no search,
    // share or best script.
    if (r.checkOnly) {
        o << "random placements: " << r.uniformWins << " of " << r.uniformFeasible << " playable placements win\n";
        o << "verdict:         " << r.Verdict() << "\n";
        return o.str();
    }
    o << "horizon:         " << Fmt("%.1f", r.horizon) << " s after Play\n";
    o << "search:          " << r.searchTrials << " trials, " << r.searchWins << " wins"
      << (r.withMove ? " (nothing static won: plans drag a portal once while the level runs)" : "") << "\n";
    o << "families:        " << r.familyCount() << " (groups of at least " << LevelReport::kFamilyMinimum
      << " wins that tell the same story and lie together); " << r.loneWins() << " wins lie apart\n";
    // Lists at most eight families and leaves the rest to the count below. It relies on families
    // holding at least familyCount() entries, each with a member to serve as the example.
    for (size_t i = 0; i < r.familyCount() && i < 8; ++i)
        o << "  " << (i + 1) << ". " << r.families[i].members.size() << " wins: " << r.families[i].signature << "; e.g. "
          << Describe(r.families[i].members.front()) << "\n";
    if (r.familyCount() > 8) o << "  ... and " << r.familyCount() - 8 << " more\n";
    o << "share:           " << Percent(r.share.share) << " [" << Percent(r.share.ci.lo) << ", " << Percent(r.share.ci.hi) << "]"
      << " (uniform: " << r.uniformWins << " of " << r.uniformFeasible << " playable placements, " << Percent(r.uniformCi.lo) << " to "
      << Percent(r.uniformCi.hi) << "; " << r.boxes << " boxes around families)\n";
    if (r.best) {
        o << "best solution:   " << r.best->gestures << " gestures, " << Fmt("%.2f", r.best->gestureSeconds) << " s of holding and dragging"
          << ", wins at " << r.bestPhases << " of " << kClockPhases << " clock phases";
        if (!r.bestDetail.empty()) o << ", " << r.bestDetail;
        if (!writtenTo.empty()) o << ", written to " << writtenTo;
        o << "\n";
        // Splitting the script into lines lets each one be indented, and the output is the same
        // whether or not the script ends in a newline.
        std::istringstream lines(r.best->script);
        for (std::string line; std::getline(lines, line);) o << "    " << line << "\n";
    } else {
        o << "best solution:   none found" << (r.bestDetail.empty() ? "" : " (" + r.bestDetail + ")") << "\n";
    }
    o << "trials:          " << r.trials << "\n";
    o << "verdict:         " << r.Verdict() << "\n";
    return o.str();
}

std::string FormatSummary(const std::vector<LevelReport>& reports) {
    std::ostringstream o;
    // The short table is used only when every report comes from a check run; a single full report
    // switches the whole table to the long form.
    bool check = true;
    for (const LevelReport& r : reports) check = check && r.checkOnly;
    if (check) {
        o << Pad("level", 12) << Pad("verdict", 40) << Pad("stored solution", 17) << Pad("no portal", 11) << Pad("one portal", 12)
          << "random placements\n";
        for (const LevelReport& r : reports) {
            o << Pad(r.level, 12) << Pad(r.Verdict(), 40);
            // A level that did not open gets its name and verdict, and the other columns stay
            // blank.
            if (r.opened)
                o << Pad(r.storedExists ? OutcomeName(r.stored.outcome) : "none", 17) << Pad(OutcomeName(r.noPortal.outcome), 11)
                  << Pad(std::to_string(r.onePortalWins) + "/" + std::to_string(r.onePortalTrials), 12)
                  << std::to_string(r.uniformWins) + "/" + std::to_string(r.uniformFeasible);
            o << "\n";
        }
        return o.str();
    }
    o << Pad("level", 12) << Pad("verdict", 28) << Pad("share", 10) << Pad("95% interval", 22) << Pad("uniform", 10) << Pad("families", 10)
      << Pad("no portal", 11) << Pad("one portal", 12) << "best\n";
    // Filled together, one pair for each opened level, so that equal positions belong to the same
    // level.
    std::vector<double> order, shares;
    for (size_t i = 0; i < reports.size(); ++i) {
        const LevelReport& r = reports[i];
        o << Pad(r.level, 12) << Pad(r.Verdict(), 28);
        if (r.opened) {
            o << Pad(Percent(r.share.share), 10) << Pad(Percent(r.share.ci.lo) + " to " + Percent(r.share.ci.hi), 22)
              << Pad(std::to_string(r.uniformWins) + "/" + std::to_string(r.uniformFeasible), 10)
              << Pad(std::to_string(r.familyCount()), 10) << Pad(OutcomeName(r.noPortal.outcome), 11)
              << Pad(std::to_string(r.onePortalWins) + "/" + std::to_string(r.onePortalTrials), 12)
              << (r.best ? std::to_string(r.best->gestures) + " gestures" + (r.withMove ? " (moves)" : "") : "-");
            // Uses the position in the whole list, so a level that did not open leaves a gap: with
            // the second of three missing, the order is 0, 2.
            order.push_back(static_cast<double>(i));
            shares.push_back(r.share.share);
        }
        o << "\n";
    }
    // A correlation needs at least two points, so with fewer opened levels the line is left out.
    if (shares.size() >= 2) {
        const double rho = RankCorrelation(order, shares);
        // The sign is printed even when positive. A value of exactly zero falls under "does not
        // fall".
        o << "ramp: rank correlation of the share with the build order " << Fmt("%+.2f", rho)
          << (rho < 0 ? " (the share falls as the levels go on)" : " (the share does not fall as the levels go on)") << "\n";
    }
    return o.str();
}

}  // namespace zorvan::solver
