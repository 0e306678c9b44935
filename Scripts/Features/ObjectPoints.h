#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/math/Vector3.h"

namespace zorvan {

// A route of world positions: ticking savePosition while the game runs records where the object
// stands now.
class ObjectPoints : public engine::Behaviour {
public:
    bool savePosition = false;
    std::vector<engine::Vector3> savedPositions;

    void Update() override;

    static void Register();
};

}  // namespace zorvan
