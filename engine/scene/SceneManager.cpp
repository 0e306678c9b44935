/*
 * Queues scene load requests during a frame and carries them out at its end, in two steps: staging
 * reads the new scene into one that is not yet live, then activation destroys the old scenes and
 * brings the staged one to life. A request record carries the path, the staging handle and the
 * optional asynchronous operation from one step to the next. The start-up loads run both steps at
 * once, without the queue. The static facades look up the loader of the current Runtime and
 * forward to it.
 */
#include "engine/scene/SceneManager.h"

#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/SceneReader.h"

namespace engine {

std::vector<GameObject*> Scene::GetRootGameObjects() const {
    if (const SceneRecord* s = Runtime::current().world().scene(handle)) return s->roots;
    return {};
}

SceneLoader::SceneLoader(AssetDatabase& assets, std::vector<std::string> buildList)
    : assets_(assets), buildList_(std::move(buildList)) {}

std::string SceneLoader::NameOfPath(std::string_view path) { return std::filesystem::path(path).stem().string(); }

// The first match wins, by whole path or by file stem: "Scenes/Level1.json" and "Level1" both find
// that entry.
int SceneLoader::BuildIndexOf(std::string_view nameOrPath) const {
    for (size_t i = 0; i < buildList_.size(); ++i)
        if (buildList_[i] == nameOrPath || NameOfPath(buildList_[i]) == nameOrPath) return static_cast<int>(i);
    return -1;
}

Scene SceneLoader::SceneOf(int handle) const {
    const SceneRecord* s = Runtime::current().world().scene(handle);
    // A default Scene has handle 0, so its IsValid is false.
    if (!s) return {};
    return Scene{s->handle, s->name, s->path, s->buildIndex};
}

Scene SceneLoader::ActiveScene() const { return SceneOf(Runtime::current().world().activeScene()); }

void SceneLoader::RequestLoad(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded because it is not in the build list");
        return;
    }
    queue_.push_back(Request{buildList_[static_cast<size_t>(buildIndex)], buildIndex, nullptr});
}

void SceneLoader::RequestLoad(std::string_view name) {
    int index = BuildIndexOf(name);
    if (index < 0) {
        Debug::LogError("Scene '" + std::string(name) + "' couldn't be loaded because it is not in the build list");
        return;
    }
    RequestLoad(index);
}

std::shared_ptr<AsyncOperation> SceneLoader::RequestLoadAsync(int buildIndex) {
    auto op = std::make_shared<AsyncOperation>();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        Debug::LogError("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded because it is not in the build list");
        // A refused request is already done, so a caller polling isDone does not wait forever; its
        // progress stays 0.
        op->done_ = true;
        return op;
    }
    queue_.push_back(Request{buildList_[static_cast<size_t>(buildIndex)], buildIndex, op});
    return op;
}

// Reads into a scene of its own, so a failed read has not yet destroyed the running one. Failure
// replaces lastErrors_; success leaves it untouched.
bool SceneLoader::Stage(Request& r) {
    World& w = Runtime::current().world();
    r.stagingScene = w.CreateScene(NameOfPath(r.path), r.path, r.buildIndex, false);
    ContentErrors errors;
    SceneReader reader(assets_, Runtime::current().settings());
    if (!reader.ReadScene(r.path, r.stagingScene, r.roots, errors)) {
        w.DestroyScene(r.stagingScene);
        lastErrors_ = errors;
        return false;
    }
    r.staged = true;
    if (r.op) r.op->progress_ = 0.9f;
    return true;
}

// The order matters: the previous scene's description is copied while its record still exists, the
// old scenes go before the hooks run, and the new scene becomes live after them. The operation is
// marked done before the event is raised, so listeners see a finished load.
void SceneLoader::Activate(Request& r) {
    World& w = Runtime::current().world();
    Scene previous = ActiveScene();
    for (int h : w.liveScenes())
        if (h != w.dontDestroyOnLoadScene()) w.DestroyScene(h);
    for (auto& hook : beforeSceneActivation) hook();
    w.SetActiveScene(r.stagingScene);
    w.SetSceneLive(r.stagingScene);
    if (r.op) {
        r.op->progress_ = 1.0f;
        r.op->done_ = true;
    }
    activeSceneChanged.Raise(previous, SceneOf(r.stagingScene));
}

bool SceneLoader::StageOrNextLevel(Request& r) {
    if (Stage(r)) return true;
    // A level (build index 1 on) that cannot be read must never keep the game from going on, or
    // from starting again with that level saved: the next level that can be read opens instead.
    if (r.buildIndex < 1) return false;
    const int count = static_cast<int>(buildList_.size());
    const int first = r.buildIndex;
    // Tries each other level once in build order, wrapping to 1 because index 0 is no level. With
    // 4 scenes and level 2 unreadable it tries 3, then 1, and stops on reaching 2. With 2 scenes
    // and level 1 unreadable, i starts at 1 and nothing is tried.
    for (int i = first + 1 < count ? first + 1 : 1; i != first; i = i + 1 < count ? i + 1 : 1) {
        // Logged before the next Stage can replace them; the errors of the last attempt are left
        // for Fail.
        for (auto& e : lastErrors_) Debug::LogError(e.ToString());
        Debug::LogError("Scene '" + r.path + "' could not be loaded; opening '" + buildList_[static_cast<size_t>(i)] + "' instead");
        r.path = buildList_[static_cast<size_t>(i)];
        r.buildIndex = i;
        if (Stage(r)) return true;
    }
    return false;
}

void SceneLoader::Fail(const Request& r) {
    for (auto& e : lastErrors_) Debug::LogError(e.ToString());
    Debug::LogError("Scene '" + r.path + "' could not be loaded; the run stops.");
    Runtime& rt = Runtime::current();
    rt.exitCode = 3;
    rt.quitRequested = true;
    if (r.op) r.op->done_ = true;
}

// An asynchronous request is staged in one call and activated in a later one, while a plain
// request does both in one pass. The queue is looked at afresh each round, so a plain load
// requested during activation is also done in this call.
void SceneLoader::OnFrameEnd() {
    // Requests finish in order; a load held back by allowSceneActivation keeps the rest waiting.
    while (!queue_.empty()) {
        Request& r = queue_.front();
        if (!r.staged) {
            if (!StageOrNextLevel(r)) {
                Request failed = r;
                queue_.erase(queue_.begin());
                Fail(failed);
                continue;
            }
            if (r.op) return;  // asynchronous loads take at least one more frame
        }
        if (r.op && !r.op->allowSceneActivation) return;
        // Taken out of the queue before activation, whose listeners may request another load:
        // growing the vector would leave r dangling.
        Request ready = std::move(r);
        queue_.erase(queue_.begin());
        Activate(ready);
    }
}

bool SceneLoader::LoadNowByPath(const std::string& path, ContentErrors* errors) {
    Request r{path, BuildIndexOf(path), nullptr};
    if (!Stage(r)) {
        if (errors) *errors = lastErrors_;
        return false;
    }
    Activate(r);
    return true;
}

bool SceneLoader::LoadNow(int buildIndex, ContentErrors* errors) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(buildList_.size())) {
        if (errors) errors->push_back({"build.json", 0, 0, "/scenes", "no scene with build index " + std::to_string(buildIndex)});
        return false;
    }
    return LoadNowByPath(buildList_[static_cast<size_t>(buildIndex)], errors);
}

bool SceneLoader::LoadForStart(const std::string& given, ContentErrors& errors, std::string& message) {
    // "Scenes/X.json" is X: a path names a scene outside the build list as well as one in it.
    constexpr std::string_view folder = "Scenes/", ext = ".json";
    // "Scenes/X.json" has 13 characters, more than the 12 of folder and extension together, and
    // becomes "X". "Scenes/.json" has exactly 12 and stays as given.
    const std::string name = given.size() > folder.size() + ext.size() && given.starts_with(folder) && given.ends_with(ext)
                                 ? given.substr(folder.size(), given.size() - folder.size() - ext.size())
                                 : given;
    if (buildList_.empty() && name.empty()) {
        message = "the build list in " + assets_.root() + "/build.json is empty";
        return false;
    }
    bool loaded = false;
    if (name.empty()) {
        loaded = LoadNow(0, &errors);
    } else {
        int index = BuildIndexOf(name);
        // Reaches entries in subfolders: "Sub/X" equals no file stem, but "Scenes/Sub/X.json" can
        // equal a whole path.
        if (index < 0) index = BuildIndexOf("Scenes/" + name + ".json");
        if (index > 0) {
            loaded = LoadNow(0, &errors) && LoadNow(index, &errors);
        } else if (index == 0) {
            loaded = LoadNow(0, &errors);
        } else if (assets_.Present("Scenes/" + name + ".json")) {
            // Loaded even when unusable (a folder, a dangling link...), so that the reason is reported.
            loaded = LoadNowByPath("Scenes/" + name + ".json", &errors);
        } else {
            message = "no scene named '" + name + "' in " + assets_.root();
            return false;
        }
    }
    if (!loaded) message = FormatErrors(errors);
    return loaded;
}

namespace {
SceneLoader& L() {
    auto* l = Runtime::current().module<SceneLoader>();
    if (!l) throw std::logic_error("the runtime has no scene loader");
    return *l;
}
}  // namespace

Scene SceneManager::GetActiveScene() { return L().ActiveScene(); }
void SceneManager::LoadScene(std::string_view name) { L().RequestLoad(name); }
void SceneManager::LoadScene(int buildIndex) { L().RequestLoad(buildIndex); }
std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) { return L().RequestLoadAsync(buildIndex); }
int SceneManager::sceneCountInBuildSettings() { return static_cast<int>(L().buildList().size()); }
// Searches live scenes only, so a load still waiting for activation is not found; without a match
// the result is an invalid Scene.
Scene SceneManager::GetSceneByBuildIndex(int buildIndex) {
    for (int h : Runtime::current().world().liveScenes()) {
        Scene s = L().SceneOf(h);
        if (s.buildIndex == buildIndex) return s;
    }
    return {};
}
Event<Scene, Scene>& SceneManager::activeSceneChanged() { return L().activeSceneChanged; }

std::string SceneUtility::GetScenePathByBuildIndex(int buildIndex) {
    auto& list = L().buildList();
    if (buildIndex < 0 || buildIndex >= static_cast<int>(list.size())) return {};
    return list[static_cast<size_t>(buildIndex)];
}

}  // namespace engine
