/*
 * Records level progress as events in a database table and hands them to whoever drains it. A game
 * call goes through LevelEvent, which turns kind and level into a status and an identifier, then
 * into AddProgressionEvent, which inserts a row and also keeps a copy in memory for the session. A
 * transport reads the unsent rows with Pending and, after delivery, acknowledges them with
 * MarkSent. Rows are flagged as sent, not deleted, so the table keeps its history.
 */
#include "engine/platform/Analytics.h"

#include <cstdio>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/platform/internal/SqlStore.h"

namespace engine {

const char* ProgressionStatusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Fail: return "fail";
        case ProgressionStatus::Complete: return "complete";
    }
    // Reached only by a value outside the enum, such as one cast from an unchecked integer.
    return "?";
}

AnalyticsService::AnalyticsService(std::string path) : db_(std::make_unique<SqlStore>(std::move(path), "Analytics")) {
    db_->Open(&AnalyticsService::SetUp);
}

// Defined here because destroying the unique_ptr needs the complete SqlStore type, which the
// header only forward-declares.
AnalyticsService::~AnalyticsService() = default;

void AnalyticsService::OnFrameBegin() { db_->FlushNotices(); }

bool AnalyticsService::SetUp(SqlStore& db) {
    // Telemetry, not progress: a commit reaches the log file before the call returns, so an event
    // survives the game being killed; only a power cut may drop the last few. Progress keeps a
    // sync per save (PrefsStore).
    if (!db.Exec("PRAGMA journal_mode=WAL") || !db.Exec("PRAGMA synchronous=NORMAL") ||
        !db.Exec("CREATE TABLE IF NOT EXISTS progression (id INTEGER PRIMARY KEY AUTOINCREMENT, status TEXT NOT NULL, "
                 "identifier TEXT NOT NULL, frame INTEGER NOT NULL, time REAL NOT NULL, sent INTEGER NOT NULL DEFAULT 0)"))
        return false;
    // Reading the table finds a damaged file now rather than at the first event.
    SqlStatement count(db, "SELECT COUNT(*) FROM progression");
    // COUNT(*) yields one row even for an empty table, so anything but Row means the read itself
    // failed.
    return count.Next() == SqlStatement::Step::Row;
}

bool AnalyticsService::Queue(const QueuedEvent& e, int64_t& id) {
    SqlStatement st(*db_, "INSERT INTO progression (status, identifier, frame, time) VALUES (?1, ?2, ?3, ?4)");
    // The chain stops at the first failing step, and id is then left as the caller set it.
    if (!(st.ok() && st.Bind(1, std::string_view(e.status)) && st.Bind(2, std::string_view(e.identifier)) && st.Bind(3, e.frame) &&
          st.Bind(4, e.time) && st.Run()))
        return false;
    id = db_->LastInsertId();
    return true;
}

void AnalyticsService::AddProgressionEvent(ProgressionStatus status, const std::string& identifier) {
    Clock& c = Runtime::current().clock();
    QueuedEvent e{0, ProgressionStatusName(status), identifier, static_cast<int64_t>(c.frameCount), c.time};
    // The row id is written into e itself, so the session copy carries it; it stays 0 when the
    // store is closed or the insert fails.
    if (db_->isOpen()) Queue(e, e.id);  // a failure is said by the store; the session keeps the event
    session_.push_back(e);
}

std::vector<AnalyticsService::QueuedEvent> AnalyticsService::Pending() const {
    std::vector<QueuedEvent> out;
    if (!db_->isOpen()) return out;
    SqlStatement st(*db_, "SELECT id, status, identifier, frame, time FROM progression WHERE sent = 0 ORDER BY id");
    size_t unreadable = 0;
    while (st.Next() == SqlStatement::Step::Row) {
        const auto id = st.Integer(0), frame = st.Integer(3);
        const auto status = st.Text(1), identifier = st.Text(2);
        const auto time = st.Real(4);
        // One missing field drops the whole row, since a QueuedEvent has no way to mark a field as
        // absent.
        if (!id || !status || !identifier || !frame || !time) {
            ++unreadable;
            continue;
        }
        out.push_back({*id, *status, *identifier, *frame, *time});
    }
    // The flag is mutable so this const method can set it; a transport polling repeatedly would
    // otherwise log the same rows each time.
    if (unreadable && !saidUnreadable_) {
        saidUnreadable_ = true;
        db_->Say(LogType::Warning, std::to_string(unreadable) + (unreadable == 1 ? " queued event" : " queued events") +
                                       " could not be read (a field is missing) and are left out");
    }
    return out;
}

// Acknowledges everything up to an id, so delivery must follow the id order Pending returns: with
// 1, 2 and 3 queued, MarkSent(2) leaves only 3.
void AnalyticsService::MarkSent(int64_t upToId) {
    if (!db_->isOpen()) return;
    SqlStatement st(*db_, "UPDATE progression SET sent = 1 WHERE id <= ?1");
    if (st.ok() && st.Bind(1, upToId)) st.Run();  // a failure is said by the store
}

std::string AnalyticsSdk::LevelIdentifier(int level) {
    char buf[32];
    // Four digits is a minimum width, not a limit: 12345 gives "level12345". Any 32-bit int fits
    // the buffer.
    std::snprintf(buf, sizeof buf, "level%04d", level);
    return buf;
}

void AnalyticsSdk::LevelEvent(int kind, int level) {
    // The range check makes the later cast to ProgressionStatus valid; negative kinds are dropped
    // too.
    if (kind < 0 || kind > 2) return;
    auto* s = Runtime::current().module<AnalyticsService>();
    if (!s) return;
    s->AddProgressionEvent(static_cast<ProgressionStatus>(kind), LevelIdentifier(level));
}

void AnalyticsStartup::Awake() {
    if (auto* s = Runtime::current().module<AnalyticsService>()) s->initialized = true;
}

void AnalyticsStartup::Register() { RegisterType<AnalyticsStartup, Behaviour>("AnalyticsStartup"); }

}  // namespace engine
