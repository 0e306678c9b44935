// A game killed while it queues level events: every event the SDK had taken before the kill must be
// in the queue afterwards, in order, with nothing but the one in flight added.
#include <gtest/gtest.h>

#include <unistd.h>

#include <random>

#include "engine/core/Runtime.h"
#include "engine/platform/Analytics.h"
#include "tests/support/engine/KillMidWork.h"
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
        // The kill comes while events are being queued, however long the child takes to start.
        std::string failure;
        const auto last = zorvan::test::KillMidWork([&](int fd) { QueueForever(data.path(), fd); }, waitMicros(rng), true, confirmed, failure);
        ASSERT_TRUE(last) << failure;
        confirmed = *last;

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
