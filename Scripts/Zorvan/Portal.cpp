/*
 * Holds one end of a portal pair and its visual side; moving a hazard across is left to the hazard
 * types. Awake links the two ends, and obstacles refuse to cross while linkedPortal is empty. The
 * trigger handler just plays the effect, while PlayerController drives placement, selection,
 * turning and the line.
 */
#include "Scripts/Zorvan/Portal.h"

#include <cmath>

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/LaserLine.h"
#include "engine/animation/Animator.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/math/Mathf.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/AudioSource.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/input/InputState.h"
#include "engine/physics/Collider.h"
#include "engine/view/Camera.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

void Portal::Awake() {
    // A hidden portal has not woken yet, so the first portal of a run finds no twin; the second links both.
    for (Portal* p : FindObjectsOfType<Portal>()) {
        // Both directions are set at once, so the link is mutual, and the search stops at the
        // first other portal: the scheme is made for a pair.
        if (p == this) continue;
        linkedPortal = p;
        p->linkedPortal = this;
        return;
    }
    linkedPortal.reset();
}

void Portal::OnTriggerEnter(Collider* other) {
    if (!GameController::inst || GameController::inst->state != GameState::execute) return;
    for (const char* tag : {"Player", "Hostage", "Enemy", "Obstacle", "Projectile"}) {
        if (other->CompareTag(tag)) {
            PortalEffect();
            return;
        }
    }
}

void Portal::PortalEffect() {
    portalEffect->SetActive(true);
    psFlare->gameObject()->SetActive(true);
    psEmber->gameObject()->SetActive(true);
    psFlare->Emit(5);
    psEmber->Emit(50);
    sfx->Play();
    animator->Play("PortalTeleport");
}

void Portal::SelectPortal(bool _select) { outlineRend->gameObject()->SetActive(_select); }

void Portal::Move(Vector3 targetPosition) { transform()->set_position(targetPosition); }

void Portal::Rotate(float portalRotateSpeed) {
    Camera* cam = Camera::main();
    if (!cam) return;
    Vector3 here = transform()->position();
    Vector3 screen = cam->WorldToScreenPoint(here);
    Vector3 pointer = Input::mousePosition();
    // The portal's own depth goes back in, so the pointer is unprojected at the portal's distance
    // from the camera.
    Vector3 p = cam->ScreenToWorldPoint(Vector3(pointer.x, pointer.y, screen.z));
    float theta = std::atan2(p.y - here.y, p.x - here.x) * Mathf::Rad2Deg;
    // A pointer straight above gives theta 90 and pitch 0, the pose a portal is placed in; one to
    // the right gives theta 0 and pitch 90.
    Quaternion target = Quaternion::Euler(90.0f - theta, 90.0f, 0.0f);
    // Eases by a share of the remaining turn: speed 1 at 0.02 s covers 2 percent, and the clamp
    // stops a long frame from overshooting.
    float t = Mathf::Clamp(Time::deltaTime() * portalRotateSpeed, 0.0f, 1.0f);
    transform()->set_rotation(Quaternion::Lerp(transform()->rotation(), target, t));
}

void Portal::ShowLine() {
    // Reset before the object is shown and the ray is cast, so the line starts from progress 0.
    line->globalProgress = 0.0f;
    line->gameObject()->SetActive(true);
    line->CastLaserRay();
}

void Portal::Register() {
    RegisterType<Portal, Behaviour>("Portal", [](TypeBuilder<Portal>& t) {
        t.hidden("linkedPortal", &Portal::linkedPortal)
            .field("coll", &Portal::coll)
            .field("outlineRend", &Portal::outlineRend)
            .field("portalEffect", &Portal::portalEffect)
            .field("psFlare", &Portal::psFlare)
            .field("psEmber", &Portal::psEmber)
            .field("sfx", &Portal::sfx)
            .field("line", &Portal::line)
            .field("animator", &Portal::animator)
            .op("PortalEffect", &Portal::PortalEffect)
            .op("SelectPortal", &Portal::SelectPortal)
            .op("ShowLine", &Portal::ShowLine);
    });
}

}  // namespace zorvan
