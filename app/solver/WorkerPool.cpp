/*
 * Plays batches of trials in child processes, two levels deep. Start forks the workers, and each
 * opens the level and reports back once; Run then keeps one request outstanding per worker and
 * files each reply under its request's index. A worker forks again for every request, and that
 * child hands its result back through shared memory. Requests and replies cross a pair of pipes
 * per worker, and closing those pipes is how Stop tells the workers to finish. Start must succeed
 * before Run has anyone to send to.
 */
#include "app/solver/WorkerPool.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/solver/LevelSession.h"

namespace zorvan::solver {

namespace {

// Holds the four-byte length as well as the result, so the largest result is 16777212 bytes.
constexpr size_t kResultBufferBytes = 16u << 20;
constexpr unsigned kTrialAlarmSeconds = 300;  // a trial is bounded in game time; this only catches a hang

// The worker's side: open the level once, then run each request in a forked copy.
[[noreturn]] void WorkerMain(int in, int out, const std::string& assetsDir, const std::string& level) {
    // Only the variable's presence counts, not its value. It is set before the level opens so that
    // it covers the level's memory, and forked trials inherit it.
    if (std::getenv("ZORVAN_THP_OFF")) prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    LevelSession session;
    std::string error;
    const bool ok = session.Open(assetsDir, level, error);
    LevelInfo info;
    if (ok) {
        info = session.Info();
    } else {
        info.ok = false;
        info.error = error;
    }
    // The greeting goes out even when opening failed, because Start waits for exactly one from
    // each worker and takes the error text from it.
    WireWriter hello;
    Write(hello, info);
    if (!WriteMessage(out, hello.bytes()) || !ok) _exit(1);

    // The mapping has to be MAP_SHARED: in private memory the child's result would vanish with the
    // child. One trial runs at a time, so a single buffer serves them all.
    void* mem = mmap(nullptr, kResultBufferBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mem == MAP_FAILED) _exit(1);
    auto* shared = static_cast<char*>(mem);

    // The loop ends when the parent closes its end of the pipe, which makes ReadMessage return
    // false.
    for (std::string message; ReadMessage(in, message);) {
        WireReader r(message);
        const uint32_t id = r.u32();
        const TrialRequest request = ReadRequest(r);
        // Clears the previous trial's length, so that it cannot be taken for this trial's.
        std::memset(shared, 0, sizeof(uint32_t));
        const pid_t child = fork();
        if (child == 0) {
            // When the time is up, SIGALRM ends the child, and the worker reports it below as a
            // trial that died from a signal.
            alarm(kTrialAlarmSeconds);
            WireWriter w;
            Write(w, session.Run(request));
            const std::string& bytes = w.bytes();
            // A result that does not fit becomes length 0 and exit status 3, which the worker
            // turns into a Crashed result.
            uint32_t n = bytes.size() + sizeof(uint32_t) <= kResultBufferBytes ? static_cast<uint32_t>(bytes.size()) : 0;
            std::memcpy(shared + sizeof n, bytes.data(), n);
            std::memcpy(shared, &n, sizeof n);
            // _exit skips exit handlers and stdio flushing, which would otherwise act on state
            // copied from the worker.
            _exit(n > 0 ? 0 : 3);
        }
        int status = 0;
        std::string result;
        if (child > 0) {
            while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
            }
        }
        if (child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            uint32_t n = 0;
            std::memcpy(&n, shared, sizeof n);
            // The bytes are passed on without decoding. The other branch encodes its TrialResult
            // with the same Write, so the parent reads both alike.
            result.assign(shared + sizeof n, n);
        } else {
            TrialResult crashed;
            crashed.outcome = Outcome::Crashed;
            crashed.reason = child < 0                 ? "could not fork a trial"
                             : WIFSIGNALED(status)     ? std::string("the trial died: ") + strsignal(WTERMSIG(status))
                                                       : "the trial's result did not fit";
            WireWriter w;
            Write(w, crashed);
            result = w.bytes();
        }
        WireWriter reply;
        // The id leads the reply because Run reads it first and compares it with the request the
        // worker was given.
        reply.u32(id);
        if (!WriteMessage(out, reply.bytes() + result)) break;
    }
    _exit(0);
}

}  // namespace

// Falls back to 1 when the affinity cannot be read, so the result is always a usable number of
// jobs.
int AvailableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0) return 1;
    const int n = CPU_COUNT(&set);
    return n > 0 ? n : 1;
}

WorkerPool::~WorkerPool() { Stop(); }

bool WorkerPool::Start(const std::string& assetsDir, const std::string& level, int jobs, std::string& error) {
    Stop();
    // Without this, writing to a worker that has died would kill the whole process; now the write
    // fails and Send returns false.
    std::signal(SIGPIPE, SIG_IGN);
    // Text still buffered at the fork would be copied into each child and could be printed more
    // than once.
    std::fflush(stdout);
    std::fflush(stderr);
    for (int i = 0; i < std::max(1, jobs); ++i) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) {
            error = std::string("cannot make a pipe: ") + std::strerror(errno);
            return false;
        }
        const pid_t pid = fork();
        if (pid < 0) {
            error = std::string("cannot start a worker: ") + std::strerror(errno);
            return false;
        }
        if (pid == 0) {
            close(down[1]);
            close(up[0]);
            // A worker inherits the parent's ends of the earlier workers' pipes. If it kept them
            // open, those workers would not see end of file when Stop closes the parent's copies.
            for (auto& other : workers_) {
                close(other.toWorker);
                close(other.fromWorker);
            }
            // WorkerMain does not return, so the child never goes on with this loop.
            WorkerMain(down[0], up[1], assetsDir, level);
        }
        // The parent drops the worker's ends, so that a dead worker shows up as end of file or a
        // failed write.
        close(down[0]);
        close(up[1]);
        workers_.push_back(Worker{pid, down[1], up[0], -1});
    }
    // Each worker says whether it opened the level; they all opened the same one.
    for (size_t i = 0; i < workers_.size(); ++i) {
        std::string hello;
        if (!ReadMessage(workers_[i].fromWorker, hello)) {
            error = "a worker stopped while opening '" + level + "'";
            Stop();
            return false;
        }
        WireReader r(hello);
        LevelInfo info = ReadInfo(r);
        if (!info.ok) {
            error = info.error;
            Stop();
            return false;
        }
        if (i == 0) info_ = info;
    }
    return true;
}

// All pipes are closed before the first wait, so the workers wind down side by side. One that is
// in the middle of a trial finishes it first, and Stop waits for that.
void WorkerPool::Stop() {
    for (auto& w : workers_) {
        close(w.toWorker);
        close(w.fromWorker);
    }
    for (auto& w : workers_) {
        while (waitpid(w.pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    workers_.clear();
}

// busyWith changes only after a complete write, so a failed Send leaves the request free for
// another worker.
bool WorkerPool::Send(Worker& w, long index, const TrialRequest& r) {
    WireWriter m;
    m.u32(static_cast<uint32_t>(index));
    Write(m, r);
    if (!WriteMessage(w.toWorker, m.bytes())) return false;
    w.busyWith = index;
    return true;
}

// `next` is the first request not yet sent and `done` counts the settled ones. With three requests
// and two workers, 0 and 1 go out at once and 2 goes to whichever worker answers first; results
// still land by index.
std::vector<TrialResult> WorkerPool::Run(const std::vector<TrialRequest>& batch,
                                         const std::function<void(size_t, const TrialResult&)>& progress) {
    std::vector<TrialResult> results(batch.size());
    size_t next = 0, done = 0;
    std::vector<bool> alive(workers_.size(), true);
    // The lost request is counted as done and not sent again; without that count the loop below
    // would keep waiting for it.
    auto lose = [&](size_t wi, const std::string& why) {
        Worker& w = workers_[wi];
        if (w.busyWith >= 0) {
            results[static_cast<size_t>(w.busyWith)].outcome = Outcome::Crashed;
            results[static_cast<size_t>(w.busyWith)].reason = why;
            ++done;
        }
        w.busyWith = -1;
        alive[wi] = false;
    };
    for (size_t wi = 0; wi < workers_.size() && next < batch.size(); ++wi) {
        if (Send(workers_[wi], static_cast<long>(next), batch[next])) {
            ++next;
        } else {
            alive[wi] = false;
        }
    }
    while (done < batch.size()) {
        std::vector<pollfd> fds;
        std::vector<size_t> owner;
        for (size_t wi = 0; wi < workers_.size(); ++wi) {
            if (!alive[wi] || workers_[wi].busyWith < 0) continue;
            fds.push_back({workers_[wi].fromWorker, POLLIN, 0});
            owner.push_back(wi);
        }
        // A live worker is idle only when no request is left to send, so with none busy and
        // results still due, everything from `next` on was never sent.
        if (fds.empty()) {
            // Every worker is gone: what is left cannot be played.
            for (size_t i = next; i < batch.size(); ++i) {
                results[i].outcome = Outcome::Crashed;
                results[i].reason = "no worker left";
                ++done;
            }
            next = batch.size();
            break;
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t k = 0; k < fds.size(); ++k) {
            // POLLHUP counts as readable so that a dead worker reaches ReadMessage, whose failure
            // retires it.
            if (!(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
            const size_t wi = owner[k];
            Worker& w = workers_[wi];
            std::string message;
            if (!ReadMessage(w.fromWorker, message)) {
                lose(wi, "a worker stopped");
                continue;
            }
            WireReader r(message);
            const uint32_t id = r.u32();
            TrialResult res = ReadResult(r);
            // A short message or a mismatched id spoils only this result; the worker stays in use.
            if (!r.ok() || id != static_cast<uint32_t>(w.busyWith)) {
                res = TrialResult{};
                res.outcome = Outcome::Crashed;
                res.reason = "a garbled result";
            }
            const size_t index = static_cast<size_t>(w.busyWith);
            results[index] = std::move(res);
            w.busyWith = -1;
            ++done;
            if (progress) progress(done, results[index]);
            if (next < batch.size()) {
                if (Send(w, static_cast<long>(next), batch[next])) {
                    ++next;
                } else {
                    alive[wi] = false;
                }
            }
        }
    }
    return results;
}

}  // namespace zorvan::solver
