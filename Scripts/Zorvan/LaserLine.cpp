/*
 * Draws a three-point line and fades it by one progress value that drives both a shader parameter
 * and the width. CastLaserRay sets the points and restarts the progress, Update advances it each
 * frame and finally deactivates the object.
 */
#include "Scripts/Zorvan/LaserLine.h"

#include "Scripts/Zorvan/Zorvan_Player.h"
#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/fx/LineRenderer.h"
#include "engine/view/Material.h"

using namespace engine;

namespace zorvan {

void LaserLine::CastLaserRay() {
    Vector3 b = transform()->position();
    Vector3 a = b;
    if (Zorvan_Player::inst) {
        a = Zorvan_Player::inst->transform()->position() + Vector3::up * 0.5f;
    } else {
        Debug::LogWarning("LaserLine: the level has no player avatar; the line starts at the portal");
    }
    // Needed before each reuse: a finished line still holds a progress of 1 or more, and the next
    // Update would hide it again.
    globalProgress = 0.0f;
    if (!lineRend) return;
    lineRend->set_positionCount(3);
    lineRend->SetPosition(2, b);
    // The middle point is the average of the ends: (0, 0.5, 0) and (4, 2.5, 0) give (2, 1.5, 0).
    lineRend->SetPosition(1, (b + a) * 0.5f);
    lineRend->SetPosition(0, a);
}

void LaserLine::Update() {
    // Progress grows by the speed per second, so 0.1 takes about ten seconds. The frame that
    // reaches 1 is still drawn; the one after it deactivates the object.
    if (globalProgress < 1.0f) {
        globalProgress += Time::deltaTime() * globalProgressSpeed;
    } else {
        gameObject()->SetActive(false);
    }
    DrawLine();
}

void LaserLine::DrawLine() {
    if (!lineRend) {
        Debug::Log("We have null ref here");
        return;
    }
    lineRend->material()->SetFloat("_Progress", shaderProgressCurve.Evaluate(globalProgress));
    lineRend->widthMultiplier = lineWidthCurve.Evaluate(globalProgress);
}

void LaserLine::Register() {
    RegisterType<LaserLine, Behaviour>("LaserLine", [](TypeBuilder<LaserLine>& t) {
        t.field("shaderProgressCurve", &LaserLine::shaderProgressCurve)
            .field("lineWidthCurve", &LaserLine::lineWidthCurve)
            .field("globalProgressSpeed", &LaserLine::globalProgressSpeed)
            .field("lineRend", &LaserLine::lineRend)
            .field("globalProgress", &LaserLine::globalProgress)
            .op("CastLaserRay", &LaserLine::CastLaserRay)
            .op("DrawLine", &LaserLine::DrawLine);
    });
}

}  // namespace zorvan
