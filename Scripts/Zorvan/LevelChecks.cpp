/*
 * Examines scene content for gaps that would leave a level undecidable, invisible or unplayable,
 * and reports them as warnings through the check context. ValidatePuzzleLevel gathers flags over
 * all active objects and warns afterwards about what was not found. ValidateRangedEnemies judges
 * each enemy by itself, so it also works on a template.
 */
#include "Scripts/Zorvan/LevelChecks.h"

#include <string>

#include "Scripts/Zorvan/WinConditions.h"
#include "Scripts/Zorvan/Zorvan_Character.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "Scripts/Zorvan/Zorvan_UIController.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneReader.h"
#include "engine/view/Camera.h"

using namespace engine;

namespace zorvan {

namespace {

// Whether the object will be active once its scene is live (the scene being read is not).
bool ActiveInScene(const GameObject* go) {
    // An inactive ancestor switches off everything beneath it, so the object's own flag is not
    // enough and the walk goes up to the root.
    for (const Transform* t = go->transform(); t; t = t->parent())
        if (!t->gameObject()->activeSelf()) return false;
    return true;
}

bool IsGround(const GameObject* go, int groundLayer) {
    if (go->layer() != groundLayer) return false;
    // Triggers and disabled colliders hold nobody up. The collider must sit on the very object
    // that has the layer; one on a child with another layer does not count.
    for (auto& c : go->components())
        if (auto* coll = dynamic_cast<const Collider*>(c.get()); coll && coll->enabled() && !coll->isTrigger()) return true;
    return false;
}

}  // namespace

void ValidatePuzzleLevel(SceneCheckContext& ctx) {
    // A template lacks the rest of its level and would draw every warning. The test for roots also
    // protects warn below, which takes the first one.
    if (!ctx.thorough || !ctx.wholeScene || ctx.roots.empty()) return;
    bool level = false, rules = false, avatar = false, ui = false, camera = false, ground = false;
    const int groundLayer = LayerMask::NameToLayer("Ground");
    ctx.ForEachObject([&](GameObject* go) {
        if (!ActiveInScene(go)) return;
        // One object of each kind is enough, so a flag once set stays set and its lookup is
        // skipped from then on.
        level = level || go->GetComponent<Zorvan_Character>();
        rules = rules || go->GetComponent<WinConditions>();
        avatar = avatar || go->GetComponent<Zorvan_Player>();
        ui = ui || go->GetComponent<Zorvan_UIController>();
        if (const Camera* cam = go->GetComponent<Camera>(); cam && cam->enabled() && go->CompareTag("MainCamera")) camera = true;
        ground = ground || IsGround(go, groundLayer);
    });
    // Menus and the like have no puzzle character and need none of the rest, so they end here
    // without warnings.
    if (!level) return;
    auto warn = [&](const std::string& message) {
        ContentError e = ctx.errorAt(ctx.roots.front(), "the level has " + message);
        // Something absent has no place of its own, so the warning points at the object list
        // instead of the first root it was built from.
        e.path = "/objects";
        ctx.Warn(std::move(e));
    };
    if (!rules) warn("no WinConditions, so nothing can decide it");
    if (!avatar) warn("no player avatar (Prefabs/Characters/Player.json): its rules and the win's cheer need one");
    if (!ui) warn("no level interface (Prefabs/LevelUI.json): no label, no Play button, no popups");
    if (!camera) warn("no main camera (a Camera on an object tagged MainCamera, as in Prefabs/Level/LevelView.json): nothing is seen and taps reach nothing");
    if (!ground) warn("no ground (a solid collider on the layer \"Ground\"): its characters fall");
}

void ValidateRangedEnemies(SceneCheckContext& ctx) {
    if (!ctx.thorough) return;
    // Inactive enemies are examined too, unlike in the level check, as they may be switched on
    // later.
    ctx.ForEachObject([&](GameObject* go) {
        auto* enemy = go->GetComponent<Zorvan_Enemy>();
        if (!enemy || enemy->enemyType != EnemyType::ranged || enemy->projectilePrefab) return;
        // Any child under the weapon point counts as a shot. An empty weapon point is treated like
        // none at all, and the enemy is reported.
        if (enemy->weaponPoint && enemy->weaponPoint->childCount() > 0) return;
        const std::string message = "the ranged Zorvan_Enemy on \"" + go->name +
                                    "\" has no shot: no projectilePrefab and no weapon point with a shot under it, so it never fires";
        // In a scene, at the object or its placement; in a template file, at the field.
        ctx.Warn(ctx.wholeScene ? ctx.errorAt(go, message) : ctx.ErrorAtComponent(enemy, "weaponPoint", message));
    });
}

}  // namespace zorvan
