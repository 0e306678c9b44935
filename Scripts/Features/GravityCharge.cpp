/*
 * Keeps the hero's charge, drains it and mirrors it on the HUD bar and the boot trails. Pickups
 * and level events change the charge between frames; Update then either scales it down along the
 * finish run or drains it on a special platform, and last pushes the result to the visuals.
 * OnFinishReach has to store the charge before the finish run starts, because that run is computed
 * from the stored value.
 */
#include "Scripts/Features/GravityCharge.h"

#include <algorithm>
#include <limits>

#include "Scripts/GameLogic.h"
#include "Scripts/GameplayUI.h"
#include "Scripts/PlayerTrigger.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Graphic.h"

using namespace engine;

namespace zorvan {

void GravityCharge::Awake() {
    GameLogic* hub = GameLogic::Instance();
    if (!hub) {
        Debug::LogError("GravityCharge on \"" + gameObject()->name + "\": no GameLogic hub exists; level resets will not reach it");
        return;
    }
    // These subscriptions are undone in OnDestroy with the same object and method pairs, so the
    // hub does not keep calling a destroyed component.
    hub->levelLoadCallback.Subscribe(this, &GravityCharge::OnLevelLoaded);
    hub->gameOverCall.Subscribe(this, &GravityCharge::OnLevelFinished);
}

void GravityCharge::OnDestroy() {
    GameLogic* hub = GameLogic::Instance();
    if (!hub) return;
    hub->levelLoadCallback.Unsubscribe(this, &GravityCharge::OnLevelLoaded);
    hub->gameOverCall.Unsubscribe(this, &GravityCharge::OnLevelFinished);
}

void GravityCharge::OnAddCharge(float _value) { currentCharge = std::clamp(currentCharge + _value, 0.0f, 1.0f); }

void GravityCharge::OnLevelStart() { ResetCharge(); }

void GravityCharge::OnFinishReach() { finishCharge = currentCharge; }

void GravityCharge::OnLevelLoaded(int) { ResetCharge(); }

void GravityCharge::OnLevelFinished() {}

void GravityCharge::ResetCharge() {
    currentCharge = 0.0f;
    // Passing false lets the puppet and obstacle layers collide again, while the true below makes
    // the player and help layers pass through each other. A new level thus starts from known
    // collision rules.
    Physics::IgnoreLayerCollision(puppet_collisionLayerID, obstacle_collisionLayerID, false);
    Physics::IgnoreLayerCollision(player_collisionLayerID, help_collisionLayerID, true);
}

// The drain pauses in the air and while input is disabled, even on a special platform.
bool GravityCharge::IsReducingCharge() const {
    return PlayerTrigger::IsRuningOnSpecialPlatform() && !PlayerTrigger::IsJumping() && !PlayerTrigger::IsInputDisabled();
}

void GravityCharge::Update() {
    if (PlayerTrigger::Finished()) {
        // Computed from the stored value rather than the current one, so it does not compound: 0.8
        // at a quarter of the run gives 0.6, and the end gives 0. This branch also comes first, so
        // running empty at the finish cannot kill.
        currentCharge = finishCharge * std::clamp(1.0f - PlayerTrigger::FinishRunCompletionValue(), 0.0f, 1.0f);
    } else if (IsReducingCharge()) {
        // A full charge lasts 4 seconds at this rate.
        currentCharge = std::clamp(currentCharge - 0.25f * Time::deltaTime(), 0.0f, std::numeric_limits<float>::max());
        // Tested only while draining, so an empty charge does not kill on ordinary ground.
        if (currentCharge <= 0.0f) OutOfCharge();
    }

    Image* bar = GameplayUI::GravityBar();
    if (!bar) {
        // Without a HUD there is nothing to show the charge on; the charge itself still works.
        if (!warnedNoBar_) Debug::LogError("GravityCharge on \"" + gameObject()->name + "\": the level has no GameplayUI gravity bar");
        warnedNoBar_ = true;
        return;
    }
    // The bar's fill serves as the record of what was last shown, so an unchanged charge skips the
    // trails too.
    if (currentCharge == bar->fillAmount()) return;
    bar->set_fillAmount(currentCharge);
    for (const Ref<TrailRenderer>& trail : listOfPlayerBootsTrails) {
        // A full charge gives trails of half a second at full opacity; both shrink to nothing with
        // the charge.
        trail->time = currentCharge * 0.5f;
        trail->startColor.a = currentCharge;
        trail->endColor.a = currentCharge;
    }
}

void GravityCharge::OutOfCharge() {
    // This exemption stops the death, not the drain.
    if (PlayerTrigger::IgnoreOutOfEnergy()) return;
    PlayerTrigger::instance->Die(PlayerTrigger::WorldPosition(), true, HapticFeedbackType::Obstacle);
}

void GravityCharge::Register() {
    RegisterType<GravityCharge, Behaviour>("GravityCharge", [](TypeBuilder<GravityCharge>& t) {
        t.field("listOfPlayerBootsTrails", &GravityCharge::listOfPlayerBootsTrails)
            .field("player_collisionLayerID", &GravityCharge::player_collisionLayerID)
            .field("puppet_collisionLayerID", &GravityCharge::puppet_collisionLayerID)
            .field("obstacle_collisionLayerID", &GravityCharge::obstacle_collisionLayerID)
            .field("help_collisionLayerID", &GravityCharge::help_collisionLayerID)
            .field("currentCharge", &GravityCharge::currentCharge)
            .field("finishCharge", &GravityCharge::finishCharge)
            .op("OnAddCharge", &GravityCharge::OnAddCharge)
            .op("OnLevelStart", &GravityCharge::OnLevelStart)
            .op("OnFinishReach", &GravityCharge::OnFinishReach);
    });
}

}  // namespace zorvan
