/*
 * Checks that structs which list their members in a static Fields function can be read from scene
 * JSON, copied with their object and written back. Each test registers the holder component before
 * loading, since the scene names it by its registered type, then writes a small scene to a
 * temporary folder and loads it through a TestWorld. Small structs nested in that component cover
 * single values, a vector of structs and the wording of error messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/reflection/StructFields.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneWriter.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// The member initialisers double as the defaults for keys that a file leaves out.
struct Leash {
    float length = 2.0f;
    bool slack = false;
    Ref<GameObject> anchor;
    int measuredTimes = 0;  // state kept by copies, never in files

    static constexpr const char* kName = "leash";
    // Hands the visitor each JSON key with its member pointer. The order matters: error messages
    // list the keys as they come here. A member missing from this list is neither read nor
    // written.
    template <class V>
    static void Fields(V&& v) {
        v("length", &Leash::length);
        v("slack", &Leash::slack);
        v("anchor", &Leash::anchor);
    }
};

struct Limits {
    float low = 0, high = 1;
    static constexpr const char* kName = "limits";
    // Drops the article in messages, giving "expected limits {low, high}" where a singular name
    // gets "a" or "an".
    static constexpr bool kPlural = true;
    template <class V>
    static void Fields(V&& v) {
        v("low", &Limits::low);
        v("high", &Limits::high);
    }
};

// Its name starts with a vowel, which exercises "expected an orbit" against "expected a leash".
struct Orbit {
    float radius = 1;
    static constexpr const char* kName = "orbit";
    template <class V>
    static void Fields(V&& v) {
        v("radius", &Orbit::radius);
    }
};

class LeashHolder final : public Behaviour {
public:
    Leash leash;
    std::vector<Leash> spares;
    Limits limits;
    Orbit orbit;
    static void Register() {
        RegisterType<LeashHolder, Behaviour>("StructFieldsTestHolder", [](TypeBuilder<LeashHolder>& t) {
            t.field("leash", &LeashHolder::leash)
                .field("spares", &LeashHolder::spares)
                .field("limits", &LeashHolder::limits)
                .field("orbit", &LeashHolder::orbit);
        });
    }
};

// The argument is spliced in right after the type value, so it must be empty or start with a
// comma. The child's id "post" is what the anchor references in the tests point to.
std::string Scene(const std::string& holderFields) {
    return R"({"objects": [{"name": "Dog", "components": [{"type": "StructFieldsTestHolder")" + holderFields +
           R"(}], "children": [{"name": "Post", "id": "post"}]}]})";
}

TEST(StructFieldsTest, KeysLeftOutKeepTheirDefaultsAndCommentsAreSkipped) {
    LeashHolder::Register();
    TempDir assets;
    assets.Write("Scenes/S.json",
                 Scene(R"(, "leash": {"comment": "short", "length": 0.5, "anchor": {"ref": "post"}}, "spares": [{}, {"slack": true}])"));
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/S.json"));
    auto* h = GameObject::Find("Dog")->GetComponent<LeashHolder>();
    EXPECT_FLOAT_EQ(h->leash.length, 0.5f);
    EXPECT_FALSE(h->leash.slack);
    EXPECT_EQ(h->leash.anchor.get(), GameObject::Find("Post"));
    ASSERT_EQ(h->spares.size(), 2u);
    // An empty object still makes an element, filled with the struct's defaults.
    EXPECT_FLOAT_EQ(h->spares[0].length, 2.0f);
    EXPECT_TRUE(h->spares[1].slack);
}

// A fault in a nested struct must fail the whole load and report exactly one error. Its path leads
// to the innermost culprit: the misspelt key itself, or index 1 when the second of the spares is
// wrong.
TEST(StructFieldsTest, FaultsNameTheKeyAndWhatWasExpected) {
    LeashHolder::Register();
    struct Case {
        const char* fields;
        const char* path;
        const char* message;
    };
    const std::vector<Case> cases = {
        {R"(, "leash": {"lenght": 1})", "/objects/0/components/0/leash/lenght",
         "unknown key \"lenght\" of leash (expected one of length, slack, anchor)"},
        {R"(, "leash": {"length": "long"})", "/objects/0/components/0/leash/length", "expected a number"},
        {R"(, "spares": [{}, 4])", "/objects/0/components/0/spares/1", "expected a leash {length, slack, anchor}"},
        {R"(, "orbit": true)", "/objects/0/components/0/orbit", "expected an orbit {radius}"},
        {R"(, "limits": [0, 1])", "/objects/0/components/0/limits", "expected limits {low, high}"},
    };
    for (const Case& c : cases) {
        TempDir assets;
        assets.Write("Scenes/S.json", Scene(c.fields));
        TestWorld w(assets.path());
        ContentErrors errors;
        EXPECT_FALSE(w.rt().module<SceneLoader>()->LoadNowByPath("Scenes/S.json", &errors)) << c.fields;
        ASSERT_EQ(errors.size(), 1u) << c.fields;
        EXPECT_EQ(errors[0].path, c.path) << c.fields;
        // Only part of the message is compared, so the loader may add words around it.
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

TEST(StructFieldsTest, CopiesKeepUnlistedStateAndPointIntoTheCopy) {
    LeashHolder::Register();
    TempDir assets;
    assets.Write("Scenes/S.json", Scene(R"(, "leash": {"length": 3, "anchor": {"ref": "post"}})"));
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/S.json"));
    GameObject* dog = GameObject::Find("Dog");
    // Set after loading and absent from Fields, so the 4 can reach the clone only if the struct
    // itself is copied, not by going through the listed keys.
    dog->GetComponent<LeashHolder>()->leash.measuredTimes = 4;
    GameObject* copy = Object::Instantiate(dog);
    const Leash& leash = copy->GetComponent<LeashHolder>()->leash;
    EXPECT_FLOAT_EQ(leash.length, 3.0f);
    EXPECT_EQ(leash.measuredTimes, 4);
    ASSERT_TRUE(leash.anchor);
    // The post is a child of the dog and is cloned with it. A reference copied as it stood would
    // still have the original dog as its anchor's parent.
    EXPECT_EQ(leash.anchor->transform()->parent(), copy->transform()) << "the copy's leash is tied to the copy's post";
}

TEST(StructFieldsTest, WritesEveryListedMemberAndNothingElse) {
    LeashHolder::Register();
    TempDir assets;
    assets.Write("Scenes/S.json", Scene(R"(, "leash": {"length": 3, "anchor": {"ref": "post"}})"));
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/S.json"));
    SceneWriter writer;
    const nlohmann::json scene = writer.WriteScene({GameObject::Find("Dog")});
    const nlohmann::json& leash = scene["objects"][0]["components"][0]["leash"];
    // Three keys means measuredTimes stayed out. It also means slack was written although it still
    // has its default, so the writer does not leave out unchanged values.
    EXPECT_EQ(leash.size(), 3u) << leash.dump();
    EXPECT_EQ(leash["length"], 3.0);
    EXPECT_EQ(leash["slack"], false);
    EXPECT_TRUE(leash["anchor"].is_object()) << leash.dump();
}

}  // namespace
