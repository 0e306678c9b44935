#pragma once
#include <limits>
#include <optional>

#include "Scripts/Features/ParabolaPath.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/math/Ray.h"

namespace engine {
class GameObject;
}

namespace zorvan {

// Moves its object along the arcs laid through the children of ParabolaRoot, at Speed units a
// second measured along the straight lines between the points.
class ParabolaController : public engine::Behaviour {
public:
    float Speed = 1.0f;
    engine::Ref<engine::GameObject> ParabolaRoot;
    bool Autostart = true;
    bool Animation = true;
    bool nextParbola = false;  // true only in a frame that carried the object into a later arc

    void FollowParabola();
    void StopFollow();
    void RefreshTransforms(float speed);
    engine::Vector3 GetPositionAtTime(float time) const;
    float GetDuration() const;
    std::vector<engine::Ref<engine::Transform>> getPoints() const;
    engine::Vector3 getHighestPoint(int parabolaIndex) const;
    float animationTimeSeconds() const { return animationTime; }
    bool hasPath() const { return parabolaFly.has_value(); }

    static float DistanceToLine(engine::Ray ray, engine::Vector3 point);
    static engine::Vector3 ClosestPointInLine(engine::Ray ray, engine::Vector3 point);

    void OnEnable() override;
    void Update() override;

    static void Register();

protected:
    float animationTime = std::numeric_limits<float>::max();
    std::optional<ParabolaFly> parabolaFly;

private:
    bool enabledOnce_ = false;
};

}  // namespace zorvan
