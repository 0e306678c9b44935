#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "tests/support/engine/TestWorld.h"

namespace anim_test {

using engine::Animator;
using engine::GameObject;
using nlohmann::json;

// Records animation events it receives, with the frame, into one journal shared by every probe,
// so the order across objects shows too.
class EventProbe : public engine::Behaviour {
public:
    static std::vector<std::string>& Journal() {
        static std::vector<std::string> journal;
        return journal;
    }
    void Note(const std::string& what) {
        Journal().push_back(gameObject()->name + " " + what + " @" + std::to_string(engine::Time::frameCount()));
    }
    void Step() { Note("base Step"); }
    void Begin() { Note("Begin"); }
    static void Register();
};

class DerivedEventProbe final : public EventProbe {
public:
    void DerivedStep() { Note("derived Step"); }
    void Hit(float strength) { Note("Hit " + std::to_string(static_cast<int>(strength * 10))); }
    void Shout(const std::string& word) { Note("Shout " + word); }
    void Boom() { throw std::runtime_error("boom"); }
    void Vanish() { engine::Object::DestroyImmediate(gameObject()); }
    static void Register();
};

inline void EventProbe::Register() {
    engine::RegisterType<EventProbe, engine::Behaviour>("AnimTestEventProbe", [](engine::TypeBuilder<EventProbe>& t) {
        t.op("Step", &EventProbe::Step).op("Begin", &EventProbe::Begin);
    });
}

inline void DerivedEventProbe::Register() {
    EventProbe::Register();
    engine::RegisterType<DerivedEventProbe, EventProbe>("AnimTestDerivedProbe", [](engine::TypeBuilder<DerivedEventProbe>& t) {
        t.op("Step", &DerivedEventProbe::DerivedStep)
            .op("Hit", &DerivedEventProbe::Hit)
            .op("Shout", &DerivedEventProbe::Shout)
            .op("Boom", &DerivedEventProbe::Boom)
            .op("Vanish", &DerivedEventProbe::Vanish);
    });
}

// A runtime over a temporary assets folder that tests fill with controllers and clips.
class AnimationWorld {
public:
    AnimationWorld() {
        DerivedEventProbe::Register();
        EventProbe::Journal().clear();
        world = std::make_unique<zorvan::test::TestWorld>(assets.path());
    }
    ~AnimationWorld() { EventProbe::Journal().clear(); }

    void Write(const std::string& relative, const json& content) { assets.Write(relative, content.dump(2)); }
    void WriteText(const std::string& relative, const std::string& content) { assets.Write(relative, content); }

    // An object with an Animator playing `controllerPath`.
    Animator* Rig(const std::string& name, const std::string& controllerPath, GameObject** objectOut = nullptr) {
        GameObject* go = world->Create(name);
        auto* a = go->AddComponent<Animator>();
        a->controller = controllerPath;
        if (objectOut) *objectOut = go;
        return a;
    }

    zorvan::test::TempDir assets;  // declared first: outlives the runtime that reads it
    std::unique_ptr<zorvan::test::TestWorld> world;
};

// A one-layer controller from states and transitions (and optional parameters).
inline json OneLayer(json states, json transitions = json::array(), json parameters = json::array(),
                     const std::string& defaultState = "") {
    json layer = {{"name", "Base"},
                  {"defaultState", defaultState.empty() ? states[0]["name"].get<std::string>() : defaultState},
                  {"states", std::move(states)},
                  {"transitions", std::move(transitions)}};
    return {{"parameters", std::move(parameters)}, {"layers", json::array({std::move(layer)})}};
}

// An inline clip holding each of `curves` ({path, property, keys}).
inline json Clip(float length, json curves) { return {{"length", length}, {"curves", std::move(curves)}}; }

}  // namespace anim_test
