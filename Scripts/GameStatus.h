#pragma once
#include <string>

namespace zorvan {

// One line about the running level for debug displays: counter, scene, state, who is left.
std::string GameStatusLine();

}  // namespace zorvan
