/*
 * Reacts to the hero's touch by hiding the pickup, giving its effect, sound and haptics, and then
 * handing out energy and score.
 */
#include "Scripts/RunnerPickup.h"

#include "Scripts/Features/AudioBoxBehavior.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/RunnerLevel.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace zorvan {

void RunnerPickup::OnTriggerEnter(Collider* other) {
    if (!other->CompareTag("Player") || PlayerTrigger::IsDead()) return;
    // The object is switched off, not destroyed, and its transform still places the effect below.
    gameObject()->SetActive(false);
    if (GameObject* fx = GameLogic::OnGetPrefab(kind)) Instantiate(fx, transform()->position(), Quaternion::identity);
    if (kind == PrefabType::Energy) {
        AudioBoxBehavior::PlayEnergySFX();
    } else {
        AudioBoxBehavior::PlayCoinSFX();
    }
    GameLogic::OnHapticFeedback(HapticFeedbackType::Collect);
    // Only exactly 0 is skipped, so a negative amount is passed on as well.
    if (energy != 0.0f) PlayerTrigger::OnManageEnergy(energy);
    // The points go to the hero and to the level's run score, which Win adds to baseScore: one
    // default pickup makes 100 into 110.
    if (score != 0) {
        PlayerTrigger::OnAddScore(score);
        if (RunnerLevel::inst) RunnerLevel::inst->AddRunScore(score);
    }
}

void RunnerPickup::Register() {
    RegisterType<RunnerPickup, Behaviour>("RunnerPickup", [](TypeBuilder<RunnerPickup>& t) {
        t.field("kind", &RunnerPickup::kind).field("energy", &RunnerPickup::energy).field("score", &RunnerPickup::score);
    });
}

}  // namespace zorvan
