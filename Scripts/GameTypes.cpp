/*
 * Introduces the game to the engine in one straight run: component types first, then two grouped
 * registrations, the scene validators and finally the status callback. A type's Register, such as
 * the one in GameplayUI, passes RegisterType a name and a builder callback that lists the type's
 * fields and, where it has them, its callable ops and a reset for its statics. There are no
 * branches and no results to check, so the order of the lines is the order of registration.
 * Nothing is stored here; the function only calls into the types and the engine.
 */
#include "Scripts/GameTypes.h"

#include "Scripts/GameStatus.h"
#include "engine/host/StatusProvider.h"
#include "engine/scene/SceneReader.h"

#include "Scripts/AppShellTypes.h"
#include "Scripts/CamSwitchTrigger.h"
#include "Scripts/AgentChecks.h"
#include "Scripts/AttackAgentBehavior.h"
#include "Scripts/DangerIndicator.h"
#include "Scripts/InteractInFOV.h"
#include "Scripts/LevelEventsHardcode.h"
#include "Scripts/NavMeshPuppet.h"
#include "Scripts/SecurityCameraBehavior.h"
#include "Scripts/Features/ObjectMoveToPoints.h"
#include "Scripts/FieldOfView.h"
#include "Scripts/HiveAI.h"
#include "Scripts/NavMeshPuppetNeutral.h"
#include "Scripts/Features/GlobalObjectMover.h"
#include "Scripts/Features/GlobalTimescale.h"
#include "Scripts/Features/ObjectPoints.h"
#include "Scripts/CameraReferencesSetup.h"
#include "Scripts/Features/AudioBoxBehavior.h"
#include "Scripts/Features/FeatureTypes.h"
#include "Scripts/Features/FinishScore.h"
#include "Scripts/Features/GravityCharge.h"
#include "Scripts/Footprint/Footprint.h"
#include "Scripts/Footprint/FootprintManager.h"
#include "Scripts/Features/JumpOver.h"
#include "Scripts/Features/ObstacleData.h"
#include "Scripts/Features/ParabolaController.h"
#include "Scripts/Features/PlatformHaptics.h"
#include "Scripts/Features/TriggerReactions.h"
#include "Scripts/Features/Facing.h"
#include "Scripts/Features/ObjectUtilities.h"
#include "Scripts/Features/AnimatorIKOverride.h"
#include "Scripts/Features/ReplaceMeWith.h"
#include "Scripts/Features/SafeArea.h"
#include "Scripts/Features/SkinnedMeshUpdater.h"
#include "Scripts/HandCatch.h"
#include "Scripts/HeroZoneEvent.h"
#include "Scripts/LevelGenerator.h"
#include "Scripts/NavMeshPuppetAlly.h"
#include "Scripts/Obstacle.h"
#include "Scripts/ObstacleBehavior.h"
#include "Scripts/OnKnockedOut.h"
#include "Scripts/PrefabSpawner.h"
#include "Scripts/Projectile.h"
#include "Scripts/ProjectileBehavior.h"
#include "Scripts/GameLogic.h"
#include "Scripts/GameplayUI.h"
#include "Scripts/HitEnforceGroup.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PuppetLocomotion.h"
#include "Scripts/RunnerLevel.h"
#include "Scripts/RunnerLoadingStartup.h"
#include "Scripts/RunnerChecks.h"
#include "Scripts/RunnerHazardChecks.h"
#include "Scripts/RunnerFinishLine.h"
#include "Scripts/RunnerPickup.h"
#include "Scripts/SplinePlatformTrigger.h"
#include "Scripts/Shield.h"
#include "Scripts/Zorvan/AudioController.h"
#include "Scripts/Zorvan/DestroyOnTouch.h"
#include "Scripts/Zorvan/Footing.h"
#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/GetAwayCar.h"
#include "Scripts/Zorvan/LaserLine.h"
#include "Scripts/Zorvan/LevelChecks.h"
#include "Scripts/Zorvan/LoadingSceneStartup.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Particles.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Physical.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Projectile.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Spike.h"
#include "Scripts/Zorvan/PlayerController.h"
#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/PortalCanvasController.h"
#include "Scripts/Zorvan/PortalHolderInstance.h"
#include "Scripts/Zorvan/RotateToAngle.h"
#include "Scripts/Zorvan/SaveGame.h"
#include "Scripts/Zorvan/SceneController.h"
#include "Scripts/Zorvan/SphereSpawner.h"
#include "Scripts/Zorvan/TutorialSteps.h"
#include "Scripts/Zorvan/WinConditions.h"
#include "Scripts/Zorvan/Zorvan_Character.h"
#include "Scripts/Zorvan/Zorvan_Enemy.h"
#include "Scripts/Zorvan/Zorvan_Hostage.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "Scripts/Zorvan/Zorvan_UIController.h"

namespace zorvan {

// There is no guard flag in here, so a second call runs each registration again, and repeating it
// is harmless only as far as the functions it calls accept the same type or label twice. A new
// component class needs a line in this list or in one of the group functions below, because a
// static Register does not run by itself.
void RegisterGameTypes() {
    // Bases before the types derived from them.
    GameController::Register();
    // The base is the second template argument of RegisterType, as Behaviour is in
    // RegisterType<GameplayUI, Behaviour>. To place a new type, look there first: if it names
    // another game type, the line goes somewhere below that type's own line.
    WinConditions::Register();
    SaveGame::Register();
    SceneController::Register();
    AudioController::Register();
    LoadingSceneStartup::Register();
    Portal::Register();
    PortalHolderInstance::Register();
    LaserLine::Register();
    PortalCanvasController::Register();
    PlayerController::Register();
    // HitEnforceGroup names the engine's Behaviour as its base, so no other line in this list has
    // to come before it on that account. The same holds for GameplayUI, RevivePopupBehavior,
    // HandCatch, HeroZoneEvent, HiveAI and InteractInFOV.
    HitEnforceGroup::Register();
    Zorvan_Character::Register();
    Zorvan_Enemy::Register();
    Zorvan_Hostage::Register();
    Zorvan_Player::Register();
    GetAwayCar::Register();
    Zorvan_Obstacle::Register();
    Zorvan_Obstacle_Projectile::Register();
    Zorvan_Obstacle_Physical::Register();
    Zorvan_Obstacle_Particles::Register();
    Zorvan_Obstacle_Spike::Register();
    Zorvan_Obstacle_Beam::Register();
    SphereSpawner::Register();
    DestroyOnTouch::Register();
    RotateToAngle::Register();
    Footing::Register();
    Zorvan_UIController::Register();
    UITextInstance::Register();
    TutorialSteps::Register();
    // The runner.
    GameLogic::Register();
    AudioBoxBehavior::Register();
    GravityCharge::Register();
    Shield::Register();
    PuppetLocomotion::Register();
    PlayerTrigger::Register();
    CamSwitchTrigger::Register();
    CameraReferencesSetup::Register();
    GameplayUI::Register();
    // RevivePopupBehavior shares its header and source with GameplayUI but has a Register of its
    // own, and GameplayUI::Register does not call it. The list goes by type, not by header, so a
    // second class added to an existing file still needs its own line.
    RevivePopupBehavior::Register();
    Footprint::Register();
    FootprintManager::Register();
    FinishScore::Register();
    FinishColorTrigger::Register();
    RunnerLoadingStartup::Register();
    RunnerLevel::Register();
    RunnerPickup::Register();
    RunnerFinishLine::Register();
    SplinePlatformTrigger::Register();
    // Runner hazards and the feature scripts they use.
    ObstacleData::Register();
    HandCatch::Register();
    Obstacle::Register();
    ObstacleBehavior::Register();
    OnKnockedOut::Register();
    NavMeshPuppetAlly::Register();
    Projectile::Register();
    ProjectileBehavior::Register();
    LevelGenerator::Register();
    PrefabSpawner::Register();
    JumpOverHelper::Register();
    JumpOver::Register();
    HeroZoneEvent::Register();
    AddForceTrigger::Register();
    ChangeColorOnTrigger::Register();
    PlayAnimOnTrigger::Register();
    Billboard::Register();
    LookAtBehavior::Register();
    DontDestroyMe::Register();
    AnimatorCallbacks::Register();
    SafeArea::Register();
    AnimatorIKOverride::Register();
    ReplaceMeWith::Register();
    SkinnedMeshUpdater::Register();
    ParabolaController::Register();
    AndroidManager::Register();
    // The agents.
    HiveAI::Register();
    FieldOfView::Register();
    // Besides fields, this type registers ops, the methods made callable by name. A method added
    // to such a class stays out of that list until its Register names it.
    InteractInFOV::Register();
    AttackAgentBehavior::Register();
    MoveAgentBehavior::Register();
    DamageAgentBehavior::Register();
    LevelEventsHardcode::Register();
    NavMeshPuppet::Register();
    NavMeshPuppetNeutral::Register();
    ObjectMoveToPoints::Register();
    SecurityCameraBehavior::Register();
    DangerIndicator::Register();
    ObjectPoints::Register();
    GlobalObjectMover::Register();
    GlobalTimescale::Register();
    // This call and the next are free functions, not the Register of one type. Look inside them
    // before adding a line for a type that seems to be absent from this list, or it may be
    // registered twice.
    RegisterFeatureTypes();
    RegisterAppShellTypes();

    // What the game checks in every scene and template it reads.
    engine::RegisterSceneValidator("level UI", Zorvan_UIController::ValidateScene);
    // Each validator is a label with the address of a function. No scene is checked at this point,
    // since the functions are handed over without being called, so they must be able to run later
    // with whatever the engine passes them.
    engine::RegisterSceneValidator("puzzle level", ValidatePuzzleLevel);
    engine::RegisterSceneValidator("ranged enemy", ValidateRangedEnemies);
    engine::RegisterSceneValidator("runner level", ValidateRunnerLevel);
    engine::RegisterSceneValidator("runner hazards", ValidateRunnerHazards);
    // The labels differ from one another, which keeps the validators distinguishable; give a new
    // one a label of its own.
    engine::RegisterSceneValidator("agents", ValidateAgents);

    // The debug overlay shows the level's state without the engine knowing the game.
    engine::SetStatusProvider(GameStatusLine);
}

}  // namespace zorvan
