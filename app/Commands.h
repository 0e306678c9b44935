#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace zorvan::app {

struct CommonOptions {
    std::string assetsDir;
    std::string dataDir;
};

struct RunOptions {
    CommonOptions common;
    std::string scene;             // empty: the build list from index 0
    std::optional<int> frames;
    std::optional<double> seconds;
    uint64_t seed = 1;
    std::string inputFile;
    bool playthrough = false;
    std::string inputs = "solution";  // solution | losing
    std::optional<int> levels;
    bool quiet = false;            // playthrough: only the per-level lines
};

int RunCommand(const RunOptions& options);
int CheckCommand(const CommonOptions& options);

}  // namespace zorvan::app
