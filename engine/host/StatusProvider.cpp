#include "engine/host/StatusProvider.h"

#include <exception>

namespace engine {

namespace {
StatusProvider& Provider() {
    static StatusProvider provider;
    return provider;
}
}  // namespace

void SetStatusProvider(StatusProvider provider) { Provider() = std::move(provider); }
bool HasStatusProvider() { return static_cast<bool>(Provider()); }

std::string StatusText() {
    if (!Provider()) return {};
    // A debug display must not take the game down with it.
    try {
        return Provider()();
    } catch (const std::exception& e) {
        return std::string("(status unavailable: ") + e.what() + ")";
    } catch (...) {
        return "(status unavailable)";
    }
}

}  // namespace engine
