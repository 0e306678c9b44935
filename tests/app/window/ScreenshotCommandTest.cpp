// `zorvan screenshot` as a user runs it, with no display at all: SDL's offscreen driver.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

struct CliResult {
    // The value -1 stands for a command that did not exit by itself, so it cannot be mistaken for
    // a real exit code.
    int code = -1;
    std::string out, err;
};

// Both display variables are removed, so a display on the developer's machine cannot take part.
// Each call overwrites the same two output files in tmp, which is why their text is copied into
// the result before returning.
CliResult Zorvan(const std::string& args, const TempDir& tmp) {
    const std::string out = tmp.File("stdout.txt"), err = tmp.File("stderr.txt");
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                            std::string(ZORVAN_BINARY) + "' " + args + " >'" + out + "' 2>'" + err + "'";
    CliResult r;
    const int status = std::system(cmd.c_str());
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    auto slurp = [](const std::string& f) {
        std::ifstream in(f);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    r.out = slurp(out);
    r.err = slurp(err);
    return r;
}

std::string Shapes() { return "--assets '" + Fixture("render") + "' --scene Shapes"; }

// Where the fixture's panel and button are at 360x640: the canvas is authored at 540x960 and
// scales by two thirds (panel: 40 in from the sides and top, 160 tall; button: 60 up, 100 tall).
// The samples are left of the labels.
constexpr float kScale = 360.0f / 540.0f;
// Heights count from the bottom, so the panel's middle, 40 + 80 down from the top, is 640 - 120 *
// 2/3 = 560. With x at 60 * 2/3 = 40 the sample is at (40, 560).
const engine::Vector2 kPanel(60.0f * kScale, 640.0f - (40.0f + 80.0f) * kScale);
// The button is sampled 100 canvas units left of the centre line and at half its height: 180 -
// 66.7 = 113.3 across and 110 * 2/3 = 73.3 up.
const engine::Vector2 kButtonFace(180.0f - 100.0f * kScale, (60.0f + 50.0f) * kScale);

TEST(ScreenshotCommandTest, WritesAPortraitPngOfTheRequestedSize) {
    TempDir tmp;
    const CliResult r = Zorvan("screenshot " + Shapes() + " --width 360 --height 640 --out '" + tmp.File("a.png") + "'", tmp);
    ASSERT_EQ(r.code, 0) << r.out << r.err;
    engine::gl::Picture p;
    std::string error;
    ASSERT_TRUE(engine::gl::ReadPng(tmp.File("a.png"), p, error)) << error;
    EXPECT_EQ(p.width, 360);
    EXPECT_EQ(p.height, 640);
    // The file is top-down; read back it must match the engine's bottom-up layout.
    EXPECT_EQ(Dominant(p, kPanel).dominant, Hue::Green) << HueName(Dominant(p, kPanel).dominant);
    // The panel is near the top and the button near the bottom, so a picture read upside down
    // would fail both colour checks.
    EXPECT_EQ(Dominant(p, kButtonFace).dominant, Hue::Yellow) << HueName(Dominant(p, kButtonFace).dominant);
}

TEST(ScreenshotCommandTest, ReplaysTheInputUpToTheRequestedTime) {
    TempDir tmp;
    tmp.Write("tap.txt", "# the button hides the panel\n0.2 tap ui HideButton\n");
    struct Case {
        double at;
        Hue panel;
    };
    // The tap comes at 0.2 s, so 0.1 shows the panel still green and 0.5 shows the gray behind it
    // once it is hidden.
    for (const Case c : {Case{0.1, Hue::Green}, Case{0.5, Hue::Gray}}) {
        // The time is part of the name, so the second case cannot pass by reading the first one's
        // picture.
        const std::string png = tmp.File("t" + std::to_string(c.at) + ".png");
        const CliResult r = Zorvan("screenshot " + Shapes() + " --width 360 --height 640 --input '" + tmp.File("tap.txt") +
                                 "' --at " + std::to_string(c.at) + " --out '" + png + "'",
                             tmp);
        ASSERT_EQ(r.code, 0) << r.out << r.err;
        engine::gl::Picture p;
        std::string error;
        ASSERT_TRUE(engine::gl::ReadPng(png, p, error)) << error;
        EXPECT_EQ(Dominant(p, kPanel).dominant, c.panel) << "at " << c.at << ": " << HueName(Dominant(p, kPanel).dominant);
    }
}

TEST(ScreenshotCommandTest, RefusesWhatItCannotDo) {
    TempDir tmp;
    struct Case {
        const char* what;
        std::string args;
        // Most refusals exit with 2; leaving out --out gives 106 instead, and the table keeps the
        // two apart.
        int code;
        const char* message;
    };
    const std::string out = " --out '" + tmp.File("x.png") + "'";
    const std::vector<Case> cases = {
        {"unknown scene", "screenshot --assets '" + Fixture("render") + "' --scene Nowhere" + out, 2, "no scene named 'Nowhere'"},
        {"landscape", "screenshot " + Shapes() + " --width 960 --height 540" + out, 2, "portrait"},
        {"missing input file", "screenshot " + Shapes() + " --input '" + tmp.File("none.txt") + "'" + out, 2, "none.txt"},
        {"unwritable file", "screenshot " + Shapes() + " --out '" + tmp.File("no/such/dir/x.png") + "'", 2, "could not write"},
        {"no --out", "screenshot " + Shapes(), 106, "--out is required"},
    };
    for (const Case& c : cases) {
        const CliResult r = Zorvan(c.args, tmp);
        EXPECT_EQ(r.code, c.code) << c.what << ": " << r.err;
        // Both streams are searched together, so a case fixes the wording of its message but not
        // where it is printed.
        EXPECT_NE((r.err + r.out).find(c.message), std::string::npos) << c.what << ": " << r.err;
    }
    // The cases that pass an output path of their own share x.png in the temporary directory, so
    // one look after the loop covers them; the unwritable case names a directory that does not
    // exist.
    EXPECT_FALSE(std::ifstream(tmp.File("x.png")).good()) << "a refused run wrote a picture";
}

// A level of the build list opens as a start opens it: the loading scene names it and opens it
// after its intro, and --at counts from its opening. The loading scene itself opens at once.
TEST(ScreenshotCommandTest, ALevelOpensThroughTheLoadingSceneAndTheTimeCountsFromThere) {
    TempDir tmp;
    struct Case {
        const char* scene;
        double at;
        const char* loadingLine;
        // The bounds hold the moment the scene opened, not the moment of the picture. Gate must
        // wait for the intro, between 4 and 5 seconds, while Loading opens within 0.05.
        double openedAfter, openedBefore;  // game seconds
    };
    const std::vector<Case> cases = {
        {"Gate", 0.5, "Loading Gate; ", 4.0, 5.0},
        {"Gate", 1.5, "Loading Gate; ", 4.0, 5.0},
        {"Loading", 0.5, "Loading Tutorial; ", 0.0, 0.05},
    };
    std::vector<double> openings;
    for (const Case& c : cases) {
        const CliResult r = Zorvan("screenshot --scene " + std::string(c.scene) + " --width 270 --height 480 --at " +
                                       std::to_string(c.at) + " --out '" + tmp.File("level.png") + "'",
                                   tmp);
        // A failure here leaves the test at once, so the comparison after the loop only runs when
        // every case has added its opening.
        ASSERT_EQ(r.code, 0) << c.scene << ": " << r.out << r.err;
        EXPECT_NE(r.out.find(c.loadingLine), std::string::npos) << c.scene << ":\n" << r.out;
        const size_t at = r.out.find("the frame at ");
        ASSERT_NE(at, std::string::npos) << r.out;
        // The text searched for is 13 characters long, so the number starts right after it, and
        // std::stod stops where the number ends. A frame reported at 5.0 with --at 0.5 means the
        // scene opened at 4.5.
        const double opened = std::stod(r.out.substr(at + 13)) - c.at;
        EXPECT_GE(opened, c.openedAfter) << c.scene << " at " << c.at;
        EXPECT_LE(opened, c.openedBefore) << c.scene << " at " << c.at;
        openings.push_back(opened);
    }
    // The first two cases are both Gate, asked at 0.5 and 1.5. Once --at is subtracted, the same
    // opening must remain; the order of the table matters for these two indices.
    EXPECT_NEAR(openings[0], openings[1], 1e-3) << "--at counts from the level's opening";
}

}  // namespace
}  // namespace zorvan::test::render
