#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Collider;
}

namespace zorvan {

// The collider switch of an obstacle group: every collider on the object and below it, taken
// when it is created (inactive ones too), so one recovery makes the whole group harmless.
class ObstacleData : public engine::Behaviour {
public:
    void OnDisableObstacle();
    const std::vector<engine::Ref<engine::Collider>>& colliders() const { return listOfColliders; }

    void Awake() override;
    static void Register();

private:
    std::vector<engine::Ref<engine::Collider>> listOfColliders;
};

}  // namespace zorvan
