#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace zorvan {

// Slow motion for the whole game: the time scale and, with it, the physics step.
class GlobalTimescale : public engine::Behaviour {
public:
    static constexpr float kSlowScale = 0.3f;
    static constexpr float kBaseStep = 0.02f;

    static engine::Ref<GlobalTimescale> inst;

    static void OnInvokeSlowMo();
    static void OnInvokeNormalScale();
    void InvokeSlowMo();
    void InvokeNormalScale();

    void Awake() override;
    // A level's slow motion ends with the level, so a retry or the next level starts at full speed.
    void OnDestroy() override;

    static void Register();

private:
    void SetScale(float scale);
    bool changed_ = false;
};

}  // namespace zorvan
