/*
 * Provides the ready-made scene that the camera rig tests share: a hero at the origin, a main
 * camera, and a rig whose animator states choose between two child cameras. The constructor wires
 * it all up but runs no frame, so a test can still change settings before the first one.
 */
#pragma once
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/vcam/StateDrivenCamera.h"
#include "engine/view/Camera.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::vcam {

// The camera modes of a runner level as animator states; "Unused" has no camera entry.
inline const char* kCameraController = R"({"layers": [{"name": "Base", "defaultState": "Default", "states": [
  {"name": "Default", "length": 1, "loop": true}, {"name": "RollerCoaster", "length": 1, "loop": true},
  {"name": "Finish", "length": 1, "loop": true}, {"name": "Unused", "length": 1, "loop": true}]}]})";

// A rig with two child cameras behind a hero, a main camera for it to drive, and the animator.
struct Rig {
    // Declared before the world, so it is destroyed after it and the folder outlives the world
    // that was opened on it.
    std::unique_ptr<TempDir> assets;
    std::unique_ptr<TestWorld> w;
    // The raw pointers below refer to objects made in the world and are usable only while it holds
    // them.
    engine::StateDrivenCamera* rig = nullptr;
    engine::Animator* animator = nullptr;
    engine::VirtualCamera* near = nullptr;  // "Default"
    engine::VirtualCamera* high = nullptr;  // "RollerCoaster"
    engine::Camera* main = nullptr;
    engine::GameObject* hero = nullptr;

    Rig() {
        using namespace engine;
        assets = std::make_unique<TempDir>();
        assets->Write("Animators/Camera.json", kCameraController);
        w = std::make_unique<TestWorld>(assets->path());
        GameObject* camGo = w->Create("Main Camera");
        camGo->set_tag("MainCamera");
        main = camGo->AddComponent<Camera>();
        hero = w->Create("Hero");
        GameObject* rigGo = w->Create("CameraRig");
        animator = rigGo->AddComponent<Animator>();
        animator->controller = "Animators/Camera.json";
        rig = rigGo->AddComponent<StateDrivenCamera>();
        // Child parents the new camera to the rig, so rig must be set by now.
        near = Child("Near", Vector3(0, 2, -6), 10);
        high = Child("High", Vector3(0, 10, -2), 5);
        high->fieldOfView = 40.0f;
        // A blend of -1 falls back to defaultBlend, here 1 s, and 0 cuts. "Default" and "Finish"
        // share one camera.
        rig->states = {{"Default", near, -1.0f}, {"RollerCoaster", high, -1.0f}, {"Finish", near, 0.0f}};
        rig->defaultBlend = 1.0f;
        rig->follow = hero->transform();
        rig->lookAt = hero->transform();
    }

    engine::VirtualCamera* Child(const std::string& name, engine::Vector3 offset, int priority) {
        auto* c = w->Create(name, rig->transform())->AddComponent<engine::VirtualCamera>();
        c->followOffset = offset;
        c->priority = priority;
        return c;
    }

    engine::Vector3 CameraAt() const { return main->transform()->position(); }
};

// Compares the straight-line distance, so tol bounds the error of the three axes together.
inline void ExpectNear(engine::Vector3 got, engine::Vector3 want, float tol, const std::string& what) {
    EXPECT_LT(engine::Vector3::Distance(got, want), tol) << what << ": got " << got << ", want " << want;
}

}  // namespace zorvan::test::vcam
