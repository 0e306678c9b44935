#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/StructFields.h"

namespace engine {

// One object a constraint takes its object towards, and how much it counts among the others.
struct ConstraintSource {
    Ref<Transform> sourceTransform;
    float weight = 1.0f;

    static constexpr const char* kName = "constraint source";
    template <class V>
    static void Fields(V&& v) {
        v("sourceTransform", &ConstraintSource::sourceTransform);
        v("weight", &ConstraintSource::weight);
    }
};

// Ties its object to the weighted average of its sources. Constraints are applied once a frame,
// after every LateUpdate and the ragdoll copy, before effects and camera rigs, in the order they
// were enabled, so a camera rig that follows a constrained object sees where it went this frame.
// `weight` blends from where the object would be without the constraint to the constrained
// place; each frame starts again from that unconstrained place, so a partial weight never creeps.
// Switched off (constraintActive false, or the component disabled), it leaves the object where
// it is. Sources that are gone or weigh nothing do not count; with none left it does nothing.
class Constraint : public Behaviour {
public:
    ~Constraint() override = 0;

    bool constraintActive = true;
    float weight = 1.0f;  // 0..1
    std::vector<ConstraintSource> sources;

    int sourceCount() const { return static_cast<int>(sources.size()); }
    void AddSource(Transform* source, float sourceWeight = 1.0f) { sources.push_back({source, sourceWeight}); }
    void SetSources(std::vector<ConstraintSource> list) { sources = std::move(list); }

    // Applies it now (the constraints module does, each frame).
    void Apply();

    void OnEnable() override;
    void OnDisable() override;

    static void Register();

protected:
    Constraint() = default;
    // The weighted average of the live sources; false when none counts.
    bool SourcePoint(Vector3* point) const;
    // Writes the constrained pose of the object from its unconstrained one.
    virtual void Solve(Transform* tr, float blend) = 0;
};

}  // namespace engine
