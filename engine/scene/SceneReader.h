#pragma once
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/scene/ContentError.h"

namespace engine {

class AssetDatabase;
struct ProjectSettings;
class GameObject;
class Component;

// Checks that a loaded scene's content fits what its components need (game rules add these).
// `where(obj)` gives the file and JSON path of an object for the message.
struct SceneCheckContext {
    const std::vector<GameObject*>& roots;
    std::function<ContentError(const GameObject*, std::string message)> errorAt;
    ContentErrors& errors;
    // `zorvan check`: also the costly checks, and the faults a level survives at run time
    // (which a load must not refuse).
    bool thorough = false;
    bool wholeScene = false;  // the roots are a scene file's, not a template's

    // A fault the game survives, for `zorvan check` only: marked as a warning, dropped by a load.
    void Warn(ContentError e) const {
        if (!thorough) return;
        e.warning = true;
        errors.push_back(std::move(e));
    }

    // Every object under the roots, inactive ones too, parents before children.
    void ForEachObject(const std::function<void(GameObject*)>& f) const;
    // An error at a component's entry in its object's "components" list, and at one of its
    // fields when `field` is not empty.
    ContentError ErrorAtComponent(const Component* c, const std::string& field, std::string message) const;
};
using SceneValidator = std::function<void(SceneCheckContext&)>;
// Registered in one list per layer: RegisterEngineTypes for the engine's, the game's type
// registration for its own. Validators run in name order; registering a name again replaces it.
void RegisterSceneValidator(std::string name, SceneValidator validator);

// Builds objects from scene and template files into a scene that is not live yet, so no
// lifecycle hook runs until the caller makes it live. On any error nothing is kept.
class SceneReader {
public:
    SceneReader(AssetDatabase& assets, const ProjectSettings& settings) : assets_(assets), settings_(settings) {}

    // `relative` is the file's path inside the assets folder.
    bool ReadScene(const std::string& relative, int intoScene, std::vector<GameObject*>& roots, ContentErrors& errors);
    GameObject* ReadTemplate(const std::string& relative, int intoScene, ContentErrors& errors);

    bool thorough = false;  // see SceneCheckContext::thorough

private:
    AssetDatabase& assets_;
    const ProjectSettings& settings_;
};

}  // namespace engine
