#pragma once
#include <vector>

#include "engine/core/ModuleOrder.h"
#include "engine/core/ObjectId.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

class StateDrivenCamera;

// Runs the enabled camera rigs once a frame, after every LateUpdate, in enable order.
class VcamModule final : public RuntimeModule {
public:
    static constexpr int kOrder = ModuleOrder::Vcam;
    int order() const override { return kOrder; }
    void OnLateFrame(float dt) override;

    void Add(StateDrivenCamera* rig);
    void Remove(StateDrivenCamera* rig);

private:
    std::vector<ObjectId> rigs_;
};

}  // namespace engine
