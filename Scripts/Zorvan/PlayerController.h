#pragma once
#include <optional>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/math/Vector3.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {
class BoxCollider;
}

namespace zorvan {

class Portal;
class Zorvan_Player;

// Turns one-finger input into portal actions: a press on empty space places the next hidden
// portal on the play plane, a press on a handle selects its portal, a drag moves it or, when the
// handle was pressed near its top, turns it. Input is handled in every game state.
class PlayerController : public engine::Behaviour {
public:
    engine::Ref<Portal> portalPrefab1;
    engine::Ref<Portal> portalPrefab2;
    int currentPortalIndex = 0;
    engine::Vector3 mouseDownPosition;
    bool isDragging = false;
    engine::Ref<Portal> rotatingPortal;
    engine::Ref<Zorvan_Player> player;
    float portalRotateSpeed = 1.0f;
    static engine::Ref<PlayerController> inst;
    engine::Vector3 localHitPoint;
    engine::Ref<engine::BoxCollider> boxCollider;
    engine::Ref<Portal> selectedPortal;
    engine::Ref<Portal> lastSpawnedPortal;
    engine::Vector3 objectOffset;

    void Awake() override;
    void Start() override;
    void Update() override;

    void HandleInput();
    engine::Routine CheckForDrag();
    void SelectPortal(Portal* _portal, bool _select);
    Portal* SpawnPortal();
    void MovePortal(Portal* portal);
    void RotatePortal(Portal* portal);
    void Vibrate();

    // Where the pointer's ray meets the play plane z = 0, if it does in front of the camera.
    static std::optional<engine::Vector3> PointerOnPlayPlane();

    static void Register();

private:
    bool CastHandleRay(engine::RaycastHit& hit) const;
    bool PointerOverUi() const;
    engine::Coroutine dragWatch_;
    bool warnedNoEventSystem_ = false;
};

}  // namespace zorvan
