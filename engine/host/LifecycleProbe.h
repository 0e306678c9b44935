#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/reflection/EnumNames.h"

namespace engine {

class GameObject;

enum class ProbeVerbosity { quiet, normal };

// A diagnostic component: logs each lifecycle callback it receives (the first `updateFrames`
// updates only) and runs a short timed routine, so a scene shows the engine's order of events.
class LifecycleProbe : public Behaviour {
public:
    std::string label = "probe";
    int updateFrames = 2;
    float routineWait = 0.05f;
    ProbeVerbosity verbosity = ProbeVerbosity::normal;  // quiet: no per-frame lines
    Ref<GameObject> partner;                            // named in the Start line when set
    SceneEvent onPing;                                  // raised by the delayed call

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Ping();

    static void Register();

private:
    Routine Sequence();
    void Say(const std::string& what);
    int updates_ = 0;
    int fixedUpdates_ = 0;
    int lateUpdates_ = 0;
};

}  // namespace engine

ENGINE_ENUM_NAMES(engine::ProbeVerbosity, quiet, normal);
