#pragma once
#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Vector3.h"

namespace engine {
struct Mesh;
class MeshFilter;
class MeshRenderer;
class Transform;
}  // namespace engine

namespace zorvan {

// A view cone: lists what it sees on its target layers a few times a second, and every frame
// rebuilds a flat fan that shows how far it sees, cut at the first obstacle along each ray.
class FieldOfView : public engine::Behaviour {
public:
    struct ViewCastInfo {
        bool hit = false;
        engine::Vector3 point;
        float dst = 0.0f;
        float angle = 0.0f;
    };
    struct EdgeInfo {
        engine::Vector3 pointA;  // zero: none
        engine::Vector3 pointB;
    };

    float viewRadius = 0.0f;
    float viewAngle = 0.0f;
    engine::LayerMask targetMask;
    engine::LayerMask obstacleMask;
    std::vector<engine::Ref<engine::Transform>> visibleTargets;
    float meshResolution = 0.0f;
    int edgeResolveIterations = 0;
    float edgeDstThreshold = 0.0f;
    float maskCutawayDst = 0.1f;
    engine::Ref<engine::MeshFilter> viewMeshFilter;
    engine::Ref<engine::MeshRenderer> rend;

    static constexpr float kScanInterval = 0.2f;

    void FindVisibleTargets();
    void DrawFieldOfView();
    ViewCastInfo ViewCast(float globalAngle) const;
    EdgeInfo FindEdge(ViewCastInfo minViewCast, ViewCastInfo maxViewCast) const;
    engine::Vector3 DirFromAngle(float angleInDegrees, bool angleIsGlobal) const;
    engine::Routine FindTargetsWithDelay(float delay);

    const engine::Mesh* viewMesh() const { return viewMesh_.get(); }

    void Start() override;
    void LateUpdate() override;

    static void Register();

private:
    void SetColor(float r, float g, float b);
    std::shared_ptr<engine::Mesh> viewMesh_;
    std::vector<engine::Vector3> viewPoints_;  // reused every frame
};

}  // namespace zorvan
