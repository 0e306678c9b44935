/*
 * Pushes a list of rigidbodies backward each frame while the hero's puppet is alive, and otherwise
 * switches off one particle system's velocity over lifetime.
 */
#include "Scripts/Features/GlobalObjectMover.h"

#include "Scripts/PlayerTrigger.h"
#include "engine/core/Clock.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/Puppet.h"

using namespace engine;

namespace zorvan {

namespace {
// A missing hero or puppet master counts as not alive, so the world also stands still then.
bool HeroAlive() {
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    return hero && hero->ownPupMaster && hero->ownPupMaster->state() == PuppetState::Alive;
}
}  // namespace

void GlobalObjectMover::Update() {
    if (HeroAlive()) {
        const Vector3 step = transform()->forward() * moveSpeed * Time::deltaTime();
        for (auto& body : rgbds)
            if (body) body->MovePosition(body->position() - step);
    } else if (ps) {
        ps->velocityOverLifetime.enabled = false;
        // Dropping the reference makes this branch run once; a hero alive again later does not
        // bring the drift back.
        ps = nullptr;
    }
}

void GlobalObjectMover::Register() {
    RegisterType<GlobalObjectMover, Behaviour>("GlobalObjectMover", [](TypeBuilder<GlobalObjectMover>& t) {
        t.field("rgbds", &GlobalObjectMover::rgbds).field("ps", &GlobalObjectMover::ps).field("moveSpeed", &GlobalObjectMover::moveSpeed);
    });
}

}  // namespace zorvan
