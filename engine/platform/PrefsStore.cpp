/*
 * Holds integer preferences in a map and writes the changes to a database table on Save. Opening
 * loads the table into values_, and from then on reads are answered from memory alone. Set, Delete
 * and DeleteAll change the map at once and note what the table still lacks in dirty_, deleted_ and
 * clearAll_. Save replays those notes in one transaction and forgets them only after it commits.
 * PlayerPrefs is a static front to the current runtime's store.
 */
#include "engine/platform/PrefsStore.h"

#include <limits>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/platform/internal/SqlStore.h"

namespace engine {

PrefsStore::PrefsStore(std::string databasePath)
    : path_(std::move(databasePath)), db_(std::make_unique<SqlStore>(path_, "PlayerPrefs")) {
    // Opened in the body, not the initializer list, because SetUp fills values_, which is
    // constructed after db_.
    db_->Open([this](SqlStore& db) { return SetUp(db); });
}

PrefsStore::~PrefsStore() = default;

bool PrefsStore::ok() const { return db_->isOpen(); }

void PrefsStore::OnFrameBegin() { db_->FlushNotices(); }

bool PrefsStore::SetUp(SqlStore& db) {
    // WAL with full sync: a committed Save survives a crash or power loss.
    return db.Exec("PRAGMA journal_mode=WAL") && db.Exec("PRAGMA synchronous=FULL") &&
           db.Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)") &&
           Load(db);
}

bool PrefsStore::Load(SqlStore& db) {
    SqlStatement st(db, "SELECT key, value FROM prefs");
    size_t unreadable = 0;
    for (;;) {
        const SqlStatement::Step step = st.Next();
        // A read error fails the whole set-up, unlike a single bad row, which is only skipped and
        // counted.
        if (step == SqlStatement::Step::Failed) return false;
        if (step == SqlStatement::Step::Done) break;
        // Rows another writer left without a key or with something other than a 32-bit integer
        // are absent: the game falls back to its defaults for them.
        const auto key = st.Text(0);
        const auto value = st.Integer(1);
        // Checked while still 64-bit: 2147483648 is refused here, where the cast below would
        // change its value.
        if (!key || !value || *value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max()) {
            ++unreadable;
            continue;
        }
        values_[*key] = static_cast<int>(*value);
    }
    if (unreadable)
        db.Say(LogType::Warning, std::to_string(unreadable) + (unreadable == 1 ? " entry" : " entries") +
                                     " of the store could not be read (no key, or not a 32-bit integer) and count as absent");
    return true;
}

std::optional<int> PrefsStore::Get(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

// Set and Delete keep a key in at most one of dirty_ and deleted_, so the last call wins and the
// order in which Write handles the two sets does not matter.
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
    // Noted even if the key was never stored; deleting a row that does not exist is no error in
    // SQL.
    deleted_.insert(std::move(k));
}

void PrefsStore::DeleteAll() {
    values_.clear();
    dirty_.clear();
    deleted_.clear();
    // Replaces all per-key notes. Keys set afterwards go into dirty_ again and are written after
    // the table is emptied, so DeleteAll followed by Set("a", 1) leaves just that row.
    clearAll_ = true;
}

bool PrefsStore::Write() {
    // Takes the write lock up front, so a competing writer makes this fail before any change is
    // made.
    if (!db_->Exec("BEGIN IMMEDIATE")) return false;
    bool ok = !clearAll_ || db_->Exec("DELETE FROM prefs");
    {
        // Inserts a new key or overwrites the value of an existing one, so dirty_ need not tell
        // the two apart.
        SqlStatement up(*db_, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value");
        SqlStatement del(*db_, "DELETE FROM prefs WHERE key = ?1");
        ok = ok && up.ok() && del.ok();
        for (auto& k : dirty_) {
            if (!ok) break;
            // The lookup always finds its key: Set adds to both values_ and dirty_, and the
            // deletes remove from both.
            ok = up.Reset() && up.Bind(1, std::string_view(k)) && up.Bind(2, static_cast<int64_t>(values_[k])) && up.Run();
        }
        for (auto& k : deleted_) {
            if (!ok) break;
            ok = del.Reset() && del.Bind(1, std::string_view(k)) && del.Run();
        }
    }
    // A failed COMMIT falls through to the rollback, like any earlier failure.
    if (ok && db_->Exec("COMMIT")) return true;
    // Some failures end the transaction by themselves.
    if (db_->InTransaction()) db_->Exec("ROLLBACK");
    return false;
}

bool PrefsStore::Save() {
    if (!ok()) {
        Debug::LogError("PlayerPrefs: the store is not open; nothing was saved");
        return false;
    }
    if (!Write()) {
        db_->Say(LogType::Error, "save failed; the values stay in memory");
        return false;
    }
    // Reached only after a commit. After a failed write the notes remain, so the next Save tries
    // the same changes again.
    dirty_.clear();
    deleted_.clear();
    clearAll_ = false;
    ++saves_;
    return true;
}

namespace {
// Preferences need a store in the runtime: without one every PlayerPrefs call throws, reads
// included, instead of returning a default.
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
// The result is dropped here, so a caller learns of a failure only from the log.
void PlayerPrefs::Save() { S().Save(); }

}  // namespace engine
