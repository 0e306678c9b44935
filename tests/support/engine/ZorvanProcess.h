#pragma once
#include <map>
#include <string>
#include <vector>

namespace zorvan::test {

// What a run of the built `zorvan` executable printed and how it ended.
struct ZorvanResult {
    int exitCode = -1;
    std::string out, err;
    std::vector<std::string> lines;  // of out
};

// Runs the built executable with `args` (each passed as one argument); stdout and stderr are kept apart.
ZorvanResult RunZorvan(const std::vector<std::string>& args);

// A playthrough's "level <counter> <name>: <outcome>" lines, outcome by level name.
std::map<std::string, std::string> PlaythroughOutcomes(const std::string& output);

}  // namespace zorvan::test
