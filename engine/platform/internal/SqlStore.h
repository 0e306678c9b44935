#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Log.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class SqlStore;

// A prepared statement, finalized with the object. Every call says whether it worked; the store
// logs each failure with the statement's text.
class SqlStatement {
public:
    SqlStatement(SqlStore& store, const char* sql);
    ~SqlStatement();
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool ok() const { return st_ != nullptr; }
    bool Bind(int index, int64_t value);
    bool Bind(int index, double value);
    bool Bind(int index, std::string_view text);

    enum class Step { Row, Done, Failed };
    Step Next();
    bool Run();    // steps a statement that returns no rows; true when it finished
    bool Reset();  // for the next use, bindings kept

    // A column of the current row; nothing when it holds another type (NULL included).
    std::optional<std::string> Text(int column) const;
    std::optional<int64_t> Integer(int column) const;
    std::optional<double> Real(int column) const;  // a whole number is read as one too

private:
    bool Check(int rc, const char* what);
    SqlStore& store_;
    const char* sql_;
    sqlite3_stmt* st_ = nullptr;
};

// One connection to a store file. A file that is not a database, or that SQLite finds damaged, is
// moved aside under a name that says so ("prefs.sqlite.damaged", then ".damaged.2", ...), said once,
// and a fresh store started in its place: what the player had is never deleted.
//
// What the store has to say before the first frame waits for it, because the log's sinks are only
// attached once the runtime is built; without a runtime it is printed at once.
class SqlStore {
public:
    SqlStore(std::string path, std::string owner);  // owner prefixes every line: "PlayerPrefs"
    ~SqlStore();
    SqlStore(const SqlStore&) = delete;
    SqlStore& operator=(const SqlStore&) = delete;

    // Opens the file and runs `setup` (pragmas, tables, a first read). When setup fails because the
    // file is damaged, the file is moved aside and setup runs once more on a fresh one. Any other
    // failure is said and the store stays open, so that later saves may still work.
    bool Open(const std::function<bool(SqlStore&)>& setup);
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    bool Exec(const char* sql);
    bool InTransaction() const;
    int64_t LastInsertId() const;

    void Say(LogType type, std::string message);  // "<owner>: message"
    void FlushNotices();                           // at the first frame

private:
    friend class SqlStatement;
    void Failed(const char* what, const char* sql);
    bool OpenFile();
    bool SetUp(const std::function<bool(SqlStore&)>& setup);
    bool Replace(const std::function<bool(SqlStore&)>& setup);
    void Close();
    bool MoveAside(const std::string& reason);

    std::string path_;
    std::string owner_;
    sqlite3* db_ = nullptr;
    bool damaged_ = false;     // the last failure said the file is not a sound database
    bool opening_ = false;     // notices wait for the first frame
    bool settingUp_ = false;   // failures are said by SetUp unless they turn out to be damage
    std::string lastReason_;   // SQLite's message of the last failure
    std::string lastFailure_;  // with the statement it came from
    std::vector<std::pair<LogType, std::string>> notices_;
};

}  // namespace engine
