/*
 * Walks a bystander over the navigation mesh and turns it into a falling puppet at its goal. Awake
 * puts the puppet in Kinematic mode. FixedUpdate then waits two seconds, picks a path, keeps the
 * agent enabled only while agents::Standing agrees, and reacts to how near the hero is. GotUp,
 * Unpin and GetHit are registered by name and act on the same agent and puppet between steps.
 */
#include "Scripts/NavMeshPuppetNeutral.h"

#include <string>

#include "Scripts/AgentSupport.h"
#include "Scripts/GameplayUI.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/RunnerLevel.h"
#include "engine/animation/Animator.h"
#include "engine/constraints/LookAtConstraint.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/PuppetBehaviour.h"

using namespace engine;

namespace zorvan {

void NavMeshPuppetNeutral::Awake() {
    if (pm) pm->mode = PuppetMode::Kinematic;
    if (animator) animator->speed = 0.8f;
}

void NavMeshPuppetNeutral::Start() { agents::FaceMainCamera(lookAtConst.get()); }

Vector3 NavMeshPuppetNeutral::RandomPosition(Vector3 origin, float radius) const { return agents::RandomPosition(origin, radius); }

void NavMeshPuppetNeutral::FixedUpdate() {
    // Without its agent (scene content; the check names it) the bystander stands where it was put.
    if (!agent) return;
    // A moment to stand before wandering off.
    if (timeout < 2.0f) {
        // Counts up once to 2 seconds and is not reset; with a step of 0.02 s that is about 100
        // steps.
        timeout += Time::deltaTime();
        return;
    }
    // Asks for a path only when none exists or is pending, so a random goal is not replaced on
    // every step.
    if (!agent->hasPath() && !agent->pathPending() && agent->enabled())
        agent->SetDestination(destinationPoint ? destinationPoint->position() : RandomPosition(transform()->position(), kWanderRadius));
    const bool standing = agents::Standing(puppet.get());
    agent->set_enabled(standing);
    if (!standing) return;
    if (PlayerTrigger* hero = agents::Hero()) {
        const float d = Vector3::Distance(transform()->position(), hero->transform()->position());
        // Tested before the 4.5 check, which hides the indicator and so ends both tests. Between 7
        // and 4.5 this repeats each step, but ManageCamera ignores a mode already active.
        if (d <= 7.0f && canvasIndicator && canvasIndicator->activeSelf()) PlayerTrigger::OnManageCamera(CameraType::Default);
        if (d <= 4.5f && canvasIndicator && canvasIndicator->activeSelf()) canvasIndicator->SetActive(false);
    }
    if (animator) animator->SetFloat("Forward", 1.0f);
    // The mode check lets TouchDown fire once, as Active is set right after it. Without a
    // destinationPoint the bystander just keeps wandering.
    if (pm && destinationPoint && Vector3::Distance(transform()->position(), destinationPoint->position()) <= 1.0f &&
        pm->mode != PuppetMode::Active) {
        if (animator) animator->SetTrigger("TouchDown");
        pm->mode = PuppetMode::Active;
    }
}

// Once the two seconds are over, FixedUpdate rewrites this flag from agents::Standing on each
// step.
void NavMeshPuppetNeutral::GotUp() {
    if (agent) agent->set_enabled(true);
}

void NavMeshPuppetNeutral::Unpin() {
    if (pm) pm->pinWeight = 0.4f;
}

// Text and score share kHitScore, so "+1250" matches what is added. A missing UI does not cost the
// score. Each call adds again: two hits give 2500.
void NavMeshPuppetNeutral::GetHit() {
    const std::string text = "+" + std::to_string(kHitScore);
    if (GameplayUI::inst) GameplayUI::inst->ShowWorldText(text, transform(), false);
    // The bonus the text announces counts in the run's score; the finish still decides the win.
    if (RunnerLevel::inst) RunnerLevel::inst->AddRunScore(kHitScore);
}

void NavMeshPuppetNeutral::Register() {
    RegisterType<NavMeshPuppetNeutral, Behaviour>("NavMeshPuppetNeutral", [](TypeBuilder<NavMeshPuppetNeutral>& t) {
        t.field("puppet", &NavMeshPuppetNeutral::puppet)
            .field("pm", &NavMeshPuppetNeutral::pm)
            .field("agent", &NavMeshPuppetNeutral::agent)
            .field("animator", &NavMeshPuppetNeutral::animator)
            .field("lookAtConst", &NavMeshPuppetNeutral::lookAtConst)
            .field("canvasIndicator", &NavMeshPuppetNeutral::canvasIndicator)
            .field("destinationPoint", &NavMeshPuppetNeutral::destinationPoint)
            .hidden("timeout", &NavMeshPuppetNeutral::timeout)
            .op("GotUp", &NavMeshPuppetNeutral::GotUp)
            .op("Unpin", &NavMeshPuppetNeutral::Unpin)
            .op("GetHit", &NavMeshPuppetNeutral::GetHit);
    });
}

}  // namespace zorvan
