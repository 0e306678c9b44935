#pragma once
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/render/OffscreenSession.h"
#include "engine/render/Picture.h"

namespace zorvan::test::render {

// Gives this test process a display for GL: the one it already has, else an Xvfb server started
// for it (stopped at exit), else none, which leaves SDL's offscreen driver. Idempotent.
void EnsureDisplay();
const std::string& DisplayDescription();

// An offscreen session over an assets folder, or null with the reason (the test then skips).
// `buildList` is the build list file inside the folder; empty: "build.json".
std::unique_ptr<engine::gl::OffscreenSession> OpenSession(const std::string& assetsDir, int width, int height,
                                                          std::string& why, const std::string& buildList = "");

// ---- reading pictures ----

// Colour classes a person would name at a glance.
enum class Hue { Red, Orange, Yellow, Green, Cyan, Blue, Magenta, White, Gray, Black };
const char* HueName(Hue h);
// The class of a colour: by hue when it is saturated enough, else by lightness.
Hue Classify(const engine::Color& c);

struct Sample {
    Hue dominant = Hue::Black;
    float share = 0.0f;         // of the sampled pixels in that class
    engine::Color mean;         // of all sampled pixels
};
// The commonest class in the (2r+1)² square around a screen point (origin bottom-left).
Sample Dominant(const engine::gl::Picture& picture, engine::Vector2 at, int radius = 4);
// Where the main camera shows a world point, in screen pixels; nothing when behind it.
std::optional<engine::Vector2> WorldToScreen(engine::Vector3 world);
// The ScreenRect of the first active object with this name.
std::optional<engine::Rect> UiRect(std::string_view objectName);

float Brightness(const engine::Color& c);

// Pixels whose colour differs at all between two pictures (every pixel when their sizes differ).
int DifferentPixels(const engine::gl::Picture& a, const engine::gl::Picture& b);

// A colour a picture should show at a screen point.
struct Expect {
    const char* what;
    std::optional<engine::Vector2> at;
    Hue hue;
};
// Each point's dominant colour class must be the expected one (over 60 % of the sampled square).
void ExpectColours(const engine::gl::Picture& p, const std::vector<Expect>& cases, const std::string& context);

}  // namespace zorvan::test::render
