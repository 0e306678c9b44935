/*
 * Runs an engine runtime over an assets folder and a data folder, making a temporary one for
 * either path left empty. The constructor and Restart both go through Start, which reuses the
 * stored paths and seed, so files outlast a restart while the runtime is rebuilt.
 */
#include "tests/support/engine/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/scene/SceneManager.h"

namespace fs = std::filesystem;

namespace zorvan::test {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    // The process id keeps parallel test processes apart, and the counter keeps objects within one
    // process apart.
    fs::path p = fs::temp_directory_path() /
                 ("zorvan-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1)));
    fs::create_directories(p);
    path_ = p.string();
}

TempDir::~TempDir() {
    // With an error code remove_all reports file system errors without throwing, which in a
    // destructor would end the process.
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void TempDir::Write(const std::string& relative, const std::string& content) const {
    fs::path p = fs::path(path_) / relative;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << content;
}

std::string Fixture(const std::string& relative) { return std::string(ZORVAN_FIXTURES_DIR) + "/" + relative; }

TestWorld::TestWorld(std::string assetsDir, uint64_t seed, std::string dataDir) : seed_(seed) {
    if (assetsDir.empty()) {
        ownedAssets_ = std::make_unique<TempDir>();
        assetsDir = ownedAssets_->path();
    }
    if (dataDir.empty()) {
        ownedData_ = std::make_unique<TempDir>();
        dataDir = ownedData_->path();
    }
    assetsDir_ = assetsDir;
    dataDir_ = dataDir;
    Start();
}

void TestWorld::Start() {
    engine::RegisterEngineTypes();
    engine::HostOptions o;
    o.assetsDir = assetsDir_;
    o.dataDir = dataDir_;
    o.seed = seed_;
    engine::ContentErrors errors;
    runtime_ = engine::CreateRuntime(o, errors);
    if (!runtime_) {
        ADD_FAILURE() << "runtime could not start:\n" << engine::FormatErrors(errors);
        // ADD_FAILURE only records the failure; the throw keeps the null runtime_ from being used
        // below.
        throw std::runtime_error("runtime could not start");
    }
    runtime_->log().AddSink(&log);
}

TestWorld::~TestWorld() {
    // runtime_ is null here if Start threw during a Restart.
    if (runtime_) runtime_->log().RemoveSink(&log);
    runtime_.reset();
}

void TestWorld::Restart() {
    runtime_->log().RemoveSink(&log);
    // The old runtime is gone before Start creates the next, so the two never share the data
    // folder.
    runtime_.reset();
    Start();
}

bool TestWorld::Load(const std::string& scenePath) {
    engine::ContentErrors errors;
    bool ok = runtime_->module<engine::SceneLoader>()->LoadNowByPath(scenePath, &errors);
    if (!ok) ADD_FAILURE() << "scene " << scenePath << " failed to load:\n" << engine::FormatErrors(errors);
    return ok;
}

}  // namespace zorvan::test
