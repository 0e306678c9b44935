#include <gtest/gtest.h>

#include "Scripts/GameTypes.h"

// Suites that play the game register its component types once, before any test world starts.
int main(int argc, char** argv) {
    zorvan::RegisterGameTypes();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
