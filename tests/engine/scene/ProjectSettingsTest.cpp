/*
 * Loads small ProjectSettings.json texts and checks the layer collision masks or errors that come
 * out. Load writes the text to a temporary folder and runs LoadProjectSettings on it, and Touch
 * reads single bits of the resulting masks. One table holds valid rules with the pairs they must
 * separate or leave alone; the other holds faulty rules with the place and wording of the error.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/ProjectSettings.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/internal/ProjectFiles.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TempDir;

namespace {

// Row a, bit b, with both in 0..31. The shift binds tighter than &, so Touch(s, 8, 9) moves bit 9
// of row 8 down to bit 0 and tests it.
bool Touch(const ProjectSettings& s, int a, int b) { return (s.layerCollisionMask[static_cast<size_t>(a)] >> b & 1u) != 0; }

struct Loaded {
    ProjectSettings settings;
    ContentErrors errors;
    bool ok = false;
};

Loaded Load(const std::string& json) {
    TempDir dir;
    dir.Write("ProjectSettings.json", json);
    AssetDatabase assets(dir.path());
    Loaded l;
    l.ok = LoadProjectSettings(assets, l.settings, nullptr, l.errors);
    return l;
}

// Layers the pairs below name: 8 Shots, 9 Walls, 10 Props, 11 Ghosts; 12..31 stay unnamed but for 20.
const char* kLayers = R"("layers": {"8": "Shots", "9": "Walls", "10": "Props", "11": "Ghosts", "20": "Sensors"})";

TEST(ProjectSettingsTest, LayerPairsByNameWhereverTheLayersAreListed) {
    struct Case {
        const char* what;
        std::string json;
        std::vector<std::pair<int, int>> apart;     // pairs that never touch (both orders checked)
        std::vector<std::pair<int, int>> together;  // pairs that still do
    };
    const std::string layers = kLayers;
    // In the first case the pairs come before the layers they name, so names cannot be resolved in
    // reading order. Numbers also reach unnamed layers such as 30 and 31. A collidesOnlyWith list
    // cuts its layer off from every layer not listed, itself included, but leaves pairs without
    // that layer alone, such as 9 and 10. Where both rules name a pair, as with 20 and 8, the
    // ignore rule wins.
    const std::vector<Case> cases = {
        {"names, layers after the pairs", R"({"ignoreLayerCollisions": [["Shots", "Walls"]], )" + layers + "}", {{8, 9}},
         {{8, 10}, {9, 9}, {8, 8}}},
        {"names, layers first", "{" + layers + R"(, "ignoreLayerCollisions": [["Ghosts", "Ghosts"], ["Default", "Props"]]})",
         {{11, 11}, {0, 10}}, {{11, 8}, {0, 0}}},
        {"numbers, the older form", "{" + layers + R"(, "ignoreLayerCollisions": [[8, 9], [30, 31]]})", {{8, 9}, {30, 31}},
         {{8, 10}, {30, 30}}},
        {"a layer that touches only some", "{" + layers + R"(, "collidesOnlyWith": {"Sensors": ["Shots", "Sensors"]}})",
         {{20, 0}, {20, 9}, {20, 31}, {20, 3}}, {{20, 8}, {20, 20}, {9, 10}}},
        {"a layer that touches nothing", "{" + layers + R"(, "collidesOnlyWith": {"Ghosts": []}})", {{11, 11}, {11, 0}, {11, 31}},
         {{8, 9}}},
        {"both rules together", "{" + layers + R"(, "collidesOnlyWith": {"Sensors": ["Shots"]}, "ignoreLayerCollisions": [["Shots", "Sensors"]]})",
         {{20, 8}, {20, 9}}, {{8, 9}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Loaded l = Load(c.json);
        ASSERT_TRUE(l.ok) << (l.errors.empty() ? "" : l.errors[0].ToString());
        for (auto [a, b] : c.apart) {
            // The two orders are separate bits in separate rows, so a rule applied to one side
            // only would be caught here.
            EXPECT_FALSE(Touch(l.settings, a, b)) << a << " " << b;
            EXPECT_FALSE(Touch(l.settings, b, a)) << b << " " << a;
        }
        for (auto [a, b] : c.together) {
            EXPECT_TRUE(Touch(l.settings, a, b)) << a << " " << b;
            EXPECT_TRUE(Touch(l.settings, b, a)) << b << " " << a;
        }
    }
}

TEST(ProjectSettingsTest, FaultyLayerPairsNameTheEntry) {
    struct Case {
        std::string rules;
        const char* path;
        const char* message;
    };
    // The path leads through keys and zero-based indexes to the faulty value:
    // /ignoreLayerCollisions/0/1 is the second member of the first pair. Where the shape is wrong,
    // as with a pair of one, it stops at the container.
    const std::vector<Case> cases = {
        {R"("ignoreLayerCollisions": [["Shots", "Lava"]])", "/ignoreLayerCollisions/0/1", "unknown layer \"Lava\""},
        {R"("ignoreLayerCollisions": [["Shots"]])", "/ignoreLayerCollisions/0", "expected a pair [a, b] of layer names"},
        {R"("ignoreLayerCollisions": [["Shots", 32]])", "/ignoreLayerCollisions/0/1", "expected a layer name, found"},
        {R"("ignoreLayerCollisions": {"Shots": "Walls"})", "/ignoreLayerCollisions", "expected a list of layer pairs"},
        {R"("collidesOnlyWith": {"Lava": []})", "/collidesOnlyWith/Lava", "unknown layer \"Lava\""},
        {R"("collidesOnlyWith": {"Shots": "Walls"})", "/collidesOnlyWith/Shots", "expected a list of layer names"},
        {R"("collidesOnlyWith": {"Shots": [true]})", "/collidesOnlyWith/Shots/0", "expected a layer name, found"},
        {R"("collidesOnlyWith": [["Shots"]])", "/collidesOnlyWith", "expected an object of layer name"},
    };
    for (const Case& c : cases) {
        // The layer names are always defined here, so the rule is the only possible source of the
        // single expected error.
        Loaded l = Load(std::string("{") + kLayers + ", " + c.rules + "}");
        EXPECT_FALSE(l.ok) << c.rules;
        ASSERT_EQ(l.errors.size(), 1u) << c.rules;
        EXPECT_EQ(l.errors[0].file, "ProjectSettings.json");
        EXPECT_EQ(l.errors[0].path, c.path) << c.rules;
        EXPECT_NE(l.errors[0].message.find(c.message), std::string::npos) << l.errors[0].message;
    }
}

}  // namespace
