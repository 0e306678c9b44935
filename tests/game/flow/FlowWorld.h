#pragma once
// Shared by the flow, portal and UI tests: a runtime over the small levels in
// tests/fixtures/game/flow, the game's start-up, pointer gestures in world terms, and readers for
// what the platform recorded (analytics, vibrations, the store).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/PlayerController.h"
#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/PortalHolderInstance.h"
#include "Scripts/Zorvan/WinConditions.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "Scripts/Zorvan/Zorvan_UIController.h"
#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Vector2.h"
#include "engine/input/InputState.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/Application.h"
#include "engine/platform/PrefsStore.h"
#include "engine/platform/Vibration.h"
#include "engine/view/Camera.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Graphic.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::flow {

using engine::Vector2;
using engine::Vector3;

// The six rule flags of a level's WinConditions.
struct Flags {
    bool playerSurvive = false, hostageSurvive = false, hostageEscape = false, playerEscape = false,
         eliminateEnemies = false, preventEnemyEscape = false;
    void ApplyTo(WinConditions* w) const {
        w->playerSurvive = playerSurvive;
        w->hostageSurvive = hostageSurvive;
        w->hostageEscape = hostageEscape;
        w->playerEscape = playerEscape;
        w->eliminateEnemies = eliminateEnemies;
        w->preventEnemyEscape = preventEnemyEscape;
    }
};

inline std::string FlowAssets() { return Fixture("game/flow"); }

// The flow fixture copied to a temporary folder, with its own build list; for cases that need
// another list or an extra (possibly faulty) scene.
class AssetsCopy {
public:
    explicit AssetsCopy(const std::vector<std::string>& scenes = {}) {
        std::filesystem::copy(FlowAssets(), dir_.path(), std::filesystem::copy_options::recursive);
        if (!scenes.empty()) {
            std::string list = "{\"scenes\": [";
            for (size_t i = 0; i < scenes.size(); ++i) list += (i ? ", \"" : "\"") + scenes[i] + "\"";
            dir_.Write("build.json", list + "]}");
        }
    }
    const std::string& path() const { return dir_.path(); }
    void Write(const std::string& relative, const std::string& content) const { dir_.Write(relative, content); }

private:
    TempDir dir_;
};

class FlowWorld {
public:
    explicit FlowWorld(std::string assets = FlowAssets()) : w(std::move(assets)) {}
    TestWorld w;

    // The game's own start: the loading scene, its intro, then the level the store names.
    void Boot() {
        ASSERT_TRUE(w.Load("Scenes/Loading.json"));
        for (int i = 0; i < 600 && ActiveIndex() == 0; ++i) w.Frames(1);
        ASSERT_NE(ActiveIndex(), 0) << "the saved level never opened";
        w.Frames(1);  // the level's first-frame starts
    }
    // The loading scene's persistent objects, then a level at once (the intro never runs).
    void Open(const std::string& scene) {
        ASSERT_TRUE(w.Load("Scenes/Loading.json"));
        ASSERT_TRUE(w.Load(scene));
        w.Frames(1);
    }

    static int ActiveIndex() { return engine::SceneManager::GetActiveScene().buildIndex; }
    static std::string ActiveName() { return engine::SceneManager::GetActiveScene().name; }
    double now() { return w.rt().clock().time; }
    double frame() { return w.rt().clock().frameTime; }

    static GameController* gc() { return GameController::inst.get(); }
    static Portal* portal1() { return PortalHolderInstance::instance->portal1.get(); }
    static Portal* portal2() { return PortalHolderInstance::instance->portal2.get(); }
    static PlayerController* input() { return PlayerController::inst.get(); }
    static Zorvan_Player* hero() { return Zorvan_Player::inst.get(); }
    static Zorvan_UIController* ui() { return Zorvan_UIController::inst.get(); }
    template <class T>
    static T* Named(const std::string& name) {
        for (T* c : engine::Object::FindObjectsOfType<T>(true))
            if (c->gameObject()->name == name) return c;
        return nullptr;
    }
    static void Defeat(Zorvan_Character* c) { c->Defeat(false, Vector3::zero, 0.0f); }
    static void DefeatEnemies() {
        for (auto& e : gc()->allEnemies)
            if (e && e->isAlive) Defeat(e.get());
    }

    // Analytics as "status identifier", in the order sent during this process.
    std::vector<std::string> Analytics() {
        std::vector<std::string> out;
        for (auto& e : w.rt().module<engine::AnalyticsService>()->sessionEvents()) out.push_back(e.status + " " + e.identifier);
        return out;
    }
    size_t AnalyticsCount(const std::string& line) {
        size_t n = 0;
        for (auto& s : Analytics()) n += s == line;
        return n;
    }
    const std::vector<engine::HapticsDevice::Request>& Vibrations() { return w.rt().module<engine::HapticsDevice>()->requests(); }
    engine::PrefsStore& store() { return *w.rt().module<engine::PrefsStore>(); }

    // Pointer gestures, one frame per event; positions are points of the play plane.
    static Vector2 Screen(Vector3 world) {
        Vector3 s = engine::Camera::main()->WorldToScreenPoint(world);
        return Vector2(s.x, s.y);
    }
    engine::InputState& in() { return *w.rt().module<engine::InputState>(); }
    void DownPx(Vector2 p) { in().QueuePointerDown(p), w.Frames(1); }
    void MovePx(Vector2 p) { in().QueuePointerMove(p), w.Frames(1); }
    void UpPx(Vector2 p) { in().QueuePointerUp(p), w.Frames(1); }
    void TapPx(Vector2 p) { DownPx(p), UpPx(p); }
    void Down(Vector3 p) { DownPx(Screen(p)); }
    void Move(Vector3 p) { MovePx(Screen(p)); }
    void Up(Vector3 p) { UpPx(Screen(p)); }
    void Tap(Vector3 p) { TapPx(Screen(p)); }
    // Press at `from`, travel to `to` in `steps` frames, release there.
    void Drag(Vector3 from, Vector3 to, int steps = 10) {
        Down(from);
        for (int i = 1; i <= steps; ++i) Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
        Up(to);
    }

    // Win the running level by defeating its villains, then let the sequence run to the next level.
    void WinLevel() {
        gc()->ExecuteGame();
        DefeatEnemies();
        ASSERT_EQ(gc()->state, GameState::won);
        w.Seconds(2.6);
        w.Frames(3);
    }
};

// Records when the controller raised its events; lives on an object that survives scene loads.
class EventProbe : public engine::Behaviour {
public:
    std::vector<double> wins, losses, sceneChanges;
    std::vector<bool> portalsShownAtWin;
    void Follow(GameController* gc) {
        gc->WinEvent.Subscribe(this, &EventProbe::OnWin);
        gc->LoseEvent.Subscribe(this, &EventProbe::OnLose);
        gc->SceneChange.Subscribe(this, &EventProbe::OnSceneChange);
    }
    void OnWin() {
        wins.push_back(engine::Time::timeAsDouble());
        portalsShownAtWin.push_back(FlowWorld::portal1()->gameObject()->activeSelf());
    }
    void OnLose() { losses.push_back(engine::Time::timeAsDouble()); }
    void OnSceneChange() { sceneChanges.push_back(engine::Time::timeAsDouble()); }

    static EventProbe* Attach(TestWorld& w) {
        engine::GameObject* go = w.Create("EventProbe");
        engine::Object::DontDestroyOnLoad(go);
        auto* p = go->AddComponent<EventProbe>();
        p->Follow(FlowWorld::gc());
        return p;
    }
};

// Times of the log lines that contain `text`.
inline std::vector<double> LogTimes(const engine::CaptureLogSink& log, const std::string& text) {
    std::vector<double> out;
    for (auto& e : log.entries)
        if (e.message.find(text) != std::string::npos) out.push_back(e.time);
    return out;
}

inline size_t ErrorCount(const engine::CaptureLogSink& log) {
    size_t n = 0;
    for (auto& e : log.entries) n += e.type == engine::LogType::Error;
    return n;
}

}  // namespace zorvan::test::flow
