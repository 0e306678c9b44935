/*
 * Moves an ally that waits for the hero, greets it and then follows. FixedUpdate chooses by
 * distance: beyond kGreetDistance an alternative idle plays now and then, nearer the ally shows
 * its indicator and waves, and within kJoinDistance it sets activeFollow and from then on heads
 * for the recorded trail point. A hero whose root object is inactive sends it to the finish line
 * instead. While its own puppet is not standing, the agent is off and the distance logic is
 * skipped.
 */
#include "Scripts/NavMeshPuppetAlly.h"

#include "Scripts/AgentSupport.h"
#include "Scripts/Features/PlayerTrailRecord.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/nav/NavMeshAgent.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/PuppetBehaviour.h"

using namespace engine;

namespace zorvan {

namespace {
// Without a trail record this is the world origin, so a following ally would head for its bare
// offset.
Vector3 LastMile() { return PlayerTrailRecord::inst ? PlayerTrailRecord::inst->lastMile : Vector3::zero; }
}  // namespace

void NavMeshPuppetAlly::Awake() {
    // Nothing else sets it: an alternative idle every five to ten seconds while far from the hero.
    randomIdleAnimTriggerTime = Random::Range(5.0f, 10.0f);
}

void NavMeshPuppetAlly::Start() {
    PlayerTrigger* hero = agents::Hero();
    target = hero ? hero->transform() : nullptr;
    if (target) lastPos = target->position();
    randomIndependentRunTime = Random::Range(2.0f, 2.4f);
    // Drawn once and added to the trail point on each following step, so allies that share the
    // point do not all aim at the same spot.
    offset = transform()->InverseTransformPoint(RandomPosition(transform()->position(), 1.0f));
}

Vector3 NavMeshPuppetAlly::RandomPosition(Vector3 origin, float radius) const { return agents::RandomPosition(origin, radius, LastMile()); }

// Drops the request when the agent is missing or disabled, so callers need no check of their own.
void NavMeshPuppetAlly::HeadFor(Vector3 point) {
    if (agent && agent->enabled()) agent->SetDestination(point);
}

void NavMeshPuppetAlly::FixedUpdate() {
    PlayerTrigger* hero = agents::Hero();
    if (!hero) {
        Debug::Log(kNoHero);
        return;
    }
    if (!agent) return;
    // Uses the agent's speed setting, not its actual motion: a setting of 4 gives 1.
    if (animator) animator->SetFloat("Forward", agent->speed * 0.25f);
    if (!hero->transform()->root()->gameObject()->activeSelf()) {
        if (hero->finishLine) HeadFor(hero->finishLine->position());
        return;
    }
    const bool standing = agents::Standing(puppet.get());
    if (!agents::HeroStanding() && activeFollow && standing) {
        if (GameObject* bumper = GameObject::FindWithTag("Bumper")) HeadFor(bumper->transform()->position());
    }
    agent->set_enabled(standing);
    if (!standing) {
        HideIndicator();
        return;
    }

    const float dist = Vector3::Distance(transform()->position(), hero->transform()->position());
    // The first step in this band only shows the indicator, and later steps greet while it is
    // visible. ShowIndicator hides it after a second, so the next step shows it again and the
    // greeting goes on.
    if (dist > kJoinDistance && dist < kGreetDistance && !activeFollow) {
        if (indicator && indicator->activeSelf()) {
            Greet(hero->transform());
        } else {
            ShowIndicator();
        }
    }
    if (dist <= kJoinDistance && !activeFollow) {
        activeFollow = true;
        HideIndicator();
        if (triggerRadius) triggerRadius->set_enabled(true);
        // Greet and the alternative idle raise the weight of layer 1; joining the hero puts it
        // back to 0.
        if (animator) animator->SetLayerWeight(1, 0.0f);
    }
    if (activeFollow) {
        if (agent->enabled() && !triggered) {
            lastPos = hero->transform()->position();
            agent->SetDestination(LastMile() + offset);
        }
    } else if (dist > kGreetDistance) {
        // Counts only time spent far away, but keeps its value when the hero comes nearer. With an
        // interval of 7 seconds, 4 seconds now and 3 on a later occasion set off the idle.
        updateTimer += Time::deltaTime();
        if (updateTimer >= randomIdleAnimTriggerTime && animator) {
            animator->SetTrigger("IdleAlternative");
            animator->SetLayerWeight(1, 1.0f);
            updateTimer = 0.0f;
        }
    }
}

void NavMeshPuppetAlly::Greet(Transform* hero) {
    const Vector3 to = hero->position() - transform()->position();
    // Dropping the height keeps the ally upright as it turns. A hero straight above or below
    // leaves a zero vector, which gives no direction to face, so the turn is skipped.
    const Vector3 flat(to.x, 0.0f, to.z);
    if (flat.sqrMagnitude() > 0.0f) {
        const Quaternion facing = Quaternion::LookRotation(flat);
        transform()->set_rotation(Quaternion::RotateTowards(transform()->rotation(), facing, kTurnPerStep));
    }
    if (!animator) return;
    animator->SetTrigger("Wave");
    // Fades the layer in by 0.02 a call: from 0 it takes 50 greeting steps to reach 1.
    animator->SetLayerWeight(1, animator->GetLayerWeight(1) + 0.02f);
}

void NavMeshPuppetAlly::OnCollisionEnter(const Collision& collision) {
    // Touching a bumper takes the whole ally out of play, from its root down.
    if (collision.gameObject && collision.gameObject->CompareTag("Bumper")) transform()->root()->gameObject()->SetActive(false);
}

void NavMeshPuppetAlly::GotUp() {
    if (agent) agent->set_enabled(true);
    triggered = false;
}

void NavMeshPuppetAlly::Unpin() {
    if (pm) pm->pinWeight = 0.4f;
}

void NavMeshPuppetAlly::ShowIndicator() {
    if (indicator) indicator->SetActive(true);
    Invoke("HideIndicator", 1.0f);
}

void NavMeshPuppetAlly::HideIndicator() {
    if (indicator) indicator->SetActive(false);
}

// HideIndicator is registered under the string that ShowIndicator passes to Invoke; the two have
// to stay equal.
void NavMeshPuppetAlly::Register() {
    RegisterType<NavMeshPuppetAlly, Behaviour>("NavMeshPuppetAlly", [](TypeBuilder<NavMeshPuppetAlly>& t) {
        t.field("puppet", &NavMeshPuppetAlly::puppet)
            .field("pm", &NavMeshPuppetAlly::pm)
            .field("agent", &NavMeshPuppetAlly::agent)
            .field("target", &NavMeshPuppetAlly::target)
            .field("animator", &NavMeshPuppetAlly::animator)
            .field("indicator", &NavMeshPuppetAlly::indicator)
            .field("triggerRadius", &NavMeshPuppetAlly::triggerRadius)
            .field("lastPos", &NavMeshPuppetAlly::lastPos)
            .field("skinColor", &NavMeshPuppetAlly::skinColor)
            .hidden("triggered", &NavMeshPuppetAlly::triggered)
            .hidden("activeFollow", &NavMeshPuppetAlly::activeFollow)
            .hidden("offset", &NavMeshPuppetAlly::offset)
            .hidden("updateTimer", &NavMeshPuppetAlly::updateTimer)
            .hidden("randomIdleAnimTriggerTime", &NavMeshPuppetAlly::randomIdleAnimTriggerTime)
            .hidden("randomIndependentRunTime", &NavMeshPuppetAlly::randomIndependentRunTime)
            .op("GotUp", &NavMeshPuppetAlly::GotUp)
            .op("Unpin", &NavMeshPuppetAlly::Unpin)
            .op("ShowIndicator", &NavMeshPuppetAlly::ShowIndicator)
            .op("HideIndicator", &NavMeshPuppetAlly::HideIndicator);
    });
}

}  // namespace zorvan
