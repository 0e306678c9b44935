// The scene and template reader on any text: it may report content errors, never crash, hang
// or leak. One runtime serves every input; what an input builds is destroyed again.
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneReader.h"
#include "tests/fuzz/FuzzWorld.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zorvan::fuzz::FuzzWorld world;
    Runtime& rt = world.rt();
    SceneReader reader(*rt.module<AssetDatabase>(), rt.settings());

    if (world.Put("Scenes/Fuzz.json", data, size)) {
        const int staging = rt.world().CreateScene("fuzz", "Scenes/Fuzz.json", -1, false);
        std::vector<GameObject*> roots;
        ContentErrors errors;
        reader.ReadScene("Scenes/Fuzz.json", staging, roots, errors);
        rt.world().DestroyScene(staging);
    }
    if (world.Put("Prefabs/Fuzz.json", data, size)) {
        ContentErrors errors;
        if (GameObject* root = reader.ReadTemplate("Prefabs/Fuzz.json", World::kStaging, errors)) rt.world().DestroyNow(root);
    }
    return 0;
}
