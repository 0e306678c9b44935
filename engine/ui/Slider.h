#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// A progress bar: the value, clamped to the range, stretches fillRect from the left edge of its
// parent to the matching fraction of its width.
class Slider : public Behaviour {
public:
    Ref<RectTransform> fillRect;

    float minValue() const { return min_; }
    void set_minValue(float v);
    float maxValue() const { return max_; }
    void set_maxValue(float v);
    float value() const;
    void set_value(float v);
    void SetValue(float v) { set_value(v); }
    float normalizedValue() const;
    void set_normalizedValue(float t);

    void OnEnable() override;

    static void Register();

private:
    void UpdateFill();
    float min_ = 0.0f;
    float max_ = 1.0f;
    float value_ = 0.0f;
};

}  // namespace engine
