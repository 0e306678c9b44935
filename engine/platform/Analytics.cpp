#include "engine/platform/Analytics.h"

#include <sqlite3.h>

#include <cstdio>
#include <filesystem>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

const char* ProgressionStatusName(ProgressionStatus s) {
    switch (s) {
        case ProgressionStatus::Start: return "start";
        case ProgressionStatus::Fail: return "fail";
        case ProgressionStatus::Complete: return "complete";
    }
    return "?";
}

AnalyticsService::AnalyticsService(std::string path) {
    std::error_code ec;
    auto dir = std::filesystem::path(path).parent_path();
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        Debug::LogError("Analytics: cannot open " + path);
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    sqlite3_busy_timeout(db_, 2000);
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db_,
                 "CREATE TABLE IF NOT EXISTS progression (id INTEGER PRIMARY KEY AUTOINCREMENT, status TEXT NOT NULL, "
                 "identifier TEXT NOT NULL, frame INTEGER NOT NULL, time REAL NOT NULL, sent INTEGER NOT NULL DEFAULT 0)",
                 nullptr, nullptr, nullptr);
}

AnalyticsService::~AnalyticsService() {
    if (db_) sqlite3_close(db_);
}

void AnalyticsService::AddProgressionEvent(ProgressionStatus status, const std::string& identifier) {
    Clock& c = Runtime::current().clock();
    QueuedEvent e{0, ProgressionStatusName(status), identifier, static_cast<int64_t>(c.frameCount), c.time};
    if (db_) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db_, "INSERT INTO progression (status, identifier, frame, time) VALUES (?1, ?2, ?3, ?4)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, e.status.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 2, e.identifier.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(st, 3, e.frame);
        sqlite3_bind_double(st, 4, e.time);
        if (sqlite3_step(st) != SQLITE_DONE) Debug::LogError(std::string("Analytics: queue write failed: ") + sqlite3_errmsg(db_));
        sqlite3_finalize(st);
        e.id = sqlite3_last_insert_rowid(db_);
    }
    session_.push_back(e);
}

std::vector<AnalyticsService::QueuedEvent> AnalyticsService::Pending() const {
    std::vector<QueuedEvent> out;
    if (!db_) return out;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "SELECT id, status, identifier, frame, time FROM progression WHERE sent = 0 ORDER BY id", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        out.push_back({sqlite3_column_int64(st, 0), reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                       reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_int64(st, 3),
                       sqlite3_column_double(st, 4)});
    }
    sqlite3_finalize(st);
    return out;
}

void AnalyticsService::MarkSent(int64_t upToId) {
    if (!db_) return;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db_, "UPDATE progression SET sent = 1 WHERE id <= ?1", -1, &st, nullptr);
    sqlite3_bind_int64(st, 1, upToId);
    sqlite3_step(st);
    sqlite3_finalize(st);
}

std::string AnalyticsSdk::LevelIdentifier(int level) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "level%04d", level);
    return buf;
}

void AnalyticsSdk::LevelEvent(int kind, int level) {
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
