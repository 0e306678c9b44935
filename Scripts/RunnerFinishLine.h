#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvan {

class FinishScore;

// On the object tagged "Finish_Line", beside its FinishScore: when the hero crosses it, the charge
// left becomes the score value, the finish path is stacked up to the reached step and the hero
// rides it; at the top the level is won.
class RunnerFinishLine : public engine::Behaviour {
public:
    engine::Ref<FinishScore> finishScore;  // absent: the one on this object

    bool crossed() const { return crossed_; }

    void OnTriggerEnter(engine::Collider* other) override;
    void OnDestroy() override;

    static void Register();

private:
    void OnFinishPathEnd();
    bool crossed_ = false;
    float multiplier_ = 1.0f;
    int multiplierIndex_ = -1;
    engine::Ref<engine::Behaviour> follower_;
};

}  // namespace zorvan
