#pragma once
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

namespace zorvan::test {

// What the test components saw, in order. Each fixture clears it.
std::vector<std::string>& Journal();
void Note(std::string entry);
int IndexOf(const std::string& entry);  // first position, -1 when absent
size_t CountOf(const std::string& entry);
std::vector<std::string> EntriesStartingWith(const std::string& prefix);

// Writes each hook it receives as "<object>.<Hook>", the per-frame ones as "<object>.<Hook>@<frame>".
// Registered as "CoreTestRecorder" with an operation "Ping".
class Recorder : public engine::Behaviour {
public:
    bool perFrame = true;

    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void OnDisable() override { Say("OnDisable"); }
    void Start() override { Say("Start"); }
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDestroy() override { Say("OnDestroy"); }
    void Ping() { Say("Ping"); }

    void Say(const std::string& what);
    static void Register();
};

// Runs test code inside a real frame, from one of its hooks. Not reflected beyond its type name.
class Hook : public engine::Behaviour {
public:
    std::function<void(Hook&)> onStart, onUpdate, onFixedUpdate, onLateUpdate, onDisable, onDestroy;

    void Start() override {
        if (onStart) onStart(*this);
    }
    void Update() override {
        if (onUpdate) onUpdate(*this);
    }
    void FixedUpdate() override {
        if (onFixedUpdate) onFixedUpdate(*this);
    }
    void LateUpdate() override {
        if (onLateUpdate) onLateUpdate(*this);
    }
    void OnDisable() override {
        if (onDisable) onDisable(*this);
    }
    void OnDestroy() override {
        if (onDestroy) onDestroy(*this);
    }
    static void Register();
};

// Registers the shared test component types (idempotent).
void RegisterCoreTestTypes();

}  // namespace zorvan::test
