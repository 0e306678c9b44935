/*
 * Keeps a number within a range and shows it through the anchors of fillRect. The setters all end
 * in set_value, which clamps and then refreshes the fill.
 */
#include "engine/ui/Slider.h"

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

void Slider::Register() {
    RegisterType<Slider, Behaviour>("Slider", [](TypeBuilder<Slider>& t) {
        t.field("minValue", &Slider::min_)
            .field("maxValue", &Slider::max_)
            .field("value", &Slider::value_)
            .field("fillRect", &Slider::fillRect)
            .op("SetValue", &Slider::SetValue);
    });
}

// Ordering the bounds first keeps the clamp valid when min_ is above max_.
float Slider::value() const { return Mathf::Clamp(value_, Mathf::Min(min_, max_), Mathf::Max(min_, max_)); }

void Slider::set_value(float v) {
    value_ = v;
    value_ = value();
    UpdateFill();
}

void Slider::set_minValue(float v) {
    min_ = v;
    // Clamps again to the new range: raising the minimum to 5 turns a stored 3 into 5.
    set_value(value_);
}

void Slider::set_maxValue(float v) {
    max_ = v;
    set_value(value_);
}

float Slider::normalizedValue() const { return Mathf::InverseLerp(min_, max_, value()); }
void Slider::set_normalizedValue(float t) { set_value(Mathf::Lerp(min_, max_, t)); }

// Values read from a file skip the setters; settle them once the slider is live.
void Slider::OnEnable() { set_value(value_); }

void Slider::UpdateFill() {
    RectTransform* fill = fillRect.get();
    if (!fill) return;
    fill->anchorMin = Vector2(0.0f, 0.0f);
    // Range 0 to 200 with value 50 puts the right anchor at 0.25.
    fill->anchorMax = Vector2(normalizedValue(), 1.0f);
}

}  // namespace engine
