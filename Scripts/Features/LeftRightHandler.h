#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvan {

class RecordPositionOverTime;

// Pairs the two hands of a gesture: once both have finished recording, they play in turns,
// the right hand first.
class LeftRightHandler : public engine::Behaviour {
public:
    engine::Ref<RecordPositionOverTime> left;
    engine::Ref<RecordPositionOverTime> right;

    void HandReady();
    // The other hand than `_hand` starts its turn: PlayBack now, then every physics step length.
    void SwitchHand(RecordPositionOverTime* _hand);

    int readyHands() const { return handsReady; }

    static void Register();

private:
    int handsReady = 0;
};

}  // namespace zorvan
