/*
 * Connects animation to the engine: registers the component type, installs the runtime module and
 * checks the controllers that a scene's Animators name. The check walks the object tree down from
 * the context's roots, tries to load each named controller and, on failure, traces the value
 * through the scene's JSON to the place where it was written. Errors are collected in the check
 * context, so one bad controller does not stop the walk. When an AnimationSystem is installed the
 * check loads through its cache, so a controller that passes is already parsed for later requests.
 */
#include "engine/animation/internal/AnimationSetup.h"

#include <nlohmann/json.hpp>

#include "engine/animation/internal/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneReader.h"

namespace engine {

namespace {

using nlohmann::json;

// Null stands alike for a file that does not load, a path that is not there and a malformed
// pointer, on which the json_pointer constructor throws.
const json* NodeAt(AssetDatabase& assets, const std::string& file, const std::string& pointer) {
    ContentErrors ignored;
    const json* root = assets.LoadJson(file, ignored);
    if (!root) return nullptr;
    try {
        const json::json_pointer p(pointer);
        return root->contains(p) ? &root->at(p) : nullptr;
    } catch (const json::exception&) {
        return nullptr;
    }
}

// Where the `controller` value of the `ordinal`-th Animator of the object described at
// (file, pointer) was written: its component, an override of a placed template, or the
// template's own component.
void LocateController(AssetDatabase& assets, ContentError& e, int ordinal, int depth = 0) {
    const json* node = NodeAt(assets, e.file, e.path);
    // The depth limit ends the search when templates refer to each other in a circle; e then keeps
    // the last place reached.
    if (!node || !node->is_object() || depth > 8) return;
    if (node->contains("components") && (*node)["components"].is_array()) {
        const json& comps = (*node)["components"];
        int seen = 0;
        // seen goes up only at Animators, because && stops early at other types. With components
        // [Light, Animator, Animator] and ordinal 1, the path gains /components/2.
        for (size_t i = 0; i < comps.size(); ++i)
            if (comps[i].is_object() && comps[i].value("type", "") == "Animator" && seen++ == ordinal) {
                e.path += "/components/" + std::to_string(i) + (comps[i].contains("controller") ? "/controller" : "");
                return;
            }
        return;
    }
    if (!node->contains("template") || !(*node)["template"].is_string()) return;
    if (node->contains("overrides") && (*node)["overrides"].is_array()) {
        const json& overrides = (*node)["overrides"];
        // Searched from the back, so when several overrides set the controller the last one listed
        // is reported.
        for (size_t i = overrides.size(); i-- > 0;) {
            const json& o = overrides[i];
            if (!o.is_object() || o.value("component", "") != "Animator" || o.value("path", "") != "") continue;
            if (o.contains("fields") && o["fields"].is_object() && o["fields"].contains("controller")) {
                e.path += "/overrides/" + std::to_string(i) + "/fields/controller";
                return;
            }
        }
    }
    e.file = (*node)["template"].get<std::string>();
    e.path = "/root";
    LocateController(assets, e, ordinal, depth + 1);
}

void CheckAnimators(GameObject* go, SceneCheckContext& ctx, AssetDatabase& assets, AnimationSystem* system) {
    int ordinal = 0;
    for (auto& c : go->components()) {
        auto* a = dynamic_cast<Animator*>(c.get());
        if (!a) continue;
        // Counted before the empty-controller test, so that ordinals match the JSON list, where
        // Animators without a controller also take a place.
        const int mine = ordinal++;
        if (a->controller.empty()) continue;
        ContentErrors details;
        const bool ok = system ? system->Controller(a->controller, details) != nullptr
                               : ReadAnimatorController(assets, a->controller, details) != nullptr;
        if (ok) continue;
        std::string why;
        if (!assets.Exists(a->controller)) {
            why = "there is no such file in the assets folder";
        } else {
            why = std::to_string(details.size()) + (details.size() == 1 ? " fault" : " faults") + ", first " +
                  (details.empty() ? std::string("?") : details.front().ToString());
        }
        ContentError e = ctx.errorAt(go, "the Animator's controller \"" + a->controller + "\" cannot be used: " + why);
        LocateController(assets, e, mine);
        ctx.errors.push_back(std::move(e));
        // For a missing file the message above says it all; the loader's own errors are added only
        // when the file exists.
        if (assets.Exists(a->controller)) ctx.errors.insert(ctx.errors.end(), details.begin(), details.end());
    }
    for (Transform* child : go->transform()->children()) CheckAnimators(child->gameObject(), ctx, assets, system);
}

}  // namespace

void ValidateAnimators(SceneCheckContext& ctx) {
    Runtime* rt = Runtime::currentOrNull();
    AssetDatabase* assets = rt ? rt->module<AssetDatabase>() : nullptr;
    if (!assets) return;
    AnimationSystem* system = rt->module<AnimationSystem>();
    for (GameObject* root : ctx.roots)
        if (root) CheckAnimators(root, ctx, *assets, system);
}

void RegisterAnimationTypes() {
    Animator::Register();
}

void InstallAnimation(Runtime& runtime) {
    // A second call changes nothing. The AssetDatabase is looked up once, here, so it has to be in
    // the runtime beforehand.
    if (runtime.module<AnimationSystem>()) return;
    runtime.AddModule(std::make_unique<AnimationSystem>(runtime.module<AssetDatabase>()));
}

}  // namespace engine
