#pragma once
#include <vector>

#include "engine/core/ModuleOrder.h"
#include "engine/core/ObjectId.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

class SplineFollower;

// Advances the enabled followers each physics step, in enable order, after FixedUpdate and
// before the puppets and the simulation step.
class SplineModule final : public RuntimeModule {
public:
    static constexpr int kOrder = ModuleOrder::SplineFollow;
    int order() const override { return kOrder; }
    void OnFixedStep(float dt) override;

    void Add(SplineFollower* follower);
    void Remove(SplineFollower* follower);
    size_t followerCount() const { return followers_.size(); }

private:
    std::vector<ObjectId> followers_;
};

}  // namespace engine
