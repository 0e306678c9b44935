#pragma once
#include <optional>

// A small runner scene built in code for the component tests: the hub, a HUD with the parts the
// hero writes to, and a hero with its locomotion, charge and puppet (no ragdoll bones).
#include "Scripts/Features/GravityCharge.h"
#include "Scripts/GameLogic.h"
#include "Scripts/GameplayUI.h"
#include "Scripts/Features/AudioBoxBehavior.h"
#include "Scripts/Shield.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PuppetLocomotion.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/PuppetBehaviour.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/vcam/StateDrivenCamera.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ProgressBar.h"
#include "engine/view/Renderer.h"
#include "engine/spline/SplineFollower.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::runner {

inline const std::string kAssets = std::string(ZORVAN_SOURCE_DIR) + "/Assets";

struct Rig {
    GameLogic* hub = nullptr;
    GameplayUI* hud = nullptr;
    engine::Image* gravityBar = nullptr;
    engine::ProgressBar* progressBar = nullptr;
    PlayerTrigger* hero = nullptr;
    PuppetLocomotion* motion = nullptr;
    GravityCharge* charge = nullptr;
    engine::Puppet* puppet = nullptr;
    engine::PuppetBehaviour* balance = nullptr;
    Shield* shield = nullptr;
    engine::SkinnedMeshRenderer* skin = nullptr;
    AudioBoxBehavior* audio = nullptr;
    engine::SplineFollower* follower = nullptr;
    engine::FloatingJoystick* stick = nullptr;
    engine::StateDrivenCamera* cameraRig = nullptr;
};

struct RigOptions {
    bool hud = true;
    bool canvasRect = true;  // the HUD's canvas has a RectTransform of its own (the shipped one has none)
    bool hub = true;
    bool joystick = true;
    bool cameraRig = true;
    engine::Vector3 heroAt{0, 0, 0};
    std::optional<float> finishZ;  // a "Finish_Line" object made after the hero wakes
};

// Builds the scene and runs one frame, so every part has woken.
Rig MakeRig(TestWorld& w, RigOptions o = {});

// The rig's joystick is 150 px across on a 540 x 960 screen: a finger held `stick` * 75 px from
// where it went down reads as `stick`. Presses at the screen's centre and holds there.
void HoldStick(TestWorld& w, engine::Vector2 stick);
void ReleaseStick(TestWorld& w);

}  // namespace zorvan::test::runner
