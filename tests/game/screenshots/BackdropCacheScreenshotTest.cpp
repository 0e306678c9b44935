// A shipped level mid-play, one per backdrop: the frame the renderer makes from its backdrop
// cache is the frame it draws in full.
#include <gtest/gtest.h>

#include "Scripts/GameTypes.h"
#include "engine/render/internal/RenderHost.h"
#include "tests/engine/render/RenderTestSupport.h"

namespace zorvan::test::render {
namespace {

using namespace engine;

std::string ShippedAssets() { return std::string(ZORVAN_SOURCE_DIR) + "/Assets"; }

TEST(BackdropCacheScreenshot, AShippedLevelFromTheCacheIsTheLevelDrawnInFull) {
    zorvan::RegisterGameTypes();
    for (const char* level : {"Flame", "Crate", "Rescue"}) {
        SCOPED_TRACE(level);
        std::string why;
        auto session = OpenSession(ShippedAssets(), 540, 960, why);
        if (!session && why.rfind("no GL", 0) == 0) GTEST_SKIP() << why;
        ASSERT_TRUE(session) << why;
        ASSERT_TRUE(session->LoadScene(level, why)) << why;
        ASSERT_TRUE(session->PlayInput(ShippedAssets() + "/Solutions/" + level + ".solution.txt", why)) << why;
        session->Advance(7.5);  // after Play: bodies, shots and flames on the move
        session->Capture();
        // The same moment drawn again and again: the cache is made, then used.
        gl::RenderHost* host = gl::RenderHost::Active();
        for (int i = 0; i < 2; ++i) host->RenderFrame(session->runtime(), {});
        const gl::FrameStats stats = host->RenderFrame(session->runtime(), {});
        const gl::Picture cached = host->target().Read();
        host->scene().useBackdropCache = false;
        host->RenderFrame(session->runtime(), {});
        const gl::Picture full = host->target().Read();
        host->scene().useBackdropCache = true;
        EXPECT_GT(stats.cachedMeshes, 0) << "the backdrop's unlit faces did not come from the cache";
        // Only where a still face and a drawn one lie at the same depth may the order show.
        const int different = DifferentPixels(cached, full);
        EXPECT_LE(different, full.width * full.height / 1000);
        RecordProperty(std::string(level) + "_different_pixels", different);
    }
}

}  // namespace
}  // namespace zorvan::test::render
