/*
 * Runs the built executable through the shell, taking stdout from a pipe and stderr from a
 * temporary file, and parses playthrough output into a map.
 */
#include "tests/support/engine/ZorvanProcess.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "tests/support/engine/TestWorld.h"

namespace zorvan::test {

namespace {
std::string Quote(const std::string& s) {
    std::string q = "'";
    // A single quote can't be escaped inside single quotes, so it closes the string, adds an
    // escaped quote and reopens: it's becomes 'it'\''s'.
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
}  // namespace

ZorvanResult RunZorvan(const std::vector<std::string>& args) {
    TempDir tmp;
    std::string cmd = Quote(ZORVAN_BINARY);
    for (auto& a : args) cmd += " " + Quote(a);
    cmd += " 2>" + Quote(tmp.File("stderr"));
    ZorvanResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int status = pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after pclose has waited for the command to end, so the file is complete.
    std::ifstream e(tmp.File("stderr"));
    std::stringstream ss;
    ss << e.rdbuf();
    r.err = ss.str();
    std::istringstream lines(r.out);
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    return r;
}

std::map<std::string, std::string> PlaythroughOutcomes(const std::string& output) {
    std::map<std::string, std::string> out;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("level ", 0) != 0) continue;
        auto colon = line.find(": ");
        auto nameStart = line.find(' ', 6);
        if (colon == std::string::npos || nameStart == std::string::npos) continue;
        // For "level 3 Caves: won", nameStart is 7 and colon is 13, giving "Caves" -> "won". A
        // repeated name keeps its last outcome.
        out[line.substr(nameStart + 1, colon - nameStart - 1)] = line.substr(colon + 2);
    }
    return out;
}

}  // namespace zorvan::test
