/*
 * Logs the position and forward direction of objects picked by name. SplitNames turns a comma list
 * into the names, and OnFrameEnd compares them with the world's objects whenever a line is due.
 */
#include "app/Trace.h"

#include <cstdio>
#include <sstream>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"

namespace zorvan::app {

using namespace engine;

std::vector<std::string> TraceModule::SplitNames(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    // Empty items are dropped, so "A,,B," gives two names; spaces stay part of a name.
    for (std::string item; std::getline(ss, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

void TraceModule::LogModules(const Runtime& rt) {
    for (const RuntimeModule* m : rt.modules())
        Debug::Log("trace module " + std::to_string(m->order()) + " " + DemangledTypeName(typeid(*m)));
}

void TraceModule::OnFrameEnd() {
    Runtime& rt = Runtime::current();
    // The small term absorbs rounding in the clock, which could otherwise delay a line by a frame.
    // next_ starts at 0, so the first call logs.
    if (rt.clock().time + 1e-9 < next_) return;
    next_ = rt.clock().time + interval_;
    rt.world().ForEachObject(
        [&](GameObject* go) {
            for (auto& n : names_) {
                if (go->name != n) continue;
                Vector3 p = go->transform()->position();
                Vector3 f = go->transform()->forward();
                char line[256];
                // A line too long for the buffer is cut, not overrun.
                std::snprintf(line, sizeof line, "trace %s pos (%.2f, %.2f, %.2f) fwd (%.2f, %.2f, %.2f)%s", n.c_str(), p.x, p.y,
                              p.z, f.x, f.y, f.z, go->activeInHierarchy() ? "" : " inactive");
                Debug::Log(line);
            }
        },
        true);
}

}  // namespace zorvan::app
