#pragma once
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

class Puppet;

// Steps every enabled puppet at each fixed step before the physics simulates it, and copies
// kinematic puppets onto the animated pose once more after animation for the frame's visuals.
class PuppetSystem final : public RuntimeModule {
public:
    static constexpr int kOrder = ModuleOrder::Puppet;
    int order() const override { return kOrder; }
    void OnFixedStep(float dt) override;
    void OnLateFrame(float dt) override;

    void Add(Puppet* p);
    void Remove(Puppet* p);

private:
    std::vector<ObjectId> puppets_;
};

}  // namespace engine
