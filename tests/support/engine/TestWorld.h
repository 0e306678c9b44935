#pragma once
#include <memory>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/host/Host.h"

namespace zorvan::test {

// A folder under the system temp directory, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    void Write(const std::string& relative, const std::string& content) const;

private:
    std::string path_;
};

// A full runtime (every installed facility, the engine's types and any a suite registered) over an assets
// folder, with its store in a temporary folder and the log captured.
class TestWorld {
public:
    explicit TestWorld(std::string assetsDir = "", uint64_t seed = 1, std::string dataDir = "");
    ~TestWorld();

    engine::Runtime& rt() { return *runtime_; }
    engine::CaptureLogSink log;
    const std::string& dataDir() const { return dataDir_; }
    const std::string& assetsDir() const { return assetsDir_; }

    engine::GameObject* Create(const std::string& name, engine::Transform* parent = nullptr) {
        return engine::GameObject::Create(name, parent);
    }
    void Frames(int n) { runtime_->StepFrames(n); }
    void Seconds(double s) { runtime_->StepSeconds(s); }
    // Loads a scene of the assets folder now ("Scenes/X.json"); fails the test on content errors.
    bool Load(const std::string& scenePath);

    // Ends this runtime and starts a new one on the same folders: a process restart.
    void Restart();

private:
    void Start();
    std::unique_ptr<TempDir> ownedData_, ownedAssets_;
    std::string assetsDir_, dataDir_;
    uint64_t seed_;
    std::unique_ptr<engine::Runtime> runtime_;
};

// Path of a fixture folder or file under tests/fixtures.
std::string Fixture(const std::string& relative);

}  // namespace zorvan::test
