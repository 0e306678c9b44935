/*
 * Logs a labelled line for the lifecycle callbacks it receives, so the log shows their order.
 * Start also launches Sequence and schedules Ping, both timed from routineWait. The three
 * per-frame callbacks keep separate counters, and each falls silent after updateFrames lines.
 */
#include "engine/host/LifecycleProbe.h"

#include "engine/core/Clock.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"

namespace engine {

void LifecycleProbe::Register() {
    RegisterType<LifecycleProbe, Behaviour>("LifecycleProbe", [](TypeBuilder<LifecycleProbe>& t) {
        t.field("label", &LifecycleProbe::label)
            .field("updateFrames", &LifecycleProbe::updateFrames)
            .field("routineWait", &LifecycleProbe::routineWait)
            .field("verbosity", &LifecycleProbe::verbosity)
            .field("partner", &LifecycleProbe::partner)
            .field("onPing", &LifecycleProbe::onPing)
            .op("Ping", &LifecycleProbe::Ping);
    });
}

void LifecycleProbe::Say(const std::string& what) { Debug::Log(label + ": " + what); }

void LifecycleProbe::Awake() { Say("Awake"); }
void LifecycleProbe::OnEnable() { Say("OnEnable"); }
void LifecycleProbe::Start() {
    Say(partner ? "Start, partner " + partner->name : std::string("Start"));
    StartCoroutine(Sequence());
    // With the default routineWait of 0.05 the call is due after 0.1 s, later than the routine's
    // own wait.
    Invoke("Ping", routineWait * 2);
}
void LifecycleProbe::Update() {
    // Returning before the counter moves means quiet frames use up none of the allowance.
    if (verbosity == ProbeVerbosity::quiet) return;
    // The count is compared before it is raised: with updateFrames 2, the values 0 and 1 log and 2
    // does not.
    if (updates_++ < updateFrames) Say("Update frame " + std::to_string(Time::frameCount()));
}
void LifecycleProbe::FixedUpdate() {
    if (verbosity == ProbeVerbosity::quiet) return;
    if (fixedUpdates_++ < updateFrames) Say("FixedUpdate at " + std::to_string(Time::fixedTime()));
}
void LifecycleProbe::LateUpdate() {
    if (verbosity == ProbeVerbosity::quiet) return;
    if (lateUpdates_++ < updateFrames) Say("LateUpdate frame " + std::to_string(Time::frameCount()));
}
void LifecycleProbe::OnDisable() { Say("OnDisable"); }
void LifecycleProbe::OnDestroy() { Say("OnDestroy"); }
void LifecycleProbe::Ping() {
    // Logged before the event, so this line precedes anything the listeners log.
    Say("delayed call Ping");
    onPing.Invoke();
}

Routine LifecycleProbe::Sequence() {
    Say("routine begins");
    co_await NextFrame{};
    Say("routine after one frame");
    co_await WaitForSeconds(routineWait);
    // routineWait is read afresh here, so a change made during the wait shows the new value, not
    // the time waited.
    Say("routine after " + std::to_string(routineWait) + " s");
    co_await WaitForEndOfFrame{};
    Say("routine at end of frame");
}

}  // namespace engine
