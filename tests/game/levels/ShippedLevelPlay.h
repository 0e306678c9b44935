#pragma once
// One shipped level played in this process as a player starts it: the store names the level, the
// loading scene opens it, and its solution or losing input is replayed from the moment it opens.
// Each frame the caller may look at the live level.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::levels {

std::string ShippedAssets();
// The level names of the shipped build list, in order.
std::vector<std::string> ShippedLevels();

class ShippedLevelPlay {
public:
    // `inputs` is "solution" or "losing".
    ShippedLevelPlay(const std::string& level, const std::string& inputs);
    ~ShippedLevelPlay();

    TestWorld& w() { return *world_; }
    double now() const;
    bool opened() const { return opened_; }
    bool decided() const;
    bool won() const;
    std::string error;  // set when the level or its input could not be started

    // Runs whole frames until the level is decided and then `after` more seconds (or until it is
    // left), calling `onFrame` after each frame; false when it stays undecided for `maxSeconds`.
    bool Play(double after, const std::function<void()>& onFrame, double maxSeconds = 90.0);

private:
    std::unique_ptr<TestWorld> world_;
    std::string level_;
    bool opened_ = false;
    int buildIndex_ = -1;
};

}  // namespace zorvan::test::levels
