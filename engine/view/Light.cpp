/*
 * Registers the light component with the reflection layer as a Behaviour, binding its kind,
 * colour, intensity, range and shadow switch to field names.
 */
#include "engine/view/Light.h"

#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

void Light::Register() {
    RegisterType<Light, Behaviour>("Light", [](TypeBuilder<Light>& t) {
        t.field("lightType", &Light::type)
            .field("color", &Light::color)
            .field("intensity", &Light::intensity)
            .field("range", &Light::range)
            .field("shadows", &Light::shadows);
    });
}

}  // namespace engine
