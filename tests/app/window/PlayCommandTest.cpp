// `zorvan play` opens a real window (under this process's Xvfb) and closes cleanly.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

// A file that cannot be read gives an empty string, so a missing output file fails the searches
// for expected text below.
std::string Slurp(const std::string& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(PlayCommandTest, RunsTheSceneOnTheRealClockUntilTheWindowCloses) {
    // The display is set up before DISPLAY is read, so that one started by this call is seen. A
    // variable that is unset or empty skips the test instead of failing it.
    EnsureDisplay();
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) GTEST_SKIP() << "no X display for a window (" << DisplayDescription() << ")";
    TempDir tmp;
    // The audio setting applies to this one command and leaves the test's own environment alone.
    // The single quotes keep a path with spaces in one piece, and both output streams go to files
    // to be read afterwards.
    const std::string cmd = "SDL_AUDIODRIVER=dummy '" + std::string(ZORVAN_BINARY) + "' play --assets '" + Fixture("render") +
                            "' --data '" + tmp.path() + "' --scene Probe --mute --overlay --close-after 1.5 >'" +
                            tmp.File("out.txt") + "' 2>'" + tmp.File("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    const std::string out = Slurp(tmp.File("out.txt")), err = Slurp(tmp.File("err.txt"));
    // An exit code is only meaningful when the process ended by itself; after a crash by signal
    // the next check would read a number that says nothing.
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out << err;
    EXPECT_NE(out.find("probe: Start"), std::string::npos) << out;
    EXPECT_NE(out.find("probe: Update frame 3"), std::string::npos) << "the loop did not run frames:\n" << out;
    // This line is printed as the scene goes away, so it tells an orderly close from a process
    // that merely stopped after its frames.
    EXPECT_NE(out.find("probe: OnDestroy"), std::string::npos) << "the scene was not torn down:\n" << out;
}

TEST(PlayCommandTest, ABadSceneIsReportedNotOpened) {
    EnsureDisplay();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for a window";
    TempDir tmp;
    const std::string cmd = "SDL_AUDIODRIVER=dummy '" + std::string(ZORVAN_BINARY) + "' play --assets '" + Fixture("render") +
                            "' --data '" + tmp.path() + "' --scene Nowhere --mute >/dev/null 2>'" + tmp.File("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    // Standard output is thrown away in this run, so the message must arrive on the error stream.
    EXPECT_NE(Slurp(tmp.File("err.txt")).find("no scene named 'Nowhere'"), std::string::npos) << Slurp(tmp.File("err.txt"));
}

// A level named on the command line opens through the loading scene, as a start does, and
// without --data the player's own progress is left alone.
TEST(PlayCommandTest, ANamedLevelOpensThroughTheLoadingSceneAndLeavesTheStoreAlone) {
    EnsureDisplay();
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no X display for a window";
    TempDir tmp;
    // The data directory is a path that does not exist yet, and --data is left out on purpose. Any
    // write to the player's store would create the directory, which the last check would find.
    const std::string cmd = "ZORVAN_DATA_DIR='" + tmp.File("player") + "' SDL_AUDIODRIVER=dummy '" + std::string(ZORVAN_BINARY) +
                            "' play --scene Gate --mute --width 270 --height 480 --close-after 1 >'" + tmp.File("out.txt") +
                            "' 2>'" + tmp.File("err.txt") + "'";
    const int status = std::system(cmd.c_str());
    const std::string out = Slurp(tmp.File("out.txt")), err = Slurp(tmp.File("err.txt"));
    ASSERT_TRUE(WIFEXITED(status)) << err;
    EXPECT_EQ(WEXITSTATUS(status), 0) << out << err;
    EXPECT_NE(out.find("Loading Gate; "), std::string::npos) << out;
    // The loading scene must open the named level only; passing through Tutorial on the way would
    // also print a loading line.
    EXPECT_EQ(out.find("Loading Tutorial"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(tmp.File("player"))) << "the player's store was written";
}

}  // namespace
}  // namespace zorvan::test::render
