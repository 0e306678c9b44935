#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Runtime.h"
#include "engine/scene/ContentError.h"

namespace engine {

struct HostOptions {
    std::string assetsDir;   // the project's Assets folder
    std::string dataDir;     // where the store lives; empty: the user's data directory
    std::string buildList;   // the build list inside the assets folder; empty: "build.json"
    uint64_t seed = 1;
    bool fixedClock = true;  // headless runs: fixed frame time
    double frameTime = 1.0 / 60.0;
    int screenWidth = 540;
    int screenHeight = 960;
    // Progress and the analytics queue in memory only: for runs that fork copies of themselves
    // (a file connection must not be shared by forked processes) or that must leave nothing behind.
    bool inMemoryStore = false;
};

// Registers the engine's component types and scene checks; idempotent.
void RegisterEngineTypes();

// A runtime with assets, settings, build list, scenes, store and input installed. Returns null
// (with the content errors) when the project settings or the build list are faulty.
std::unique_ptr<Runtime> CreateRuntime(const HostOptions& options, ContentErrors& errors);

}  // namespace engine
