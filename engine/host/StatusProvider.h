#pragma once
#include <functional>
#include <string>

namespace engine {

// A short text about the game's state (level, phase, counts) for debug displays such as the
// desktop window's F3 overlay, so the engine shows it without including game code. The game
// registers one provider at start-up; registering again replaces it, an empty function removes
// it. The provider runs on the game thread while a runtime is current, between frames or inside
// OnRender, so it may look objects up; it should not change anything.
using StatusProvider = std::function<std::string()>;
void SetStatusProvider(StatusProvider provider);
bool HasStatusProvider();

// The provider's text; empty without one. A provider that throws gives a one-line note instead.
std::string StatusText();

}  // namespace engine
