#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ObjectId.h"

namespace engine {

class Object;
class GameObject;
class Component;
class Transform;
class Lifecycle;

// A scene as the runtime holds it: its root objects in order. Only a live scene's objects can be active.
struct SceneRecord {
    int handle = 0;
    std::string name;
    std::string path;
    int buildIndex = -1;
    bool live = false;
    std::vector<GameObject*> roots;
};

// Owns every GameObject, the loaded scenes and their hierarchy, activation and destruction.
class World {
public:
    static constexpr int kTemplates = -2;  // template assets: never live, never found
    static constexpr int kStaging = -3;    // objects being built (loads, copies) before they go live

    World(Lifecycle& lifecycle);
    ~World();

    GameObject* CreateObject(std::string name, Transform* parent, int sceneHandle);

    int CreateScene(std::string name, std::string path, int buildIndex, bool live);
    SceneRecord* scene(int handle);
    const SceneRecord* scene(int handle) const;
    int activeScene() const { return active_; }
    void SetActiveScene(int handle) { active_ = handle; }
    int dontDestroyOnLoadScene();
    // Loaded scenes in load order, then the keep-across-loads scene.
    std::vector<int> liveScenes() const;
    void SetSceneLive(int handle);  // activates its roots: Awake and OnEnable run
    void DestroyScene(int handle);  // destroys its objects now and forgets it

    void MoveToScene(GameObject* root, int handle);
    void DontDestroyOnLoad(GameObject* go);
    void OnParentChanged(GameObject* go, Transform* oldParent);
    void RefreshActive(GameObject* go);

    void Destroy(Object* obj, double due);
    void DestroyNow(Object* obj);
    void FlushDestroys(double now);
    void DestroyAll();

    // Depth-first over live scenes; inactive objects are visited only when asked.
    void ForEachObject(const std::function<void(GameObject*)>& f, bool includeInactive) const;

    size_t objectCount() const { return objects_.size(); }

private:
    void DestroyObjectNow(GameObject* go);
    void DestroyComponentNow(Component* c);
    void SetSceneHandle(GameObject* go, int handle);
    void RemoveRoot(GameObject* go);
    bool SceneIsLive(int handle) const;

    Lifecycle& lifecycle_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<SceneRecord>> scenes_;
    int nextScene_ = 1;
    int active_ = 0;
    int ddol_ = 0;
    struct PendingDestroy {
        ObjectId id;
        double due;
    };
    std::vector<PendingDestroy> pending_;
};

}  // namespace engine
