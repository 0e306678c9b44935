// What the renderer does with each kind of thing it draws, on small scenes built in code and
// looked at through the main camera.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/host/StatusProvider.h"
#include "engine/fx/LineRenderer.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/InputState.h"
#include "engine/platform/Vibration.h"
#include "engine/view/Camera.h"
#include "engine/view/Light.h"
#include "engine/view/Renderer.h"
#include "engine/render/internal/RenderHost.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

using namespace engine;

// Gives a test its own offscreen 540 x 960 session to build a scene in. A test adds a camera and
// objects, takes a picture with Shot and turns world points into picture points with At.
class RenderFeatureTest : public ::testing::Test {
protected:
    // A skip here leaves session null and keeps the test body from running, so the bodies use
    // session unchecked.
    void SetUp() override {
        std::string why;
        session = OpenSession(assets.path(), 540, 960, why);
        if (!session) GTEST_SKIP() << "no GL: " << why;
        session->runtime().log().AddSink(&log);
    }
    // GoogleTest calls this even after SetUp has skipped, hence the null check. The session's log
    // holds a pointer to the fixture's sink, so the sink is taken out while both still exist.
    void TearDown() override {
        if (session) session->runtime().log().RemoveSink(&log);
    }

    // Looks along +Z from z = -10 at a black background; no light, so colours show as authored.
    Camera* AddCamera(Vector3 position = Vector3(0, 0, -10), Vector3 euler = Vector3(0, 0, 0), Color bg = Color::black) {
        GameObject* go = GameObject::Create("Main Camera");
        go->set_tag("MainCamera");
        go->transform()->set_position(position);
        go->transform()->set_eulerAngles(euler);
        auto* c = go->AddComponent<Camera>();
        c->backgroundColor = bg;
        return c;
    }

    // The position is the middle of the mesh, so a box of depth 3 at z = 0 has its near face at z
    // = -1.5; the tests probe that face. The renderer is returned so that a test can go on
    // changing its material between pictures.
    MeshRenderer* AddMesh(const char* mesh, Vector3 position, Vector3 scale, Color color) {
        GameObject* go = GameObject::Create(mesh);
        go->transform()->set_position(position);
        go->transform()->set_localScale(scale);
        go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive(mesh);
        auto* r = go->AddComponent<MeshRenderer>();
        r->material()->color = color;
        return r;
    }

    // Input queued beforehand shows in the picture taken here; the joystick and overlay tests rely
    // on that.
    gl::Picture Shot() { return session->Capture(); }
    // A point that has no place on the screen fails the test but does not stop it: the fallback of
    // (-100, -100) lies outside the picture and spares the caller an empty optional. Call it once
    // the camera stands where the picture is taken from.
    Vector2 At(Vector3 world) {
        auto p = WorldToScreen(world);
        EXPECT_TRUE(p.has_value());
        return p.value_or(Vector2(-100, -100));
    }

    // Members are destroyed in reverse order, so the session goes before the sink and before the
    // directory whose path it was opened with. Keep session last.
    TempDir assets;
    CaptureLogSink log;
    std::unique_ptr<gl::OffscreenSession> session;
};

// "_Transparency" is the share of the surface that shows: 1.0 fully visible.
TEST_F(RenderFeatureTest, TransparencyFadesABodyIntoWhatIsBehindIt) {
    AddCamera();
    MeshRenderer* box = AddMesh("Box", Vector3(0, 0, 0), Vector3(3, 3, 3), Color(1, 0, 0));
    struct Case {
        float transparency;
        float red;
    };
    // Over black, the red that shows equals the share itself: 1 * 0.25 + 0 * 0.75 = 0.25. The same
    // material is changed between pictures, so a value kept from the picture before would fail the
    // next case.
    for (const Case c : {Case{1.0f, 1.0f}, Case{0.5f, 0.5f}, Case{0.25f, 0.25f}, Case{0.0f, 0.0f}}) {
        box->material()->SetFloat("_Transparency", c.transparency);
        const Sample s = Dominant(Shot(), At(Vector3(0, 0, -1.5f)));
        EXPECT_NEAR(s.mean.r, c.red, 0.04f) << "_Transparency " << c.transparency;
        EXPECT_NEAR(s.mean.g, 0.0f, 0.02f) << "_Transparency " << c.transparency;
    }
}

// A mesh made in code and refilled after it was drawn shows its new shape, not the first upload.
TEST_F(RenderFeatureTest, ARefilledMeshIsDrawnAsItIsNow) {
    AddCamera();
    GameObject* go = GameObject::Create("Fan");
    auto mesh = std::make_shared<Mesh>();
    // Refills the same Mesh object, so the pointer held by the MeshFilter does not change and the
    // renderer has to notice the new contents by other means.
    auto fill = [&](float x0) {
        mesh->Clear();
        // A 2 x 2 square facing the camera (-z), left edge at x0.
        mesh->vertices = {{x0, -1, 0}, {x0, 1, 0}, {x0 + 2, 1, 0}, {x0 + 2, -1, 0}};
        // Both triangles run clockwise as the camera sees them: up the left edge, across the top,
        // then back. Turning the order round would turn the computed normals away from the camera.
        mesh->triangles = {0, 1, 2, 0, 2, 3};
        mesh->RecalculateNormals();
    };
    fill(-3.0f);
    go->AddComponent<MeshFilter>()->mesh = mesh;
    go->AddComponent<MeshRenderer>()->material()->color = Color(0, 1, 0);
    // The probes are the middles of the two shapes: a left edge at -3 covers x -3..-1, and one at
    // 1 covers 1..3. The shapes do not overlap, so each probe is green in one picture and black in
    // the other.
    const Vector2 left = At(Vector3(-2, 0, 0));
    const Vector2 right = At(Vector3(2, 0, 0));
    ExpectColours(Shot(), {{"first shape", left, Hue::Green}, {"not yet there", right, Hue::Black}}, "before the refill");
    fill(1.0f);
    ExpectColours(Shot(), {{"moved away", left, Hue::Black}, {"new shape", right, Hue::Green}}, "after the refill");
}

// A hero's blink: every skinned body under it, inactive ones too, gets "_Transparency" on its own
// material instance; another body drawn with the same shared material keeps showing fully.
TEST_F(RenderFeatureTest, SkinnedBodiesBlinkThroughTheirOwnMaterialInstances) {
    AddCamera();
    auto shared = std::make_shared<Material>();
    shared->shader = "Unlit";
    shared->color = Color(1, 0, 0);
    // The piece is given no bone and is expected at the object's own place. Its side of 1.5 puts
    // the near face at z = -0.75, where the probes look.
    auto body = [&](const char* name, Transform* parent, float x) {
        GameObject* go = GameObject::Create(name, parent);
        go->transform()->set_position(Vector3(x, 0, 0));
        auto* skin = go->AddComponent<SkinnedMeshRenderer>();
        skin->set_sharedMaterial(shared);
        SkinnedBone piece;
        piece.size = Vector3(1.5f, 1.5f, 1.5f);
        skin->bones.push_back(piece);
        return skin;
    };
    GameObject* hero = GameObject::Create("Hero");
    body("Torso", hero->transform(), -2.5f);
    GameObject* legs = GameObject::Create("Legs", hero->transform());
    body("Leg", legs->transform(), 0.0f);
    legs->SetActive(false);  // hidden for now, but the blink reaches it
    body("Bystander", nullptr, 2.5f);

    std::vector<SkinnedMeshRenderer*> renderers;
    // The true asks for inactive objects as well. Without it the leg would be missing and the
    // count would be 1; the bystander has no parent, so it is not found either way.
    hero->GetComponentsInChildren(renderers, true);
    ASSERT_EQ(renderers.size(), 2u);
    struct Case {
        float value;
        float heroRed;
    };
    // The legs are still hidden when 0.5 is set and are shown just after, so the leg's picture
    // proves that a value given to an inactive body is kept. At 1.0 they are hidden again, and the
    // leg is not probed.
    for (const Case c : {Case{0.5f, 0.5f}, Case{1.0f, 1.0f}}) {
        for (SkinnedMeshRenderer* r : renderers) r->material()->SetFloat("_Transparency", c.value);
        legs->SetActive(c.value < 1.0f);
        const gl::Picture p = Shot();
        EXPECT_NEAR(Dominant(p, At(Vector3(-2.5f, 0, -0.75f))).mean.r, c.heroRed, 0.04f) << "torso at " << c.value;
        if (c.value < 1.0f) {
            EXPECT_NEAR(Dominant(p, At(Vector3(0, 0, -0.75f))).mean.r, c.heroRed, 0.04f) << "leg at " << c.value;
        }
        EXPECT_NEAR(Dominant(p, At(Vector3(2.5f, 0, -0.75f))).mean.r, 1.0f, 0.04f) << "the bystander keeps the shared look";
    }
    // Asking a renderer for material() must have given it an instance of its own. Had the value
    // landed in the shared material, the bystander would have faded with the hero.
    EXPECT_FALSE(shared->HasFloat("_Transparency"));
}

// "_Progress" is a share of the line's length, so on a line from x = -3 to 3 a value of 0.2 puts
// the glow at -3 + 6 * 0.2 = -1.8. The line's own colour is dark to leave room for the glow to
// stand out.
TEST_F(RenderFeatureTest, ProgressGlowTravelsAlongTheLine) {
    AddCamera();
    GameObject* go = GameObject::Create("Placement Line");
    auto* line = go->AddComponent<LineRenderer>();
    line->SetPositions({Vector3(-3, 0, 0), Vector3(3, 0, 0)});
    line->startWidth = line->endWidth = 0.4f;
    line->startColor = line->endColor = Color(0.1f, 0.1f, 0.45f);
    line->material()->shader = "Unlit";
    for (float progress : {0.2f, 0.5f, 0.8f}) {
        line->material()->SetFloat("_Progress", progress);
        const gl::Picture p = Shot();
        const Vector2 left = At(Vector3(-3, 0, 0)), right = At(Vector3(3, 0, 0));
        // The glow saturates over a few pixels: its centre is the middle of the brightest run.
        const int y = static_cast<int>(left.y);
        // Scans the pixel row through the middle of the line, leaving out two pixels at either end
        // so that the edges do not count. The start value of -1 gives way to the first pixel read.
        float brightest = -1.0f;
        for (int x = static_cast<int>(left.x) + 2; x < static_cast<int>(right.x) - 2; ++x)
            brightest = std::max(brightest, Brightness(p.At(x, y)));
        // Averages the x of the pixels within 0.02 of the brightest, which gives the middle of a
        // flat peak; taking the first brightest pixel would give its left edge.
        float sum = 0.0f;
        int count = 0;
        for (int x = static_cast<int>(left.x) + 2; x < static_cast<int>(right.x) - 2; ++x)
            if (Brightness(p.At(x, y)) >= brightest - 0.02f) {
                sum += static_cast<float>(x);
                ++count;
            }
        const float expected = At(Vector3(-3 + 6 * progress, 0, 0)).x;
        // The max keeps an empty scan from dividing by zero; the mean is then 0 and the check
        // fails in the ordinary way. At about 83 pixels a unit, 8 pixels is roughly a tenth of a
        // unit.
        EXPECT_NEAR(sum / static_cast<float>(std::max(count, 1)), expected, 8.0f) << "_Progress " << progress;
        EXPECT_GT(brightest, Brightness(line->startColor) + 0.3f) << "no glow at _Progress " << progress;
    }
}

TEST_F(RenderFeatureTest, TheSunCastsShadowsOnlyWhenItsLightSaysSo) {
    AddCamera(Vector3(0, 12, 0), Vector3(90, 0, 0));
    AddMesh("Plane", Vector3(0, 0, 0), Vector3(2, 1, 2), Color(0.8f, 0.8f, 0.8f));
    AddMesh("Box", Vector3(0, 1, 0), Vector3(1, 1, 1), Color(0.8f, 0.1f, 0.1f));
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->set_eulerAngles(Vector3(45, 90, 0));  // shining down and towards +x
    auto* light = sun->AddComponent<Light>();
    light->type = LightType::Directional;
    for (bool shadows : {true, false}) {
        // The same light is switched between pictures, so shadows drawn for the first one must not
        // linger in the second.
        light->shadows = shadows;
        const gl::Picture p = Shot();
        const float shaded = Brightness(Dominant(p, At(Vector3(1.4f, 0, 0))).mean);
        const float lit = Brightness(Dominant(p, At(Vector3(-3.0f, 0, 0))).mean);
        // Both limits are relative to the lit side, so the test does not depend on how bright the
        // sun makes the plane.
        if (shadows) EXPECT_LT(shaded, lit * 0.75f) << "no shadow beside the box";
        else EXPECT_GT(shaded, lit * 0.9f) << "a shadow without shadows";  // the highlight moves a little
    }
}

// Meshes that need different parts of the lit shader, drawn in one frame and in either order:
// each shows its own effect and nothing of its neighbours'.
TEST_F(RenderFeatureTest, EachMeshShowsTheLightingItAsksForBesideOthersThatAskOtherwise) {
    // The plain box is the yardstick: the lamp's box and the glowing box share its grey, size and
    // sun, so a difference from it comes from the lamp or from "_Progress".
    AddCamera(Vector3(0, 0, -12));
    GameObject* sun = GameObject::Create("Sun");
    sun->transform()->set_eulerAngles(Vector3(70, 0, 0));  // from high behind the camera: the faces half lit
    sun->AddComponent<Light>()->type = LightType::Directional;
    const Color grey(0.5f, 0.5f, 0.5f);
    MeshRenderer* plain = AddMesh("Box", Vector3(-3, 2, 0), Vector3(1.5f, 1.5f, 1.5f), grey);
    MeshRenderer* nearLamp = AddMesh("Box", Vector3(3, 2, 0), Vector3(1.5f, 1.5f, 1.5f), grey);
    MeshRenderer* glowing = AddMesh("Box", Vector3(-3, -2, 0), Vector3(1.5f, 1.5f, 1.5f), grey);
    MeshRenderer* unlit = AddMesh("Box", Vector3(3, -2, 0), Vector3(1.5f, 1.5f, 1.5f), Color(0.2f, 0.2f, 0.9f));
    unlit->material()->shader = "Unlit";
    glowing->material()->SetFloat("_Progress", 0.5f);  // the glow crosses the middle of the face
    GameObject* lamp = GameObject::Create("Lamp");
    // The lamp is 1.25 in front of its box's near face, within the range of 2.5. The unlit box
    // below has its top at y = -1.25, which is 3.25 away, and the boxes on the left are farther
    // still.
    lamp->transform()->set_position(Vector3(3, 2, -2.0f));
    auto* point = lamp->AddComponent<Light>();
    point->type = LightType::Point;
    point->range = 2.5f;  // reaches the near box only
    point->color = Color(1, 0, 0);
    point->intensity = 2.0f;
    // Half the boxes' depth of 1.5, so adding it to a box's position gives the middle of the face
    // towards the camera.
    const Vector3 face(0, 0, -0.75f);
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "drawn the other way round" : "drawn in order");
        if (reversed)
            for (MeshRenderer* r : {plain, nearLamp, glowing, unlit}) r->sortingOrder = -r->sortingOrder - 1;
        const gl::Picture p = Shot();
        const Color base = Dominant(p, At(plain->transform()->position() + face), 2).mean;
        const Color lampLit = Dominant(p, At(nearLamp->transform()->position() + face), 2).mean;
        const Color glow = Dominant(p, At(glowing->transform()->position() + face), 2).mean;
        const Color flat = Dominant(p, At(unlit->transform()->position() + face), 2).mean;
        // The lamp is pure red, so it may raise red but must leave blue as it is on the plain box;
        // a rise in both would mean that something other than the lamp's colour was added.
        EXPECT_GT(lampLit.r, base.r + 0.15f) << "the point light does not reach the box beside it";
        EXPECT_NEAR(lampLit.b, base.b, 0.05f) << "a red lamp changed the blue";
        EXPECT_GT(Brightness(glow), Brightness(base) * 1.5f) << "no glow where _Progress is";
        EXPECT_NEAR(flat.b, 0.9f, 0.04f) << "the unlit box is shaded";
        EXPECT_NEAR(flat.r, 0.2f, 0.04f) << "the unlit box is shaded";
        EXPECT_LT(base.r, 0.9f) << "the plain box glows";
    }
}

TEST_F(RenderFeatureTest, ParticlesSpritesBonesAndWorldCanvasesShowWhereTheyAre) {
    AddCamera();
    // Particles: a cloud at the upper left.
    GameObject* fx = GameObject::Create("Sparks");
    fx->transform()->set_position(Vector3(-2.5f, 3, 0));
    auto* ps = fx->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    // With no speed and no shape the particles stay at the emitter, so the probe at its position
    // finds them. The long lifetime, and emission being off, hold the number at the 40 emitted by
    // hand, which the statistics check needs.
    ps->main.startSpeed = 0.0f;
    ps->main.startLifetime = 100.0f;
    ps->main.startSize = 1.5f;
    ps->main.startColor = Color(0.1f, 0.9f, 0.1f);
    ps->shape.enabled = false;
    ps->emission.enabled = false;
    ps->Emit(40);
    // A sprite at the upper right.
    GameObject* spriteGo = GameObject::Create("Sprite");
    spriteGo->transform()->set_position(Vector3(2.5f, 3, 0));
    auto* sprite = spriteGo->AddComponent<SpriteRenderer>();
    sprite->color = Color(0.9f, 0.1f, 0.9f);
    sprite->size = Vector2(1.5f, 1.5f);
    // A body of two boxes on two bones, in the middle row.
    GameObject* body = GameObject::Create("Body");
    GameObject* boneA = GameObject::Create("A", body->transform());
    GameObject* boneB = GameObject::Create("B", body->transform());
    boneA->transform()->set_localPosition(Vector3(-2.5f, 0, 0));
    boneB->transform()->set_localPosition(Vector3(2.5f, 0, 0));
    auto* skin = body->AddComponent<SkinnedMeshRenderer>();
    skin->material()->color = Color(0.1f, 0.85f, 0.9f);
    // One renderer draws both boxes, each placed by its own bone. A side of 1.2 puts their near
    // faces at z = -0.6.
    for (GameObject* b : {boneA, boneB}) {
        SkinnedBone piece;
        piece.bone = b->transform();
        piece.size = Vector3(1.2f, 1.2f, 1.2f);
        skin->bones.push_back(piece);
    }
    // A world-space canvas with a yellow image, at the bottom.
    GameObject* canvasGo = GameObject::Create("Sign");
    canvasGo->transform()->set_position(Vector3(0, -3, 0));
    auto* canvasRect = canvasGo->AddComponent<RectTransform>();
    canvasRect->sizeDelta = Vector2(2, 1.5f);
    canvasGo->AddComponent<Canvas>()->renderMode = RenderMode::WorldSpace;
    GameObject* imageGo = GameObject::Create("Face", canvasGo->transform());
    auto* imageRect = imageGo->AddComponent<RectTransform>();
    // Anchors at opposite corners with a zero sizeDelta stretch the image over the whole 2 x 1.5
    // canvas. A world-space canvas is measured in world units, so the sign is 2 units wide around
    // (0, -3, 0).
    imageRect->anchorMin = Vector2(0, 0);
    imageRect->anchorMax = Vector2(1, 1);
    imageRect->sizeDelta = Vector2(0, 0);
    imageGo->AddComponent<Image>()->color = Color(0.95f, 0.85f, 0.1f);

    gl::Picture p = Shot();
    struct Case {
        const char* what;
        Vector3 world;
        Hue hue;
    };
    // The black probe between the bones shows that the body is two separate boxes and not one
    // shape stretched from bone to bone.
    const std::vector<Case> cases = {{"particles", Vector3(-2.5f, 3, 0), Hue::Green},
                                     {"sprite", Vector3(2.5f, 3, 0), Hue::Magenta},
                                     {"bone A", Vector3(-2.5f, 0, -0.6f), Hue::Cyan},
                                     {"bone B", Vector3(2.5f, 0, -0.6f), Hue::Cyan},
                                     {"between the bones", Vector3(0, 0, 0), Hue::Black},
                                     {"world canvas", Vector3(0, -3, 0), Hue::Yellow}};
    for (const Case& c : cases) EXPECT_EQ(Dominant(p, At(c.world)).dominant, c.hue) << c.what;
    EXPECT_EQ(session->renderer().lastStats().particles, 40);

    // The body follows its bones.
    boneB->transform()->set_localPosition(Vector3(0, 0, 0));
    // Only a transform has changed since the first picture, so the box can appear in the middle,
    // which was black before, only if the bones are read again.
    p = Shot();
    EXPECT_EQ(Dominant(p, At(Vector3(0, 0, -0.6f))).dominant, Hue::Cyan) << "moved bone";
    EXPECT_EQ(Dominant(p, At(Vector3(2.5f, 0, -0.6f))).dominant, Hue::Black) << "where the bone was";
}

// The canvas's reference resolution equals the picture's size, so one canvas unit is one pixel and
// the probes can be written straight in canvas coordinates.
TEST_F(RenderFeatureTest, FilledImagesShowOnlyTheirFill) {
    AddCamera();
    GameObject* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<RectTransform>();
    canvasGo->AddComponent<Canvas>()->referenceResolution = Vector2(540, 960);
    GameObject* go = GameObject::Create("Bar", canvasGo->transform());
    auto* rect = go->AddComponent<RectTransform>();
    rect->sizeDelta = Vector2(400, 400);  // centred: x 70..470, y 280..680
    auto* image = go->AddComponent<Image>();
    image->color = Color(1, 1, 1);
    image->type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        float amount;
        Vector2 filled, empty;
    };
    // Each case has one probe on either side of the fill's edge. Half from the left fills x
    // 70..270, so 170 is white and 370 black; a quarter from the bottom fills y 280..380, so 300
    // is white and 480 black.
    const std::vector<Case> cases = {
        {FillMethod::Horizontal, 0, 0.5f, {170, 480}, {370, 480}},
        {FillMethod::Horizontal, 1, 0.5f, {370, 480}, {170, 480}},
        {FillMethod::Vertical, 0, 0.25f, {270, 300}, {270, 480}},
        {FillMethod::Radial360, 2, 0.25f, {370, 580}, {170, 580}},  // top-right quarter
        {FillMethod::Radial360, 0, 0.5f, {170, 380}, {370, 380}},   // left half, clockwise from the bottom
    };
    // One image is refilled for all cases, so a shape left over from the case before would show at
    // the wrong probe.
    for (const Case& c : cases) {
        image->fillMethod = c.method;
        image->fillOrigin = c.origin;
        image->set_fillAmount(c.amount);
        const gl::Picture p = Shot();
        const std::string what = "method " + std::to_string(static_cast<int>(c.method)) + " from " + std::to_string(c.origin);
        EXPECT_EQ(Dominant(p, c.filled).dominant, Hue::White) << what;
        EXPECT_EQ(Dominant(p, c.empty).dominant, Hue::Black) << what;
    }
}

// The floating joystick is plain UI images: the picture shows its ring where the finger went
// down and its knob under the finger, and nothing once it is let go.
TEST_F(RenderFeatureTest, TheJoystickShowsWhereTheFingerIsHeld) {
    AddCamera();
    GameObject::Create("EventSystem")->AddComponent<EventSystem>();
    GameObject* canvasGo = GameObject::Create("HUD");
    canvasGo->AddComponent<RectTransform>();
    canvasGo->AddComponent<Canvas>()->referenceResolution = Vector2(540, 960);
    GameObject* areaGo = GameObject::Create("Joystick", canvasGo->transform());
    auto* area = areaGo->AddComponent<RectTransform>();
    // The area covers the lower half of the screen, y 0..480, so the press at (200, 300) falls
    // inside it. Its image has zero alpha: it adds nothing to the picture but gives the pointer
    // something to hit.
    area->anchorMin = Vector2(0, 0);
    area->anchorMax = Vector2(1, 0.5f);
    area->sizeDelta = Vector2(0, 0);
    areaGo->AddComponent<Image>()->color = Color(0, 0, 0, 0);
    auto* stick = areaGo->AddComponent<FloatingJoystick>();
    // The discs are no raycast targets, so they cannot take the press meant for the area they are
    // drawn over.
    auto disc = [](const char* name, Transform* parent, float size, Color color) {
        GameObject* go = GameObject::Create(name, parent);
        go->AddComponent<RectTransform>()->sizeDelta = Vector2(size, size);
        auto* img = go->AddComponent<Image>();
        img->color = color;
        img->raycastTarget = false;
        return go->GetComponent<RectTransform>();
    };
    stick->background = disc("Ring", areaGo->transform(), 160, Color(0.9f, 0.1f, 0.9f));
    // The knob is a child of the ring: it comes along when the ring is placed under the finger,
    // and it is drawn on top.
    stick->handle = disc("Knob", stick->background->transform(), 50, Color(0.1f, 0.9f, 0.1f));
    auto& input = *session->runtime().module<InputState>();
    session->AdvanceFrames(1);
    EXPECT_EQ(Dominant(Shot(), {200, 300}).dominant, Hue::Black) << "hidden before a touch";

    // The ring's radius is 80 and the knob's 25, so 60 pixels to the right of the finger is still
    // on the ring but clear of the knob.
    input.QueuePointerDown({200, 300});
    gl::Picture p = Shot();
    EXPECT_EQ(Dominant(p, {200, 300}).dominant, Hue::Green) << "the knob under the finger";
    EXPECT_EQ(Dominant(p, {260, 300}).dominant, Hue::Magenta) << "the ring round it";
    // The finger moves 50, so the knob covers x 225..275 and uncovers the ring's middle at 200.
    // The reading is the offset over the ring's radius: 50 / 80 = 0.625.
    input.QueuePointerMove({250, 300});
    p = Shot();
    EXPECT_EQ(Dominant(p, {250, 300}).dominant, Hue::Green) << "the knob follows";
    EXPECT_EQ(Dominant(p, {200, 300}).dominant, Hue::Magenta) << "the ring stays where the finger went down";
    EXPECT_NEAR(stick->Horizontal(), 50.0f / 80.0f, 1e-3f);
    input.QueuePointerUp({250, 300});
    p = Shot();
    EXPECT_EQ(Dominant(p, {200, 300}).dominant, Hue::Black) << "gone when let go";
    EXPECT_EQ(Dominant(p, {250, 300}).dominant, Hue::Black);
}

TEST_F(RenderFeatureTest, DebugOverlayTogglesWithF3AndBackquote) {
    AddCamera(Vector3(0, 0, -10), Vector3(0, 0, 0), Color(1, 1, 1));
    auto& input = *session->runtime().module<InputState>();
    // Six pixels in from the top left of the picture, since y counts upwards to 960. The
    // background is white so that the overlay's panel darkens it to gray.
    const Vector2 corner(6, 954);
    struct Case {
        KeyCode key;
        bool shown;
    };
    EXPECT_EQ(Dominant(Shot(), corner, 2).dominant, Hue::White);
    // The state carries over from case to case: each key opens the overlay and then closes it
    // again, starting from hidden. Reordering the cases changes what they should expect.
    for (const Case c : {Case{KeyCode::F3, true}, Case{KeyCode::F3, false}, Case{KeyCode::Backquote, true}, Case{KeyCode::Backquote, false}}) {
        input.QueueKey(c.key, true);
        const gl::Picture p = Shot();
        // The release gets a frame of its own, so that the next press of the same key counts as a
        // new one and not as the key still being held.
        input.QueueKey(c.key, false);
        session->AdvanceFrames(1);
        EXPECT_EQ(session->renderer().overlayVisible, c.shown);
        EXPECT_EQ(Dominant(p, corner, 2).dominant, c.shown ? Hue::Gray : Hue::White) << KeyCodeName(c.key) << " -> " << c.shown;
    }
}

TEST_F(RenderFeatureTest, VibrationShakesThePictureForAboutItsLength) {
    AddCamera();
    gl::RenderModule& r = session->renderer();
    EXPECT_EQ(r.shakeOffset(), Vector2(0, 0));
    Vibration::Vibrate(200);
    float largest = 0.0f;
    // Six frames make 0.1 s, so a frame lasts 1/60 s. The largest offset is kept because a single
    // frame may happen to lie near zero in the middle of a shake.
    for (int i = 0; i < 6; ++i) {  // 0.1 s
        session->AdvanceFrames(1);
        largest = std::max(largest, r.shakeOffset().magnitude());
    }
    EXPECT_GT(largest, 1.0f) << "no shake while vibrating";
    EXPECT_LE(largest, 6.0f) << "more than a few pixels";
    // Eighteen frames in all make 0.3 s, well past the 200 ms asked for. The offset must then be
    // exactly zero, or the picture would stay shifted.
    session->AdvanceFrames(12);  // past 0.2 s
    EXPECT_EQ(r.shakeOffset(), Vector2(0, 0));
}

TEST_F(RenderFeatureTest, AnUnknownTextureIsReportedOnceAndDrawsPlain) {
    AddCamera();
    MeshRenderer* box = AddMesh("Box", Vector3(0, 0, 0), Vector3(3, 3, 3), Color(0, 0, 1));
    box->material()->shader = "Unlit";
    box->material()->mainTexture = "NoSuchPicture";
    // The first picture meets the missing texture; the second meets it again and must not repeat
    // the warning.
    Shot();
    const gl::Picture p = Shot();
    EXPECT_EQ(Dominant(p, At(Vector3(0, 0, -1.5f))).dominant, Hue::Blue);
    size_t reports = 0;
    // Counts just the warnings that name this texture, so other log entries do not disturb the
    // result.
    for (auto& e : log.entries)
        if (e.type == LogType::Warning && e.message.find("NoSuchPicture") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1u);
}

TEST_F(RenderFeatureTest, ImagesDrawTextureFilesTheRightWayUpAndKeepTheirShape) {
    AddCamera();
    // 4x2 pixels: red on the left, blue on the right; the top row is brighter.
    gl::Picture file;
    file.width = 4;
    file.height = 2;
    // Pixels are appended row by row with y = 0 first. Row 0 is the bottom of the picture, so the
    // brighter y = 1 is the top.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t v = y == 1 ? 255 : 150;
            // The casts keep both arms of each choice a uint8_t. With a plain 0 the result would
            // be an int, which the braces refuse to narrow.
            const uint8_t px[4] = {x < 2 ? v : uint8_t(0), 0, x < 2 ? uint8_t(0) : v, 255};
            file.rgba.insert(file.rgba.end(), px, px + 4);
        }
    std::filesystem::create_directories(assets.path() + "/Textures");
    // The file is written before the first picture is taken, and the image then refers to it by
    // its bare name, without folder or extension.
    std::string error;
    ASSERT_TRUE(gl::WritePng(file, assets.path() + "/Textures/Duo.png", error)) << error;

    GameObject* canvasGo = GameObject::Create("Canvas");
    canvasGo->AddComponent<RectTransform>();
    canvasGo->AddComponent<Canvas>()->referenceResolution = Vector2(540, 960);
    GameObject* go = GameObject::Create("Picture", canvasGo->transform());
    go->AddComponent<RectTransform>()->sizeDelta = Vector2(400, 400);  // x 70..470, y 280..680
    auto* image = go->AddComponent<Image>();
    image->sprite = "Duo";
    image->preserveAspect = true;  // 400x200, centred: y 380..580
    const gl::Picture p = Shot();
    // Each texel becomes 100 x 100 pixels: red covers x 70..270, blue 270..470, the dark row y
    // 380..480 and the bright row 480..580. The probes sit far enough from the borders not to be
    // touched by blending between colours.
    EXPECT_EQ(Dominant(p, Vector2(170, 530)).dominant, Hue::Red) << "top left";
    EXPECT_EQ(Dominant(p, Vector2(370, 530)).dominant, Hue::Blue) << "top right";
    EXPECT_GT(Brightness(Dominant(p, Vector2(170, 530)).mean), Brightness(Dominant(p, Vector2(170, 430)).mean))
        << "the picture is upside down";
    // Both points are inside the 400 x 400 rect but outside the fitted y 380..580, so a stretched
    // picture would colour them.
    EXPECT_EQ(Dominant(p, Vector2(270, 320)).dominant, Hue::Black) << "preserveAspect left the square filled";
    EXPECT_EQ(Dominant(p, Vector2(270, 640)).dominant, Hue::Black) << "preserveAspect left the square filled";
}

TEST_F(RenderFeatureTest, OverlayShowsTheGamesStatusText) {
    AddCamera();
    struct Case {
        const char* what;
        StatusProvider provider;
        std::vector<std::string> lines;
    };
    // A provider's text is split at its newlines into separate lines. One that throws must not
    // take the overlay down: its message takes the place of the status. A null provider adds
    // nothing.
    const std::vector<Case> cases = {
        {"two lines", [] { return std::string("level 3\nphase planning"); }, {"level 3", "phase planning"}},
        {"a provider that throws", []() -> std::string { throw std::runtime_error("boom"); }, {"(status unavailable: boom)"}},
        {"none", nullptr, {}},
    };
    for (const Case& c : cases) {
        SetStatusProvider(c.provider);
        const auto lines = session->renderer().OverlayLines();
        for (const auto& want : c.lines)
            EXPECT_NE(std::find(lines.begin(), lines.end(), want), lines.end()) << c.what << ": no line '" << want << "'";
        // The total is checked as well, so that an extra or an empty line is caught too; two
        // status lines make 4 + 2 = 6.
        EXPECT_EQ(lines.size(), 4 + c.lines.size()) << c.what;  // frame, objects, scene, GL renderer
    }
    // The provider is set through a free function and not on the session, so it is cleared here
    // whatever the last case was.
    SetStatusProvider(nullptr);
}

// A round primitive that covers few pixels is drawn with its coarse mesh, chosen again every frame
// from where it is now; it still shows where it stands.
TEST_F(RenderFeatureTest, SmallRoundBodiesDrawCoarseAndTurnFullAsTheyComeNear) {
    AddCamera();
    MeshRenderer* ball = AddMesh("Sphere", Vector3(0, 0, 0), Vector3::one * 0.3f, Color(0.9f, 0.1f, 0.1f));
    // Three indices make a triangle. The expected counts come from the meshes themselves, so
    // remodelling the sphere does not break the test.
    const int full = static_cast<int>(Mesh::Primitive("Sphere")->triangles.size() / 3);
    const int low = static_cast<int>(Mesh::LowDetail(Mesh::Primitive("Sphere"))->triangles.size() / 3);
    struct Case {
        const char* what;
        Vector3 position;
        float scale;
        int triangles;
    };
    // At 10 units the camera shows about 83 pixels a unit across this 960-pixel-high screen.
    const std::vector<Case> cases = {{"small and far: coarse", Vector3(0, 0, 0), 0.3f, low},
                                     {"large: full", Vector3(0, 0, 0), 1.0f, full},
                                     {"small, moved near the camera: full", Vector3(0, 0, -8.5f), 0.3f, full},
                                     {"small and far again: coarse", Vector3(1, 0, 0), 0.3f, low}};
    for (const Case& c : cases) {
        ball->transform()->set_position(c.position);
        ball->transform()->set_localScale(Vector3::one * c.scale);
        const gl::Picture p = Shot();
        // The ball is the only thing drawn, so the frame's total is the count of the mesh that was
        // chosen.
        EXPECT_EQ(session->renderer().lastStats().triangles, c.triangles) << c.what;
        EXPECT_EQ(Dominant(p, At(c.position), 2).dominant, Hue::Red) << c.what;
    }
    // Nothing else has a coarse mesh, however small.
    ball->GetComponent<MeshFilter>()->mesh = Mesh::Primitive("Box");
    Shot();
    // The object still has the scale of 0.3 from the last case, at which the sphere was coarse;
    // the box keeps its 6 faces of 2 triangles.
    EXPECT_EQ(session->renderer().lastStats().triangles, 12);
}

}  // namespace
}  // namespace zorvan::test::render
