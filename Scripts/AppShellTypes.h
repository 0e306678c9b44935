#pragma once

namespace zorvan {

// The components around the game: debug panel, popups, ads switch, loader, screen marker.
void RegisterAppShellTypes();

}  // namespace zorvan
