#pragma once
#include <string>

namespace zorvan {

// One line about the running level for debug displays: counter, scene, state, who is left.
std::string GameStatusLine();

// How the level being played stands, in whichever game is running.
struct LevelStanding {
    bool inLevel = false;  // a level with its controller is open (not a loading scene)
    bool decided = false;
    bool won = false;
    std::string reason;    // why it was lost
    int counter = 0;       // the level counter shown to the player
};
LevelStanding CurrentLevelStanding();

// Stores progress as if the player had reached the level at `buildIndex`: in the runner's keys
// or the puzzle's, never both.
void SaveProgressAt(bool runner, int buildIndex);

}  // namespace zorvan
