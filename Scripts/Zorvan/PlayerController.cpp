/*
 * Reads the pointer once per frame and treats a gesture as press, drag and release. The press
 * records the position, starts the CheckForDrag routine and picks the portal concerned; the
 * routine raises isDragging once the pointer has travelled far enough, and HandleInput then moves
 * or turns rotatingPortal until the release clears it. Selection is separate state: a selected
 * portal is outlined, and SpawnPortal uses the selection up. Start takes both portals from the
 * holder, so they are shown here rather than created.
 */
#include "Scripts/Zorvan/PlayerController.h"

#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/PortalHolderInstance.h"
#include "Scripts/Zorvan/Zorvan_Player.h"
#include "engine/animation/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/math/Plane.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/input/InputState.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Vibration.h"
#include "engine/view/Camera.h"
#include "engine/ui/EventSystem.h"

using namespace engine;

namespace zorvan {

Ref<PlayerController> PlayerController::inst;

namespace {
constexpr float kHandleRayLength = 100.0f;
constexpr float kDragThresholdPixels = 5.0f;
// Height in the handle transform's own units, so scaling the handle does not shift the boundary: a
// press at local y 0.95 turns, one at 0.5 moves.
constexpr float kTurnZone = 0.9f;
constexpr int kVibrationMs = 30;
}  // namespace

void PlayerController::Awake() {
    if (inst) {
        Destroy(gameObject());
        return;
    }
    inst = this;
}

void PlayerController::Start() {
    if (PortalHolderInstance::instance) {
        portalPrefab1 = PortalHolderInstance::instance->portal1;
        portalPrefab2 = PortalHolderInstance::instance->portal2;
    } else {
        Debug::LogError("PlayerController: there is no portal holder; portals cannot be placed");
    }
    player = Zorvan_Player::inst;
}

void PlayerController::Update() { HandleInput(); }

bool PlayerController::PointerOverUi() const {
    EventSystem* es = EventSystem::current();
    if (!es) return false;
    if (es->IsPointerOverGameObject()) return true;
    return Input::touchCount() > 0 && es->IsPointerOverGameObject(Input::GetTouch(0).fingerId);
}

bool PlayerController::CastHandleRay(RaycastHit& hit) const {
    Camera* cam = Camera::main();
    if (!cam) return false;
    Physics::SyncTransforms();  // a portal placed or moved this frame must be hit where it now is
    Ray ray = cam->ScreenPointToRay(Input::mousePosition());
    // Only the handle layer is tested, so scenery in front cannot block a handle; Collide lets the
    // ray find handles that are triggers.
    return Physics::Raycast(ray, &hit, kHandleRayLength, LayerMask::GetMask({"PortalControlTrigger"}),
                            QueryTriggerInteraction::Collide);
}

std::optional<Vector3> PlayerController::PointerOnPlayPlane() {
    Camera* cam = Camera::main();
    if (!cam) return std::nullopt;
    Ray ray = cam->ScreenPointToRay(Input::mousePosition());
    Plane plane(Vector3(0, 0, 1), Vector3(0, 0, 0));
    float enter = 0.0f;
    // Fails for a ray parallel to the plane or facing away. From (0, 0, -10) along (0.6, 0, 0.8),
    // enter is 12.5 and the point (7.5, 0, 0).
    if (!plane.Raycast(ray, enter)) return std::nullopt;
    return ray.GetPoint(enter);
}

void PlayerController::HandleInput() {
    if (!EventSystem::current() && !warnedNoEventSystem_) {
        Debug::LogWarning("PlayerController: the scene has no EventSystem; input over the interface is not filtered");
        warnedNoEventSystem_ = true;
    }
    if (PointerOverUi()) return;

    if (Input::GetMouseButtonDown(0)) {
        mouseDownPosition = Input::mousePosition();
        isDragging = false;
        dragWatch_ = StartCoroutine(CheckForDrag());
        RaycastHit hit;
        if (!CastHandleRay(hit)) {
            rotatingPortal = SpawnPortal();
            return;
        }
        Portal* portal = hit.collider->GetComponentInParent<Portal>();
        if (!portal) return;
        auto* box = dynamic_cast<BoxCollider*>(hit.collider);
        if (!box) {
            // Only box handles carry the move/turn zones; another shape on the handle layer is ignored.
            Debug::LogWarning("PlayerController: the handle of '" + portal->gameObject()->name + "' is not a box collider");
            return;
        }
        boxCollider = box;
        // Stored at the press in the box's space, so the choice between moving and turning holds
        // for the whole drag while the portal itself moves.
        localHitPoint = box->transform()->InverseTransformPoint(hit.point);
        rotatingPortal = portal;
        SelectPortal(portal, true);
        return;
    }

    if (Input::GetMouseButtonUp(0)) {
        // After a tap the routine is still waiting; left running, it could raise isDragging once
        // the button is up.
        StopCoroutine(dragWatch_);
        player->animator->SetBool("InteractLoop", false);
        if (!isDragging) {
            RaycastHit hit;
            // A press on empty space may already have placed a portal; if its handle now lies
            // under the pointer, the cast hits it and no second one is placed.
            if (!CastHandleRay(hit)) SpawnPortal();
        }
        rotatingPortal.reset();
        objectOffset = Vector3::zero;
        return;
    }

    if (isDragging && Input::GetMouseButton(0)) {
        if (boxCollider) {
            // The animator flag doubles as a first-frame test, so the device vibrates once as the
            // drag starts.
            if (!player->animator->GetBool("InteractLoop")) {
                player->animator->SetBool("InteractLoop", true);
                Vibrate();
            }
            if (localHitPoint.y > kTurnZone) {
                RotatePortal(rotatingPortal.get());
            } else {
                MovePortal(rotatingPortal.get());
            }
        }
        // Dragging a portal drops its selection, while a plain tap on the handle keeps it.
        if (selectedPortal == rotatingPortal) SelectPortal(selectedPortal.get(), false);
    }
}

Routine PlayerController::CheckForDrag() {
    while (true) {
        // Strictly more than 5 pixels: from (100, 100), reaching (103, 104) is still a tap and
        // (104, 104) is a drag.
        if (Vector3::Distance(Input::mousePosition(), mouseDownPosition) > kDragThresholdPixels) {
            isDragging = true;
            co_return;
        }
        co_await NextFrame{};
    }
}

void PlayerController::SelectPortal(Portal* _portal, bool _select) {
    if (_select) {
        // The old outline goes off first, so picking the same portal again still ends with it on.
        if (selectedPortal) selectedPortal->SelectPortal(false);
        selectedPortal = _portal;
        if (selectedPortal) selectedPortal->SelectPortal(true);
        Vibrate();
    } else if (selectedPortal) {
        selectedPortal->SelectPortal(false);
        selectedPortal.reset();
    }
}

Portal* PlayerController::SpawnPortal() {
    if (auto point = PointerOnPlayPlane()) {
        Portal* chosen = nullptr;
        if (selectedPortal) {
            chosen = selectedPortal.get();
            SelectPortal(chosen, false);
        } else {
            chosen = currentPortalIndex == 0 ? portalPrefab1.get() : portalPrefab2.get();
        }
        lastSpawnedPortal = chosen;
        if (!chosen) {
            Debug::LogError("PlayerController: no portal to place");
            return nullptr;
        }
        // A portal that is already active is returned where it stands, with no animation, line or
        // vibration.
        if (chosen->gameObject()->activeSelf()) return chosen;
        chosen->transform()->SetPositionAndRotation(*point, Quaternion::Euler(0.0f, 90.0f, 0.0f));
        chosen->gameObject()->SetActive(true);
        // Derived from the portal placed, not toggled: after portalPrefab1 the index is 1 and
        // portalPrefab2 comes next, also when a selected portal was used.
        currentPortalIndex = chosen == portalPrefab1.get() ? 1 : 0;
    }
    player->animator->SetTrigger("Interact");
    if (lastSpawnedPortal) lastSpawnedPortal->ShowLine();
    Vibrate();
    return lastSpawnedPortal.get();
}

void PlayerController::MovePortal(Portal* portal) {
    if (!portal) return;
    auto point = PointerOnPlayPlane();
    if (!point) return;
    // Captured as the drag starts to avoid a jump: a portal at (2, 1, 0) and a pointer at (1.5, 1,
    // 0) give (0.5, 0, 0), so a pointer at (3, 1, 0) puts the portal at (3.5, 1, 0).
    if (objectOffset.sqrMagnitude() < 1e-10f) objectOffset = portal->transform()->position() - *point;
    portal->Move(*point + objectOffset);
}

void PlayerController::RotatePortal(Portal* portal) {
    if (portal) portal->Rotate(portalRotateSpeed);
}

void PlayerController::Vibrate() { Vibration::Vibrate(kVibrationMs); }

void PlayerController::Register() {
    RegisterType<PlayerController, Behaviour>("PlayerController", [](TypeBuilder<PlayerController>& t) {
        t.field("currentPortalIndex", &PlayerController::currentPortalIndex)
            .field("portalRotateSpeed", &PlayerController::portalRotateSpeed)
            .hidden("portalPrefab1", &PlayerController::portalPrefab1)
            .hidden("portalPrefab2", &PlayerController::portalPrefab2)
            .hidden("isDragging", &PlayerController::isDragging)
            .hidden("rotatingPortal", &PlayerController::rotatingPortal)
            .hidden("player", &PlayerController::player)
            .hidden("selectedPortal", &PlayerController::selectedPortal)
            .hidden("lastSpawnedPortal", &PlayerController::lastSpawnedPortal)
            .op("Vibrate", &PlayerController::Vibrate)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
