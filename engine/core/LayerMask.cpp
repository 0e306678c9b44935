/*
 * Translates between layer names and numbers using the current runtime's settings.
 */
#include "engine/core/LayerMask.h"

#include "engine/core/Runtime.h"

namespace engine {

int LayerMask::NameToLayer(std::string_view name) { return Runtime::current().settings().LayerByName(name); }

std::string LayerMask::LayerToName(int layer) {
    // Keeps the array index in range; other numbers give an empty string.
    if (layer < 0 || layer > 31) return {};
    return Runtime::current().settings().layers[static_cast<size_t>(layer)];
}

int LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    int mask = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        // Unknown names add nothing; layers 0 and 5 give 1 | 32 = 33.
        if (l >= 0) mask |= 1 << l;
    }
    return mask;
}

}  // namespace engine
