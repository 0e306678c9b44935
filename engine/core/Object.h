#pragma once
#include <string>
#include <vector>

#include "engine/core/ObjectId.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"

namespace engine {

class GameObject;
class Component;
class Transform;

// Base of everything the runtime owns and a Ref can point at.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId GetInstanceID() const { return id_; }

    // Deferred to the end of the frame (or `delay` seconds later); Refs keep working until then.
    static void Destroy(Object* obj, float delay = 0.0f);
    static void DestroyImmediate(Object* obj);
    static void DontDestroyOnLoad(Object* obj);

    // Copies a template (or any object) through the reflection data into the active scene.
    static GameObject* Instantiate(GameObject* original);
    static GameObject* Instantiate(GameObject* original, Transform* parent, bool worldPositionStays = false);
    static GameObject* Instantiate(GameObject* original, Vector3 position, Quaternion rotation,
                                   Transform* parent = nullptr);

    template <class T>
    static std::vector<T*> FindObjectsOfType(bool includeInactive = false);
    template <class T>
    static T* FindObjectOfType(bool includeInactive = false);

private:
    ObjectId id_;
};

}  // namespace engine
