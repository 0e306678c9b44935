#pragma once
// A playable level for the hazard and character tests: the shipped templates and project settings
// plus tests/fixtures/game/play, one scene written per test with the level controller, its rules
// and the portal pair, and a runtime over it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::play {

using Json = nlohmann::json;

struct DefeatCall {
    bool animated = false;
    engine::Vector3 hitPosition;
    float force = 0.0f;
    double time = 0.0;
};

struct TriggerNote {
    double time = 0.0;
    std::string other;
    engine::Vector3 positionAfter;
    engine::Vector3 velocityBefore, velocityAfter;
    engine::Quaternion rotationAfter;
};

// Notes every defeat, cheer and trigger contact, then behaves exactly as the game's own type.
template <class Base>
class Recording : public Base {
public:
    std::vector<DefeatCall> defeats;
    std::vector<TriggerNote> triggers;
    int cheers = 0;
    std::function<void(const DefeatCall&)> onDefeat;

    void Defeat(bool _animated, engine::Vector3 _hitPosition, float _hitForce) override {
        defeats.push_back({_animated, _hitPosition, _hitForce, engine::Time::timeAsDouble()});
        if (onDefeat) onDefeat(defeats.back());
        Base::Defeat(_animated, _hitPosition, _hitForce);
    }
    void Cheer() override {
        ++cheers;
        Base::Cheer();
    }
    void OnTriggerEnter(engine::Collider* other) override {
        TriggerNote n;
        n.time = engine::Time::timeAsDouble();
        n.other = other->gameObject()->name;
        if (this->rb) n.velocityBefore = this->rb->velocity();
        Base::OnTriggerEnter(other);
        if (this->rb) n.velocityAfter = this->rb->velocity();
        n.positionAfter = this->transform()->position();
        n.rotationAfter = this->transform()->rotation();
        triggers.push_back(n);
    }
    // Contacts with one object, in order.
    size_t TriggersWith(const std::string& name) const {
        size_t n = 0;
        for (auto& t : triggers) n += t.other == name;
        return n;
    }
};

class RecordingEnemy final : public Recording<Zorvan_Enemy> {};
class RecordingHostage final : public Recording<Zorvan_Hostage> {};
class RecordingPlayer final : public Recording<Zorvan_Player> {};

// Registers the recording types ("TestRecordingEnemy", "TestRecordingHostage", "TestRecordingPlayer").
void RegisterPlayTypes();

// The scene of one test: the level controller, a WinConditions with `rules`, the portal holder
// with both portals hidden, then `objects`. The default rule keeps a level without an avatar
// undecided, so defeats do not end it.
Json LevelScene(const Json& objects, const Json& rules = Json{{"playerEscape", true}});

// A scene object placing a template: {"template": path, "name": name, "position": at} plus `extra`.
Json Place(const std::string& templatePath, const std::string& name, engine::Vector3 at, const Json& extra = Json::object());

struct Pose {
    engine::Vector3 position;
    engine::Vector3 euler;  // degrees
};

class Level {
public:
    explicit Level(const Json& scene, uint64_t seed = 1);
    ~Level();

    bool loaded() const { return loaded_; }
    TestWorld& w() { return *world_; }
    engine::CaptureLogSink& log() { return world_->log; }

    GameController* gc() const { return GameController::inst.get(); }
    Portal* portalA() const;
    Portal* portalB() const;
    // Shows both portals at these poses; the second to wake links the pair.
    void PlacePortals(Pose a, Pose b);
    // The Play button.
    void Play();

    engine::GameObject* Find(const std::string& name) const;
    template <class T>
    T* Get(const std::string& objectName) const {
        engine::GameObject* go = Find(objectName);
        return go ? go->GetComponent<T>() : nullptr;
    }

    double time() const;        // game time at the start of the current frame
    int fixedSteps() const;     // physics steps run so far
    void Frames(int n) { world_->Frames(n); }
    void Seconds(double s) { world_->Seconds(s); }
    // Whole frames until `done` holds (checked after each frame); false when `maxSeconds` pass first.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds);

private:
    std::unique_ptr<TestWorld> world_;
    bool loaded_ = false;
};

// Angle in degrees between two directions.
float AngleBetween(engine::Vector3 a, engine::Vector3 b);

}  // namespace zorvan::test::play
