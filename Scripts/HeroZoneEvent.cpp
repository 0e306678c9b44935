/*
 * Raises a scene event when the hero's own object enters the trigger; child colliders on other
 * objects do not count.
 */
#include "Scripts/HeroZoneEvent.h"

#include "Scripts/PlayerTrigger.h"
#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace zorvan {

void HeroZoneEvent::OnTriggerEnter(Collider* other) {
    PlayerTrigger* hero = PlayerTrigger::instance.get();
    if (!hero || other->gameObject() != hero->gameObject()) return;
    if (once && fired_) return;
    // Set before the event goes out, so a listener that causes another entry cannot raise it twice
    // while once is on.
    fired_ = true;
    onHeroEnter.Invoke();
}

void HeroZoneEvent::Register() {
    RegisterType<HeroZoneEvent, Behaviour>("HeroZoneEvent", [](TypeBuilder<HeroZoneEvent>& t) {
        t.field("onHeroEnter", &HeroZoneEvent::onHeroEnter).field("once", &HeroZoneEvent::once);
    });
}

}  // namespace zorvan
