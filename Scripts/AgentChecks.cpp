/*
 * Walks the objects of a scene or template file and warns about agent components whose empty
 * references leave them idle or half working. A first pass learns whether a PlayerTrailRecord
 * exists anywhere, because the ally check in the second pass needs that answer before it meets its
 * first ally. Findings go through one local helper that decides how a warning is located. The
 * checks read components and report; they change nothing on the objects.
 */
#include "Scripts/AgentChecks.h"

#include <string>

#include "Scripts/AttackAgentBehavior.h"
#include "Scripts/FieldOfView.h"
#include "Scripts/Features/ObjectMoveToPoints.h"
#include "Scripts/Features/ObjectPoints.h"
#include "Scripts/Features/PlayerTrailRecord.h"
#include "Scripts/InteractInFOV.h"
#include "Scripts/NavMeshPuppet.h"
#include "Scripts/NavMeshPuppetAlly.h"
#include "Scripts/NavMeshPuppetNeutral.h"
#include "Scripts/ProjectileBehavior.h"
#include "Scripts/SecurityCameraBehavior.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneReader.h"

using namespace engine;

namespace zorvan {

void ValidateAgents(SceneCheckContext& ctx) {
    if (!ctx.thorough) return;
    bool trail = false;
    // Once a record is found the || skips further lookups, though the walk itself still runs to
    // the end.
    ctx.ForEachObject([&](GameObject* go) { trail = trail || go->GetComponent<PlayerTrailRecord>(); });
    // In a scene, at the object or its placement; in a template file, at the field.
    auto warn = [&](GameObject* go, const Component* c, const char* field, const std::string& message) {
        ctx.Warn(ctx.wholeScene ? ctx.errorAt(go, message) : ctx.ErrorAtComponent(c, field, message));
    };
    ctx.ForEachObject([&](GameObject* go) {
        const std::string who = "\"" + go->name + "\"";
        if (auto* m = go->GetComponent<ObjectMoveToPoints>()) {
            // A missing points component counts as a route of 0, so it gets the same warning as an
            // empty or one-point route.
            const size_t n = m->points ? m->points->savedPositions.size() : 0;
            if (n < 2)
                warn(go, m, "points",
                     "the ObjectMoveToPoints on " + who + " has a route of " + std::to_string(n) + " point" + (n == 1 ? "" : "s") +
                         " (a patrol needs two): it stays where it is");
            if (m->enemy && !m->destination)
                warn(go, m, "destination", "the ObjectMoveToPoints on " + who + " steers a guard but has no destination marker: the guard is never sent");
        }
        if (auto* g = go->GetComponent<NavMeshPuppet>()) {
            if (!g->agent) warn(go, g, "agent", "the NavMeshPuppet on " + who + " has no agent: it stands still");
            // The bullet matters only to the ranged type; other types pass without one.
            if (g->enemyType == EnemyType::ranged && !g->bullet)
                warn(go, g, "bullet", "the NavMeshPuppet on " + who + " is ranged and has no bullet: it never shoots");
        }
        if (auto* f = go->GetComponent<NavMeshPuppetAlly>()) {
            if (!f->agent) warn(go, f, "agent", "the NavMeshPuppetAlly on " + who + " has no agent: it stands still");
            // A template file is not judged on this, since the level it is placed in may hold the
            // trail record.
            if (ctx.wholeScene && !trail)
                warn(go, f, "agent", "the NavMeshPuppetAlly on " + who + " follows the hero's trail, and the level has no PlayerTrailRecord: it gathers at the world's origin");
        }
        if (auto* b = go->GetComponent<NavMeshPuppetNeutral>(); b && !b->agent)
            warn(go, b, "agent", "the NavMeshPuppetNeutral on " + who + " has no agent: it stands still");
        if (auto* a = go->GetComponent<AttackAgentBehavior>(); a && !a->projectile)
            warn(go, a, "projectile", "the AttackAgentBehavior on " + who + " has no projectile: it never fires");
        // One warning covers both references. With agent empty it points at agent, even if
        // attackBeh is empty too; it points at attackBeh only once agent is set.
        if (auto* m = go->GetComponent<MoveAgentBehavior>(); m && (!m->agent || !m->attackBeh))
            warn(go, m, m->agent ? "attackBeh" : "agent", "the MoveAgentBehavior on " + who + " needs its agent and attackBeh: it stands still");
        if (auto* c = go->GetComponent<SecurityCameraBehavior>(); c && !c->objMove)
            warn(go, c, "objMove", "the SecurityCameraBehavior on " + who + " has no objMove: its light never sweeps");
        // Same order as above: fov is named first, and hitBox only when fov is set.
        if (auto* i = go->GetComponent<InteractInFOV>(); i && (!i->fov || !i->hitBox))
            warn(go, i, i->fov ? "hitBox" : "fov", "the InteractInFOV on " + who + " needs its fov and hitBox: the hero does nothing with what it sees");
    });
}

}  // namespace zorvan
