/*
 * Registers AllFields with the engine's reflection under the name SceneTestFields, tying each
 * member to the key by which files refer to it. The core test types go in first, then one builder
 * chain adds the fields, a hidden field and the operations.
 */
#include "tests/engine/scene/SceneTestTypes.h"

#include "engine/core/reflection/TypeBuilder.h"

namespace zorvan::test {

using namespace engine;

void AllFields::Register() {
    RegisterCoreTestTypes();
    RegisterType<AllFields, Behaviour>("SceneTestFields", [](TypeBuilder<AllFields>& t) {
        // These strings, not the C++ member names, are what scene files, the schema and the
        // reference use, so renaming one breaks the tests that spell it out.
        t.field("flag", &AllFields::flag)
            .field("count", &AllFields::count)
            .field("speed", &AllFields::speed)
            .field("title", &AllFields::title)
            .field("v2", &AllFields::v2)
            .field("v3", &AllFields::v3)
            .field("rot", &AllFields::rot)
            .field("tint", &AllFields::tint)
            .field("mask", &AllFields::mask)
            .field("curve", &AllFields::curve)
            .field("gradient", &AllFields::gradient)
            .field("mood", &AllFields::mood)
            .field("other", &AllFields::other)
            .field("otherTransform", &AllFields::otherTransform)
            .field("peer", &AllFields::peer)
            .field("recorder", &AllFields::recorder)
            .field("numbers", &AllFields::numbers)
            .field("list", &AllFields::list)
            .field("onPoke", &AllFields::onPoke)
            .hidden("runtimeOnly", &AllFields::runtimeOnly)
            .op("Poke", &AllFields::Poke)
            .op("SetCount", &AllFields::SetCount)
            .op("TakePeer", &AllFields::TakePeer);
    });
}

}  // namespace zorvan::test
