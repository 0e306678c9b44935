#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/ModuleOrder.h"
#include "engine/core/RuntimeModule.h"
#include "engine/scene/ContentError.h"
#include "engine/scene/Scene.h"

namespace engine {

class AssetDatabase;

// A scene load in progress. With allowSceneActivation false it stops at progress 0.9 until released.
class AsyncOperation {
public:
    bool allowSceneActivation = true;
    float progress() const { return progress_; }
    bool isDone() const { return done_; }

private:
    friend class SceneLoader;
    float progress_ = 0.0f;
    bool done_ = false;
};

// The build list, scene loading and the active-scene notification. Loads complete at the end of a
// frame: the old scenes are destroyed, the new one's objects run Awake and OnEnable, the
// active-scene-changed event is raised, and their Start runs at the next frame. A level (build
// index 1 on) that a request cannot read is reported and the next level that can be read opens in
// its place; when none can, or the scene is no level, the run stops.
class SceneLoader final : public RuntimeModule {
public:
    SceneLoader(AssetDatabase& assets, std::vector<std::string> buildList);

    int order() const override { return ModuleOrder::Scenes; }
    void OnFrameEnd() override;

    const std::vector<std::string>& buildList() const { return buildList_; }
    int BuildIndexOf(std::string_view nameOrPath) const;  // -1 when not in the build list
    static std::string NameOfPath(std::string_view path);  // file name without folders and extension

    Scene ActiveScene() const;
    Scene SceneOf(int handle) const;

    void RequestLoad(int buildIndex);
    void RequestLoad(std::string_view name);
    std::shared_ptr<AsyncOperation> RequestLoadAsync(int buildIndex);

    // Loads now, outside the frame (start-up and tests). False, with errors, when the file is faulty.
    bool LoadNow(int buildIndex, ContentErrors* errors = nullptr);
    bool LoadNowByPath(const std::string& path, ContentErrors* errors = nullptr);
    // What a command line names: empty loads build index 0; a level of the build list is opened
    // after the loading scene (index 0) has woken, so what it keeps across loads is there; a
    // scene outside the build list is Scenes/<name>.json (named either way). False with a message
    // when it cannot.
    bool LoadForStart(const std::string& name, ContentErrors& errors, std::string& message);

    Event<Scene, Scene> activeSceneChanged;
    // Physics and other facilities rebuild their worlds here, after the old scene is gone and
    // before the new one's objects wake up.
    std::vector<std::function<void()>> beforeSceneActivation;

    const ContentErrors& lastErrors() const { return lastErrors_; }

private:
    struct Request {
        std::string path;
        int buildIndex;
        std::shared_ptr<AsyncOperation> op;
        bool staged = false;
        std::vector<GameObject*> roots;
        int stagingScene = 0;
    };
    bool Stage(Request& r);
    bool StageOrNextLevel(Request& r);
    void Activate(Request& r);
    void Fail(const Request& r);

    AssetDatabase& assets_;
    std::vector<std::string> buildList_;
    std::vector<Request> queue_;
    ContentErrors lastErrors_;
};

// Engine-vocabulary facade.
struct SceneManager {
    static Scene GetActiveScene();
    static void LoadScene(std::string_view name);
    static void LoadScene(int buildIndex);
    static std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    static int sceneCountInBuildSettings();
    static Scene GetSceneByBuildIndex(int buildIndex);
    static Event<Scene, Scene>& activeSceneChanged();
};

struct SceneUtility {
    static std::string GetScenePathByBuildIndex(int buildIndex);
};

}  // namespace engine
