#pragma once
#include <string>

// Checks of what should hold in sound code and content. A failed check logs an error naming its
// source file and line, once per runtime, and the code carries on:
//
//   ENGINE_CHECK(s->roots.empty(), "objects were still being made after " + std::to_string(kMaxPasses) + " passes");
//   ENGINE_CHECK_OR_RETURN(body != nullptr, "a queued body without a handle");
//
// The message is only built when the check fails.
#define ENGINE_CHECK(cond, message)                                                 \
    do {                                                                            \
        if (!(cond)) ::engine::detail::ReportFailedCheck(__FILE__, __LINE__, (message)); \
    } while (0)

// As ENGINE_CHECK, and returns from the function (with the value given after the message, if any).
#define ENGINE_CHECK_OR_RETURN(cond, message, ...)                                  \
    do {                                                                            \
        if (!(cond)) {                                                              \
            ::engine::detail::ReportFailedCheck(__FILE__, __LINE__, (message));     \
            return __VA_ARGS__;                                                     \
        }                                                                           \
    } while (0)

namespace engine::detail {
// "engine/core/internal/World.cpp:103: <message>" as an error, the first time this site fails
// in the current runtime (always, outside any runtime).
void ReportFailedCheck(const char* file, int line, const std::string& message);
// The file's path from the tree's top folder, whichever folder the build ran in.
std::string SourcePath(const char* file);
}  // namespace engine::detail
