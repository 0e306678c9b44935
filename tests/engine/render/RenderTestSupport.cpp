/*
 * Finds or starts a display for rendering tests and turns captured pictures into named colours
 * that tests can compare. OpenSession calls EnsureDisplay first, which records the outcome in
 * g_description so that a failed open can report it. For checks, a world point or a UI object's
 * name becomes screen coordinates, Dominant lets the pixels around a point vote through Classify,
 * and ExpectColours compares the winner with the expected hue.
 */
#include <gtest/gtest.h>
#include "tests/engine/render/RenderTestSupport.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/view/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiLayout.h"

namespace zorvan::test::render {

using namespace engine;

namespace {
pid_t g_xvfb = 0;
std::string g_description;

// g_xvfb holds a pid only when StartXvfb succeeded, so a display inherited from the environment is
// left running. Zeroing it makes a second call do nothing.
void StopXvfb() {
    if (g_xvfb > 0) {
        kill(g_xvfb, SIGTERM);
        waitpid(g_xvfb, nullptr, 0);
        g_xvfb = 0;
    }
}

std::string FindXvfb() {
    for (const char* p : {"/usr/bin/Xvfb", "/usr/local/bin/Xvfb"})
        if (std::filesystem::exists(p)) return p;
    return {};
}

// Xvfb picks a free display and writes its number to the descriptor we give it.
bool StartXvfb() {
    const std::string xvfb = FindXvfb();
    if (xvfb.empty()) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        close(fds[0]);
        // The write end stays open across exec, so the server can be told its descriptor number as
        // text.
        const std::string fd = std::to_string(fds[1]);
        if (FILE* devnull = std::fopen("/dev/null", "w")) dup2(fileno(devnull), 2);
        execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset",
              static_cast<char*>(nullptr));
        // Reached only if exec failed. _exit skips the atexit handlers and stdio buffers copied
        // from the parent, and ending the child closes its end of the pipe.
        _exit(127);
    }
    // The parent must drop its own write end, or the read loop would wait forever when the child
    // dies without writing a number.
    close(fds[1]);
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }
    g_xvfb = pid;
    setenv("DISPLAY", (":" + number).c_str(), 1);
    std::atexit(StopXvfb);
    g_description = "Xvfb :" + number;
    return true;
}
}  // namespace

void EnsureDisplay() {
    // Set before the attempt, so a failed start is not tried again for each session.
    static bool done = false;
    if (done) return;
    done = true;
    if (const char* d = std::getenv("DISPLAY"); d && *d) {
        g_description = std::string("display ") + d;
        return;
    }
    if (!StartXvfb()) g_description = "no display: offscreen driver";
}

const std::string& DisplayDescription() { return g_description; }

std::unique_ptr<gl::OffscreenSession> OpenSession(const std::string& assetsDir, int width, int height, std::string& why,
                                                  const std::string& buildList) {
    EnsureDisplay();
    gl::SessionOptions o;
    o.assetsDir = assetsDir;
    o.buildList = buildList;
    o.width = width;
    o.height = height;
    auto s = gl::OffscreenSession::Open(o, why);
    if (!s) why += " (" + DisplayDescription() + ")";
    return s;
}

const char* HueName(Hue h) {
    // The order must match the Hue enumerators, because the enum value is the index.
    static const char* names[] = {"red", "orange", "yellow", "green", "cyan", "blue", "magenta", "white", "gray", "black"};
    return names[static_cast<int>(h)];
}

Hue Classify(const Color& c) {
    const float mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    const float chroma = mx - mn;
    if (mx < 0.12f) return Hue::Black;
    // The chroma needed to count as a hue grows with brightness: at mx 0.9 the limit is 0.202, so
    // (0.9, 0.8, 0.75) with chroma 0.15 is White.
    if (chroma < 0.18f * mx + 0.04f) return mx > 0.85f ? Hue::White : Hue::Gray;
    float h;
    // Adding 6 before fmod keeps hues on the blue side of red positive: (1, 0, 0.5) gives 5.5,
    // then 330 degrees, which is Red.
    if (mx == c.r) h = std::fmod((c.g - c.b) / chroma + 6.0f, 6.0f);
    else if (mx == c.g) h = (c.b - c.r) / chroma + 2.0f;
    else h = (c.r - c.g) / chroma + 4.0f;
    h *= 60.0f;
    if (h < 20 || h >= 330) return Hue::Red;
    if (h < 45) return Hue::Orange;
    if (h < 70) return Hue::Yellow;
    if (h < 160) return Hue::Green;
    if (h < 200) return Hue::Cyan;
    if (h < 260) return Hue::Blue;
    return Hue::Magenta;
}

Sample Dominant(const gl::Picture& p, Vector2 at, int r) {
    std::array<int, 10> counts{};
    Color sum;
    int n = 0;
    const int cx = static_cast<int>(std::floor(at.x)), cy = static_cast<int>(std::floor(at.y));
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x) {
            // Pixels off the picture are left out of n too, so at corner (0, 0) with r = 4 the
            // share is taken over 25 pixels, not 81.
            if (x < 0 || y < 0 || x >= p.width || y >= p.height) continue;
            const Color c = p.At(x, y);
            ++counts[static_cast<size_t>(Classify(c))];
            sum = sum + c;
            ++n;
        }
    Sample s;
    // A square wholly outside returns Black with share 0, which fails the share check in
    // ExpectColours even where Black is expected.
    if (n == 0) return s;
    // On a tie the first maximum wins, so the earlier Hue is chosen.
    const auto best = std::max_element(counts.begin(), counts.end());
    s.dominant = static_cast<Hue>(best - counts.begin());
    s.share = static_cast<float>(*best) / static_cast<float>(n);
    s.mean = sum / static_cast<float>(n);
    return s;
}

std::optional<Vector2> WorldToScreen(Vector3 world) {
    const Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    const Vector3 s = cam->WorldToScreenPoint(world);
    if (s.z <= 0.0f) return std::nullopt;
    return Vector2(s.x, s.y);
}

std::optional<Rect> UiRect(std::string_view name) {
    std::optional<Rect> out;
    Runtime::current().world().ForEachObject(
        [&](GameObject* go) {
            if (!out && go->name == name)
                if (const auto* rt = go->GetComponent<RectTransform>()) out = ScreenRect(rt);
        },
        false);
    return out;
}

int DifferentPixels(const gl::Picture& a, const gl::Picture& b) {
    if (a.width != b.width || a.height != b.height) return std::max(a.width * a.height, b.width * b.height);
    int n = 0;
    // Four bytes per pixel; a difference in alpha alone is not counted.
    for (size_t i = 0; i + 2 < a.rgba.size(); i += 4)
        if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) ++n;
    return n;
}

float Brightness(const Color& c) { return (c.r + c.g + c.b) / 3.0f; }

void ExpectColours(const engine::gl::Picture& p, const std::vector<Expect>& cases, const std::string& context) {
    for (const Expect& e : cases) {
        ASSERT_TRUE(e.at.has_value()) << e.what << " has no screen position (" << context << ")";
        const Sample s = Dominant(p, *e.at);
        EXPECT_EQ(s.dominant, e.hue) << e.what << " at (" << e.at->x << ", " << e.at->y << ") is " << HueName(s.dominant)
                                     << ", expected " << HueName(e.hue) << " (" << context << ", mean " << s.mean << ")";
        EXPECT_GT(s.share, 0.6f) << e.what << " (" << context << ")";
    }
}

}  // namespace zorvan::test::render
