#pragma once
#include "engine/core/Component.h"
#include "engine/core/SceneEvent.h"

namespace zorvan {

// A zone of a runner level that raises its event once, when the hero's body enters it: a
// launcher fires, a ball is thrown, a gate opens.
class HeroZoneEvent : public engine::Behaviour {
public:
    engine::SceneEvent onHeroEnter;
    bool once = true;

    void OnTriggerEnter(engine::Collider* other) override;
    static void Register();

private:
    bool fired_ = false;
};

}  // namespace zorvan
