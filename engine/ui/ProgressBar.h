#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {

// A bar that shows a percentage by the fill amount of an image. The percentage keeps whatever it
// is given, below 0 and above 100 too (callers may read it back); the fill shows it clamped, an
// empty bar at 0 or less and a full one at 100 or more. `fill` left empty means the Image on the
// bar's own object; make it a Filled image for the bar to grow (a Simple one shows all or nothing).
class ProgressBar final : public Behaviour {
public:
    Ref<Image> fill;

    float percentage() const { return percentage_; }
    void set_percentage(float value);
    void SetPercentage(float value) { set_percentage(value); }

    void OnEnable() override;

    static void Register();

private:
    void ShowFill();
    float percentage_ = 0.0f;
};

}  // namespace engine
