/*
 * Prints what is waiting in the analytics database of the chosen data directory, one line per
 * event and then a total. The exit code is 0 whether or not there is a queue.
 */
#include <cstdio>
#include <filesystem>

#include "app/Commands.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"

namespace zorvan::app {

using namespace engine;

// Lists the progression events waiting in the local queue for the analytics transport.
int AnalyticsCommand(const CommonOptions& o) {
    const std::string dir = o.dataDir.empty() ? Application::DefaultDataDirectory() : o.dataDir;
    const auto path = std::filesystem::path(dir) / "analytics.sqlite";
    // Testing for the file first keeps AnalyticsService from being opened on a path that does not
    // exist.
    if (!std::filesystem::exists(path)) {
        std::printf("no analytics queue in %s\n", dir.c_str());
        return 0;
    }
    AnalyticsService queue(path.string());
    auto events = queue.Pending();
    for (auto& e : events)
        std::printf("%6lld  frame %-7lld %9.3f s  %-8s %s\n", static_cast<long long>(e.id), static_cast<long long>(e.frame), e.time,
                    e.status.c_str(), e.identifier.c_str());
    std::printf("%zu event%s waiting to be sent\n", events.size(), events.size() == 1 ? "" : "s");
    return 0;
}

}  // namespace zorvan::app
