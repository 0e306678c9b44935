#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/host/Host.h"
#include "engine/render/Picture.h"
#include "engine/render/internal/RenderHost.h"

namespace engine {
class Runtime;
class CaptureLogSink;
}  // namespace engine

namespace engine::gl {

struct SessionOptions {
    std::string assetsDir;
    std::string dataDir;  // empty: a temporary folder, removed with the session
    std::string buildList;  // empty: "build.json"
    int width = 540;
    int height = 960;
    uint64_t seed = 1;
    int msaaSamples = 4;
};

// A runtime on a fixed clock drawing into an offscreen frame: `zorvan screenshot` and the render
// tests. Frames advance without drawing; Capture draws one more and reads it back. The hidden GL
// device is opened on first use and kept for the rest of the process.
class OffscreenSession {
public:
    static std::unique_ptr<OffscreenSession> Open(const SessionOptions& options, std::string& error);
    ~OffscreenSession();

    Runtime& runtime() { return *runtime_; }
    RenderModule& renderer() { return *module_; }

    // See LoadStartScene.
    bool LoadScene(const std::string& name, std::string& error);
    bool PlayInput(const std::string& inputFile, std::string& error);
    // Whole frames, undrawn, until `seconds` more of unscaled game time have passed.
    void Advance(double seconds);
    void AdvanceFrames(int frames);
    // One more frame, drawn, and its pixels.
    Picture Capture();
    // Carries out a level jump the developer's menu asked for (a fresh runtime on that level, as
    // the play window does); nothing to do is success. False with the reason when it failed.
    bool FollowMenuRequest(std::string& error);

    // Closes the process's hidden device (the screenshot command does, tests leave it open).
    static void CloseDevice();

private:
    OffscreenSession() = default;
    HostOptions options_;
    std::unique_ptr<Runtime> runtime_;
    RenderModule* module_ = nullptr;
    std::string ownedData_;
};

}  // namespace engine::gl
