#include "engine/ui/RectTransform.h"

#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

void RectTransform::Register() {
    RegisterType<RectTransform, Component>("RectTransform", [](TypeBuilder<RectTransform>& t) {
        t.field("anchorMin", &RectTransform::anchorMin)
            .field("anchorMax", &RectTransform::anchorMax)
            .field("pivot", &RectTransform::pivot)
            .field("anchoredPosition", &RectTransform::anchoredPosition)
            .field("sizeDelta", &RectTransform::sizeDelta)
            .disallowMultiple();
    });
}

}  // namespace engine
