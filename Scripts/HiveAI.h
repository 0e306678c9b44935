#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/reflection/EnumNames.h"

namespace zorvan {

// The level's shared mood for its guards and patrols. Scene content sets it; nothing in the
// agents writes it except the guard that delivers a caught hero.
class HiveAI : public engine::Behaviour {
public:
    enum class States { idle = 0, alert = 1, win = 2 };

    static engine::Ref<HiveAI> inst;
    States state = States::idle;

    // The state of the level's hive; idle without one.
    static States Current();

    void Awake() override;

    static void Register();
};

}  // namespace zorvan

ENGINE_ENUM_NAMES(zorvan::HiveAI::States, idle, alert, win);
