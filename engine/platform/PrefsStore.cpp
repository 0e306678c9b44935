#include "engine/platform/PrefsStore.h"

#include <sqlite3.h>

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

namespace engine {

namespace {
struct Statement {
    sqlite3_stmt* s = nullptr;
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
    ~Statement() { sqlite3_finalize(s); }
    explicit operator bool() const { return s != nullptr; }
};
}  // namespace

PrefsStore::PrefsStore(std::string databasePath) : path_(std::move(databasePath)) {
    std::error_code ec;
    auto dir = std::filesystem::path(path_).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        Debug::LogError("PlayerPrefs: cannot open " + path_ + ": " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 2000);
    // WAL with full sync: a committed Save survives a crash or power loss.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)");
    Load();
}

PrefsStore::~PrefsStore() {
    if (db_) sqlite3_close(db_);
}

bool PrefsStore::Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        Debug::LogError(std::string("PlayerPrefs: ") + (err ? err : "error") + " in " + sql);
        sqlite3_free(err);
        return false;
    }
    return true;
}

void PrefsStore::Load() {
    Statement st(db_, "SELECT key, value FROM prefs");
    if (!st) return;
    while (sqlite3_step(st.s) == SQLITE_ROW) {
        const unsigned char* k = sqlite3_column_text(st.s, 0);
        values_[reinterpret_cast<const char*>(k)] = sqlite3_column_int(st.s, 1);
    }
}

std::optional<int> PrefsStore::Get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

void PrefsStore::Set(std::string_view key, int value) {
    std::string k(key);
    values_[k] = value;
    deleted_.erase(k);
    dirty_.insert(std::move(k));
}

void PrefsStore::Delete(std::string_view key) {
    std::string k(key);
    values_.erase(k);
    dirty_.erase(k);
    deleted_.insert(std::move(k));
}

void PrefsStore::DeleteAll() {
    values_.clear();
    dirty_.clear();
    deleted_.clear();
    clearAll_ = true;
}

bool PrefsStore::Save() {
    if (!db_) {
        Debug::LogError("PlayerPrefs: the store is not open; nothing was saved");
        return false;
    }
    if (!Exec("BEGIN IMMEDIATE")) return false;
    bool ok = true;
    if (clearAll_) ok = Exec("DELETE FROM prefs");
    {
        Statement up(db_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        Statement del(db_, "DELETE FROM prefs WHERE key = ?1");
        ok = ok && up && del;
        for (auto& k : dirty_) {
            if (!ok) break;
            sqlite3_reset(up.s);
            sqlite3_bind_text(up.s, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int(up.s, 2, values_[k]);
            ok = sqlite3_step(up.s) == SQLITE_DONE;
        }
        for (auto& k : deleted_) {
            if (!ok) break;
            sqlite3_reset(del.s);
            sqlite3_bind_text(del.s, 1, k.c_str(), static_cast<int>(k.size()), SQLITE_TRANSIENT);
            ok = sqlite3_step(del.s) == SQLITE_DONE;
        }
    }
    if (!ok) {
        Debug::LogError(std::string("PlayerPrefs: save failed: ") + sqlite3_errmsg(db_));
        Exec("ROLLBACK");
        return false;
    }
    if (!Exec("COMMIT")) {
        Exec("ROLLBACK");
        return false;
    }
    dirty_.clear();
    deleted_.clear();
    clearAll_ = false;
    ++saves_;
    return true;
}

namespace {
PrefsStore& S() {
    auto* s = Runtime::current().module<PrefsStore>();
    if (!s) throw std::logic_error("the runtime has no PlayerPrefs store");
    return *s;
}
}  // namespace

int PlayerPrefs::GetInt(std::string_view key, int defaultValue) { return S().Get(key).value_or(defaultValue); }
void PlayerPrefs::SetInt(std::string_view key, int value) { S().Set(key, value); }
bool PlayerPrefs::HasKey(std::string_view key) { return S().Has(key); }
void PlayerPrefs::DeleteKey(std::string_view key) { S().Delete(key); }
void PlayerPrefs::DeleteAll() { S().DeleteAll(); }
void PlayerPrefs::Save() { S().Save(); }

}  // namespace engine
