/*
 * Registers the drawable UI types and works out which part of a filled image shows. The fill
 * amount is kept within 0 to 1 on both write and read, and VisibleRect cuts the rectangle from it
 * for straight fills.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The destructor is pure virtual, which keeps Graphic abstract, but derived destructors still call
// it, so it needs a body.
Graphic::~Graphic() = default;

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::Register() {
    RegisterType<Graphic, Behaviour>("Graphic", [](TypeBuilder<Graphic>& t) {
        t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
    });
}

// Clamped on read as well, because reflection is given the raw field and can bypass the setter.
float Image::fillAmount() const { return Mathf::Clamp01(fillAmount_); }
void Image::set_fillAmount(float amount) { fillAmount_ = Mathf::Clamp01(amount); }

Rect Image::VisibleRect(const Rect& r) const {
    if (type != ImageType::Filled) return r;
    const float amount = fillAmount();
    switch (fillMethod) {
        case FillMethod::Horizontal: {
            // With x = 10, width 200 and amount 0.25, w is 50: origin 0 shows 10 to 60, origin 1
            // shows 160 to 210. Any origin other than 1 fills from the left.
            const float w = r.width * amount;
            return fillOrigin == 1 ? Rect(r.xMax() - w, r.y, w, r.height) : Rect(r.x, r.y, w, r.height);
        }
        case FillMethod::Vertical: {
            const float h = r.height * amount;
            return fillOrigin == 1 ? Rect(r.x, r.yMax() - h, r.width, h) : Rect(r.x, r.y, r.width, h);
        }
        case FillMethod::Radial360: return r;
    }
    // Reached only if fillMethod holds a value outside the enum; the whole rectangle then shows.
    return r;
}

void Image::Register() {
    RegisterType<Image, Graphic>("Image", [](TypeBuilder<Image>& t) {
        t.field("sprite", &Image::sprite)
            // "type" names the component in a scene file.
            .field("imageType", &Image::type)
            .field("fillMethod", &Image::fillMethod)
            .field("fillAmount", &Image::fillAmount_)
            .field("fillOrigin", &Image::fillOrigin)
            .field("preserveAspect", &Image::preserveAspect)
            .op("SetFillAmount", &Image::SetFillAmount);
    });
}

void Text::Register() {
    RegisterType<Text, Graphic>("Text", [](TypeBuilder<Text>& t) {
        t.field("text", &Text::text)
            .field("fontSize", &Text::fontSize)
            .field("alignment", &Text::alignment)
            .field("bestFit", &Text::bestFit)
            .field("resizeTextMinSize", &Text::resizeTextMinSize)
            .field("resizeTextMaxSize", &Text::resizeTextMaxSize)
            .op("SetText", &Text::SetText);
    });
}

}  // namespace engine
