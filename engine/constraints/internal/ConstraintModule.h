#pragma once
#include <vector>

#include "engine/core/ModuleOrder.h"
#include "engine/core/ObjectId.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

class Constraint;

// Applies the enabled constraints once a frame in the late-frame hook, in enable order.
class ConstraintModule final : public RuntimeModule {
public:
    static constexpr int kOrder = ModuleOrder::Constraints;
    int order() const override { return kOrder; }
    void OnLateFrame(float dt) override;

    void Add(Constraint* c);
    void Remove(Constraint* c);

private:
    std::vector<ObjectId> constraints_;
};

}  // namespace engine
