/*
 * Runs the commands on data folders whose SQLite files are faulty: one is no database at all, the
 * other has a row with a NULL status. In both cases the command must still exit with 0, and its
 * output must tell what was set aside or left out.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/engine/TestWorld.h"
#include "tests/support/engine/ZorvanProcess.h"

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

const std::string& ShippedAssets() {
    static const std::string path = std::string(ZORVAN_SOURCE_DIR) + "/Assets";
    return path;
}

TEST(DamagedStore, TheGameStartsFreshAndKeepsTheDamagedFile) {
    zorvan::test::TempDir data;
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the command starts.
    std::ofstream(data.File("prefs.sqlite")) << "not a database\n";
    const auto first = zorvan::test::RunZorvan({"run", "--assets", ShippedAssets(), "--data", data.path(), "--seconds", "1"});
    EXPECT_EQ(first.exitCode, 0) << first.out << first.err;
    EXPECT_TRUE(Contains(first.out, "warning: PlayerPrefs: ")) << first.out;
    EXPECT_TRUE(Contains(first.out, "prefs.sqlite.damaged")) << first.out;
    EXPECT_TRUE(std::filesystem::exists(data.File("prefs.sqlite.damaged")));

    // The same data folder again: silence now shows that the damage is dealt with once, not
    // reported at every start.
    const auto second = zorvan::test::RunZorvan({"run", "--assets", ShippedAssets(), "--data", data.path(), "--seconds", "1"});
    EXPECT_EQ(second.exitCode, 0) << second.out << second.err;
    EXPECT_FALSE(Contains(second.out, "PlayerPrefs: ")) << "the new store is sound:\n" << second.out;
}

TEST(DamagedStore, TheAnalyticsListingLeavesOutRowsItCannotRead) {
    zorvan::test::TempDir data;
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(data.File("analytics.sqlite").c_str(), &db), SQLITE_OK);
    // Both rows leave `sent` at its default of 0, so they differ in whether they can be listed,
    // not in whether they are waiting.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE progression (id INTEGER PRIMARY KEY AUTOINCREMENT, status TEXT, identifier TEXT,"
                           " frame INTEGER, time REAL, sent INTEGER NOT NULL DEFAULT 0);"
                           "INSERT INTO progression (status, identifier, frame, time) VALUES (NULL, 'level0001', 3, 0.1),"
                           " ('start', 'level0002', 9, 0.2);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    const auto r = zorvan::test::RunZorvan({"analytics", "--data", data.path()});
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(Contains(r.out, "start    level0002")) << r.out;
    // Two rows are queued but only the readable one is counted here; the other is reported on
    // standard error.
    EXPECT_TRUE(Contains(r.out, "1 event waiting to be sent")) << r.out;
    EXPECT_TRUE(Contains(r.err, "Analytics: 1 queued event")) << r.err;
}

}  // namespace
