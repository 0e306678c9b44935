#pragma once
#include <string>

#include "engine/scene/ContentError.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test {

// Reads a scene of the world's assets as `zorvan check` does (thorough, warnings included) and
// returns every fault and warning; nothing stays in the world.
engine::ContentErrors CheckScene(TestWorld& w, const std::string& scenePath);

}  // namespace zorvan::test
