/*
 * Gives the physics tests their building blocks: objects with colliders and bodies, behaviours
 * that record contacts or drive motion, and a way to advance by fixed steps. A typical test builds
 * objects with Box or Ball, adds Body where one is wanted, attaches Record or Drive, calls Steps
 * and then compares the recorded strings. The recorders write into a vector owned by the test, so
 * callbacks from several objects can share one log and their order can be checked.
 */
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/internal/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::physics {

using namespace engine;

// Writes every contact callback it receives as "label: trigger enter Other" and runs the
// optional reaction after recording.
class ContactRecorder : public Behaviour {
public:
    // Not owned. When null, nothing is written, but the reactions still run.
    std::vector<std::string>* log = nullptr;
    std::string label;
    std::function<void(Collider*)> onTriggerEnter, onTriggerExit;
    std::function<void(const Collision&)> onCollisionEnter, onCollisionExit;
    std::vector<Collision> collisions;  // what OnCollisionEnter received, for inspection

    void OnTriggerEnter(Collider* other) override {
        Write("trigger enter", other->gameObject()->name);
        if (onTriggerEnter) onTriggerEnter(other);
    }
    void OnTriggerExit(Collider* other) override {
        Write("trigger exit", other->gameObject()->name);
        if (onTriggerExit) onTriggerExit(other);
    }
    void OnCollisionEnter(const Collision& c) override {
        Write("collision enter", c.collider->gameObject()->name);
        // Copied before the reaction runs, so a reaction can already find this collision in the
        // list.
        collisions.push_back(c);
        if (onCollisionEnter) onCollisionEnter(c);
    }
    void OnCollisionExit(const Collision& c) override {
        Write("collision exit", c.collider->gameObject()->name);
        if (onCollisionExit) onCollisionExit(c);
    }

private:
    void Write(const char* what, const std::string& other) {
        // Tests compare these strings exactly, so a change of wording or spacing here breaks their
        // expectations. Label "a" entering Zone gives "a: trigger enter Zone".
        if (log) log->push_back(label + ": " + what + " " + other);
    }
};

// Calls a function every FixedUpdate (before the physics step of that fixed step).
class FixedDriver : public Behaviour {
public:
    std::function<void()> fn;
    void FixedUpdate() override {
        if (fn) fn();
    }
};

// Writes contact callbacks to the runtime log, so the fixture scenes can listen.
class SceneLogger : public Behaviour {
public:
    std::string label;
    void OnTriggerEnter(Collider* o) override { Debug::Log(label + ": trigger enter " + o->gameObject()->name); }
    void OnTriggerExit(Collider* o) override { Debug::Log(label + ": trigger exit " + o->gameObject()->name); }
    void OnCollisionEnter(const Collision& c) override { Debug::Log(label + ": collision enter " + c.collider->gameObject()->name); }
    void OnCollisionExit(const Collision& c) override { Debug::Log(label + ": collision exit " + c.collider->gameObject()->name); }
};

inline void RegisterSceneLogger() {
    // Scenes know the type by its registered name, which differs from the class name. Registering
    // label as a field lets a scene set it.
    RegisterType<SceneLogger, Behaviour>("PhysicsTestLogger", [](TypeBuilder<SceneLogger>& t) { t.field("label", &SceneLogger::label); });
}

// Dereferences the current world without a check, so a physics world must exist when this is
// called.
inline PhysicsWorld& World() { return *PhysicsWorld::Of(); }

inline GameObject* Box(TestWorld& w, const std::string& name, Vector3 position, Vector3 size, bool trigger = false) {
    GameObject* go = w.Create(name);
    go->transform()->set_position(position);
    auto* box = go->AddComponent<BoxCollider>();
    // The size goes to the collider and the transform's scale is left alone, so children and local
    // points keep world units.
    box->set_size(size);
    box->set_isTrigger(trigger);
    return go;
}

inline GameObject* Ball(TestWorld& w, const std::string& name, Vector3 position, float radius = 0.5f, bool trigger = false) {
    GameObject* go = w.Create(name);
    go->transform()->set_position(position);
    auto* s = go->AddComponent<SphereCollider>();
    s->set_radius(radius);
    s->set_isTrigger(trigger);
    return go;
}

// Without this call an object from Box or Ball has no Rigidbody. The two flags are easy to swap:
// Body(go, true, false) is kinematic without gravity.
inline Rigidbody* Body(GameObject* go, bool kinematic = false, bool gravity = true) {
    auto* rb = go->AddComponent<Rigidbody>();
    rb->set_isKinematic(kinematic);
    rb->set_useGravity(gravity);
    return rb;
}

inline ContactRecorder* Record(GameObject* go, std::vector<std::string>& log, const std::string& label) {
    auto* r = go->AddComponent<ContactRecorder>();
    // Keeps the address of the caller's vector, which must therefore stay alive while callbacks
    // can arrive.
    r->log = &log;
    r->label = label;
    return r;
}

inline FixedDriver* Drive(GameObject* go, std::function<void()> fn) {
    auto* d = go->AddComponent<FixedDriver>();
    d->fn = std::move(fn);
    return d;
}

// Frames until the physics world has taken `n` more fixed steps.
inline void Steps(TestWorld& w, int n) {
    // Counted from the steps already taken, so successive calls add up.
    const uint64_t target = World().steps() + static_cast<uint64_t>(n);
    // A frame need not contain exactly one fixed step, so the step counter decides when to stop.
    // The guard allows 4n + 8 frames, 16 for two steps, and then returns without reporting a
    // failure, so a stalled world can't hang the test.
    for (int guard = 0; World().steps() < target && guard < n * 4 + 8; ++guard) w.Frames(1);
}

inline std::vector<std::string> Errors(const TestWorld& w) {
    std::vector<std::string> out;
    for (auto& e : w.log.entries)
        if (e.type == LogType::Error) out.push_back(e.message);
    return out;
}

}  // namespace zorvan::test::physics
