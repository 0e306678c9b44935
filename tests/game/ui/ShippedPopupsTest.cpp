// The shipped level interface: while the win or the fail popup is up, a tap anywhere on the screen
// stays with the interface, so nothing carries into the next level or the retry.
#include <functional>

#include "engine/input/InputState.h"
#include "engine/ui/internal/UiLayout.h"
#include "tests/game/flow/FlowWorld.h"

namespace zorvan::test::flow {
namespace {

std::string ShippedAssets() { return std::string(ZORVAN_SOURCE_DIR) + "/Assets"; }

// A point of the screen as fractions of its width and height.
Vector2 At(float fx, float fy) {
    return Vector2(fx * static_cast<float>(engine::Screen::width()), fy * static_cast<float>(engine::Screen::height()));
}

bool Shown(Portal* p) { return p->gameObject()->activeSelf(); }

// Two taps on the play plane of a fresh level show both portals, linked to each other.
void ExpectPlayable(FlowWorld& f, const std::string& level) {
    ASSERT_EQ(f.ActiveName(), level);
    EXPECT_FALSE(Shown(f.portal1())) << "a portal carried into " << level;
    EXPECT_FALSE(Shown(f.portal2())) << "a portal carried into " << level;
    f.Tap({-2, 2, 0});
    f.Tap({2, 6, 0});
    EXPECT_TRUE(Shown(f.portal1()));
    EXPECT_TRUE(Shown(f.portal2()));
    EXPECT_EQ(f.portal1()->linkedPortal.get(), f.portal2());
    EXPECT_EQ(f.portal2()->linkedPortal.get(), f.portal1());
}

TEST(ShippedPopups, ATapBesideAPopupNeverReachesTheLevel) {
    struct Case {
        const char* name;
        bool win;
        Vector2 (*point)();
    };
    // Below, beside and above the panels, away from the restart button in the top right corner.
    const std::vector<Case> cases = {
        {"win, below the panel", true, [] { return At(0.5f, 0.2f); }},
        {"win, left of the panel", true, [] { return At(0.04f, 0.5f); }},
        {"win, above the panel", true, [] { return At(0.3f, 0.8f); }},
        {"fail, below the panel", false, [] { return At(0.5f, 0.15f); }},
        {"fail, right of the panel", false, [] { return At(0.96f, 0.5f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowWorld f(ShippedAssets());
        f.Boot();
        const std::string first = f.ActiveName();
        f.gc()->ExecuteGame();
        if (c.win) {
            FlowWorld::DefeatEnemies();
            ASSERT_EQ(f.gc()->state, GameState::won);
        } else {
            FlowWorld::Defeat(FlowWorld::hero());
            ASSERT_EQ(f.gc()->state, GameState::lost);
        }
        f.w.Seconds(1.1);
        ASSERT_TRUE(c.win ? f.ui()->winPop->activeSelf() : f.ui()->failPop->activeSelf());
        f.TapPx(c.point());
        EXPECT_FALSE(Shown(f.portal1())) << "the tap beside the popup showed a portal";
        EXPECT_FALSE(Shown(f.portal2())) << "the tap beside the popup showed a portal";
        if (c.win) {
            f.w.Seconds(1.6);
            f.w.Frames(2);
            EXPECT_NE(f.ActiveName(), first) << "the win did not open the next level";
            ExpectPlayable(f, f.ActiveName());
        } else {
            auto retry = engine::UiElementCenter("FailRetryButton");
            ASSERT_TRUE(retry.has_value());
            f.TapPx(*retry);
            f.w.Frames(2);
            ExpectPlayable(f, first);
        }
    }
}

// The win popup leaves the restart button shown; its backdrop must not cover it.
TEST(ShippedPopups, RestartStaysUsableAboveTheWinBackdrop) {
    FlowWorld f(ShippedAssets());
    f.Boot();
    const std::string first = f.ActiveName();
    f.gc()->ExecuteGame();
    FlowWorld::DefeatEnemies();
    f.w.Seconds(1.1);
    ASSERT_TRUE(f.ui()->winPop->activeSelf());
    EventProbe* probe = EventProbe::Attach(f.w);
    auto restart = engine::UiElementCenter("RestartButton");
    ASSERT_TRUE(restart.has_value());
    f.TapPx(*restart);
    EXPECT_EQ(probe->sceneChanges.size(), 1u) << "the tap on restart did not reach its button";
}

}  // namespace
}  // namespace zorvan::test::flow
