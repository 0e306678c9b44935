/*
 * Builds the small scene that the runner tests play in, and drives its on-screen stick. MakeRig
 * creates the hub, cameras, HUD and audio first and the hero last, then runs one frame and hands
 * back raw pointers to the parts. The camera rig, the HUD and the hero are each assembled while
 * inactive and switched on once their fields are filled, so no component wakes half wired.
 * HoldStick and ReleaseStick then queue pointer events and run a frame for each to take effect,
 * relying on the stick size and screen size set in MakeRig.
 */
#include "tests/game/runner/RunnerRig.h"

#include "engine/core/GameObject.h"
#include "engine/fx/AudioClip.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/input/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/view/Camera.h"
#include "engine/vcam/StateDrivenCamera.h"
#include "engine/vcam/VirtualCamera.h"
#include "engine/spline/SplineFollower.h"

using namespace engine;

namespace zorvan::test::runner {

namespace {
GameObject* Panel(TestWorld& w, const char* name, Transform* parent, bool active) {
    GameObject* go = w.Create(name, parent);
    go->AddComponent<RectTransform>();
    go->SetActive(active);
    return go;
}

Text* Label(TestWorld& w, const char* name, Transform* parent) {
    GameObject* go = w.Create(name, parent);
    go->AddComponent<RectTransform>();
    return go->AddComponent<Text>();
}
}  // namespace

// Parts turned off in the options are not built, and their pointers in the Rig stay null, so a
// test must not use them. The objects belong to the world, and the pointers are good only as long
// as it lives.
Rig MakeRig(TestWorld& w, RigOptions o) {
    Rig r;
    if (o.hub) {
        GameObject* hubGo = w.Create("Hub");
        r.hub = hubGo->AddComponent<GameLogic>();
        // The mask has only bit 0 set, so layer 0 counts as ground. The hero is put on layer 9
        // below, which this mask leaves out.
        r.hub->AnyGround = LayerMask(1);
        GameObject* coins = w.Create("DropCoins", hubGo->transform());
        // The coin effect is a template to copy from, so it stays hidden in the scene.
        coins->SetActive(false);
        r.hub->prefab_drop_coins_fx = coins;
    }
    GameObject* camGo = w.Create("Main Camera");
    camGo->set_tag("MainCamera");
    camGo->transform()->set_position({0, 3, -6});
    camGo->AddComponent<Camera>();
    if (o.cameraRig) {
        GameObject* rigGo = w.Create("CameraRig");
        rigGo->SetActive(false);
        auto* anim = rigGo->AddComponent<Animator>();
        anim->controller = "Animators/RunnerCamera.json";
        r.cameraRig = rigGo->AddComponent<StateDrivenCamera>();
        // Each name is used twice, for the child object and for the animator state that selects
        // its camera, so it has to match a state in the controller loaded above.
        for (const char* state : {"Default", "RollerCoaster", "RunDown", "GravitySurface", "Finish"}) {
            GameObject* shot = w.Create(state, rigGo->transform());
            auto* vcam = shot->AddComponent<VirtualCamera>();
            r.cameraRig->states.push_back({state, vcam, -1.0f});
        }
        rigGo->SetActive(true);
    }
    if (o.hud) {
        GameObject* canvasGo = w.Create("HUD");
        // Keeps the canvas off until every label, popup and bar is assigned; GameplayUI is added
        // early and would otherwise wake with empty fields.
        canvasGo->SetActive(false);
        if (o.canvasRect) canvasGo->AddComponent<RectTransform>();
        auto* canvas = canvasGo->AddComponent<Canvas>();
        // This size fixes the screen centre at (270, 480), where HoldStick puts the finger down.
        canvas->referenceResolution = Vector2(540, 960);
        canvasGo->AddComponent<EventSystem>();
        Transform* c = canvasGo->transform();
        GameObject* bar = w.Create("GravityBar", c);
        bar->AddComponent<RectTransform>();
        r.gravityBar = bar->AddComponent<Image>();
        r.gravityBar->type = ImageType::Filled;
        r.gravityBar->set_fillAmount(0.0f);
        r.hud = canvasGo->AddComponent<GameplayUI>();
        r.hud->canvas = canvas;
        r.hud->_gravityBar = r.gravityBar;
        GameObject* progress = w.Create("ProgressBar", c);
        progress->AddComponent<RectTransform>();
        auto* progressFill = progress->AddComponent<Image>();
        progressFill->type = ImageType::Filled;
        r.progressBar = progress->AddComponent<ProgressBar>();
        r.progressBar->fill = progressFill;
        r.hud->_progressBar = r.progressBar;
        r.hud->worldText = Label(w, "WorldText", c);
        r.hud->worldTxtRect = r.hud->worldText->rectTransform();
        r.hud->world = r.hud->worldText->gameObject()->AddComponent<Animator>();
        r.hud->level = Label(w, "Level", c);
        r.hud->lvl = r.hud->level->gameObject()->AddComponent<Animator>();
        r.hud->gameplayPopup = Panel(w, "Gameplay", c, true);
        // A plain panel, so that the field is filled even without a joystick. When one is asked
        // for, the field is pointed at the real stick further down.
        r.hud->joystick = Panel(w, "Joystick", c, true);
        r.hud->losePopup = Panel(w, "Lose", c, false);
        r.hud->revivePopup = Panel(w, "Revive", c, false);
        r.hud->winPopup = Panel(w, "Win", c, false);
        r.hud->tutorialPop = Panel(w, "Tutorial", c, false);
        r.hud->tapToContinuePop = Panel(w, "TapToContinue", c, false);
        // The order of creation is the order in the list, which tests read by index. The holders
        // start hidden while the texts inside them are active, so showing a holder is enough.
        for (const char* name : {"Quick0", "Quick1", "Quick2"}) {
            GameObject* holder = Panel(w, name, c, false);
            r.hud->listOfQuickTexts.emplace_back(Label(w, "Text", holder->transform()));
        }
        GameObject* holder = Panel(w, "FinishScoreHolder", c, false);
        r.hud->finish_scoreHolder = holder;
        r.hud->finish_score = Label(w, "Score", holder->transform());
        r.hud->finish_multiplier = Label(w, "Multiplier", holder->transform());
        // The animator goes on the win popup itself, so this line has to follow the one that
        // creates the popup.
        r.hud->finish_anim = r.hud->winPopup->AddComponent<Animator>();
        if (o.joystick) {
            GameObject* area = w.Create("Joystick", c);
            auto* areaRect = area->AddComponent<RectTransform>();
            // Anchors at opposite corners with no extra size stretch the area over the whole
            // canvas, so a press at the centre lands on it.
            areaRect->anchorMin = Vector2(0, 0);
            areaRect->anchorMax = Vector2(1, 1);
            areaRect->sizeDelta = Vector2(0, 0);
            // Fully transparent, yet still a graphic that pointer events can hit.
            area->AddComponent<Image>()->color = Color(1, 1, 1, 0);
            GameObject* bg = w.Create("Background", area->transform());
            auto* bgRect = bg->AddComponent<RectTransform>();
            // Half of this width is the stick's reach of 75, the factor HoldStick multiplies by;
            // change the two together.
            bgRect->sizeDelta = Vector2(150, 150);
            GameObject* knob = w.Create("Handle", bg->transform());
            auto* knobRect = knob->AddComponent<RectTransform>();
            knobRect->sizeDelta = Vector2(60, 60);
            r.stick = area->AddComponent<FloatingJoystick>();
            r.stick->background = bgRect;
            r.stick->handle = knobRect;
            r.hud->joystick = area;
        }
        canvasGo->SetActive(true);
    }

    GameObject* box = w.Create("AudioBox");
    auto* src = box->AddComponent<AudioSource>();
    // Keeps the source silent at start, so the sounds heard in a test come from the game code.
    src->playOnAwake = false;
    r.audio = box->AddComponent<AudioBoxBehavior>();
    r.audio->src = src;
    r.audio->punchHit = {AudioClip::Load("Audio/HitImpact.wav")};
    r.audio->damageVoice = {AudioClip::Load("Audio/Cheer.wav")};

    GameObject* heroGo = w.Create("Hero");
    // The hero stays off until PlayerTrigger, the last component added, has all its references.
    // Activating it further down then wakes the parts together.
    heroGo->SetActive(false);
    heroGo->transform()->set_position(o.heroAt);
    heroGo->set_layer(9);  // off the ground layers, as the shipped hero
    heroGo->set_tag("Player");
    auto* body = heroGo->AddComponent<Rigidbody>();
    body->set_isKinematic(true);
    auto* capsule = heroGo->AddComponent<CapsuleCollider>();
    // A centre at 0.9 and a height of 1.8 make the capsule span 0 to 1.8, so the hero's position
    // is at its feet.
    capsule->set_center({0, 0.9f, 0});
    capsule->set_radius(0.3f);
    capsule->set_height(1.8f);
    auto* anim = heroGo->AddComponent<Animator>();
    r.charge = heroGo->AddComponent<GravityCharge>();
    r.motion = heroGo->AddComponent<PuppetLocomotion>();
    r.motion->gravCharge = r.charge;
    r.motion->animator = anim;
    r.motion->rgbd = body;
    r.follower = heroGo->AddComponent<SplineFollower>();
    // The follower is present but idle, so it does not move the hero along a spline by itself.
    r.follower->follow = false;
    r.motion->splineFollower = r.follower;
    GameObject* puppetGo = w.Create("Puppet", heroGo->transform());
    r.puppet = puppetGo->AddComponent<Puppet>();
    r.puppet->mode = PuppetMode::Kinematic;
    auto* balance = puppetGo->AddComponent<PuppetBehaviour>();
    balance->puppet = r.puppet;
    r.balance = balance;
    r.skin = puppetGo->AddComponent<SkinnedMeshRenderer>();
    GameObject* shieldGo = w.Create("Shield", heroGo->transform());
    auto* shieldAnim = shieldGo->AddComponent<Animator>();
    shieldAnim->controller = "Animators/Shield.json";
    r.shield = shieldGo->AddComponent<Shield>();
    r.shield->anim = shieldAnim;
    r.shield->trail = shieldGo->AddComponent<TrailRenderer>();
    GameObject* fx = w.Create("HitFX", heroGo->transform());
    auto* hitFX = fx->AddComponent<ParticleSystem>();
    hitFX->main.playOnAwake = false;
    GameObject* speed = w.Create("SpeedParticles", heroGo->transform());
    GameObject* hint = w.Create("CameraHint");
    r.hero = heroGo->AddComponent<PlayerTrigger>();
    r.hero->anim = anim;
    r.hero->puppet = balance;
    r.hero->ownPupMaster = r.puppet;
    r.hero->motion = r.motion;
    r.hero->hitFX = hitFX;
    r.hero->rgbd = body;
    r.hero->coll = capsule;
    r.hero->ParticleSpeed = speed;
    r.hero->shield = r.shield;
    // One object serves as both camera targets, which is enough where a test only needs them to be
    // set.
    r.hero->CameraHint = hint->transform();
    r.hero->CameraRollerCoaster = hint->transform();
    heroGo->SetActive(true);
    // Tests whether a value was given, not what it is, so a finish at z 0 is made as well.
    if (o.finishZ) {
        GameObject* finish = w.Create("Finish");
        finish->set_tag("Finish_Line");
        finish->transform()->set_position({0, 0, *o.finishZ});
    }
    w.Frames(1);
    return r;
}

namespace {
const Vector2 kStickCentre{270, 480};
}

// Can be called again and again to steer: the press is queued only when no button is down, and
// later calls drag the same touch. A stick of (1, 0) moves the finger to (345, 480), which reads
// as full right.
void HoldStick(TestWorld& w, Vector2 stick) {
    auto* input = Runtime::current().module<InputState>();
    if (!input->button(0)) {
        input->QueuePointerDown(kStickCentre);
        // The press gets a frame of its own, so the stick takes the centre as its origin before
        // the finger moves away.
        w.Frames(1);
    }
    // Measured from the centre and not from the finger's present place, so repeated calls set the
    // stick and do not add up.
    input->QueuePointerMove(kStickCentre + stick * 75.0f);
    w.Frames(1);
}

void ReleaseStick(TestWorld& w) {
    auto* input = Runtime::current().module<InputState>();
    // Lifts the finger where it is, without a last drag. The next HoldStick then starts a fresh
    // press at the centre.
    input->QueuePointerUp(input->mousePosition());
    w.Frames(1);
}

}  // namespace zorvan::test::runner
