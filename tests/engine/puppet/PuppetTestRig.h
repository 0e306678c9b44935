#pragma once
// A standing humanoid on a floor, for the puppet tests.
#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/MuscleHitReceiver.h"
#include "engine/puppet/Puppet.h"
#include "engine/puppet/internal/PuppetRig.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::puppet {

using namespace engine;

// What the game kills its characters with.
inline PuppetKillSettings GameKill() { return {0.3f, 0.7f, 2.0f, 0.02f, false, true, true}; }

inline GameObject* MakeFloor(TestWorld& w) {
    GameObject* floor = w.Create("Floor");
    floor->transform()->set_position({0, -0.5f, 0});
    floor->AddComponent<BoxCollider>()->set_size({60, 1, 60});
    return floor;
}

struct Hero {
    GameObject* root = nullptr;
    Transform* skeleton = nullptr;
    Puppet* puppet = nullptr;
    PuppetRig* rig = nullptr;
    CapsuleCollider* mainCollider = nullptr;

    Transform* Target(const std::string& name) const {
        for (auto& m : puppet->muscles)
            if (m.name == name) return m.target.get();
        return nullptr;
    }
    Rigidbody* Body(const std::string& name) const {
        for (auto& m : puppet->muscles)
            if (m.name == name) return m.body.get();
        return nullptr;
    }
    MuscleHitReceiver* Receiver(const std::string& name) const { return Body(name)->GetComponent<MuscleHitReceiver>(); }
    Collider* ColliderOf(const std::string& name) const { return Body(name)->GetComponent<Collider>(); }

    // Largest distance of a ragdoll bone from its animated bone (the rig puts them on each other).
    float TrackingError() const {
        float worst = 0.0f;
        for (auto& m : puppet->muscles)
            worst = std::max(worst, Vector3::Distance(m.body->transform()->position(), m.target->position()));
        return worst;
    }
    float LowestBodyY() const {
        float y = 1e9f;
        for (auto& m : puppet->muscles) y = std::min(y, m.body->worldCenterOfMass().y);
        return y;
    }
};

// Facing +z with the feet on y = 0; a slight knee bend and lean, as an idle pose has. Without its
// rig: what the rig finds when it is added (a drawn body, say) can be set up first.
inline Hero MakeHeroWithoutRig(TestWorld& w, Vector3 at = {0, 0, 0}, PuppetMode mode = PuppetMode::Active) {
    Hero h;
    h.root = w.Create("Hero");
    h.root->transform()->set_position(at);
    h.mainCollider = h.root->AddComponent<CapsuleCollider>();
    h.mainCollider->set_radius(0.3f);
    h.mainCollider->set_height(1.8f);
    h.mainCollider->set_center({0, 0.9f, 0});

    GameObject* skel = w.Create("Skeleton", h.root->transform());
    h.skeleton = skel->transform();
    auto bone = [&](const char* name, Transform* parent, Vector3 local) {
        GameObject* b = w.Create(name, parent);
        b->transform()->set_localPosition(local);
        return b->transform();
    };
    Transform* hips = bone("Hips", h.skeleton, {0, 1.0f, 0});
    Transform* spine = bone("Spine", hips, {0, 0.12f, 0});
    bone("Head", spine, {0, 0.5f, 0.02f});
    for (int side = -1; side <= 1; side += 2) {
        const std::string s = side < 0 ? ".L" : ".R";
        Transform* upperArm = bone(("UpperArm" + s).c_str(), spine, {0.2f * side, 0.42f, 0});
        Transform* lowerArm = bone(("LowerArm" + s).c_str(), upperArm, {0.02f * side, -0.29f, 0});
        bone(("Hand" + s).c_str(), lowerArm, {0, -0.27f, 0.03f});
        Transform* upperLeg = bone(("UpperLeg" + s).c_str(), hips, {0.1f * side, -0.05f, 0});
        Transform* lowerLeg = bone(("LowerLeg" + s).c_str(), upperLeg, {0, -0.45f, 0.05f});
        bone(("Foot" + s).c_str(), lowerLeg, {0, -0.5f, -0.05f});
    }
    h.puppet = h.root->AddComponent<Puppet>();
    h.puppet->mode = mode;
    return h;
}

inline Hero MakeHero(TestWorld& w, Vector3 at = {0, 0, 0}, PuppetMode mode = PuppetMode::Active) {
    Hero h = MakeHeroWithoutRig(w, at, mode);
    h.rig = h.root->AddComponent<PuppetRig>();
    return h;
}

}  // namespace zorvan::test::puppet
