/*
 * Loads the first scene of a run synchronously, on a runtime that must already hold a scene loader
 * and an asset database. An empty name takes entry 0 of the build list; any other name is looked
 * up in the list first and on disk second. Failures return false with a readable message.
 */
#include "engine/render/gl/SceneStart.h"

#include "engine/core/Runtime.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneManager.h"

namespace engine::gl {

bool LoadStartScene(Runtime& rt, const std::string& name, ContentErrors& errors, std::string& message) {
    SceneLoader* loader = rt.module<SceneLoader>();
    AssetDatabase* assets = rt.module<AssetDatabase>();
    if (!loader || !assets) {
        message = "the runtime has no scenes";
        return false;
    }
    bool loaded = false;
    if (name.empty()) {
        if (loader->buildList().empty()) {
            message = "the build list in " + assets->root() + "/build.json is empty";
            return false;
        }
        loaded = loader->LoadNow(0, &errors);
    } else {
        int index = loader->BuildIndexOf(name);
        // A short name gets a second try as a path: "Ricochet" is looked up as
        // "Scenes/Ricochet.json".
        if (index < 0) index = loader->BuildIndexOf("Scenes/" + name + ".json");
        if (index >= 0) {
            loaded = loader->LoadNow(index, &errors);
        } else if (assets->Exists("Scenes/" + name + ".json")) {
            loaded = loader->LoadNowByPath("Scenes/" + name + ".json", &errors);
        } else {
            message = "no scene named '" + name + "' in " + assets->root();
            return false;
        }
    }
    if (!loaded) message = FormatErrors(errors);
    return loaded;
}

}  // namespace engine::gl
