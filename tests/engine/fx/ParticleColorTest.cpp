// A particle system's start colour setting: read from files in each of its modes and picked for
// each particle as it is born.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/scene/SceneManager.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// In files the time of a key comes first and the colour after it: red at 0, blue at 1. SetKeys in
// the tests below takes the colour first.
const std::string kRedToBlue = R"({"colors": [[0, 1, 0, 0], [1, 0, 0, 1]]})";

// The colour is put into the scene as raw JSON, so a text value has to bring its own quotes. With
// no play on wake and a rate of zero, the particles that exist are those a test emits itself.
std::string SceneWith(const std::string& startColor) {
    return R"({"objects": [{"name": "Spray", "components": [{"type": "ParticleSystem", "main": {"playOnAwake": false,
        "startSpeed": 1, "startColor": )" +
           startColor + R"(}, "emission": {"rateOverTime": 0}, "shape": {"shapeType": "Sphere"}}]}]})";
}

// Each channel is compared by itself and the two ends may come in either order. From red to blue,
// for example, red falls from 1 to 0 while blue rises. The small margin absorbs float rounding.
bool Within(const Color& c, const Color& lo, const Color& hi) {
    constexpr float e = 1e-5f;
    auto in = [](float v, float a, float b) { return v >= std::min(a, b) - e && v <= std::max(a, b) + e; };
    return in(c.r, lo.r, hi.r) && in(c.g, lo.g, hi.g) && in(c.b, lo.b, hi.b) && in(c.a, lo.a, hi.a);
}

// The colour range checks that no particle strays from its setting, and the varies flag checks
// that the random modes really differ between particles. Without the second check, a random mode
// that gave one fixed colour would pass.
TEST(ParticleColor, EachModeGivesItsParticlesTheirColours) {
    struct Case {
        const char* what;
        std::string json;
        ParticleSystemGradientMode mode;
        Color lo, hi;         // every particle's colour lies between these
        bool varies;          // and they are not all the same
    };
    const std::vector<Case> cases = {
        {"a plain colour", "[1, 0.5, 0]", ParticleSystemGradientMode::Color, Color(1, 0.5f, 0), Color(1, 0.5f, 0), false},
        {"a plain colour in hex", "\"#00FF00\"", ParticleSystemGradientMode::Color, Color::green, Color::green, false},
        {"two colours", R"({"mode": "TwoColors", "colorMin": [1, 0, 0], "colorMax": [1, 1, 0]})",
         ParticleSystemGradientMode::TwoColors, Color(1, 0, 0), Color(1, 1, 0), true},
        {"a random point of a gradient", R"({"mode": "RandomColor", "gradient": )" + kRedToBlue + "}",
         ParticleSystemGradientMode::RandomColor, Color(1, 0, 0), Color(0, 0, 1), true},
        {"a gradient at the start of the cycle", R"({"mode": "Gradient", "gradient": )" + kRedToBlue + "}",
         ParticleSystemGradientMode::Gradient, Color(1, 0, 0), Color(1, 0, 0), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir assets;
        assets.Write("Scenes/Spray.json", SceneWith(c.json));
        TestWorld w(assets.path());
        ASSERT_TRUE(w.Load("Scenes/Spray.json"));
        auto* ps = GameObject::Find("Spray")->GetComponent<ParticleSystem>();
        EXPECT_EQ(ps->main.startColor.mode, c.mode);
        // The system has not been started, so it stands at the beginning of its cycle. That is why
        // the Gradient case expects pure red for all 40 particles, while RandomColor may give any
        // point between red and blue.
        ps->Emit(40);
        std::vector<Particle> born;
        ps->GetParticles(born);
        ASSERT_EQ(born.size(), 40u);
        std::set<float> reds, greens, blues;
        for (const Particle& p : born) {
            EXPECT_TRUE(Within(p.startColor, c.lo, c.hi)) << p.startColor.r << " " << p.startColor.g << " " << p.startColor.b;
            reds.insert(p.startColor.r);
            greens.insert(p.startColor.g);
            blues.insert(p.startColor.b);
        }
        // Each set holds at least one value, so a sum of 3 means that all particles share one red,
        // one green and one blue. Any variation makes it larger: with the two colours just green
        // differs, and that is enough. Alpha is not counted.
        EXPECT_EQ(reds.size() + greens.size() + blues.size() > 3, c.varies);
    }
}

TEST(ParticleColor, AGradientFollowsTheCycle) {
    TestWorld w;
    auto* ps = w.Create("Graded")->AddComponent<ParticleSystem>();
    ps->main.duration = 2.0f;
    // The lifetime is longer than the second that is run, and the zero rate keeps the system from
    // adding particles, so the list read back holds just the one emitted by hand.
    ps->main.startLifetime = 10.0f;
    ps->emission.rateOverTime = 0;
    ps->main.startColor.mode = ParticleSystemGradientMode::Gradient;
    ps->main.startColor.gradient.SetKeys({{Color::red, 0}, {Color::blue, 1}}, {});
    ps->Play();
    // Half of the cycle gives half red and half blue. One frame more or less shifts the cycle by
    // 1/60 of a second out of 2, about 0.008, which the tolerance of 0.02 allows.
    w.Seconds(1.0);  // halfway through its 2 s cycle
    ps->Emit(1);
    std::vector<Particle> out;
    ps->GetParticles(out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NEAR(out[0].startColor.r, 0.5f, 0.02f);
    EXPECT_NEAR(out[0].startColor.b, 0.5f, 0.02f);
}

TEST(ParticleColor, PlainColoursAndGradientsDrawNothingRandom) {
    // Seeded alike, a plain colour and a gradient leave the same births: neither draws, so the
    // random sequence of shipped effects does not move. A random mode does draw, and shifts them.
    MinMaxGradient fade;
    fade.mode = ParticleSystemGradientMode::Gradient;
    fade.gradient.SetKeys({{Color::red, 0}, {Color::blue, 1}}, {});
    // Every call builds a new world with the same seed, so two calls differ just by the colour
    // setting, and any difference in positions comes from the random numbers that setting used up.
    auto births = [](const MinMaxGradient& colour) {
        TestWorld w(std::string(), 7);
        ParticleSystem* ps = w.Create("P")->AddComponent<ParticleSystem>();
        // Stopping with a clear first means the particles read back are the ten emitted below and
        // no earlier ones.
        ps->Stop(false, ParticleSystemStopBehavior::StopEmittingAndClear);
        // Births on a sphere take random positions, which makes a shift in the random sequence
        // visible in the positions.
        ps->shape.shapeType = ParticleSystemShapeType::Sphere;
        ps->main.startColor = colour;
        ps->Emit(10);
        std::vector<Particle> out;
        ps->GetParticles(out);
        return out;
    };
    MinMaxGradient two;
    // The two colours are left at their defaults; the mode alone makes the system draw a random
    // number for each birth.
    two.mode = ParticleSystemGradientMode::TwoColors;
    const std::vector<Particle> pa = births(Color::red), pb = births(fade), pc = births(two);
    ASSERT_EQ(pa.size(), 10u);
    ASSERT_EQ(pb.size(), 10u);
    ASSERT_EQ(pc.size(), 10u);
    // Positions must match exactly, since the same random numbers go through the same arithmetic.
    for (size_t i = 0; i < pa.size(); ++i) EXPECT_EQ(pa[i].position, pb[i].position) << i;
    // Within a birth the position is drawn before the colour, so the first position is equal in
    // all modes and the second is the first that can differ. Drawing the colour earlier would
    // break this check.
    EXPECT_EQ(pa[0].position, pc[0].position) << "the first birth comes before any colour is drawn";
    EXPECT_NE(pa[1].position, pc[1].position) << "the second birth comes after the first colour was drawn";
}

// One file has a known mode with an unknown key, the other an unknown mode. Each is loaded in its
// own world and must fail with at least one error; the text of the errors is not checked here.
TEST(ParticleColor, FilesRefuseUnknownKeysAndModes) {
    TempDir assets;
    assets.Write("Scenes/Bad.json", SceneWith(R"({"mode": "TwoColors", "tint": [1, 0, 0]})"));
    assets.Write("Scenes/BadMode.json", SceneWith(R"({"mode": "Rainbow"})"));
    for (const char* scene : {"Scenes/Bad.json", "Scenes/BadMode.json"}) {
        TestWorld w(assets.path());
        ContentErrors errors;
        EXPECT_FALSE(w.rt().module<SceneLoader>()->LoadNowByPath(scene, &errors)) << scene;
        EXPECT_FALSE(errors.empty()) << scene;
    }
}

}  // namespace
