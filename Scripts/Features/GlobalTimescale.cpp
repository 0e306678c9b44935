/*
 * Changes the engine's time scale and fixed step together. The static calls forward to the
 * instance that woke last and do nothing when there is none.
 */
#include "Scripts/Features/GlobalTimescale.h"

#include "engine/core/Clock.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

Ref<GlobalTimescale> GlobalTimescale::inst;

void GlobalTimescale::Awake() { inst = this; }

void GlobalTimescale::OnInvokeSlowMo() {
    if (inst) inst->InvokeSlowMo();
}

void GlobalTimescale::OnInvokeNormalScale() {
    if (inst) inst->InvokeNormalScale();
}

void GlobalTimescale::InvokeSlowMo() { SetScale(kSlowScale); }

void GlobalTimescale::InvokeNormalScale() { SetScale(1.0f); }

void GlobalTimescale::SetScale(float scale) {
    Time::set_timeScale(scale);
    // Scaling the step keeps the physics rate per real second: 0.3 * 0.02 = 0.006 game seconds
    // still passes every 0.02 real seconds.
    Time::set_fixedDeltaTime(Time::timeScale() * kBaseStep);
    changed_ = scale != 1.0f;
}

void GlobalTimescale::OnDestroy() {
    // Only an instance whose own last change left the scale off 1 restores it.
    if (changed_) InvokeNormalScale();
}

void GlobalTimescale::Register() {
    RegisterType<GlobalTimescale, Behaviour>("GlobalTimescale", [](TypeBuilder<GlobalTimescale>& t) {
        t.op("InvokeSlowMo", &GlobalTimescale::InvokeSlowMo)
            .op("InvokeNormalScale", &GlobalTimescale::InvokeNormalScale)
            .statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
