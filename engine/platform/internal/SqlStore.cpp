/*
 * Wraps one SQLite connection and its prepared statements, turning result codes into a bool, a
 * Step or an empty optional and sending SQL failures through SqlStore::Failed. Open creates the
 * file and runs the caller's setup. Failures during setup are first only remembered, then decide
 * whether the error is logged or a damaged file is moved aside for a new one. Statements borrow
 * the store's connection, so they must be gone before it closes.
 */
#include "engine/platform/internal/SqlStore.h"

#include <sqlite3.h>

#include <filesystem>

#include "engine/core/Runtime.h"

namespace fs = std::filesystem;

namespace engine {

// ---- statements ----

SqlStatement::SqlStatement(SqlStore& store, const char* sql) : store_(store), sql_(sql) {
    // sql_ keeps the caller's pointer and not a copy, so the text must outlive the statement, as a
    // string literal does. On a closed store st_ stays null and each later call here answers
    // failure.
    if (!store_.db_) return;
    if (sqlite3_prepare_v2(store_.db_, sql, -1, &st_, nullptr) != SQLITE_OK) {
        store_.Failed("prepare", sql_);
        sqlite3_finalize(st_);
        st_ = nullptr;
    }
}

SqlStatement::~SqlStatement() { sqlite3_finalize(st_); }

bool SqlStatement::Check(int rc, const char* what) {
    if (rc == SQLITE_OK) return true;
    store_.Failed(what, sql_);
    return false;
}

bool SqlStatement::Bind(int index, int64_t value) { return st_ && Check(sqlite3_bind_int64(st_, index, value), "bind"); }
bool SqlStatement::Bind(int index, double value) { return st_ && Check(sqlite3_bind_double(st_, index, value), "bind"); }
// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so the view may end right after
// it. Parameter indexes start at 1, column indexes at 0.
bool SqlStatement::Bind(int index, std::string_view text) {
    return st_ && Check(sqlite3_bind_text(st_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT), "bind");
}

SqlStatement::Step SqlStatement::Next() {
    if (!st_) return Step::Failed;
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW) return Step::Row;
    if (rc == SQLITE_DONE) return Step::Done;
    store_.Failed("step", sql_);
    return Step::Failed;
}

bool SqlStatement::Run() { return Next() == Step::Done; }

// A failed step makes reset answer with that failure again; it was said when the step failed.
bool SqlStatement::Reset() { return st_ && sqlite3_reset(st_) == SQLITE_OK; }

std::optional<std::string> SqlStatement::Text(int column) const {
    // The type is asked first because sqlite3_column_text converts a number to text instead of
    // refusing it.
    if (!st_ || sqlite3_column_type(st_, column) != SQLITE_TEXT) return std::nullopt;
    const unsigned char* text = sqlite3_column_text(st_, column);
    if (!text) return std::nullopt;  // out of memory
    // The length is asked after the text, so it counts the bytes of the UTF-8 form and keeps zero
    // bytes inside.
    return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(sqlite3_column_bytes(st_, column)));
}

std::optional<int64_t> SqlStatement::Integer(int column) const {
    if (!st_ || sqlite3_column_type(st_, column) != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_column_int64(st_, column);
}

std::optional<double> SqlStatement::Real(int column) const {
    if (!st_) return std::nullopt;
    const int type = sqlite3_column_type(st_, column);
    if (type != SQLITE_FLOAT && type != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_column_double(st_, column);
}

// ---- the store ----

SqlStore::SqlStore(std::string path, std::string owner) : path_(std::move(path)), owner_(std::move(owner)) {}

SqlStore::~SqlStore() { Close(); }

void SqlStore::Close() {
    // Statements are scoped to the calls that make them, so none is left to block the close.
    if (db_ && sqlite3_close(db_) != SQLITE_OK) Say(LogType::Error, std::string("cannot close ") + path_ + ": " + sqlite3_errmsg(db_));
    db_ = nullptr;
}

void SqlStore::Say(LogType type, std::string message) {
    message = owner_ + ": " + message;
    if (opening_ && Runtime::currentOrNull()) {
        notices_.emplace_back(type, std::move(message));
        return;
    }
    switch (type) {
        case LogType::Log: Debug::Log(message); break;
        case LogType::Warning: Debug::LogWarning(message); break;
        case LogType::Error: Debug::LogError(message); break;
    }
}

void SqlStore::FlushNotices() {
    // The list is taken over before the loop, so a log handler that calls back into the store
    // cannot disturb it or print a line twice.
    auto pending = std::move(notices_);
    notices_.clear();
    for (auto& [type, message] : pending) {
        switch (type) {
            case LogType::Log: Debug::Log(message); break;
            case LogType::Warning: Debug::LogWarning(message); break;
            case LogType::Error: Debug::LogError(message); break;
        }
    }
}

void SqlStore::Failed(const char* what, const char* sql) {
    // Extended codes keep the primary code in the low byte: 267 (SQLITE_CORRUPT_VTAB) & 0xff is
    // 11, SQLITE_CORRUPT. damaged_ is set anew at each failure, so the last one decides whether
    // Open replaces the file.
    const int code = db_ ? (sqlite3_errcode(db_) & 0xff) : SQLITE_MISUSE;
    damaged_ = code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
    lastReason_ = db_ ? sqlite3_errmsg(db_) : "the store is not open";
    lastFailure_ = lastReason_ + " (" + what + " of: " + sql + ")";
    // While a store is set up, damage is expected and answered by a replacement: said then, not here.
    if (!settingUp_) Say(LogType::Error, lastFailure_);
}

bool SqlStore::Exec(const char* sql) {
    if (!db_) return false;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    Failed("exec", sql);
    return false;
}

bool SqlStore::InTransaction() const { return db_ && sqlite3_get_autocommit(db_) == 0; }

int64_t SqlStore::LastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

bool SqlStore::OpenFile() {
    std::error_code ec;
    const fs::path dir = fs::path(path_).parent_path();
    if (!dir.empty()) fs::create_directories(dir, ec);
    // With NOMUTEX the connection must not be used by two threads at once.
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        Say(LogType::Error, "cannot open " + path_ + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        // A failed open can still hand back a handle, which carries the message above and has to
        // be closed; closing null does nothing.
        sqlite3_close(db_);
        db_ = nullptr;
        return false;
    }
    if (sqlite3_busy_timeout(db_, 2000) != SQLITE_OK) Failed("busy timeout", "");
    return true;
}

bool SqlStore::SetUp(const std::function<bool(SqlStore&)>& setup) {
    damaged_ = false;
    settingUp_ = true;
    const bool ok = setup(*this);
    settingUp_ = false;
    if (!ok && !damaged_) Say(LogType::Error, lastFailure_);
    return ok;
}

bool SqlStore::Open(const std::function<bool(SqlStore&)>& setup) {
    opening_ = true;
    bool open = OpenFile();
    // SQLite does not read the content when it opens a file, so a file of garbage passes OpenFile
    // and is found out by the first statements of setup. Hence damage is judged after SetUp.
    if (open && !SetUp(setup) && damaged_) open = Replace(setup);
    opening_ = false;
    return open;
}

bool SqlStore::Replace(const std::function<bool(SqlStore&)>& setup) {
    if (!MoveAside(lastReason_)) return false;
    if (!OpenFile()) return false;
    // A fresh file that fails too is not damage of the player's; it is said and the store stays open.
    SetUp(setup);
    return true;
}

bool SqlStore::MoveAside(const std::string& reason) {
    Close();
    const fs::path original(path_);
    auto taken = [](const fs::path& p) {
        std::error_code ec;
        return fs::symlink_status(p, ec).type() != fs::file_type::not_found;
    };
    fs::path aside;
    // Takes the first n whose three names are all free, because a rename can replace an existing
    // file: with "prefs.sqlite.damaged" there, n = 2 gives "prefs.sqlite.damaged.2".
    for (int n = 1;; ++n) {
        aside = original;
        aside += n == 1 ? ".damaged" : ".damaged." + std::to_string(n);
        fs::path wal = aside, shm = aside;
        wal += "-wal";
        shm += "-shm";
        if (!taken(aside) && !taken(wal) && !taken(shm)) break;
    }
    std::error_code ec;
    fs::rename(original, aside, ec);
    if (ec) {
        // Close has already run, so the store now stays closed: Exec answers false and new
        // statements are not ok().
        Say(LogType::Error, "the store " + original.filename().string() + " cannot be read (" + reason +
                                ") and cannot be moved aside (" + ec.message() + "); progress is kept in memory only");
        return false;
    }
    // Its journal belongs with it: SQLite finds "<name>-wal" beside whatever name the file has.
    for (const char* suffix : {"-wal", "-shm"}) {
        fs::path from = original, to = aside;
        from += suffix;
        to += suffix;
        std::error_code missing;
        if (fs::symlink_status(from, missing).type() != fs::file_type::not_found) fs::rename(from, to, ec);
    }
    Say(LogType::Warning, "the store " + original.filename().string() + " could not be read (" + reason + "); it was kept as " +
                              aside.filename().string() + " and a new store was started");
    return true;
}

}  // namespace engine
