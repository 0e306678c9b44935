#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Rect.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {

class RectTransform;

// Something the UI draws in its object's RectTransform. Raycast targets block and receive the
// pointer; the others are decoration the pointer passes through.
class Graphic : public Behaviour {
public:
    ~Graphic() override = 0;

    Color color = Color::white;
    bool raycastTarget = true;

    RectTransform* rectTransform() const;

    static void Register();

protected:
    Graphic() = default;
};

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

// A sprite (by name) or, without one, a flat colour. A filled image shows fillAmount of itself,
// growing from fillOrigin: Horizontal 0 left, 1 right; Vertical 0 bottom, 1 top; Radial360
// 0 bottom, 1 right, 2 top, 3 left.
class Image : public Graphic {
public:
    std::string sprite;
    ImageType type = ImageType::Simple;  // "imageType" in scene files
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;
    bool preserveAspect = false;

    float fillAmount() const;
    void set_fillAmount(float amount);  // clamped to 0..1
    void SetFillAmount(float amount) { set_fillAmount(amount); }

    // The part of `rect` that shows: all of it unless filled horizontally or vertically. A radial
    // fill keeps the whole rect; the renderer cuts the sector from fillAmount and fillOrigin.
    Rect VisibleRect(const Rect& rect) const;

    static void Register();

private:
    float fillAmount_ = 1.0f;
};

enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// A label. With bestFit the renderer picks the largest size between the resize limits that fits
// the rectangle; otherwise it uses fontSize.
class Text : public Graphic {
public:
    std::string text;
    int fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bestFit = false;
    int resizeTextMinSize = 10;
    int resizeTextMaxSize = 40;

    void SetText(std::string value) { text = std::move(value); }

    static void Register();
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::ImageType, Simple, Filled);
ENGINE_ENUM_NAMES(engine::FillMethod, Horizontal, Vertical, Radial360);
ENGINE_ENUM_NAMES(engine::TextAnchor, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
                  LowerCenter, LowerRight);
