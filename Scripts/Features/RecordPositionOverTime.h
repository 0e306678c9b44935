#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
class PositionConstraint;
}

namespace zorvan {

class IKControlPoint;
class LeftRightHandler;

// One hand target of a two-hand gesture: records the local positions it is pulled through while
// its control point is dragged, within a time budget, then plays them back in its turns.
class RecordPositionOverTime : public engine::Behaviour {
public:
    std::vector<engine::Vector3> positions;
    engine::Ref<engine::PositionConstraint> positionConstraint;
    engine::Ref<IKControlPoint> ik;
    engine::Ref<LeftRightHandler> lrHandler;
    float timeToRecord = 0.0f;
    float timeSpent = 0.0f;
    float punchSpeed = 0.0f;

    // One sample per drag event while the budget lasts; past it, the recording ends.
    void Record();
    // One step of this hand's turn: towards the next recorded point.
    void PlayBack();

    int playbackIndex() const { return posIndex; }

    static void Register();

private:
    void FinishRecording();

    int posIndex = 1;
};

}  // namespace zorvan
