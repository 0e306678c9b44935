#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"

namespace engine {

class SqlStore;

enum class ProgressionStatus { Start, Fail, Complete };
const char* ProgressionStatusName(ProgressionStatus s);  // "start", "fail", "complete"

// The analytics service's local side: progression events go into a durable queue (SQLite) that a
// transport drains; nothing is lost when the application is closed before it is sent.
class AnalyticsService final : public RuntimeModule {
public:
    explicit AnalyticsService(std::string databasePath);
    ~AnalyticsService() override;

    struct QueuedEvent {
        int64_t id;
        std::string status;
        std::string identifier;
        int64_t frame;
        double time;
    };
    void AddProgressionEvent(ProgressionStatus status, const std::string& identifier);
    // Rows that cannot be read (a missing field) are left out, and said once.
    std::vector<QueuedEvent> Pending() const;
    void MarkSent(int64_t upToId);  // what a transport calls once delivered
    const std::vector<QueuedEvent>& sessionEvents() const { return session_; }

    bool initialized = false;  // set by the start-up component

    int order() const override { return ModuleOrder::Stores; }
    void OnFrameBegin() override;

private:
    static bool SetUp(SqlStore& db);
    bool Queue(const QueuedEvent& e, int64_t& id);

    std::unique_ptr<SqlStore> db_;
    std::vector<QueuedEvent> session_;
    mutable bool saidUnreadable_ = false;
};

// The SDK the game calls: a level event of a kind (Start 0, Fail 1, Complete 2) with the level number,
// sent as a progression event "level" + the number zero-padded to four digits. A kind above 2 sends nothing.
struct AnalyticsSdk {
    static void LevelEvent(int kind, int level);
    static std::string LevelIdentifier(int level);  // 7 -> "level0007"
};

// The SDK's start-up component for the loading scene.
class AnalyticsStartup : public Behaviour {
public:
    void Awake() override;
    static void Register();
};

}  // namespace engine
