/*
 * Runs a three-state balance machine over a puppet: following its targets, lying limp, then
 * getting up. FixedUpdate decides when to move on and blends the puppet's pin and muscle weights,
 * while SetState makes the switch, saves or restores the full weights and raises the events. Both
 * write the puppet's own weight fields, so values set elsewhere during a fall or get-up do not
 * last while it lives.
 */
#include "engine/puppet/PuppetBehaviour.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

void PuppetBehaviour::Register() {
    RegisterType<PuppetBehaviour, Behaviour>("PuppetBehaviour", [](TypeBuilder<PuppetBehaviour>& t) {
        t.field("puppet", &PuppetBehaviour::puppet)
            .field("knockOutDistance", &PuppetBehaviour::knockOutDistance)
            .field("unpinTime", &PuppetBehaviour::unpinTime)
            .field("unpinnedMuscleWeight", &PuppetBehaviour::unpinnedMuscleWeight)
            .field("getUpDelay", &PuppetBehaviour::getUpDelay)
            .field("getUpTime", &PuppetBehaviour::getUpTime)
            .field("canGetUp", &PuppetBehaviour::canGetUp)
            .field("onLoseBalance", &PuppetBehaviour::onLoseBalance)
            .field("onGetUp", &PuppetBehaviour::onGetUp)
            .field("onRegainBalance", &PuppetBehaviour::onRegainBalance);
    });
}

Puppet* PuppetBehaviour::Target() {
    if (Puppet* p = puppet.get()) return p;
    return GetComponentInParent<Puppet>(true);
}

void PuppetBehaviour::Awake() {
    if (!puppet) puppet = Ref<Puppet>(GetComponentInParent<Puppet>(true));
}

// Asking for the current state does nothing, so one change raises its events once. state_ and
// timer_ are set before the events, so listeners already see the new state.
void PuppetBehaviour::SetState(PuppetBehaviourState s) {
    if (s == state_) return;
    Puppet* p = Target();
    const bool alive = p && p->state() == PuppetState::Alive;
    const PuppetBehaviourState from = state_;
    state_ = s;
    timer_ = 0.0f;
    switch (s) {
        case PuppetBehaviourState::Unpinned:
            // Saving only on a fall from Puppet keeps half-blended GetUp weights from becoming the
            // strength to return to.
            if (p && from == PuppetBehaviourState::Puppet && alive) {
                pinnedWeight_ = p->pinWeight;
                pinnedMuscle_ = p->muscleWeight;
            }
            onLoseBalance.Invoke();
            lostBalance.Raise();
            break;
        case PuppetBehaviourState::GetUp:
            onGetUp.Invoke();
            gettingUp.Raise();
            break;
        case PuppetBehaviourState::Puppet:
            if (alive && from != PuppetBehaviourState::Puppet) {
                p->pinWeight = pinnedWeight_;
                p->muscleWeight = pinnedMuscle_;
            }
            onRegainBalance.Invoke();
            regainedBalance.Raise();
            break;
    }
}

void PuppetBehaviour::FixedUpdate() {
    Puppet* p = Target();
    if (!p) return;
    const float dt = Time::fixedDeltaTime();
    timer_ += dt;
    const bool dead = p->state() != PuppetState::Alive;
    switch (state_) {
        case PuppetBehaviourState::Puppet:
            if (dead) {
                SetState(PuppetBehaviourState::Unpinned);
            } else if (p->initialized() && p->mode == PuppetMode::Active && p->pinWeight > 0.0f &&
                       p->pinError() > knockOutDistance) {
                SetState(PuppetBehaviourState::Unpinned);
            }
            break;
        case PuppetBehaviourState::Unpinned:
            if (dead) break;  // Kill owns the weights now
            {
                // With dt 0.02 and unpinTime 0.25 a weight moves at most 0.08 per step, so a pin
                // weight of 1 reaches 0 on the 13th.
                const float step = unpinTime > 0.0f ? dt / unpinTime : 1.0f;
                p->pinWeight = Mathf::MoveTowards(p->pinWeight, 0.0f, step);
                p->muscleWeight = Mathf::MoveTowards(p->muscleWeight, unpinnedMuscleWeight, step);
            }
            // timer_ also runs while dead, so a puppet revived after the delay can start getting
            // up at once.
            if (canGetUp && timer_ >= getUpDelay) SetState(PuppetBehaviourState::GetUp);
            break;
        case PuppetBehaviourState::GetUp: {
            if (dead) {
                SetState(PuppetBehaviourState::Unpinned);
                break;
            }
            // At t = 0.5, saved weights of 1 and an unpinnedMuscleWeight of 0.3 give pin 0.5 and
            // muscle 0.65. Regaining balance needs half the knock-out distance, so a body near the
            // limit does not fall again immediately.
            const float t = getUpTime > 0.0f ? Mathf::Clamp01(timer_ / getUpTime) : 1.0f;
            p->pinWeight = pinnedWeight_ * t;
            p->muscleWeight = Mathf::Lerp(unpinnedMuscleWeight, pinnedMuscle_, t);
            // Balance is back once the body stands where the animation is.
            if (t >= 1.0f && p->pinError() < knockOutDistance * 0.5f) SetState(PuppetBehaviourState::Puppet);
            break;
        }
    }
}

}  // namespace engine
