#pragma once
#include "engine/core/Event.h"
#include "engine/core/reflection/EnumNames.h"

namespace zorvan {

enum class GameState : int32_t { won = 0, lost = 1, planning = 2, execute = 3 };

// Parameterless multicast event: subscribers by object and operation, raised in subscription order
// over a snapshot, so a subscriber may unsubscribe itself while it runs.
using GameCtrlEvent = engine::Event<>;

}  // namespace zorvan

ENGINE_ENUM_NAMES(zorvan::GameState, won, lost, planning, execute);
