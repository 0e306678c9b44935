#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class GameObject;

// Floats of components that clip curves may animate beside the transform's own ("color.a" of a
// UI graphic, say). The facility that owns the component registers its names with the engine's
// types; `field` gives the float on an object, or null when the object has no such component.
using ComponentFloat = std::function<float*(GameObject*)>;
void RegisterComponentProperty(std::string name, ComponentFloat field);
const ComponentFloat* FindComponentProperty(std::string_view name);
std::vector<std::string> ComponentPropertyNames();  // in registration order

}  // namespace engine
