/*
 * Polls the two portals and the game state each frame and swaps the active hint when the current
 * one's condition is met. The hints' own active flags are the only record of progress, so step1
 * has to be active for the sequence to begin. When a step closes, it stores the distance or angles
 * that the next step compares against. The else-if chain allows at most one transition per Update.
 */
#include "Scripts/Zorvan/TutorialSteps.h"

#include <cmath>

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/PortalHolderInstance.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

namespace {
// An unassigned hint counts as not shown, so its branch is skipped.
bool Shown(const Ref<GameObject>& step) { return step && step->activeSelf(); }
}  // namespace

void TutorialSteps::Update() {
    PortalHolderInstance* holder = PortalHolderInstance::instance.get();
    if (!holder) return;
    Portal* p1 = holder->portal1.get();
    Portal* p2 = holder->portal2.get();
    if (!p1 || !p2) return;
    auto distance = [&] { return Vector3::Distance(p1->transform()->position(), p2->transform()->position()); };

    // Only the first portal ends this step. If the second is already active by then, step2 closes
    // on the following Update.
    if (Shown(step1) && p1->gameObject()->activeSelf()) {
        step1->SetActive(false);
        if (step2) step2->SetActive(true);
    } else if (Shown(step2) && p2->gameObject()->activeSelf()) {
        step2->SetActive(false);
        // The baseline is taken once both portals are out, so only movement after this point
        // counts towards step3.
        initDst = distance();
        if (step3) step3->SetActive(true);
    } else if (Shown(step3) && std::fabs(distance() - initDst) > 0.2f) {
        step3->SetActive(false);
        // The angles are recorded as step4 opens, so turns made during earlier steps do not
        // complete it.
        initX1 = p1->transform()->eulerAngles().x;
        initX2 = p2->transform()->eulerAngles().x;
        if (step4) step4->SetActive(true);
    } else if (Shown(step4) &&
               (p1->transform()->eulerAngles().x != initX1 || p2->transform()->eulerAngles().x != initX2)) {
        step4->SetActive(false);
        if (step5) step5->SetActive(true);
        if (step5_dependentObject) step5_dependentObject->SetActive(true);
    } else if (Shown(step5) && GameController::inst && GameController::inst->state == GameState::execute) {
        step5->SetActive(false);
    }
}

void TutorialSteps::Register() {
    RegisterType<TutorialSteps, Behaviour>("TutorialSteps", [](TypeBuilder<TutorialSteps>& t) {
        t.field("step1", &TutorialSteps::step1)
            .field("step2", &TutorialSteps::step2)
            .field("step3", &TutorialSteps::step3)
            .field("step4", &TutorialSteps::step4)
            .field("step5", &TutorialSteps::step5)
            .field("step5_dependentObject", &TutorialSteps::step5_dependentObject)
            .field("initDst", &TutorialSteps::initDst)
            .field("initX1", &TutorialSteps::initX1)
            .field("initX2", &TutorialSteps::initX2);
    });
}

}  // namespace zorvan
