/*
 * Converts a finish score into a multiplier step and builds the climb that matches it. Enabling
 * the component derives the score width of one step, and the step index computed from that width
 * feeds both the multiplier and the number of points added to the finish path. The path is edited
 * in place, so its end height depends on whether it has been extended yet. A separate trigger
 * script runs a short colour fade on a mesh after something enters it.
 */
#include "Scripts/Features/FinishScore.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

// The width of one step in score units: 8 steps give 0.125. It is computed only here, so a later
// change to the step count has no effect until the component is enabled again.
void FinishScore::OnEnable() { stepValue = 1.0f / static_cast<float>(maxScoreMultiplierSteps); }

int FinishScore::GetScoreMultiplierIndex(float _scoreValue) const {
    const float steps = _scoreValue / stepValue;
    return static_cast<int>(std::ceil(steps)) - 1;
}

// Each step adds 0.5 to a base of 1: index 2 gives 2.5, and index -1 gives 1.
float FinishScore::OnGetMultiplier(float _scoreValue, int& scoreMultiplierIndex) const {
    scoreMultiplierIndex = GetScoreMultiplierIndex(_scoreValue);
    return static_cast<float>(scoreMultiplierIndex + 1) * 0.5f + 1.0f;
}

float FinishScore::OnGetOverValue(float _scoreValue, int _multiplier) const {
    return _scoreValue - stepValue * static_cast<float>(_multiplier);
}

// The end is the height of the path's last point at the time of the call, so calling this before
// or after OnGetFinishSpline gives different results.
void FinishScore::OnSetFinishValues(float& _start, float& _end) const {
    _start = powerCountLine->position().y;
    const Spline* spline = finishSpline.operator->();
    _end = spline->GetPoint(spline->pointCount() - 1, Spline::Space::World).position.y;
}

// The listed colliders do the opposite of the box: showing it turns them off, hiding it turns them
// on again.
void FinishScore::OnManageFailBox(bool _visible) {
    failBox->SetActive(_visible);
    for (const Ref<Collider>& c : listOfCollidersToDisableOnFail) c->set_enabled(!_visible);
}

// Appends to the path as it now stands, so a second call stacks more points on top of those from
// the first.
Spline* FinishScore::OnGetFinishSpline(float _scoreValue) {
    Spline* spline = finishSpline.operator->();
    std::vector<SplinePoint> points = spline->GetPoints(Spline::Space::Local);
    const int index = GetScoreMultiplierIndex(_scoreValue);
    const float over = _scoreValue - stepValue * static_cast<float>(index + 1);
    const float rise = over > 0.1f ? 0.75f : (over >= -0.1f ? 0.5f : 0.25f);
    // An empty path has no last point to copy from, so it is returned unchanged.
    if (points.empty()) return spline;
    lastPointOnSpline = points.back();
    startPointVec = lastPointOnSpline.position;
    // A score below zero would ask for fewer points than the path has; it keeps them all.
    const int added = std::max(0, index + 1);
    float y = startPointVec.y;
    // A score of 0.3 at 8 steps adds three points straight above the old end: two a full segment
    // apart, then the last one by the smaller rise.
    for (int k = 0; k < added; ++k) {
        SplinePoint p;
        p.type = SplinePoint::Type::Smooth;
        p.tangent = Vector3::zero;
        p.tangent2 = Vector3::zero;
        y += k == added - 1 ? rise : segmentSizeHeight;
        p.position = Vector3(startPointVec.x, y, startPointVec.z);
        p.color = lastPointOnSpline.color;
        p.normal = lastPointOnSpline.normal;
        p.size = lastPointOnSpline.size;
        points.push_back(p);
    }
    spline->SetPoints(std::move(points), Spline::Space::Local);
    return spline;
}

void FinishScore::Register() {
    RegisterType<FinishScore, Behaviour>("FinishScore", [](TypeBuilder<FinishScore>& t) {
        t.field("finishSpline", &FinishScore::finishSpline)
            .field("powerCountLine", &FinishScore::powerCountLine)
            .field("failBox", &FinishScore::failBox)
            .field("listOfCollidersToDisableOnFail", &FinishScore::listOfCollidersToDisableOnFail)
            .field("maxScoreMultiplierSteps", &FinishScore::maxScoreMultiplierSteps)
            .field("segmentSizeHeight", &FinishScore::segmentSizeHeight)
            .hidden("startPointVec", &FinishScore::startPointVec)
            .hidden("lastPointOnSpline", &FinishScore::lastPointOnSpline)
            .hidden("stepValue", &FinishScore::stepValue)
            .op("OnManageFailBox", &FinishScore::OnManageFailBox);
    });
}

void FinishColorTrigger::OnTriggerEnter(Collider*) {
    // With the collider off, the fade starts only once.
    _collider->set_enabled(false);
    switchTime = 0.0f;
    switchColors = true;
}

void FinishColorTrigger::Update() {
    if (!switchColors) return;
    // At 5 per second the fade takes 0.2 seconds of game time.
    switchTime += 5.0f * Time::deltaTime();
    _meshRenderer->material()->color = Color::Lerp(ColorOff, ColorOn, std::clamp(switchTime, 0.0f, 1.0f));
    // Tested after the colour is set, so the last frame, clamped to 1, lands exactly on ColorOn.
    if (switchTime >= 1.0f) switchColors = false;
}

void FinishColorTrigger::Register() {
    RegisterType<FinishColorTrigger, Behaviour>("FinishColorTrigger", [](TypeBuilder<FinishColorTrigger>& t) {
        t.field("_collider", &FinishColorTrigger::_collider)
            .field("_meshRenderer", &FinishColorTrigger::_meshRenderer)
            .field("ColorOff", &FinishColorTrigger::ColorOff)
            .field("ColorOn", &FinishColorTrigger::ColorOn)
            .hidden("switchColors", &FinishColorTrigger::switchColors)
            .hidden("switchTime", &FinishColorTrigger::switchTime);
    });
}

}  // namespace zorvan
