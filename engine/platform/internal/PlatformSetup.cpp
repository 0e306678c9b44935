#include "engine/platform/internal/PlatformSetup.h"

#include <filesystem>

#include "engine/core/Runtime.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/PrefsStore.h"
#include "engine/platform/Vibration.h"

namespace engine {

void RegisterPlatformTypes() { AnalyticsStartup::Register(); }

void InstallPlatform(Runtime& runtime) {
    // Made up front: created lazily by a pause notice, it would join the module list while the
    // input hook walks it.
    if (!runtime.module<AppState>()) runtime.AddModule(std::make_unique<AppState>());
    runtime.AddModule(std::make_unique<HapticsDevice>());
    // The analytics queue sits beside the player's progress.
    std::string dir = ".";
    auto* prefs = runtime.module<PrefsStore>();
    if (prefs && prefs->path() == PrefsStore::kInMemory) {
        runtime.AddModule(std::make_unique<AnalyticsService>(PrefsStore::kInMemory));
        return;
    }
    if (prefs) dir = std::filesystem::path(prefs->path()).parent_path().string();
    runtime.AddModule(std::make_unique<AnalyticsService>((std::filesystem::path(dir) / "analytics.sqlite").string()));
}

}  // namespace engine
