/*
 * Exercises PlayerPrefs and the PrefsStore behind it, from plain get and set to saves that fail
 * and files that cannot be read. Values are set through the static PlayerPrefs calls, written by
 * Save or by quitting, and checked after TestWorld::Restart, which shows what reached the disk
 * rather than what memory held. Tests of bad files prepare prefs.sqlite first and then build a
 * world over the same folder, because the store reads it at start-up. Where the success of a save
 * matters, the store's own Save is called for its result.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/platform/Application.h"
#include "engine/platform/PrefsStore.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;

namespace {

// Runs SQL straight on the store's file, as another process would.
void OnDisk(const std::string& dbPath, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dbPath.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

// Counts rows over a separate connection, so it sees what was committed and not what the store
// holds in memory. Returns -1 when the query cannot run, for example because the table is gone,
// which no expected count can equal.
int RowsOnDisk(const std::string& dbPath) {
    sqlite3* db = nullptr;
    sqlite3_open(dbPath.c_str(), &db);
    sqlite3_stmt* st = nullptr;
    int rows = -1;
    if (sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM prefs", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        rows = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
}

// googletest builds a new fixture for each test, so each one starts with its own world and store.
class PlayerPrefsTest : public ::testing::Test {
protected:
    std::string DbPath() { return w.rt().module<PrefsStore>()->path(); }
    zorvan::test::TestWorld w;
};

TEST_F(PlayerPrefsTest, GetSetHasDelete) {
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("level", 3), 3) << "the default when absent";
    PlayerPrefs::SetInt("level", 12);
    EXPECT_TRUE(PlayerPrefs::HasKey("level"));
    EXPECT_EQ(PlayerPrefs::GetInt("level", 3), 12);
    PlayerPrefs::SetInt("level", -7);
    EXPECT_EQ(PlayerPrefs::GetInt("level"), -7);
    PlayerPrefs::SetInt("max", INT_MAX);
    PlayerPrefs::SetInt("min", INT_MIN);
    PlayerPrefs::DeleteKey("level");
    EXPECT_FALSE(PlayerPrefs::HasKey("level"));
    EXPECT_EQ(PlayerPrefs::GetInt("level", 5), 5);
    // Deleting a key that was never set must be harmless and leave the other keys alone.
    PlayerPrefs::DeleteKey("never-set");
    EXPECT_EQ(PlayerPrefs::GetInt("max"), INT_MAX);
    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("max"));
    EXPECT_FALSE(PlayerPrefs::HasKey("min"));
}

// Runs each case in a world of its own, restarts it and compares what came back. Nothing may be
// logged on the way.
TEST_F(PlayerPrefsTest, ValuesSurviveARestartOnlyAfterSave) {
    struct Case {
        const char* what;
        std::function<void()> act;
        std::vector<std::pair<std::string, int>> expectAfterRestart;  // -1: absent
    };
    const std::vector<Case> cases = {
        {"set without save", [] { PlayerPrefs::SetInt("a", 1); }, {{"a", -1}}},
        {"set and save", [] {
             PlayerPrefs::SetInt("a", 1);
             PlayerPrefs::SetInt("b", 2);
             PlayerPrefs::Save();
         }, {{"a", 1}, {"b", 2}}},
        {"change after the save is lost", [] {
             PlayerPrefs::SetInt("a", 10);
             PlayerPrefs::Save();
             // These two changes stay in memory, so the restart brings back 10 and no "c".
             PlayerPrefs::SetInt("a", 11);
             PlayerPrefs::SetInt("c", 3);
         }, {{"a", 10}, {"c", -1}}},
        {"delete and save", [] {
             PlayerPrefs::SetInt("a", 1);
             PlayerPrefs::SetInt("b", 2);
             PlayerPrefs::Save();
             PlayerPrefs::DeleteKey("a");
             PlayerPrefs::Save();
         }, {{"a", -1}, {"b", 2}}},
        {"delete without save", [] {
             PlayerPrefs::SetInt("a", 1);
             PlayerPrefs::Save();
             PlayerPrefs::DeleteKey("a");
         }, {{"a", 1}}},
        {"delete all and save, then set one", [] {
             PlayerPrefs::SetInt("a", 1);
             PlayerPrefs::SetInt("b", 2);
             PlayerPrefs::Save();
             // The deletion and the new key go out in one save: the old rows must go without
             // taking "c" with them.
             PlayerPrefs::DeleteAll();
             PlayerPrefs::SetInt("c", 3);
             PlayerPrefs::Save();
         }, {{"a", -1}, {"b", -1}, {"c", 3}}},
        {"delete then set the same key", [] {
             PlayerPrefs::SetInt("a", 1);
             PlayerPrefs::Save();
             // Both happen before the next save, and the later one must win: a deletion applied
             // last would lose the 4.
             PlayerPrefs::DeleteKey("a");
             PlayerPrefs::SetInt("a", 4);
             PlayerPrefs::Save();
         }, {{"a", 4}}},
        {"quit saves", [] {
             PlayerPrefs::SetInt("a", 9);
             // No Save call here: quitting has to write the value by itself.
             Application::NotifyQuit();
         }, {{"a", 9}}},
    };
    for (const Case& c : cases) {
        // Made while the fixture's world still exists; the static PlayerPrefs calls have to reach
        // this newer one.
        zorvan::test::TestWorld world;
        c.act();
        world.Restart();
        for (auto& [key, value] : c.expectAfterRestart) {
            // A negative number can stand for "absent" because no case stores one.
            if (value < 0) {
                EXPECT_FALSE(PlayerPrefs::HasKey(key)) << c.what << ": " << key;
            } else {
                EXPECT_EQ(PlayerPrefs::GetInt(key, -1), value) << c.what << ": " << key;
            }
        }
        EXPECT_EQ(world.log.entries.size(), 0u) << c.what << ": " << ::testing::PrintToString(world.log.Messages());
    }
}

// A save is all or nothing: when one row is refused, the rows written before it must be undone
// too, while memory keeps the new values.
TEST_F(PlayerPrefsTest, AFailedSaveWritesNothing) {
    PlayerPrefs::SetInt("kept", 1);
    PlayerPrefs::Save();
    // Another writer refuses one key, so the save fails part-way through its rows.
    OnDisk(DbPath(),
           "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'poison' "
           "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    PlayerPrefs::SetInt("apple", 2);   // written before 'poison' in the same save
    PlayerPrefs::SetInt("kept", 5);
    PlayerPrefs::SetInt("poison", 3);
    EXPECT_FALSE(w.rt().module<PrefsStore>()->Save());
    EXPECT_TRUE(w.log.Contains("PlayerPrefs: save failed")) << ::testing::PrintToString(w.log.Messages());
    EXPECT_EQ(PlayerPrefs::GetInt("apple"), 2) << "memory keeps the values";

    w.Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("apple")) << "nothing of the failed save reached the disk";
    EXPECT_FALSE(PlayerPrefs::HasKey("poison"));
    // The value of the last good save, not the 5 set before the failed one.
    EXPECT_EQ(PlayerPrefs::GetInt("kept"), 1);

    // Once the refusal is gone the next save writes everything set since the last good one.
    OnDisk(DbPath(), "DROP TRIGGER refuse");
    // Set again because the restart dropped the values that were in memory alone.
    PlayerPrefs::SetInt("apple", 2);
    PlayerPrefs::SetInt("poison", 3);
    EXPECT_TRUE(w.rt().module<PrefsStore>()->Save());
    w.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("apple"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("poison"), 3);
}

// Keys must reach SQLite as bound or escaped data: one pasted raw into a statement could break it,
// drop the table or match other rows.
TEST_F(PlayerPrefsTest, KeysWithQuotesOrSqlAreStoredAsData) {
    const std::vector<std::string> keys = {
        "it's",
        "say \"hi\"",
        "x'); DROP TABLE prefs; --",
        "a\" OR \"1\"=\"1",
        "semi;colon",
        "",
        "unicode \xc3\xa9t\xc3\xa9",
    };
    // Each key gets its own number, from 100 up, so two keys taken for one another would show.
    for (size_t i = 0; i < keys.size(); ++i) PlayerPrefs::SetInt(keys[i], static_cast<int>(i) + 100);
    PlayerPrefs::SetInt("plain", 1);
    PlayerPrefs::Save();
    // Seven keys and "plain" make 8 rows; a dropped table would give -1.
    EXPECT_EQ(RowsOnDisk(DbPath()), static_cast<int>(keys.size()) + 1) << "the table is intact";
    w.Restart();
    for (size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(PlayerPrefs::GetInt(keys[i], -1), static_cast<int>(i) + 100) << keys[i];
    EXPECT_EQ(PlayerPrefs::GetInt("plain"), 1);
    PlayerPrefs::DeleteKey("x'); DROP TABLE prefs; --");
    PlayerPrefs::Save();
    w.Restart();
    EXPECT_FALSE(PlayerPrefs::HasKey("x'); DROP TABLE prefs; --"));
    // The deletion has to remove its own row and no other, so the first key still holds 100.
    EXPECT_EQ(PlayerPrefs::GetInt("it's"), 100);
}

// The data folder given to the world is really a file, so no database can be created under it.
// Values still work for the session, but Save has to report failure.
TEST_F(PlayerPrefsTest, AnUnopenableStoreLogsAndKeepsValuesInMemory) {
    zorvan::test::TempDir dir;
    dir.Write("blocker", "a file where the store's folder should be");
    zorvan::test::TestWorld world("", 1, dir.File("blocker"));
    EXPECT_FALSE(world.rt().module<PrefsStore>()->ok());
    PlayerPrefs::SetInt("a", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_FALSE(world.rt().module<PrefsStore>()->Save());
    EXPECT_TRUE(world.log.Contains("PlayerPrefs: the store is not open; nothing was saved"));
}

// Log lines of the store: what it says at start-up reaches the log with the first frame.
size_t StoreLines(const zorvan::test::TestWorld& w, const std::string& words) {
    size_t n = 0;
    for (const std::string& m : w.log.Messages()) n += m.rfind("PlayerPrefs: ", 0) == 0 && m.find(words) != std::string::npos;
    return n;
}

// Reads in binary so that contents compare byte for byte. A missing file gives an empty string,
// which differs from each kind of damage below.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// One of the seven rows is usable. The other six have a NULL key, a NULL value, text, a number
// beyond int (1099511627776 is 2 to the 40th), a fraction and a blob key. SQLite lets them in
// because this table has no NOT NULL and a column type does not force the type of what is stored.
TEST(PlayerPrefsStore, RowsItCannotReadAreAbsentAndSaidOnce) {
    zorvan::test::TempDir data;
    // A table written by something else, without the store's own constraints.
    OnDisk(data.File("prefs.sqlite"),
           "CREATE TABLE prefs (key TEXT PRIMARY KEY, value INTEGER);"
           "INSERT INTO prefs VALUES ('LevelCounter', 7), (NULL, 3), ('SceneIndex', NULL), ('name', 'seven'),"
           "('big', 1099511627776), ('half', 2.5), (x'00ff', 1);");
    zorvan::test::TestWorld w("", 1, data.path());
    // Several frames, so a message repeated on each frame would be counted more than once.
    w.Frames(3);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCounter"), 7);
    for (const char* key : {"SceneIndex", "name", "big", "half"}) EXPECT_FALSE(PlayerPrefs::HasKey(key)) << key;
    EXPECT_EQ(StoreLines(w, "6 entries"), 1u) << ::testing::PrintToString(w.log.Messages());
    EXPECT_EQ(w.log.entries.size(), 1u) << ::testing::PrintToString(w.log.Messages());

    // A save writes over what could not be read.
    PlayerPrefs::SetInt("SceneIndex", 2);
    // The SceneIndex row is still in the table with its NULL, so the save has to replace a row
    // whose key is already taken.
    EXPECT_TRUE(w.rt().module<PrefsStore>()->Save());
    w.Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("SceneIndex"), 2);
    EXPECT_EQ(PlayerPrefs::GetInt("LevelCounter"), 7);
}

// One way to spoil the store's file, with the name that appears in a failure's trace.
struct Damage {
    const char* what;
    std::function<void(const std::string& dbPath)> make;
};

// The first two kinds lack the SQLite header, so the file is no database at all. The third keeps a
// valid header and breaks what follows, so the fault shows only once the content is read.
std::vector<Damage> Damages() {
    return {
        {"a text file", [](const std::string& p) { std::ofstream(p) << "LevelCounter=12\nSceneIndex=4\n"; }},
        {"bytes that are no database", [](const std::string& p) {
             std::ofstream out(p, std::ios::binary);
             // A fixed pattern, the same on each run, that begins with a zero byte where a
             // database has its "SQLite format 3" text.
             for (int i = 0; i < 8192; ++i) out.put(static_cast<char>((i * 7919) % 251));
         }},
        {"a database whose pages are garbled", [](const std::string& p) {
             // With journal_mode=DELETE the rows are in the main file and not in a separate WAL
             // file, so overwriting this one file is enough. OnDisk has closed its connection
             // before the bytes are changed.
             OnDisk(p, "PRAGMA journal_mode=DELETE; CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);"
                       "INSERT INTO prefs VALUES ('LevelCounter', 12);");
             // Opening for both in and out keeps the existing content; out alone would empty the
             // file.
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(100);  // past the header: the schema page
             for (int i = 0; i < 3000; ++i) f.put(static_cast<char>(0xA5));
         }},
    };
}

TEST(PlayerPrefsStore, ADamagedStoreIsKeptAsideAndAFreshOneStarts) {
    for (const Damage& d : Damages()) {
        SCOPED_TRACE(d.what);
        zorvan::test::TempDir data;
        const std::string db = data.File("prefs.sqlite");
        d.make(db);
        // Taken before any world opens the file, to compare with the copy set aside.
        const std::string damaged = FileText(db);

        {
            // Lives in its own block so that this world is gone before its file is removed and
            // spoiled again.
            zorvan::test::TestWorld w("", 1, data.path());
            w.Frames(2);
            ASSERT_TRUE(w.rt().module<PrefsStore>()->ok());
            EXPECT_EQ(StoreLines(w, "prefs.sqlite.damaged"), 1u) << ::testing::PrintToString(w.log.Messages());
            EXPECT_EQ(FileText(data.File("prefs.sqlite.damaged")), damaged) << "what the player had is kept as it was";
            EXPECT_FALSE(PlayerPrefs::HasKey("LevelCounter")) << "a fresh store";

            PlayerPrefs::SetInt("LevelCounter", 3);
            EXPECT_TRUE(w.rt().module<PrefsStore>()->Save());
            // Drops the start-up message about the damage, so the count after the restart covers
            // new lines alone.
            w.log.Clear();
            w.Restart();
            w.Frames(2);
            EXPECT_EQ(PlayerPrefs::GetInt("LevelCounter"), 3);
            EXPECT_EQ(StoreLines(w, "damaged"), 0u) << "the new store is sound: " << ::testing::PrintToString(w.log.Messages());
        }
        // Damaged again: the first damaged file stays, the second gets a name of its own.
        std::filesystem::remove(db);
        // Needs the file gone first: the garbled kind runs CREATE TABLE prefs, which would fail on
        // the sound store saved above.
        d.make(db);
        zorvan::test::TestWorld w("", 1, data.path());
        w.Frames(1);
        // Still the bytes of the first damage: setting the second file aside must not overwrite
        // it.
        EXPECT_EQ(FileText(data.File("prefs.sqlite.damaged")), damaged);
        EXPECT_TRUE(std::filesystem::exists(data.File("prefs.sqlite.damaged.2")));
        EXPECT_EQ(StoreLines(w, "prefs.sqlite.damaged.2"), 1u) << ::testing::PrintToString(w.log.Messages());
    }
}

}  // namespace
