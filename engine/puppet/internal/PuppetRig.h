#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace engine {

class Puppet;

// Generates a humanoid ragdoll for the Puppet on this object from a target skeleton whose bones
// are named Hips, Spine, Head, UpperArm.L/R, LowerArm.L/R, UpperLeg.L/R and LowerLeg.L/R
// (found anywhere under targetRoot). Bone lengths come from the skeleton; thickness and mass
// from `scale` and `totalMass`. The ragdoll is built once, on Awake, under a child "Ragdoll".
// Skinned pieces on the skeleton's bones (renderers on this object or under targetRoot) move onto
// the matching ragdoll bones then, keeping their pose; a renderer here without pieces is dressed
// from the ragdoll's colliders.
class PuppetRig final : public Behaviour {
public:
    Ref<Transform> targetRoot;  // absent: this object
    float scale = 1.0f;         // thickness of the bones relative to an adult
    float totalMass = 70.0f;    // kg
    std::string layer;          // the ragdoll's layer by name; empty: this object's layer

    static const char* const kBoneNames[11];

    // Builds now when it has not been built yet; false (with a logged error) when bones are missing.
    bool Build();
    bool built() const { return built_; }
    Transform* ragdollRoot() const { return ragdoll_.get(); }

    void Awake() override;

    static void Register();

private:
    void MoveSkinsOntoRagdoll(Transform* const skeleton[11], Transform* const ragBones[11]);
    void DressSkin();
    bool built_ = false;
    Ref<Transform> ragdoll_;
};

}  // namespace engine
