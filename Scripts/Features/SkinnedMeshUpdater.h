#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SkinnedMeshRenderer;
class Transform;
}  // namespace engine

namespace zorvan {

// Moves a body's pieces onto another skeleton of the same bone names: the target takes the
// original's pieces on the namesakes under `root` when space is pressed, and a renderer
// under this object can take over another renderer's pieces on its own bones.
class SkinnedMeshUpdater : public engine::Behaviour {
public:
    engine::Ref<engine::SkinnedMeshRenderer> original;
    engine::Ref<engine::SkinnedMeshRenderer> target;
    engine::Ref<engine::Transform> root;

    void Update() override;
    void UpdateMeshRenderer(engine::SkinnedMeshRenderer* newMeshRenderer);

    static void Register();

private:
    void Rebind();
    bool saidDuplicate_ = false;
};

}  // namespace zorvan
