#pragma once
#include <vector>

#include "engine/core/ObjectId.h"

namespace engine {

class Component;
class GameObject;
class RoutineScheduler;
class InvokeScheduler;

// Delivers the lifecycle hooks in the engine's order and keeps the per-frame dispatch lists.
class Lifecycle {
public:
    Lifecycle(RoutineScheduler& routines, InvokeScheduler& invokes) : routines_(routines), invokes_(invokes) {}

    void ObjectActivated(GameObject* go);
    void ObjectDeactivated(GameObject* go);
    void ComponentAdded(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void ComponentDestroying(Component* c);  // OnDisable (if owed), routines and calls dropped, OnDestroy

    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void Compact();

    size_t updatableCount() const { return updatables_.size(); }

private:
    RoutineScheduler& routines_;
    InvokeScheduler& invokes_;
    std::vector<Component*> updatables_;  // enabled Behaviours in enable order; holes are null
    std::vector<ObjectId> startQueue_;
    size_t holes_ = 0;
};

}  // namespace engine
