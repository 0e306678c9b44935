#pragma once

namespace zorvan {

// Registers every game component type with the engine's type registry; idempotent.
void RegisterGameTypes();

}  // namespace zorvan
