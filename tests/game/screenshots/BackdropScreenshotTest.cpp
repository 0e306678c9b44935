// What stands behind and below the play plane in the shipped levels, one level per backdrop: the
// earth reaches the bottom edge, the backdrop shows where the sky used to, its pieces show light
// and shade, and the yard leaves the sky open above its wall.
#include <gtest/gtest.h>

#include "Scripts/GameTypes.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace zorvan::test::render {
namespace {

using namespace engine;

std::string ShippedAssets() { return std::string(ZORVAN_SOURCE_DIR) + "/Assets"; }

struct BackdropCase {
    const char* level;
    Vector3 onBackdrop;       // a point of the backdrop clear of everything in play
    Vector3 inShade;          // a point the backdrop's own pieces keep from the sun
    Vector3 inSun;            // a point like it, in the sun
    std::optional<Vector3> openSky;
};

TEST(BackdropScreenshot, EachBackdropStandsBehindThePlayPlane) {
    const BackdropCase cases[] = {
        // The yard: a brick wall with pilasters (shade to the left of each), sky above.
        {"Gate", {-4.4f, 3.0f, 8.5f}, {-2.75f, 5.0f, 8.5f}, {-1.0f, 5.0f, 8.5f}, Vector3(-1.0f, 11.5f, 9.0f)},
        // The town: a house right of the camera shows its side away from the sun, darker than its front.
        {"Crate", {1.4f, 4.0f, 12.5f}, {6.49f, 3.0f, 13.0f}, {7.6f, 3.0f, 11.5f}, std::nullopt},
        // The room: a plastered wall with a pillar on the left, its shade beside it.
        {"Rescue", {-1.5f, 2.5f, 9.0f}, {-4.1f, 2.5f, 9.0f}, {-1.5f, 2.5f, 9.0f}, std::nullopt},
    };
    zorvan::RegisterGameTypes();
    for (const BackdropCase& c : cases) {
        SCOPED_TRACE(c.level);
        std::string why;
        auto session = OpenSession(ShippedAssets(), 540, 960, why);
        if (!session && why.rfind("no GL", 0) == 0) GTEST_SKIP() << why;
        ASSERT_TRUE(session) << why;
        ASSERT_TRUE(session->LoadScene(c.level, why)) << why;
        session->Advance(0.5);
        const gl::Picture p = session->Capture();

        // The bottom row: earth, beside and under the Play button.
        for (float x : {10.0f, 270.0f, 530.0f}) {
            const Sample s = Dominant(p, Vector2(x, 6.0f));
            EXPECT_NE(s.dominant, Hue::Blue) << "sky at the bottom edge, x " << x;
            EXPECT_LT(Brightness(s.mean), 0.45f) << "the bottom edge is not earth, x " << x;
        }
        const auto back = WorldToScreen(c.onBackdrop);
        ASSERT_TRUE(back);
        const Sample b = Dominant(p, *back);
        EXPECT_NE(b.dominant, Hue::Blue) << "the sky shows where the backdrop stands (mean " << b.mean << ")";
        const auto shade = WorldToScreen(c.inShade), sun = WorldToScreen(c.inSun);
        ASSERT_TRUE(shade && sun);
        EXPECT_LT(Brightness(Dominant(p, *shade, 2).mean), 0.8f * Brightness(Dominant(p, *sun, 2).mean))
            << "no shade behind the backdrop's own pieces";
        if (c.openSky) {
            const auto sky = WorldToScreen(*c.openSky);
            ASSERT_TRUE(sky);
            EXPECT_EQ(Dominant(p, *sky).dominant, Hue::Blue) << "the sky above the backdrop is hidden";
        }
    }
}

}  // namespace
}  // namespace zorvan::test::render
