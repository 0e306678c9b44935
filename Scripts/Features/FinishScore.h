#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Vector3.h"
#include "engine/spline/Spline.h"

namespace engine {
class Collider;
class GameObject;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace zorvan {

// The finish column: turns a score in 0..1 into a multiplier step, stacks the finish path up to
// the reached step, and shows or hides the fail box.
class FinishScore : public engine::Behaviour {
public:
    engine::Ref<engine::Spline> finishSpline;
    engine::Ref<engine::Transform> powerCountLine;
    engine::Ref<engine::GameObject> failBox;
    std::vector<engine::Ref<engine::Collider>> listOfCollidersToDisableOnFail;
    int maxScoreMultiplierSteps = 8;
    float segmentSizeHeight = 1.0f;
    engine::Vector3 startPointVec;
    engine::SplinePoint lastPointOnSpline;
    float stepValue = 1.0f;

    int GetScoreMultiplierIndex(float _scoreValue) const;
    float OnGetMultiplier(float _scoreValue, int& scoreMultiplierIndex) const;
    float OnGetOverValue(float _scoreValue, int _multiplier) const;
    void OnSetFinishValues(float& _start, float& _end) const;
    void OnManageFailBox(bool _visible);
    engine::Spline* OnGetFinishSpline(float _scoreValue);

    void OnEnable() override;

    static void Register();
};

// A step of the finish column that fades from its off colour to its on colour once passed.
class FinishColorTrigger : public engine::Behaviour {
public:
    engine::Ref<engine::Collider> _collider;
    engine::Ref<engine::MeshRenderer> _meshRenderer;
    engine::Color ColorOff;
    engine::Color ColorOn;
    bool switchColors = false;
    float switchTime = 0.0f;

    void OnTriggerEnter(engine::Collider* other) override;
    void Update() override;

    static void Register();
};

}  // namespace zorvan
