/*
 * Forks a child that reports its steps through a pipe, kills it after the wait and works out from
 * the pipe how far it got. The parent reads at most one number before the kill; the others stay in
 * the pipe until the child has been reaped, so the last one read is the newest report. Each
 * failure path after the fork also reaps the child and closes the pipe.
 */
#include "tests/support/engine/KillMidWork.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zorvan::test {

std::optional<int> KillMidWork(const std::function<void(int confirmFd)>& work, int waitMicros, bool afterFirstStep, int lastBefore,
                               std::string& failure) {
    int fds[2];
    if (pipe(fds) != 0) {
        failure = "no pipe";
        return std::nullopt;
    }
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        failure = "no fork";
        return std::nullopt;
    }
    if (child == 0) {
        close(fds[0]);
        work(fds[1]);
        _exit(5);  // work never returns; a return is a failure the parent sees
    }
    // With the parent's write end open, the final read loop would never see the end of the pipe
    // and would hang.
    close(fds[1]);
    int last = lastBefore;
    if (afterFirstStep && read(fds[0], &last, sizeof last) != static_cast<ssize_t>(sizeof last)) {
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        close(fds[0]);
        failure = "the child finished no step";
        return std::nullopt;
    }
    usleep(static_cast<useconds_t>(waitMicros));
    kill(child, SIGKILL);
    int status = 0;
    const bool reaped = waitpid(child, &status, 0) == child;
    for (int n = 0; read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) last = n;
    close(fds[0]);
    // Only death by a signal counts; an ordinary exit, such as the 5 above, is reported with its
    // code.
    if (!reaped || !WIFSIGNALED(status)) {
        failure = "the child stopped by itself with " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        return std::nullopt;
    }
    return last;
}

}  // namespace zorvan::test
