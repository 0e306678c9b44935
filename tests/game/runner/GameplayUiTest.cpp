// The runner's HUD: panel switches, the first tap, world and quick texts, the win count-up and
// the revive popup's late give-up button.
#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/input/InputState.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

// Drives the HUD of a freshly made rig and checks which panels show, what the texts read and when.
// The tests call HUD methods directly and then step simulated time with Frames or Seconds, because
// the win sequence and the text animations unfold over time. Panels and Shown pack the active
// flags of five panels into one comparable value, so a switch is judged as a whole, including what
// it must leave alone. The last test needs no HUD: it builds a revive popup by hand and times its
// give-up button.
struct Panels {
    bool gameplay, joystick, lose, revive, win;
    bool operator==(const Panels&) const = default;
};
// gtest finds this operator by argument lookup, since it sits in the same namespace as Panels, and
// uses it to print both sides of a failed comparison. Without it a failure would show raw bytes
// instead of panel names.
std::ostream& operator<<(std::ostream& os, const Panels& p) {
    return os << "{gameplay " << p.gameplay << ", joystick " << p.joystick << ", lose " << p.lose << ", revive " << p.revive
              << ", win " << p.win << "}";
}
// The initialiser is positional, so its order must stay the order of the bools in Panels. All five
// are bool, so two swapped entries would compile and quietly compare the wrong panels.
Panels Shown(const GameplayUI* hud) {
    return {hud->gameplayPopup->activeSelf(), hud->joystick->activeSelf(), hud->losePopup->activeSelf(),
            hud->revivePopup->activeSelf(), hud->winPopup->activeSelf()};
}

TEST(GameplayUI, PanelSwitches) {
    struct Case {
        const char* what;
        std::function<void(GameplayUI*)> call;
        Panels after;
    };
    // Every panel starts shown, so each switch's offs are visible too.
    const std::vector<Case> cases = {
        {"knock-out", [](GameplayUI* h) { h->ShowKO(); }, {false, false, true, true, true}},
        {"revive", [](GameplayUI* h) { h->ShowRevive(); }, {false, false, false, true, true}},
        {"gameplay", [](GameplayUI* h) { h->ShowGameplay(); }, {true, true, false, false, true}},
        {"kick", [](GameplayUI* h) { h->ShowKick(); }, {false, false, false, false, false}},
    };
    // Each case gets a new world and rig, so what one switch turned off cannot help the next case
    // to pass. A true in the expected value therefore means that the switch left that panel on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWorld w(kAssets);
        Rig r = MakeRig(w);
        // The tutorial popup is switched on too, but it is not a field of Panels and so is not
        // compared here. The next test checks it for the kick switch.
        for (GameObject* p : {r.hud->gameplayPopup.get(), r.hud->joystick.get(), r.hud->losePopup.get(), r.hud->revivePopup.get(),
                              r.hud->winPopup.get(), r.hud->tutorialPop.get()})
            p->SetActive(true);
        c.call(r.hud);
        EXPECT_EQ(Shown(r.hud), c.after);
    }
}

TEST(GameplayUI, TheKickPopupIsTouchedOnlyWhenSetAndKickHidesTheTutorial) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hud->ShowKO();  // no kick popup: nothing to hide, nothing breaks
    // Here the revive popup was hidden before the call and in PanelSwitches it was shown, and it
    // keeps its state both times. The pair shows that ShowKO does not write it at all.
    EXPECT_FALSE(r.hud->revivePopup->activeSelf()) << "the knock-out leaves the revive popup as it was";
    GameObject* kick = w.Create("Kick");
    r.hud->kickPop = kick;
    r.hud->ShowGameplay();
    EXPECT_FALSE(kick->activeSelf());
    kick->SetActive(true);
    r.hud->tutorialPop->SetActive(true);
    r.hud->ShowKick();
    EXPECT_TRUE(kick->activeSelf()) << "the kick switch shows nothing itself, not even its popup";
    EXPECT_FALSE(r.hud->tutorialPop->activeSelf());
}

TEST(GameplayUI, TheFirstPressHidesTheTutorial) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hud->tutorialPop->SetActive(true);
    // Five frames without input come first, so the later hiding can be put down to the press and
    // not to passing time.
    w.Frames(5);
    EXPECT_TRUE(r.hud->tutorialPop->activeSelf());
    auto* input = Runtime::current().module<InputState>();
    // The press is only queued here. It takes effect when a frame runs, which is why one frame is
    // stepped before the check.
    input->QueuePointerDown({270, 500});
    w.Frames(1);
    EXPECT_FALSE(r.hud->tutorialPop->activeSelf());
    r.hud->TapToContinuePop();
    EXPECT_FALSE(r.hud->tapToContinuePop->activeSelf());
}

TEST(GameplayUI, QuickTextsAreUsedInTurn) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    // The index wraps after the three slots: +0, +1 and +2 fill slots 0, 1 and 2, then +3
    // overwrites slot 0 and leaves the index at 1.
    for (int i = 0; i < 4; ++i) r.hud->ShowWorldText_Quick("+" + std::to_string(i), r.hero->transform());
    EXPECT_EQ(r.hud->listOfQuickTexts[0]->text, "+3") << "the fourth reuses the first of three";
    EXPECT_EQ(r.hud->listOfQuickTexts[1]->text, "+1");
    EXPECT_EQ(r.hud->listOfQuickTexts[2]->text, "+2");
    EXPECT_EQ(r.hud->currentQuickTextIndex, 1);
    // Only the static reference is cleared. The HUD object itself lives on, so r.hud can still be
    // read. Slot 1 is the one checked below because it is next in turn and would have received
    // "+9".
    GameplayUI::inst.reset();
    GameplayUI::OnShowWorldText_Quick("+9", r.hero->transform());  // no HUD: nothing happens
    EXPECT_EQ(r.hud->listOfQuickTexts[1]->text, "+1");
}

TEST(GameplayUI, ATextIsPlacedWhereItsTargetShowsOnTheCanvas) {
    for (const bool canvasRect : {true, false}) {
        SCOPED_TRACE(canvasRect ? "a canvas with a rectangle" : "a canvas without one");
        TestWorld w(kAssets);
        RigOptions o;
        o.canvasRect = canvasRect;
        Rig r = MakeRig(w, o);
        GameObject* left = w.Create("Left");
        // The two targets differ only in the sign of x, so the placed texts should be mirror
        // images about the middle of the canvas. The later checks ask for x beyond 10 units on
        // each side and for equal heights within one unit.
        left->transform()->set_position({-2, 1, 2});
        GameObject* right = w.Create("Right");
        right->transform()->set_position({2, 1, 2});
        r.hud->ShowWorldText_Quick("+1", left->transform());
        r.hud->ShowWorldText_Quick("+2", right->transform());
        const Vector2 a = r.hud->listOfQuickTexts[0]->rectTransform()->localPoint();
        const Vector2 b = r.hud->listOfQuickTexts[1]->rectTransform()->localPoint();
        EXPECT_LT(a.x, -10.0f);
        EXPECT_GT(b.x, 10.0f);
        EXPECT_NEAR(a.x, -b.x, 1.0f) << "mirrored targets land mirrored";
        EXPECT_NEAR(a.y, b.y, 1.0f);
        // The world text's pivot lands on the target's screen point.
        r.hud->ShowWorldText("+30", right->transform(), false);
        const Vector3 screen = Camera::main()->WorldToScreenPoint(right->transform()->position());
        const Vector3 pivot = r.hud->worldTxtRect->position();
        EXPECT_NEAR(pivot.x, screen.x, 1.0f);
        EXPECT_NEAR(pivot.y, screen.y, 1.0f);
    }
}

TEST(GameplayUI, OneWorldTextAtATimeAndKnockOutTurnsItRed) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hud->world->controller = "Animators/UIText.json";
    // The controller is assigned after the rig was made, so the animator is rebound to take it up,
    // and a frame runs before the first text is shown.
    r.hud->world->Rebind();
    w.Frames(1);
    r.hud->ShowWorldText("+30", r.hero->transform(), false);
    w.Frames(1);
    // Only one frame after the first text, so this call falls while that one still plays and must
    // change nothing. It asks for the offset on purpose: had it moved the rect, the plain position
    // read below would already be lifted and the later check for 60 more units would fail.
    r.hud->ShowWorldText("+10", r.hero->transform(), true);
    EXPECT_EQ(r.hud->worldText->text, "+30") << "dropped while the first plays";
    const Vector2 plain = r.hud->worldTxtRect->localPoint();
    // A second is long enough for the running text to end. Without this wait the next call would
    // be dropped as well.
    w.Seconds(1.0);
    r.hud->ShowWorldText("K.O.", r.hero->transform(), true);
    EXPECT_EQ(r.hud->worldText->text, "K.O.");
    EXPECT_NEAR(r.hud->worldTxtRect->localPoint().y, plain.y + 60.0f, 1e-3f) << "the offset lifts it";
    w.Seconds(1.0);
    // An ordinary text follows the knock-out to show that the red stays: the call replaces the
    // words and leaves the colour as it was.
    r.hud->ShowWorldText("+1250", r.hero->transform(), false);
    EXPECT_EQ(r.hud->worldText->text, "+1250");
    EXPECT_EQ(r.hud->worldText->color.r, 1.0f);
    EXPECT_EQ(r.hud->worldText->color.g, 0.0f) << "no operation turns it back from red";
}

TEST(GameplayUI, AWinWithoutAMultiplierShowsTheScoreAndStops) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    // A marker that no win would write, so finding it at the end proves that the label was not
    // touched when the multiplier is 1.
    r.hud->finish_multiplier->text = "unchanged";
    r.hud->ShowWin(100, 1.0f, 100, 0);
    // The two waits straddle half a second: the popup is still hidden at 0.45 s and shown by 0.55
    // s. Widening the first or dropping the second would lose the check on the delay.
    w.Seconds(0.45);
    EXPECT_FALSE(r.hud->winPopup->activeSelf());
    w.Seconds(0.1);
    EXPECT_TRUE(r.hud->winPopup->activeSelf());
    EXPECT_FALSE(r.hud->gameplayPopup->activeSelf());
    EXPECT_FALSE(r.hud->joystick->activeSelf());
    w.Seconds(0.5);
    EXPECT_EQ(r.hud->finish_score->text, "100");
    EXPECT_TRUE(r.hud->finish_scoreHolder->activeSelf());
    EXPECT_FALSE(r.hud->finish_multiplier->gameObject()->activeSelf());
    // The multiplied win in the next test is done about 3.5 s after its call. This wait runs to
    // about 4 s, so a count started by mistake would have had time to show.
    w.Seconds(3.0);
    EXPECT_EQ(r.hud->finish_score->text, "100");
    EXPECT_EQ(r.hud->finish_multiplier->text, "unchanged");
}

TEST(GameplayUI, AWinWithAMultiplierCountsUpInAboutFourThirdsOfASecond) {
    TestWorld w(kAssets);
    const std::vector<Color> palette = {Color(1, 0, 0), Color(0, 1, 0)};
    Rig r = MakeRig(w);
    r.hub->listOfMultiplyColors = palette;
    r.hud->finish_anim->controller = "Animators/WinPopup.json";
    r.hud->finish_anim->Rebind();
    // The arguments are the base score, the multiplier, the total and an index into the palette.
    // Here 100 times 2 gives 200, and index 1 picks the green entry, so a green channel of 1 tells
    // it from the red entry at index 0.
    r.hud->ShowWin(100, 2.0f, 200, 1);
    w.Seconds(1.05);
    EXPECT_EQ(r.hud->finish_multiplier->text, "x2");
    EXPECT_TRUE(r.hud->finish_multiplier->gameObject()->activeSelf());
    EXPECT_EQ(r.hud->finish_multiplier->color.g, 1.0f) << "the palette's second colour";
    EXPECT_EQ(r.hud->finish_score->text, "100");
    w.Seconds(1.1);  // the wait before counting
    std::vector<int> shown;
    // Minus one means that the total has not been seen yet. The loop stops at the first frame that
    // shows 200 or after 120 frames, which is two seconds, so a count that never arrives fails the
    // assertion below and does not hang the test.
    double reachedAt = -1;
    const double countStart = Time::timeAsDouble();
    for (int frame = 0; frame < 120 && reachedAt < 0; ++frame) {
        w.Frames(1);
        shown.push_back(std::stoi(r.hud->finish_score->text));
        if (shown.back() == 200) reachedAt = Time::timeAsDouble() - countStart;
    }
    ASSERT_GT(reachedAt, 0.0);
    // Four thirds of a second is 80 frames. The tolerance of 0.1 s is six frames, room for the
    // count to start slightly before or after the moment at which the clock was read.
    EXPECT_NEAR(reachedAt, 4.0 / 3.0, 0.1);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    // The first sampled frame is already above 100, so the count is under way once the wait is
    // over.
    EXPECT_GT(shown.front(), 100);
    w.Frames(2);
    EXPECT_TRUE(r.hud->finish_anim->GetCurrentAnimatorStateInfo(0).IsName("Done")) << "CountCompleted fired";
}

TEST(GameplayUI, TheMultiplierLabelUsesTheShortestNumber) {
    TestWorld w(kAssets);
    Rig r = MakeRig(w);
    r.hud->ShowWin(10, 1.5f, 15, 0);
    w.Seconds(1.05);
    // Together with "x2" for 2.0 above, this fixes the format: decimals appear when the number
    // needs them and no trailing zeros are added. The label is read at 1.05 s, before the score
    // counts up.
    EXPECT_EQ(r.hud->finish_multiplier->text, "x1.5");
}

TEST(RevivePopupBehavior, TheGiveUpButtonComesASecondAfterEachShowing) {
    TestWorld w(kAssets);
    GameObject* popup = w.Create("Revive");
    // The popup is hidden while it is put together, so the behaviour is not enabled, and its timer
    // does not start, before both buttons are set.
    popup->SetActive(false);
    GameObject* play = w.Create("Play", popup->transform());
    GameObject* giveUp = w.Create("GiveUp", popup->transform());
    giveUp->SetActive(false);
    auto* behaviour = popup->AddComponent<RevivePopupBehavior>();
    behaviour->playBtn = play->AddComponent<Button>();
    behaviour->giveUpBtn = giveUp->AddComponent<Button>();
    // Two rounds show that the delay starts afresh with each showing. Within a round, 0.9 s and
    // then 0.2 s more straddle the one-second mark.
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        popup->SetActive(true);
        w.Seconds(0.9);
        EXPECT_FALSE(giveUp->activeSelf());
        w.Seconds(0.2);
        EXPECT_TRUE(giveUp->activeSelf());
        EXPECT_TRUE(play->activeSelf()) << "the play button is the scene's to show";
        popup->SetActive(false);
        // The button is hidden by hand between rounds. Otherwise the first check of the second
        // round would meet the button left over from the first.
        giveUp->SetActive(false);
    }
    popup->SetActive(true);
    w.Seconds(0.5);
    popup->SetActive(false);  // hidden before its second: that showing's button never comes
    w.Seconds(1.0);
    popup->SetActive(true);
    w.Seconds(0.5);
    // Two seconds have passed since the earlier showing began but only half a second since this
    // one. A timer that outlived the hiding would have brought the button by now.
    EXPECT_FALSE(giveUp->activeSelf());
}

}  // namespace
