#pragma once
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

class AimSolver;

// Runs the enabled aim solvers once per frame, in OnAnimate after the animator (whose order
// is lower) and before any LateUpdate, so game code in LateUpdate sees the aimed pose.
class IkModule final : public RuntimeModule {
public:
    static constexpr int kOrder = ModuleOrder::Ik;
    int order() const override { return kOrder; }
    void OnAnimate(float dt) override;

    void Add(AimSolver* solver);
    void Remove(AimSolver* solver);
    size_t solverCount() const { return solvers_.size(); }

private:
    std::vector<ObjectId> solvers_;  // in enable order
};

}  // namespace engine
