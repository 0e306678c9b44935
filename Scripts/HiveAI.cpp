/*
 * Publishes the level's hive through a static reference, which the latest one to awake takes over;
 * without one the state reads as idle.
 */
#include "Scripts/HiveAI.h"

#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

Ref<HiveAI> HiveAI::inst;

HiveAI::States HiveAI::Current() { return inst ? inst->state : States::idle; }

void HiveAI::Awake() { inst = this; }

void HiveAI::Register() {
    RegisterType<HiveAI, Behaviour>("HiveAI", [](TypeBuilder<HiveAI>& t) {
        t.field("state", &HiveAI::state).statics([] { inst.reset(); });
    });
}

}  // namespace zorvan
