#pragma once
#include "engine/core/math/Vector3.h"

namespace engine {
class LookAtConstraint;
class PuppetBehaviour;
class Puppet;
}  // namespace engine

namespace zorvan {

class PlayerTrigger;

// What the agents ask of the runner hero and of their own bodies.
namespace agents {

// The runner hero, or null.
PlayerTrigger* Hero();
// The hero's ragdoll is alive (false without a hero).
bool HeroAlive();
// The hero's balance is in its normal standing state (false without a hero).
bool HeroStanding();
bool HeroBusy();

// A puppet behaviour in its normal standing state.
bool Standing(const engine::PuppetBehaviour* behaviour);
bool Alive(const engine::Puppet* puppet);

// Makes a marker's look-at constraint face the main camera (one source, weight 1, active).
void FaceMainCamera(engine::LookAtConstraint* constraint);

// A point of the navigation mesh near origin + a random offset within radius (pushed at least a
// unit sideways when it came out shorter than one). Without mesh there, origin itself.
engine::Vector3 RandomPosition(engine::Vector3 origin, float radius, engine::Vector3 shift = engine::Vector3::zero);

// target moved towards self by at most reach: self when it is already that close.
engine::Vector3 PointShortOf(engine::Vector3 target, engine::Vector3 self, float reach);

}  // namespace agents
}  // namespace zorvan
