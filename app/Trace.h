#pragma once
#include <string>
#include <vector>

#include "engine/core/ModuleOrder.h"
#include "engine/core/Runtime.h"
#include "engine/core/RuntimeModule.h"

namespace zorvan::app {

// A designer's aid: logs where the named objects are (and whether they are active) at a fixed
// interval of game time, so a level's timing and geometry can be checked from a headless run.
class TraceModule final : public engine::RuntimeModule {
public:
    TraceModule(std::vector<std::string> names, double interval) : names_(std::move(names)), interval_(interval) {}
    int order() const override { return engine::ModuleOrder::Trace; }
    void OnFrameEnd() override;

    static std::vector<std::string> SplitNames(const std::string& commaSeparated);
    // Logs the runtime's modules in the order the frame's hooks call them.
    static void LogModules(const engine::Runtime& rt);

private:
    std::vector<std::string> names_;
    double interval_;
    double next_ = 0.0;
};

}  // namespace zorvan::app
