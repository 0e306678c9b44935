#pragma once
#include "engine/core/Component.h"
#include "engine/core/math/Color.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {

enum class LightType { Directional, Point };

// A directional light shines along its transform's +Z; a point light reaches `range` units.
// Files name the kind "lightType", since "type" names the component.
class Light final : public Behaviour {
public:
    LightType type = LightType::Directional;
    Color color = Color::white;
    float intensity = 1.0f;
    float range = 10.0f;
    bool shadows = false;

    static void Register();
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::LightType, Directional, Point);
