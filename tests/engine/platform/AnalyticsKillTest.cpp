// A game killed while it queues level events: every event the SDK had taken before the kill must be
// in the queue afterwards, in order, with nothing but the one in flight added.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "engine/core/Runtime.h"
#include "engine/platform/Analytics.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;

namespace {

// Queues level starts 1, 2, 3... after those already queued, telling the parent of each one taken;
// never ends by itself.
[[noreturn]] void QueueForever(const std::string& dataDir, int confirmFd) {
    zorvan::test::TestWorld w("", 1, dataDir);
    int n = static_cast<int>(w.rt().module<AnalyticsService>()->Pending().size());
    for (;;) {
        ++n;
        AnalyticsSdk::LevelEvent(0, n);
        if (write(confirmFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(4);
    }
}

TEST(AnalyticsKill, EveryEventTakenBeforeAKillIsStillQueued) {
    zorvan::test::TempDir data;
    std::mt19937 rng(20241224);
    std::uniform_int_distribution<int> waitMicros(0, 3000);
    int confirmed = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            QueueForever(data.path(), fds[1]);
        }
        close(fds[1]);
        // The kill comes while events are being queued, however long the child takes to start.
        int first = 0;
        ASSERT_EQ(read(fds[0], &first, sizeof first), static_cast<ssize_t>(sizeof first)) << "the child queued nothing";
        confirmed = first;
        usleep(static_cast<useconds_t>(waitMicros(rng)));
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself with " << WEXITSTATUS(status);
        for (int n = 0; read(fds[0], &n, sizeof n) == static_cast<ssize_t>(sizeof n);) confirmed = n;
        close(fds[0]);

        zorvan::test::TestWorld w("", 1, data.path());
        const auto pending = w.rt().module<AnalyticsService>()->Pending();
        ASSERT_GE(pending.size(), static_cast<size_t>(confirmed)) << "an event the SDK had taken was lost";
        ASSERT_LE(pending.size(), static_cast<size_t>(confirmed) + 1) << "only the event in flight may be there unconfirmed";
        for (size_t i = 0; i < pending.size(); ++i)
            ASSERT_EQ(pending[i].identifier, AnalyticsSdk::LevelIdentifier(static_cast<int>(i) + 1)) << "event " << i;
        confirmed = static_cast<int>(pending.size());
    }
}

}  // namespace
