/*
 * Assembles a runtime for one project. CreateRuntime registers the types, then reads the settings
 * and the build list through the asset database and gives up with null if either is faulty. Only
 * after that does it add the scene loader, the store and input, and last the modules of each
 * facility. The order matters because later steps take references to earlier modules.
 */
#include "engine/host/Host.h"

#include <filesystem>
#include <map>

#include "engine/animation/internal/AnimationSetup.h"
#include "engine/animation/internal/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/internal/FxSetup.h"
#include "engine/ik/internal/IkSetup.h"
#include "engine/nav/internal/NavSetup.h"
#include "engine/physics/internal/PhysicsSetup.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/internal/PlatformSetup.h"
#include "engine/puppet/internal/PuppetSetup.h"
#include "engine/spline/internal/SplineSetup.h"
#include "engine/constraints/internal/ConstraintsSetup.h"
#include "engine/vcam/internal/VcamSetup.h"
#include "engine/view/internal/ViewSetup.h"
#include "engine/ui/internal/UiSetup.h"
#include "engine/host/LifecycleProbe.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputState.h"
#include "engine/platform/Application.h"
#include "engine/platform/PrefsStore.h"
#include "engine/scene/AssetDatabase.h"
#include "engine/scene/internal/ProjectFiles.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/SceneReader.h"

namespace engine {

void RegisterEngineTypes() {
    // Bases come first: Behaviour names Component as its base, and LifecycleProbe names Behaviour.
    RegisterType<Component, Object>("Component");
    RegisterType<Behaviour, Component>("Behaviour");
    LifecycleProbe::Register();
    RegisterPhysicsTypes();
    RegisterAnimationTypes();
    // Root motion moves a body through the physics step, so it sweeps and makes contacts.
    SetRootMotionMover("Rigidbody", [](Component* c, Vector3 p, Quaternion q) {
        // The cast is unchecked, so this mover must only ever be given the component type it is
        // registered under.
        auto* body = static_cast<Rigidbody*>(c);
        body->MovePosition(p);
        body->MoveRotation(q);
    });
    RegisterViewTypes();
    // This calls RegisterViewTypes again, so view registration has to tolerate being repeated.
    RegisterFxTypes();
    RegisterUiTypes();
    RegisterPuppetTypes();
    RegisterIkTypes();
    RegisterSplineTypes();
    RegisterNavTypes();
    RegisterVcamTypes();
    RegisterConstraintTypes();
    RegisterPlatformTypes();

    // What each facility checks in every scene and template it reads (run in name order).
    RegisterSceneValidator("Animator", ValidateAnimators);
    RegisterSceneValidator("constraints", ValidateConstraints);
    RegisterSceneValidator("ik.aim", ValidateAimSolvers);
    RegisterSceneValidator("nav", ValidateNavigation);
    RegisterSceneValidator("physics", ValidatePhysics);
    RegisterSceneValidator("puppet", ValidatePuppets);
    RegisterSceneValidator("spline", ValidateSplines);
    RegisterSceneValidator("ui", ValidateUi);
    RegisterSceneValidator("vcam", ValidateVcams);
}

std::unique_ptr<Runtime> CreateRuntime(const HostOptions& options, ContentErrors& errors) {
    // Runs on every call, so a process that creates two runtimes registers everything twice.
    RegisterEngineTypes();
    RuntimeOptions ro;
    // Options are filled in before the runtime is built because modules read them later; InstallFx
    // takes the seed from here.
    ro.seed = options.seed;
    ro.fixedClock = options.fixedClock;
    ro.frameTime = options.frameTime;
    auto rt = std::make_unique<Runtime>(ro);

    auto& assets = rt->AddModule(std::make_unique<AssetDatabase>(options.assetsDir));
    float fixedStep = 0.02f;
    bool ok = LoadProjectSettings(assets, rt->settings(), &fixedStep, errors);
    rt->clock().fixedDeltaTime = fixedStep;
    std::vector<std::string> buildList;
    if (!options.buildList.empty()) {
        // A named list must exist: a typo would otherwise run with no levels at all.
        if (!assets.Exists(options.buildList)) {
            ContentError e;
            e.file = options.buildList;
            e.message = "the build list \"" + options.buildList + "\" does not exist";
            errors.push_back(e);
            ok = false;
        } else {
            // The load stands to the left of && so that it runs even when the settings have
            // failed. With faults in both files, the caller gets the errors of both in one go.
            ok = LoadBuildList(assets, buildList, errors, options.buildList) && ok;
        }
    } else if (assets.Exists("build.json")) {
        // Only the default list may be absent: then buildList stays empty and ok is unchanged.
        ok = LoadBuildList(assets, buildList, errors) && ok;
    }
    // Leaving here destroys the half-built runtime; the errors survive because the caller owns
    // them. The store has not been created yet, so a faulty project never gets as far as opening
    // it.
    if (!ok) return nullptr;

    // buildList is moved from here on and must not be read again below.
    rt->AddModule(std::make_unique<SceneLoader>(assets, std::move(buildList)));
    std::string dataDir = options.dataDir.empty() ? Application::DefaultDataDirectory() : options.dataDir;
    // inMemoryStore wins over dataDir: when it is set, the directory worked out above goes unused.
    rt->AddModule(std::make_unique<PrefsStore>(options.inMemoryStore ? std::string(PrefsStore::kInMemory)
                                                                      : (std::filesystem::path(dataDir) / "prefs.sqlite").string()));
    auto& input = rt->AddModule(std::make_unique<InputState>());
    input.screenSize = Vector2(static_cast<float>(options.screenWidth), static_cast<float>(options.screenHeight));
    // The player is given the input module by reference, so InputState has to be added first.
    auto& player = rt->AddModule(std::make_unique<InputScriptPlayer>(input));
    // Scripted faults go to the log, and scripted pause/resume/quit reach the application as a
    // device's would; commands that count or ignore them replace these.
    player.onError = [](const std::string& e) { Debug::LogError(e); };
    player.onApplicationEvent = [](const ScriptEvent& e) {
        // Pause and Resume share one call and differ only in the flag. Event kinds other than the
        // three tested here have no effect.
        if (e.kind == ScriptEvent::Kind::Pause) Application::NotifyPause(true);
        if (e.kind == ScriptEvent::Kind::Resume) Application::NotifyPause(false);
        if (e.kind == ScriptEvent::Kind::Quit) Application::Quit(0);
    };
    // Every facility's modules; the window's renderer is added by whoever opened the window.
    InstallPlatform(*rt);
    InstallPhysics(*rt);
    InstallAnimation(*rt);
    InstallView(*rt);
    InstallFx(*rt);
    InstallUi(*rt);
    InstallPuppet(*rt);
    InstallIk(*rt);
    InstallSpline(*rt);
    InstallNav(*rt);
    InstallVcam(*rt);
    InstallConstraints(*rt);
    return rt;
}

}  // namespace engine
