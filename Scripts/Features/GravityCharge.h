/*
 * Declares the hero's charge component, whose public calls add, reset or store the charge while
 * Update works out the drain and the display.
 */
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class TrailRenderer;
}

namespace zorvan {

// The runner hero's energy: riding a special platform drains it, and running dry there kills.
class GravityCharge : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::TrailRenderer>> listOfPlayerBootsTrails;
    int player_collisionLayerID = 0;
    int puppet_collisionLayerID = 0;
    int obstacle_collisionLayerID = 0;
    int help_collisionLayerID = 0;
    // OnAddCharge holds it within 0 to 1, since it is used directly as the bar's fill and the
    // trails' alpha.
    float currentCharge = 0.0f;
    // The charge on reaching the finish, from which the finish run counts down.
    float finishCharge = 0.0f;

    float GravityPower() const { return currentCharge; }

    void OnAddCharge(float _value);
    void OnLevelStart();
    void OnFinishReach();

    void Awake() override;
    void OnDestroy() override;
    void Update() override;

    static void Register();

private:
    bool IsReducingCharge() const;
    void OnLevelLoaded(int _index);
    void OnLevelFinished();
    void ResetCharge();
    void OutOfCharge();
    // Limits the missing bar message to one per component, since Update would otherwise log it
    // every frame.
    bool warnedNoBar_ = false;
};

}  // namespace zorvan
