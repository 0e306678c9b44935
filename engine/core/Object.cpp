/*
 * Ties an object's life to the current runtime: construction registers it in the object table,
 * which issues its id, and destruction takes it out again. The static calls forward to the
 * runtime's world for destruction and to Cloner for copies. Constructing an object needs a current
 * runtime, since Runtime::current() throws without one.
 */
#include "engine/core/Object.h"

#include "engine/core/internal/Cloner.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"

namespace engine {

Object::Object() : id_(Runtime::current().objects().Add(this)) {}

// Uses currentOrNull because an exception leaving a destructor would end the program.
Object::~Object() {
    if (Runtime* rt = Runtime::currentOrNull()) rt->objects().Remove(id_);
}

void Object::Destroy(Object* obj, float delay) {
    if (!obj) return;
    Runtime& rt = Runtime::current();
    // The due time is on the game clock, and a negative delay counts as 0: at time 10, a delay of
    // -2 still gives 10.
    rt.world().Destroy(obj, rt.clock().time + std::max(0.0f, delay));
}

void Object::DestroyImmediate(Object* obj) { Runtime::current().world().DestroyNow(obj); }

void Object::DontDestroyOnLoad(Object* obj) {
    GameObject* go = dynamic_cast<GameObject*>(obj);
    if (!go)
        if (auto* c = dynamic_cast<Component*>(obj)) go = c->gameObject();
    // A component stands for its GameObject; null or any other kind of object is ignored.
    if (go) Runtime::current().world().DontDestroyOnLoad(go);
}

GameObject* Object::Instantiate(GameObject* original) {
    if (!original) return nullptr;
    return Cloner::Clone(original, nullptr, original->transform()->position(), original->transform()->rotation(), true);
}

GameObject* Object::Instantiate(GameObject* original, Transform* parent, bool worldPositionStays) {
    if (!original) return nullptr;
    Transform* t = original->transform();
    if (worldPositionStays) return Cloner::Clone(original, parent, t->position(), t->rotation(), true);
    // Keeps the template's local pose under the new parent.
    return Cloner::CloneLocal(original, parent);
}

GameObject* Object::Instantiate(GameObject* original, Vector3 position, Quaternion rotation, Transform* parent) {
    if (!original) return nullptr;
    return Cloner::Clone(original, parent, position, rotation, true);
}

namespace detail {
void ForEachLiveObject(const std::function<void(GameObject*)>& f, bool includeInactive) {
    Runtime::current().world().ForEachObject(f, includeInactive);
}
}  // namespace detail

}  // namespace engine
