/*
 * Fires an event in two passes: data bindings, resolved by operation name through the type
 * registry, then callbacks added by code. Each list is copied just before its pass, so a callback
 * may change either list without disturbing the running loop.
 */
#include "engine/core/SceneEvent.h"

#include "engine/core/internal/CallbackGuard.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeRegistry.h"

namespace engine {

void SceneEvent::AddListener(std::function<void()> fn, const Object* owner) {
    listeners_.push_back(Listener{owner ? owner->GetInstanceID() : ObjectId{}, std::move(fn)});
}

bool SceneEvent::CallOperation(Object* target, const std::string& op, const OpArg& arg) {
    if (!target) return false;
    if (auto* go = dynamic_cast<GameObject*>(target)) {
        if (op == "SetActive") {
            const bool* v = std::get_if<bool>(&arg);
            // An argument that does not hold a bool deactivates the object.
            go->SetActive(v ? *v : false);
            return true;
        }
        Debug::LogError("GameObject has no operation \"" + op + "\"");
        return false;
    }
    const TypeInfo* t = TypeRegistry::Get().Of(target);
    const OpInfo* info = t ? t->FindOp(op) : nullptr;
    if (!info) {
        Debug::LogError("No operation \"" + op + "\" on " + (t ? t->name : std::string("an unregistered component")));
        return false;
    }
    // The guard logs an exception thrown by the operation, so true means found and called, not
    // succeeded.
    CallGuarded(target, op.c_str(), [&] { info->call(target, arg); });
    return true;
}

void SceneEvent::Invoke() {
    auto bindingsSnapshot = bindings;
    for (auto& b : bindingsSnapshot) CallOperation(b.target.get(), b.op, b.arg);
    // Copied after the bindings have run, so a listener added by a binding still fires in this
    // Invoke.
    auto listenersSnapshot = listeners_;
    for (auto& l : listenersSnapshot) {
        // A listener with no owner runs regardless; one whose owner is gone is skipped but stays
        // in the list.
        if (l.owner && !detail::FindObject(l.owner)) continue;
        const Object* owner = l.owner ? detail::FindObject(l.owner) : nullptr;
        CallGuarded(owner, "listener", [&] { l.fn(); });
    }
}

}  // namespace engine
