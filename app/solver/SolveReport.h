#pragma once
#include <string>
#include <vector>

#include "app/solver/LevelSolver.h"

namespace zorvan::solver {

// A share as a percentage with three significant digits ("4.91%", "0.0123%", "0%").
std::string Percent(double share);

// Everything found for one level; `writtenTo` names the best solution's file when it was written.
std::string FormatLevelReport(const LevelReport& report, const std::string& writtenTo);

// One line per level, then how the share moves along the build list.
std::string FormatSummary(const std::vector<LevelReport>& reports);

}  // namespace zorvan::solver
