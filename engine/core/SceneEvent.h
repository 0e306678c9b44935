#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/reflection/TypeInfo.h"

namespace engine {

// An event that scene content binds to operations by name (button clicks, animation events),
// plus listeners added by code. Invoke runs the bindings in file order, then the listeners.
class SceneEvent {
public:
    struct Binding {
        Ref<Object> target;  // a component, or a GameObject for its built-in SetActive
        std::string op;
        OpArg arg;
    };

    std::vector<Binding> bindings;

    void AddListener(std::function<void()> fn, const Object* owner = nullptr);
    void RemoveAllListeners() { listeners_.clear(); }
    size_t listenerCount() const { return listeners_.size(); }

    void Invoke();

    // Calls `op` on `target` through the type registry; false (and a log line) when it cannot.
    static bool CallOperation(Object* target, const std::string& op, const OpArg& arg);

private:
    struct Listener {
        ObjectId owner;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
};

}  // namespace engine
