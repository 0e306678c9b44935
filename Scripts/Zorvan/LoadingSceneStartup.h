#pragma once
#include <memory>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class AsyncOperation;
class GameObject;
}  // namespace engine

namespace zorvan {

// The loading scene's start-up: shows the intro while the saved level loads in the background,
// brings up the analytics object, then lets the level become active.
class LoadingSceneStartup : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> intro;
    engine::Ref<engine::GameObject> analyticsObject;
    float introSeconds = 4.0f;

    void Start() override;
    static void Register();

    // The level a start opens for a stored scene index: that level, or the first level when the
    // index names no level of this build (an older, longer build list).
    static int LevelToOpen(int storedIndex);

private:
    engine::Routine ShowIntro();
    std::shared_ptr<engine::AsyncOperation> load_;
};

}  // namespace zorvan
