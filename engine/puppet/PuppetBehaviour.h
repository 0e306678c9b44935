#pragma once
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneEvent.h"
#include "engine/puppet/Puppet.h"

namespace engine {

enum class PuppetBehaviourState { Puppet, Unpinned, GetUp };

// Balance on top of a puppet. When a hit has pushed the ragdoll far enough from its targets
// (or the puppet died) it loses balance: pins fall away and the body drops. After getUpDelay it
// gets up by blending the pins back, and regains balance once the body is back on its targets.
// A dead puppet, or one with canGetUp off, stays down.
class PuppetBehaviour final : public Behaviour {
public:
    Ref<Puppet> puppet;                   // absent: the Puppet on this object or a parent
    float knockOutDistance = 0.3f;        // mean distance of the bodies from their targets, metres
    float unpinTime = 0.25f;              // seconds for the pins to fall away
    float unpinnedMuscleWeight = 0.3f;
    float getUpDelay = 2.0f;              // seconds down before getting up
    float getUpTime = 1.0f;               // seconds to blend the pins back
    bool canGetUp = true;

    SceneEvent onLoseBalance;
    SceneEvent onGetUp;
    SceneEvent onRegainBalance;
    Event<> lostBalance;
    Event<> gettingUp;
    Event<> regainedBalance;

    PuppetBehaviourState state() const { return state_; }
    void SetState(PuppetBehaviourState s);
    float timeInState() const { return timer_; }

    void Awake() override;
    void FixedUpdate() override;

    static void Register();

private:
    Puppet* Target();
    PuppetBehaviourState state_ = PuppetBehaviourState::Puppet;
    float timer_ = 0.0f;
    float pinnedWeight_ = 1.0f;   // the pin weight to return to
    float pinnedMuscle_ = 1.0f;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::PuppetBehaviourState, Puppet, Unpinned, GetUp);
