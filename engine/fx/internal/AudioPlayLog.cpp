/*
 * Looks up the current runtime's play log, null without a runtime or the module, and counts plays
 * whose clip path matches exactly.
 */
#include "engine/fx/internal/AudioPlayLog.h"

#include <algorithm>

#include "engine/core/Runtime.h"

namespace engine {

AudioPlayLog* AudioPlayLog::Find() {
    Runtime* rt = Runtime::currentOrNull();
    return rt ? rt->module<AudioPlayLog>() : nullptr;
}

size_t AudioPlayLog::CountOf(const std::string& clip) const {
    return static_cast<size_t>(std::count_if(plays_.begin(), plays_.end(), [&](const AudioPlay& p) { return p.clip == clip; }));
}

}  // namespace engine
