/*
 * Counts the hands that have finished recording and starts playback on the hand opposite the one
 * it is given.
 */
#include "Scripts/Features/LeftRightHandler.h"

#include "Scripts/Features/RecordPositionOverTime.h"
#include "engine/core/Clock.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void LeftRightHandler::HandReady() {
    // The count is not reset here, so the test for exactly 2 starts the first turn only once.
    ++handsReady;
    // Whichever hand finished last, the right one plays first.
    if (handsReady == 2) SwitchHand(left);
}

void LeftRightHandler::SwitchHand(RecordPositionOverTime* _hand) {
    // Passing left starts right; anything else starts left.
    RecordPositionOverTime* other = _hand == left.get() ? right.operator->() : left.operator->();
    other->InvokeRepeating("PlayBack", 0.0f, Time::fixedDeltaTime());
}

void LeftRightHandler::Register() {
    RegisterType<LeftRightHandler, Behaviour>("LeftRightHandler", [](TypeBuilder<LeftRightHandler>& t) {
        t.field("left", &LeftRightHandler::left)
            .field("right", &LeftRightHandler::right)
            .hidden("handsReady", &LeftRightHandler::handsReady)
            .op("HandReady", &LeftRightHandler::HandReady);
    });
}

}  // namespace zorvan
