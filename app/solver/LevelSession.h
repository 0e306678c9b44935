#pragma once
#include <memory>
#include <string>

#include "app/solver/Messages.h"

namespace engine {
class Runtime;
}

namespace zorvan::solver {

// One level opened the way the playthrough opens it (the loading scene, then the level from a
// store that names it), held at the moment the level becomes active. Every trial starts from
// that moment; a trial changes the runtime, so each one runs in a forked copy of the process.
class LevelSession {
public:
    LevelSession();
    ~LevelSession();

    // False, with a message, when the assets or the level cannot be opened.
    bool Open(const std::string& assetsDir, const std::string& level, std::string& error);

    LevelInfo Info() const;
    TrialResult Run(const TrialRequest& request);

private:
    std::unique_ptr<engine::Runtime> rt_;
    int buildIndex_ = 0;
    bool opened_ = false;
    double openedAt_ = 0;
};

}  // namespace zorvan::solver
