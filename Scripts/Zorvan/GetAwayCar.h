#pragma once
#include "engine/core/Component.h"
#include "engine/core/List.h"
#include "engine/core/Ref.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {
class Animator;
class Collider;
}  // namespace engine

namespace zorvan {

class Zorvan_Enemy;
class Zorvan_Hostage;
class Zorvan_Player;

enum class WhoRuns : int32_t { player = 0, enemies = 1, hostages = 2 };

// The escape vehicle: whoever it is meant for vanishes into it, the car drives off ("Action")
// and the win conditions are evaluated again.
class GetAwayCar : public engine::Behaviour {
public:
    engine::List<engine::Ref<Zorvan_Enemy>> allEnemies;
    engine::List<engine::Ref<Zorvan_Hostage>> allHostages;  // the level controller's own list
    engine::Ref<Zorvan_Player> player;
    WhoRuns whoRuns = WhoRuns::player;
    engine::Ref<engine::Animator> anim;

    void Start() override;
    void OnTriggerEnter(engine::Collider* other) override;

    static void Register();

private:
    void DriveOff();
};

}  // namespace zorvan

ENGINE_ENUM_NAMES(zorvan::WhoRuns, player, enemies, hostages);
