#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class GameObject;
class Transform;
class Collider;
struct Collision;

// Everything attached to a GameObject. The runtime calls the virtual hooks; a hook is called only
// where the engine rules say (see Lifecycle): Awake once on first activation, OnEnable/OnDisable on
// every effective change, Update/FixedUpdate/LateUpdate for enabled Behaviours on active objects.
class Component : public Object {
public:
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform* transform() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;

    // Whether callbacks that need an enabled component may run (Behaviour overrides).
    virtual bool isEnabledForCallbacks() const { return true; }
    bool awoken() const { return awoken_; }
    bool started() const { return started_; }
    bool destroyed() const { return destroyPending_; }

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}
    virtual void OnDestroy() {}

    // Contact and platform messages.
    virtual void OnTriggerEnter(Collider* other) {}
    virtual void OnTriggerExit(Collider* other) {}
    virtual void OnCollisionEnter(const Collision& collision) {}
    virtual void OnCollisionExit(const Collision& collision) {}
    virtual void OnParticleCollision(GameObject* other) {}
    virtual void OnParticleTrigger() {}
    virtual void OnApplicationPause(bool paused) {}
    virtual void OnApplicationQuit() {}
    // The animator on this object has posed it; a layer with an IK pass asks for look-at goals.
    virtual void OnAnimatorIK(int layerIndex) {}

    // Engine components (colliders, bodies, renderers) react to these; scripts use OnEnable/OnDisable.
    virtual void OnTransformParentChanged() {}

protected:
    Component() = default;

private:
    friend class GameObject;
    friend class Lifecycle;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledCalled_ = false;  // OnEnable delivered and OnDisable still owed
    bool destroyPending_ = false;
    int updateSlot_ = -1;
};

// A component with an enabled flag; the base of every script. It owns its timed routines and
// its delayed calls by name.
class Behaviour : public Component {
public:
    bool enabled() const { return enabled_; }
    void set_enabled(bool value);
    bool isActiveAndEnabled() const;
    bool isEnabledForCallbacks() const override { return enabled_; }

    // Runs the routine at once up to its first wait; refused (with a log line) on an inactive object.
    Coroutine StartCoroutine(Routine routine);
    void StopCoroutine(Coroutine routine);
    void StopAllCoroutines();

    // The operation is looked up by name in the type registry when the call fires.
    void Invoke(std::string operation, float delay);
    void InvokeRepeating(std::string operation, float delay, float rate);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking() const;
    bool IsInvoking(std::string_view operation) const;

private:
    bool enabled_ = true;
};

}  // namespace engine
