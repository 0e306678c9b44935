/*
 * Runs an Animator over UI properties and checks the values it writes to a label's colour,
 * anchored position and scale. PopLabel writes the controller file, builds a UiWorld over that
 * folder and sets a fixed frame time, so a test can count frames to reach a known moment of the
 * clip. The other tests cover a target without the animated component and a controller whose
 * property name is not known.
 */
#include "engine/animation/Animator.h"
#include "engine/animation/AnimatorController.h"
#include "engine/scene/AssetDatabase.h"
#include "tests/engine/ui/UiTestWorld.h"

namespace zorvan::test::ui {
namespace {

using namespace engine;

// A label that pops: "Play" grows it, lifts it 60 units and fades it out over half a second,
// then goes back to "Idle", which animates nothing.
const char* kPop = R"({"layers": [{"name": "Base", "defaultState": "Idle",
  "states": [{"name": "Idle", "length": 1, "loop": true},
             {"name": "Play", "clip": {"length": 0.5, "curves": [
               {"path": "", "property": "localScale.x", "keys": [[0, 1], [0.25, 1.5], [0.5, 1]]},
               {"path": "", "property": "color.a", "keys": [[0, 1], [0.5, 0]]},
               {"path": "", "property": "anchoredPosition.y", "keys": [[0, 0], [0.5, 60]]}]}}],
  "transitions": [{"from": "Play", "to": "Idle", "exitTime": 1}]}]})";

// Members are destroyed in reverse order, so the world goes before the folder it was given.
struct PopLabel {
    TempDir assets;
    std::unique_ptr<UiWorld> ui;
    Text* label = nullptr;
    RectTransform* rect = nullptr;
    Animator* anim = nullptr;

    PopLabel() {
        assets.Write("Animators/Pop.json", kPop);
        ui = std::make_unique<UiWorld>(assets.path());
        Canvas* canvas = ui->AddCanvas("HUD");
        GameObject* go = ui->w.Create("WorldText", canvas->transform());
        rect = go->AddComponent<RectTransform>();
        rect->anchoredPosition = {10, 20};
        label = go->AddComponent<Text>();
        anim = go->AddComponent<Animator>();
        anim->controller = "Animators/Pop.json";
        // At 0.05 a frame, the half-second clip takes ten frames.
        ui->w.rt().clock().frameTime = 0.05;
        ui->w.Frames(1);
    }
};

TEST(AnimatedUi, APlayStateAnimatesColourPositionAndScaleOfALabel) {
    PopLabel p;
    EXPECT_FLOAT_EQ(p.label->color.a, 1.0f);
    // Code colours it red; the animation only fades it, so red it stays.
    p.label->color = Color(1, 0, 0, 1);
    p.anim->Play("Play");
    // Five frames reach 0.25 s, the middle of the clip: alpha is half of 1, y is half of 60 and
    // the scale is on its 1.5 key. The curve replaces the resting y of 20 rather than adding to
    // it, so 30 is expected, not 50.
    p.ui->w.Frames(5);  // a quarter second in
    EXPECT_TRUE(p.anim->GetCurrentAnimatorStateInfo(0).IsName("Play"));
    EXPECT_NEAR(p.label->color.a, 0.5f, 1e-3f);
    EXPECT_NEAR(p.rect->anchoredPosition.y, 30.0f, 1e-3f);
    EXPECT_NEAR(p.rect->anchoredPosition.x, 10.0f, 1e-6f) << "x is not animated";
    EXPECT_NEAR(p.label->transform()->localScale().x, 1.5f, 1e-3f);
    EXPECT_EQ(p.label->color.r, 1.0f);
    EXPECT_EQ(p.label->color.g, 0.0f);
    const Rect r = ScreenRect(p.rect);
    EXPECT_NEAR(r.center().y, 480.0f + 30.0f, 0.01f) << "the layout sees the animated position";

    // Fifteen frames make 0.75 s, beyond the 0.5 s at which Play exits. Idle drives nothing, so y
    // returns to its own 20, not to the first or last key.
    p.ui->w.Frames(10);  // past the end: back in Idle, at rest again
    EXPECT_TRUE(p.anim->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    EXPECT_FLOAT_EQ(p.label->color.a, 1.0f);
    EXPECT_FLOAT_EQ(p.rect->anchoredPosition.y, 20.0f);
    EXPECT_EQ(p.label->color.r, 1.0f) << "still red";
}

TEST(AnimatedUi, AnObjectWithoutTheAnimatedComponentIsSaidOnceAndSkipped) {
    TempDir assets;
    assets.Write("Animators/Pop.json", kPop);
    UiWorld ui(assets.path());
    GameObject* go = ui.w.Create("Plain");
    auto* anim = go->AddComponent<Animator>();
    anim->controller = "Animators/Pop.json";
    anim->Play("Play");
    ui.w.Frames(10);
    size_t lines = 0;
    // The clip ran over several frames, so a count of one shows the message is not repeated on
    // each of them.
    for (const std::string& m : ui.w.log.Messages()) lines += m.find("has the \"color.a\"") != std::string::npos;
    EXPECT_EQ(lines, 1u);
    // The frame time is not set in this test, so it asks only that the scale has left 1, not for
    // an exact value.
    EXPECT_NE(go->transform()->localScale().x, 1.0f) << "what it does have still animates";
}

TEST(AnimatedUi, AnUnknownPropertyNamesTheOnesThereAre) {
    TempDir assets;
    assets.Write("Animators/Bad.json", R"({"layers": [{"name": "Base", "defaultState": "Play", "states": [{"name": "Play", "clip": {"length": 1,
      "curves": [{"path": "", "property": "colour.a", "keys": [[0, 1]]}]}}]}]})");
    UiWorld ui(assets.path());
    ContentErrors errors;
    // Reading the controller directly gives access to the error list; a bad property yields no
    // controller at all.
    EXPECT_EQ(ReadAnimatorController(*ui.w.rt().module<AssetDatabase>(), "Animators/Bad.json", errors), nullptr);
    // Stops the test on a wrong count, because errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
    EXPECT_NE(errors[0].message.find("unknown property \"colour.a\""), std::string::npos) << errors[0].message;
    // The misspelt name does not contain this text, so a match has to come from the list of known
    // properties.
    EXPECT_NE(errors[0].message.find("color.a"), std::string::npos) << errors[0].message;
    EXPECT_NE(errors[0].message.find("anchoredPosition.y"), std::string::npos) << errors[0].message;
}

}  // namespace
}  // namespace zorvan::test::ui
