#pragma once
#include <unordered_map>

#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class Object;
class GameObject;
class Transform;

// Instantiate: copies an object tree through the reflection data. References that point inside
// the copied tree are remapped to the copy; references outside it are kept.
class Cloner {
public:
    using Mapping = std::unordered_map<const Object*, Object*>;

    static GameObject* Clone(GameObject* original, Transform* parent, Vector3 position, Quaternion rotation, bool worldPose);
    static GameObject* CloneLocal(GameObject* original, Transform* parent);

    // Copies the tree into a scene that is not live yet (no lifecycle hooks run); for loaders.
    static GameObject* CopyTree(GameObject* original, int sceneHandle, Mapping* mappingOut = nullptr,
                                bool appendCloneSuffix = true);
};

}  // namespace engine
