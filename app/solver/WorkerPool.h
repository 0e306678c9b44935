#pragma once
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

#include "app/solver/Messages.h"

namespace zorvan::solver {

// Trials run in processes, not threads: the runtime and the game keep process-wide state (the
// current runtime, the object table, the game's singletons, the physics library's globals), and
// a process that has opened a level can fork a copy of itself for each trial, so every trial
// starts from the very same memory and nothing one trial does reaches the next.
class WorkerPool {
public:
    WorkerPool() = default;
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Starts `jobs` processes that each open the level. False, with a message, when it cannot be opened.
    bool Start(const std::string& assetsDir, const std::string& level, int jobs, std::string& error);
    void Stop();

    const LevelInfo& info() const { return info_; }
    int jobs() const { return static_cast<int>(workers_.size()); }

    // Every request played from the level's opening; results in the order of the requests.
    // `progress` is called after each result with the number of results in and that result.
    std::vector<TrialResult> Run(const std::vector<TrialRequest>& batch,
                                 const std::function<void(size_t, const TrialResult&)>& progress = {});

private:
    struct Worker {
        pid_t pid = -1;
        int toWorker = -1;
        int fromWorker = -1;
        long busyWith = -1;
    };
    bool Send(Worker& w, long index, const TrialRequest& r);
    std::vector<Worker> workers_;
    LevelInfo info_;
};

// The number of processors this process may run on (what taskset allows).
int AvailableCores();

}  // namespace zorvan::solver
