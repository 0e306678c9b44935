#include "engine/ui/ProgressBar.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

void ProgressBar::Register() {
    RegisterType<ProgressBar, Behaviour>("ProgressBar", [](TypeBuilder<ProgressBar>& t) {
        t.field("fill", &ProgressBar::fill)
            .field("percentage", &ProgressBar::percentage_)
            .op("SetPercentage", &ProgressBar::SetPercentage);
    });
}

void ProgressBar::set_percentage(float value) {
    percentage_ = value;
    ShowFill();
}

void ProgressBar::OnEnable() { ShowFill(); }

namespace {
void ShowFillOf(Image* image, float percentage) {
    // A value that is no number shows an empty bar rather than whatever NaN clamps to.
    image->set_fillAmount(std::isnan(percentage) ? 0.0f : percentage / 100.0f);
}
}  // namespace

void ProgressBar::ShowFill() {
    Image* image = fill ? fill.get() : GetComponent<Image>();
    if (image) ShowFillOf(image, percentage_);
}

}  // namespace engine
