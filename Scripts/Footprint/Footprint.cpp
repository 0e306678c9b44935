/*
 * Links the hero's feet to the footprint system. The two Anim_ methods pass the matching foot
 * marker to FootprintManager, which copies it, while Update recolours the markers from the current
 * charge. A dropped print therefore shows the tint its marker had at that step.
 */
#include "Scripts/Footprint/Footprint.h"

#include "Scripts/Features/GravityCharge.h"
#include "Scripts/Footprint/FootprintManager.h"
#include "Scripts/PlayerTrigger.h"
#include "Scripts/PuppetLocomotion.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/view/Renderer.h"

using namespace engine;

namespace zorvan {

void Footprint::Anim_FootLeft() { FootprintManager::OnAddFootprint(_footLeft.get()); }

void Footprint::Anim_FootRight() { FootprintManager::OnAddFootprint(_footRight.get()); }

void Footprint::Update() {
    // The hero, its motion and its gravCharge must all exist whenever this runs, since none is
    // checked.
    const float charge = PlayerTrigger::instance->motion->gravCharge->currentCharge;
    // The stored value starts at 0, so the markers keep their own colours until the charge first
    // differs from 0.
    if (charge == _currentValue) return;
    _currentValue = charge;
    if (_footRightSprite) _footRightSprite->color = _footColor.Evaluate(charge);
    if (_footLeftSprite) _footLeftSprite->color = _footColor.Evaluate(charge);
}

void Footprint::Register() {
    RegisterType<Footprint, Behaviour>("Footprint", [](TypeBuilder<Footprint>& t) {
        t.field("_footRight", &Footprint::_footRight)
            .field("_footRightSprite", &Footprint::_footRightSprite)
            .field("_footLeft", &Footprint::_footLeft)
            .field("_footLeftSprite", &Footprint::_footLeftSprite)
            .field("_footColor", &Footprint::_footColor)
            .hidden("_currentValue", &Footprint::_currentValue)
            .op("Anim_FootLeft", &Footprint::Anim_FootLeft)
            .op("Anim_FootRight", &Footprint::Anim_FootRight);
    });
}

}  // namespace zorvan
