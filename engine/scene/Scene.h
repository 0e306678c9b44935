#pragma once
#include <string>
#include <vector>

namespace engine {

class GameObject;

// A handle to a loaded scene, as the engine hands it to game code.
struct Scene {
    int handle = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;

    bool IsValid() const { return handle != 0; }
    std::vector<GameObject*> GetRootGameObjects() const;
    bool operator==(const Scene& o) const { return handle == o.handle; }
};

}  // namespace engine
