#pragma once
// Small agent scenes built in code: a floor with a navigation mesh and agents with a body that
// has no ragdoll bones, beside the runner rig's hero.
#include <string>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/PuppetBehaviour.h"
#include "tests/game/runner/RunnerRig.h"

namespace zorvan::test::agents {

// A 40 x 40 floor (top at y = 0) on the Default layer and the surface that builds its mesh.
void AddArena(float width = 40.0f);
engine::GameObject* AddWall(const std::string& name, engine::Vector3 center, engine::Vector3 size);

// What every agent stands on: an agent, a puppet (no bones), its balance and an animator. The
// object is made inactive, so the agent's own component wakes with its fields set: activate it.
struct Body {
    engine::GameObject* go = nullptr;
    engine::NavMeshAgent* agent = nullptr;
    engine::Puppet* pm = nullptr;
    engine::PuppetBehaviour* puppet = nullptr;
    engine::Animator* animator = nullptr;
};
Body AddBody(const std::string& name, engine::Vector3 at, const std::string& controller);

// Frames until done() holds or `seconds` of game time pass; true when it held.
template <class F>
bool StepUntil(TestWorld& w, double seconds, F done) {
    const double end = w.rt().clock().time + seconds;
    while (w.rt().clock().time < end) {
        if (done()) return true;
        w.Frames(1);
    }
    return done();
}

float Flat(engine::Vector3 a, engine::Vector3 b);
size_t LinesWith(const engine::CaptureLogSink& log, const std::string& text);

}  // namespace zorvan::test::agents
