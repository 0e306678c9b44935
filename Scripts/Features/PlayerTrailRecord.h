#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace zorvan {

// Breadcrumbs behind a moving leader: a new one each time it is more than a unit from the last,
// dropped one unit behind it. Followers gather around the latest, lastMile.
class PlayerTrailRecord : public engine::Behaviour {
public:
    static engine::Ref<PlayerTrailRecord> inst;  // the last one created

    std::vector<engine::Vector3> milestones;
    float dstFromMile = 0.0f;
    engine::Vector3 lastMile;

    void Awake() override;
    void Start() override;
    void FixedUpdate() override;

    static void Register();
};

}  // namespace zorvan
