/*
 * Samples a hand target's local position on each Record call, then moves the target back through
 * the samples. The first call after the budget is spent ends the recording: it turns off the
 * control point and the constraint, puts the hand on sample 0 and tells the handler. PlayBack then
 * runs step by step, and a turn ends when the hand is back on sample 0.
 */
#include "Scripts/Features/RecordPositionOverTime.h"

#include "Scripts/Features/IKControlPoint.h"
#include "Scripts/Features/LeftRightHandler.h"
#include "engine/constraints/PositionConstraint.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void RecordPositionOverTime::Record() {
    // The test comes before the time is added, so a budget of 1 s at 0.25 s a sample takes five.
    if (timeSpent <= timeToRecord) {
        timeSpent += Time::deltaTime();
        positions.push_back(transform()->localPosition());
        return;
    }
    FinishRecording();
}

void RecordPositionOverTime::FinishRecording() {
    ik->gameObject()->SetActive(false);
    // Switched off before the hand is placed, so the constraint does not go on driving the
    // position that playback sets.
    positionConstraint->set_enabled(false);
    if (positions.empty())
        Debug::LogWarning("RecordPositionOverTime on \"" + gameObject()->name + "\": nothing was recorded, so this hand stays put");
    else
        transform()->set_localPosition(positions[0]);
    if (positions.size() == 1)
        Debug::LogWarning("RecordPositionOverTime on \"" + gameObject()->name + "\": one point recorded, so this hand has no path to play");
    lrHandler->HandReady();
}

void RecordPositionOverTime::PlayBack() {
    // A hand with no path to travel gives its turn straight back.
    if (positions.size() < 2) {
        // The repeat is cancelled before the handler is called, so nothing SwitchHand might
        // schedule for this hand is cancelled with it.
        CancelInvoke("PlayBack");
        lrHandler->SwitchHand(this);
        return;
    }
    // An index outside the list, as after positions has become shorter, restarts at sample 0.
    if (posIndex < 0 || posIndex >= static_cast<int>(positions.size())) posIndex = 0;
    const Vector3 target = positions[static_cast<size_t>(posIndex)];
    const Vector3 now = Vector3::MoveTowards(transform()->localPosition(), target, punchSpeed * Time::deltaTime());
    transform()->set_localPosition(now);
    // The limit is on the squared distance, so arrival means within 0.00001 units.
    if ((now - target).sqrMagnitude() >= 1e-10f) return;
    if (posIndex < static_cast<int>(positions.size()) - 1) {
        // With three samples the targets run 1, 2, 0: the hand goes straight from the far end to
        // the start, and reaching it sets the index to 1 and gives up the turn.
        const bool backAtStart = posIndex == 0;
        ++posIndex;
        if (backAtStart) {
            CancelInvoke("PlayBack");
            lrHandler->SwitchHand(this);
        }
    } else {
        posIndex = 0;  // the far end: back to the start
    }
}

void RecordPositionOverTime::Register() {
    RegisterType<RecordPositionOverTime, Behaviour>("RecordPositionOverTime", [](TypeBuilder<RecordPositionOverTime>& t) {
        t.field("positions", &RecordPositionOverTime::positions)
            .field("positionConstraint", &RecordPositionOverTime::positionConstraint)
            .field("ik", &RecordPositionOverTime::ik)
            .field("lrHandler", &RecordPositionOverTime::lrHandler)
            .field("timeToRecord", &RecordPositionOverTime::timeToRecord)
            .field("timeSpent", &RecordPositionOverTime::timeSpent)
            .field("punchSpeed", &RecordPositionOverTime::punchSpeed)
            .hidden("posIndex", &RecordPositionOverTime::posIndex)
            .op("Record", &RecordPositionOverTime::Record)
            .op("PlayBack", &RecordPositionOverTime::PlayBack);
    });
}

}  // namespace zorvan
