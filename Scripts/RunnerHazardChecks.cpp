/*
 * Looks over the hazards object by object and adds a warning for each setup that would do less
 * than it seems to. A first pass finds out whether there is a hero, a second tests the components
 * of each object. The tests are independent, so one object can earn several warnings. They share a
 * helper that picks the place to report, except for the jump trigger, which has no component to
 * point at.
 */
#include "Scripts/RunnerHazardChecks.h"

#include <string>

#include "Scripts/Features/JumpOver.h"
#include "Scripts/Features/ObstacleData.h"
#include "Scripts/LevelGenerator.h"
#include "Scripts/Obstacle.h"
#include "Scripts/ObstacleBehavior.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PrefabSpawner.h"
#include "Scripts/ProjectileBehavior.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneReader.h"

using namespace engine;

namespace zorvan {

void ValidateRunnerHazards(SceneCheckContext& ctx) {
    if (!ctx.thorough) return;
    bool hero = false;
    // Needs a pass of its own: a projectile may be visited before the hero, and its test below
    // must know about the whole level.
    ctx.ForEachObject([&](GameObject* go) { hero = hero || go->GetComponent<PlayerTrigger>(); });
    // In a scene, at the object or its placement; in a template file, at the field.
    auto warn = [&](GameObject* go, const Component* c, const char* field, const std::string& message) {
        // In a scene the component and the field go unused; they matter only for a template file.
        ctx.Warn(ctx.wholeScene ? ctx.errorAt(go, message) : ctx.ErrorAtComponent(c, field, message));
    };
    ctx.ForEachObject([&](GameObject* go) {
        const std::string who = "\"" + go->name + "\"";
        // Only obstacles that allow a retry count. Either a reference set on the obstacle or an
        // ObstacleData found from its object upwards satisfies the test.
        if (auto* o = go->GetComponent<Obstacle>(); o && o->canRetryOnImpact && !o->_obstacleData && !go->GetComponentInParent<ObstacleData>(true))
            warn(go, o, "_obstacleData",
                 "the Obstacle on " + who + " has no ObstacleData on it or above it: a recovery switches off only this obstacle, not its group");
        // With 5 childRgbds and 3 childColls the last two bodies have no collider listed. More
        // colliders than bodies gives no warning.
        if (auto* b = go->GetComponent<ObstacleBehavior>(); b && b->childColls.size() < b->childRgbds.size())
            warn(go, b, "childColls",
                 "the ObstacleBehavior on " + who + " has " + std::to_string(b->childColls.size()) + " childColls for " +
                     std::to_string(b->childRgbds.size()) + " childRgbds: the pieces past them keep their colliders");
        if (auto* g = go->GetComponent<LevelGenerator>(); g && g->levelBlocks.empty())
            warn(go, g, "levelBlocks", "the LevelGenerator on " + who + " has no levelBlocks: there is no level to lay");
        if (auto* s = go->GetComponent<PrefabSpawner>(); s && s->enemyPrefabs.empty())
            warn(go, s, "enemyPrefabs", "the PrefabSpawner on " + who + " has no enemyPrefabs: it spawns nothing");
        if (auto* p = go->GetComponent<ProjectileBehavior>()) {
            // This test needs toPlayer off and the next needs it on, so a projectile gets at most
            // one of the two warnings.
            if (!p->toPlayer && !p->optionalTarget)
                warn(go, p, "optionalTarget", "the ProjectileBehavior on " + who + " is not aimed at the hero and has no optionalTarget: it never flies");
            // Asked only of a whole scene, because a template's hero comes from the level it is
            // placed in.
            if (p->toPlayer && ctx.wholeScene && !hero)
                warn(go, p, "toPlayer", "the ProjectileBehavior on " + who + " flies at the hero, and the level has none: it never flies");
        }
        if (auto* j = go->GetComponent<JumpOver>(); j && j->listOfJumpAnimations.empty())
            warn(go, j, "listOfJumpAnimations", "the JumpOver on " + who + " has no listOfJumpAnimations: it disarms obstacles without jumping");
        // The tag alone is not enough: without a Collider the object is no trigger, and a helper
        // higher up in the hierarchy serves it too.
        if (go->CompareTag("JumpOver") && go->GetComponent<Collider>() && !go->GetComponentInParent<JumpOverHelper>(true)) {
            ContentError e = ctx.errorAt(go, "the jump trigger " + who + " has no JumpOverHelper on it or above it: no jump comes of it");
            ctx.Warn(std::move(e));
        }
    });
}

}  // namespace zorvan
