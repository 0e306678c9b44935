/*
 * Carries messages from the static Debug calls to the sinks. Emit hands each one to the current
 * runtime's Log, or prints it to stderr when no runtime exists. Log::Write stamps the entry once
 * and passes it to the sinks in the order they were added. Failed checks take the same road
 * through Debug::LogError, after their path is shortened and repeats are dropped.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>

#include "engine/core/Check.h"
#include "engine/core/Runtime.h"

namespace engine {

std::string ConsoleLogSink::Format(const LogEntry& e) {
    char head[48];
    // snprintf cuts an overlong time short instead of running past the buffer.
    std::snprintf(head, sizeof head, "[%9.3f] ", e.time);
    std::string out = head;
    if (e.type == LogType::Warning) out += "warning: ";
    if (e.type == LogType::Error) out += "error: ";
    out += e.message;
    return out;
}

void ConsoleLogSink::Write(const LogEntry& e) {
    std::string line = Format(e);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), out_);
}

bool CaptureLogSink::Contains(std::string_view text) const {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const LogEntry& e) { return e.message.find(text) != std::string::npos; });
}

size_t CaptureLogSink::Count(std::string_view text) const {
    return static_cast<size_t>(std::count_if(entries.begin(), entries.end(), [&](const LogEntry& e) { return e.message == text; }));
}

std::vector<std::string> CaptureLogSink::Messages() const {
    std::vector<std::string> out;
    for (auto& e : entries) out.push_back(e.message);
    return out;
}

void Log::Write(LogType type, std::string message) {
    // Until SetClockSource supplies the pointers, entries carry frame 0 and time 0.
    LogEntry e{type, std::move(message), frame_ ? *frame_ : 0, time_ ? *time_ : 0.0};
    // Counted before the sinks run, so errors add up even when no sink is attached.
    if (type == LogType::Error) ++errors_;
    for (LogSink* s : sinks_) s->Write(e);
}

void Log::RemoveSink(LogSink* sink) {
    sinks_.erase(std::remove(sinks_.begin(), sinks_.end(), sink), sinks_.end());
}

namespace {
void Emit(LogType type, std::string_view message) {
    if (Runtime* rt = Runtime::currentOrNull()) {
        rt->log().Write(type, std::string(message));
    } else {
        // A string_view need not end in a null character, so the precision limits how much is
        // printed.
        std::fprintf(stderr, "%.*s\n", static_cast<int>(message.size()), message.data());
    }
}
}  // namespace

void Debug::Log(std::string_view message) { Emit(LogType::Log, message); }
void Debug::LogWarning(std::string_view message) { Emit(LogType::Warning, message); }
void Debug::LogError(std::string_view message) { Emit(LogType::Error, message); }

namespace detail {

std::string SourcePath(const char* file) {
    // __FILE__ is absolute or relative to wherever the build ran; the tree's own top folders
    // are the same everywhere. The last one named is where the tree starts.
    const std::string path = "/" + std::string(file);
    size_t start = std::string::npos;
    for (const char* top : {"/engine/", "/Scripts/", "/app/", "/bench/"}) {
        const size_t at = path.rfind(top);
        if (at != std::string::npos && (start == std::string::npos || at > start)) start = at;
    }
    // With no known folder only the file name remains. The slash put in front of the path
    // guarantees that one is found.
    if (start == std::string::npos) start = path.find_last_of('/');
    // Keeps a tests folder directly above the start: in "/w/tests/engine/A.cpp" start moves from 8
    // to 2, giving "tests/engine/A.cpp". The >= 6 test keeps the unsigned subtraction from
    // wrapping.
    if (start >= 6 && path.compare(start - 6, 6, "/tests") == 0) start -= 6;
    return path.substr(start + 1);
}

void ReportFailedCheck(const char* file, int line, const std::string& message) {
    const std::string site = SourcePath(file) + ":" + std::to_string(line);
    Runtime* rt = Runtime::currentOrNull();
    // Reports each file and line once per runtime, so repeats don't raise errorCount either.
    // Without a runtime nothing remembers the site and every failure is printed.
    if (rt && !rt->log().FirstReport(site)) return;
    Debug::LogError(site + ": " + message);
}

}  // namespace detail

}  // namespace engine
