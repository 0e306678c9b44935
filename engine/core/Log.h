#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogType { Log, Warning, Error };

struct LogEntry {
    LogType type = LogType::Log;
    std::string message;
    uint64_t frame = 0;
    double time = 0.0;
};

class LogSink {
public:
    virtual ~LogSink() = default;
    virtual void Write(const LogEntry& entry) = 0;
};

// Prints "[  12.345] message" with game time, so headless runs are byte-identical.
class ConsoleLogSink final : public LogSink {
public:
    explicit ConsoleLogSink(FILE* out = stdout) : out_(out) {}
    void Write(const LogEntry& entry) override;
    static std::string Format(const LogEntry& entry);

private:
    FILE* out_;
};

// Keeps every entry, for tests and for `zorvan run`'s summary.
class CaptureLogSink final : public LogSink {
public:
    void Write(const LogEntry& entry) override { entries.push_back(entry); }
    std::vector<LogEntry> entries;
    bool Contains(std::string_view text) const;
    size_t Count(std::string_view text) const;  // entries whose message equals text
    std::vector<std::string> Messages() const;
    void Clear() { entries.clear(); }
};

class Log {
public:
    void Write(LogType type, std::string message);
    void AddSink(LogSink* sink) { sinks_.push_back(sink); }
    void RemoveSink(LogSink* sink);
    void SetClockSource(const uint64_t* frame, const double* time) { frame_ = frame; time_ = time; }
    size_t errorCount() const { return errors_; }
    // True the first time `site` is named (see ENGINE_CHECK in Check.h).
    bool FirstReport(const std::string& site) { return reported_.insert(site).second; }

private:
    std::vector<LogSink*> sinks_;
    const uint64_t* frame_ = nullptr;
    const double* time_ = nullptr;
    size_t errors_ = 0;
    std::set<std::string> reported_;
};

struct Debug {
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
};

}  // namespace engine
