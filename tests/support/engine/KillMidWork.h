#pragma once
#include <functional>
#include <optional>
#include <string>

namespace zorvan::test {

// Runs `work` in a forked child that writes each finished step's number (an int) to the fd it is
// given and never returns, and kills it with SIGKILL after `waitMicros`. With `afterFirstStep` the
// wait starts only once the child has reported its first step, so a slow start cannot make the
// kill land before any work. Returns the last step the child reported (`lastBefore` when it
// reported none), or nothing with `failure` set when the child could not be run or stopped by
// itself.
std::optional<int> KillMidWork(const std::function<void(int confirmFd)>& work, int waitMicros, bool afterFirstStep, int lastBefore,
                               std::string& failure);

}  // namespace zorvan::test
