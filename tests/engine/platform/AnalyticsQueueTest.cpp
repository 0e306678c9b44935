/*
 * Checks the stored queue of level events: what stays pending across a restart, and what happens
 * when a row, the whole file or an insert is bad. Events go in through the static AnalyticsSdk
 * calls and are read back through the AnalyticsService of the test's world, so each test builds
 * its world before raising one. Bad files are put in place before the world opens them, while the
 * refused insert is set up under a running one.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/platform/Analytics.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;

namespace {

// Uses a connection of its own and creates the file if it is missing. A failed ASSERT leaves just
// this helper; the calling test runs on.
void OnDisk(const std::string& dbPath, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Counts messages that start with the prefix and contain the words; rfind from position 0 can
// match nowhere but at the start.
size_t QueueLines(const zorvan::test::TestWorld& w, const std::string& words) {
    size_t n = 0;
    for (const std::string& m : w.log.Messages()) n += m.rfind("Analytics: ", 0) == 0 && m.find(words) != std::string::npos;
    return n;
}

// Looked up on each call, so no reference is carried across a Restart.
AnalyticsService& Queue(zorvan::test::TestWorld& w) { return *w.rt().module<AnalyticsService>(); }

TEST(AnalyticsQueue, EventsWaitUntilMarkedSentAndSurviveARestart) {
    zorvan::test::TestWorld w;
    AnalyticsSdk::LevelEvent(0, 1);
    AnalyticsSdk::LevelEvent(2, 1);
    AnalyticsSdk::LevelEvent(7, 1);  // no such kind: nothing
    ASSERT_EQ(Queue(w).Pending().size(), 2u);
    // Marks the first event, so the one left after the restart is kind 2, "complete".
    Queue(w).MarkSent(Queue(w).Pending()[0].id);
    w.Restart();
    const auto pending = Queue(w).Pending();
    ASSERT_EQ(pending.size(), 1u);
    EXPECT_EQ(pending[0].status, "complete");
    EXPECT_EQ(pending[0].identifier, "level0001");
    EXPECT_TRUE(w.log.entries.empty()) << ::testing::PrintToString(w.log.Messages());
}

TEST(AnalyticsQueue, RowsItCannotReadAreLeftOutAndSaidOnce) {
    zorvan::test::TempDir data;
    // A queue written by something else, without the service's constraints.
    OnDisk(data.File("analytics.sqlite"),
           "CREATE TABLE progression (id INTEGER PRIMARY KEY AUTOINCREMENT, status TEXT, identifier TEXT, frame INTEGER,"
           " time REAL, sent INTEGER NOT NULL DEFAULT 0);"
           "INSERT INTO progression (status, identifier, frame, time) VALUES ('start', 'level0003', 10, 0.5),"
           " (NULL, 'level0003', 11, 0.6), ('fail', NULL, 12, 0.7), ('fail', 'level0003', NULL, 0.8),"
           " ('complete', 'level0003', 13, 'soon');");
    zorvan::test::TestWorld w("", 1, data.path());
    w.Frames(1);
    // Reading twice shows that a second Pending() does not log the bad rows again.
    for (int call = 0; call < 2; ++call) {
        const auto pending = Queue(w).Pending();
        ASSERT_EQ(pending.size(), 1u);
        EXPECT_EQ(pending[0].status, "start");
        EXPECT_EQ(pending[0].frame, 10);
    }
    // Five rows less the one readable: NULL status, NULL identifier, NULL frame, and a time that
    // is text.
    EXPECT_EQ(QueueLines(w, "4 queued events"), 1u) << ::testing::PrintToString(w.log.Messages());
    AnalyticsSdk::LevelEvent(1, 3);
    EXPECT_EQ(Queue(w).Pending().size(), 2u) << "the queue still takes events";
}

TEST(AnalyticsQueue, AQueueThatIsNotADatabaseIsKeptAsideAndANewOneStarts) {
    zorvan::test::TempDir data;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // world opens the file.
    std::ofstream(data.File("analytics.sqlite")) << "start level0001\n";
    zorvan::test::TestWorld w("", 1, data.path());
    w.Frames(1);
    EXPECT_EQ(QueueLines(w, "analytics.sqlite.damaged"), 1u) << ::testing::PrintToString(w.log.Messages());
    EXPECT_TRUE(std::filesystem::exists(data.File("analytics.sqlite.damaged")));
    AnalyticsSdk::LevelEvent(0, 1);
    EXPECT_EQ(Queue(w).Pending().size(), 1u);
}

TEST(AnalyticsQueue, AFailedWriteIsLoggedAndTheEventStaysInTheSession) {
    zorvan::test::TestWorld w;
    w.Frames(1);
    AnalyticsSdk::LevelEvent(0, 1);
    // Added after event 1 is stored, so the next insert alone is aborted, with the message looked
    // for in the log.
    OnDisk(w.dataDir() + "/analytics.sqlite",
           "CREATE TRIGGER refuse BEFORE INSERT ON progression BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    AnalyticsSdk::LevelEvent(0, 2);
    EXPECT_EQ(QueueLines(w, "refused"), 1u) << ::testing::PrintToString(w.log.Messages());
    ASSERT_EQ(Queue(w).sessionEvents().size(), 2u);
    EXPECT_EQ(Queue(w).sessionEvents()[0].id, 1);
    EXPECT_EQ(Queue(w).sessionEvents()[1].id, 0) << "no row id for an event that was not queued";
    EXPECT_EQ(Queue(w).Pending().size(), 1u);
}

}  // namespace
