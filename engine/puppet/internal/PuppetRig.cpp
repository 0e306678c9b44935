/*
 * Turns an animated humanoid skeleton into eleven jointed physics bodies and hands them to a
 * Puppet as muscles. Build finds the bones by name, derives a character frame and each bone's far
 * end from their world positions, then creates body, collider, joint and muscle in one pass. An
 * index means the same bone in the name list, the shape table and the local arrays, so their
 * orders must agree. Afterwards skinned pieces move from the skeleton to the new bones, and a
 * renderer without pieces gets primitives matching the colliders.
 */
#include "engine/puppet/internal/PuppetRig.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Log.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/MuscleHitReceiver.h"
#include "engine/puppet/Puppet.h"
#include "engine/view/Renderer.h"

namespace engine {

const char* const PuppetRig::kBoneNames[11] = {"Hips",        "Spine",       "Head",        "UpperArm.L",
                                               "LowerArm.L",  "UpperArm.R",  "LowerArm.R",  "UpperLeg.L",
                                               "LowerLeg.L",  "UpperLeg.R",  "LowerLeg.R"};

namespace {
// A parent has to come before its children, because Build looks up the parent's body while it
// creates the child.
enum Bone { kHips, kSpine, kHead, kUpperArmL, kLowerArmL, kUpperArmR, kLowerArmR, kUpperLegL, kLowerLegL, kUpperLegR, kLowerLegR };

// Radii are multiplied by the rig's scale; the mass shares are only relative, since Build divides
// them by their sum.
struct BoneShape {
    int parent;          // -1 for the hips
    float massShare;     // of the total mass
    float radius;        // for an adult, metres
    float lowX, highX;   // bending, degrees; positive swings the far end forward
    float twist, swing;  // about the bone, and sideways
};

// Proportions of an adult; the lengths come from the skeleton itself.
constexpr BoneShape kShapes[11] = {
    {-1, 0.15f, 0.09f, 0, 0, 0, 0},                   // hips (a box)
    {kHips, 0.30f, 0.14f, -20, 40, 25, 20},           // spine
    {kSpine, 0.08f, 0.11f, -40, 40, 45, 25},          // head (a sphere)
    {kSpine, 0.03f, 0.05f, -50, 120, 60, 80},         // upper arm
    {kUpperArmL, 0.025f, 0.045f, -5, 140, 45, 5},     // lower arm
    {kSpine, 0.03f, 0.05f, -50, 120, 60, 80},
    {kUpperArmR, 0.025f, 0.045f, -5, 140, 45, 5},
    {kHips, 0.10f, 0.075f, -30, 100, 30, 40},         // upper leg
    {kUpperLegL, 0.06f, 0.06f, -130, 5, 5, 5},        // lower leg
    {kHips, 0.10f, 0.075f, -30, 100, 30, 40},
    {kUpperLegR, 0.06f, 0.06f, -130, 5, 5, 5},
};

// Depth-first, root included: of two objects with the same name, the first one met wins.
Transform* FindDeep(Transform* root, const std::string& name) {
    if (root->gameObject()->name == name) return root;
    for (Transform* c : root->children())
        if (Transform* t = FindDeep(c, name)) return t;
    return nullptr;
}

// Strips from v its part along `against` and returns the rest at unit length. When less than a
// thousandth of a unit remains, v was practically parallel and the fallback is projected instead.
Vector3 Orthonormal(Vector3 v, Vector3 against, Vector3 fallback) {
    Vector3 o = Vector3::ProjectOnPlane(v, against);
    if (o.sqrMagnitude() < 1e-6f) o = Vector3::ProjectOnPlane(fallback, against);
    return o.normalized();
}
}  // namespace

void PuppetRig::Register() {
    RegisterType<PuppetRig, Behaviour>("PuppetRig", [](TypeBuilder<PuppetRig>& t) {
        t.field("targetRoot", &PuppetRig::targetRoot)
            .field("scale", &PuppetRig::scale)
            .field("totalMass", &PuppetRig::totalMass)
            .field("layer", &PuppetRig::layer)
            .hidden("built", &PuppetRig::built_)
            .hidden("ragdoll", &PuppetRig::ragdoll_)
            .disallowMultiple();
    });
}

void PuppetRig::Awake() { Build(); }

// Nothing is created until all the bones are found, so a failed call leaves the object as it was
// and a later call can try again.
bool PuppetRig::Build() {
    if (built_) return true;
    Transform* root = targetRoot ? targetRoot.get() : transform();
    Transform* bones[11];
    std::string missing;
    for (int i = 0; i < 11; ++i) {
        // The search has to come before the ragdoll exists: its objects carry the same names and
        // hang under this object, so a later search could return them instead of the animated
        // bones.
        bones[i] = FindDeep(root, kBoneNames[i]);
        if (!bones[i]) missing += std::string(missing.empty() ? "" : ", ") + kBoneNames[i];
    }
    if (!missing.empty()) {
        Debug::LogError("PuppetRig on '" + gameObject()->name + "': the skeleton has no " + missing);
        return false;
    }
    int boneLayer = gameObject()->layer();
    if (!layer.empty()) {
        const int l = LayerMask::NameToLayer(layer);
        // An unknown layer name is logged but does not stop the build; this object's layer is
        // used.
        if (l < 0) Debug::LogError("PuppetRig on '" + gameObject()->name + "': no layer named \"" + layer + "\"");
        else boneLayer = l;
    }
    const float s = scale > 0.0f ? scale : 1.0f;
    const float mass = totalMass > 0.0f ? totalMass : 70.0f;
    float shareSum = 0.0f;
    for (auto& sh : kShapes) shareSum += sh.massShare;

    auto pos = [&](int b) { return bones[b]->position(); };
    // The character's frame, from the skeleton: up along the back, right across the hips.
    const Vector3 up = (pos(kHead) - pos(kHips)).normalized();
    const Vector3 across = pos(kUpperLegR) - pos(kUpperLegL);
    // Removing the part of the hip line that runs along the back makes right perpendicular to up.
    // If both legs share one position, this object's own right axis stands in.
    const Vector3 right = Orthonormal(across, up, transform()->right());
    const Vector3 forward = Vector3::Cross(right, up).normalized();

    // The far end of each bone: its child bone, or for the ends of the limbs a first child when
    // there is one and otherwise as far again as the bone before.
    auto farEnd = [&](int b, int next, int before) -> Vector3 {
        if (next >= 0) return pos(next);
        // The first child counts whatever its name. Without one, an elbow 0.3 from the shoulder
        // puts the lower arm's end another 0.3 along the same line.
        if (bones[b]->childCount() > 0) return bones[b]->GetChild(0)->position();
        const Vector3 d = pos(b) - pos(before);
        return pos(b) + d;
    };
    const Vector3 ends[11] = {pos(kSpine),
                              pos(kHead),
                              pos(kHead) + up * (kShapes[kHead].radius * s * 2.0f),
                              pos(kLowerArmL),
                              farEnd(kLowerArmL, -1, kUpperArmL),
                              pos(kLowerArmR),
                              farEnd(kLowerArmR, -1, kUpperArmR),
                              pos(kLowerLegL),
                              farEnd(kLowerLegL, -1, kUpperLegL),
                              pos(kLowerLegR),
                              farEnd(kLowerLegR, -1, kUpperLegR)};

    Puppet* puppet = GetComponent<Puppet>();
    if (!puppet) puppet = gameObject()->AddComponent<Puppet>();

    // Built inactive so that every body, collider and joint wakes up complete.
    GameObject* rag = GameObject::Create("Ragdoll", transform());
    rag->SetActive(false);
    rag->set_layer(boneLayer);
    ragdoll_ = Ref<Transform>(rag->transform());

    Rigidbody* bodies[11] = {};
    for (int i = 0; i < 11; ++i) {
        const BoneShape& sh = kShapes[i];
        Vector3 dir = ends[i] - pos(i);
        float length = dir.magnitude();
        // A bone that ends where it starts has no direction to divide by, so it points up and
        // becomes as long as it is thick.
        if (length < 1e-3f) {
            dir = up;
            length = sh.radius * s * 2.0f;
        }
        dir = dir / length;
        // The hinge becomes local X, the bone Y and side Z. Z faces forward for an upright spine
        // and a hanging arm alike, which is why a positive X angle swings the far end forward on
        // both.
        Vector3 hinge = Vector3::Cross(dir, forward);
        // The squared length is the squared sine of the angle, so 0.04 means within about 11.5
        // degrees of the forward line. Up is perpendicular to forward and still gives a usable
        // hinge there.
        if (hinge.sqrMagnitude() < 0.04f) hinge = Vector3::Cross(dir, up);
        hinge = hinge.normalized();
        const Vector3 side = Vector3::Cross(hinge, dir).normalized();

        GameObject* go = GameObject::Create(kBoneNames[i], rag->transform());
        go->set_layer(boneLayer);
        go->transform()->SetPositionAndRotation(pos(i), Quaternion::FromBasis(hinge, dir, side));

        auto* rb = go->AddComponent<Rigidbody>();
        // The shares add up to 0.96, and dividing by that makes the bodies weigh totalMass
        // together: at 70 kg the spine gets 70 * 0.30 / 0.96 = 21.875 kg.
        rb->set_mass(mass * sh.massShare / shareSum);
        rb->set_angularDrag(0.5f);
        bodies[i] = rb;

        const float r = sh.radius * s;
        if (i == kHips) {
            auto* box = go->AddComponent<BoxCollider>();
            const float width = std::max(across.magnitude() + 2.0f * kShapes[kUpperLegL].radius * s, 2.0f * r);
            // The box reaches from r below the hips up to the spine bone: length 0.10 and r 0.09
            // give height 0.19 and centre 0.005, spanning -0.09 to 0.10.
            const float height = length + r;
            box->set_size(Vector3(width, height, 2.0f * r));
            box->set_center(Vector3(0, length * 0.5f - r * 0.5f, 0));
        } else if (i == kHead) {
            auto* sphere = go->AddComponent<SphereCollider>();
            sphere->set_radius(r);
            sphere->set_center(Vector3(0, r, 0));
        } else {
            auto* cap = go->AddComponent<CapsuleCollider>();
            cap->set_direction(1);
            cap->set_radius(r);
            cap->set_height(std::max(length, 2.0f * r));
            cap->set_center(Vector3(0, length * 0.5f, 0));
        }

        if (sh.parent >= 0) {
            auto* j = go->AddComponent<ConfigurableJoint>();
            j->connectedBody = Ref<Rigidbody>(bodies[sh.parent]);
            // Locked linear axes keep the bone attached to its parent, leaving rotation within the
            // table's limits. A lower leg turns from -130 to 5 degrees, so the knee folds
            // backwards and hardly forwards.
            j->xMotion = j->yMotion = j->zMotion = ConfigurableJointMotion::Locked;
            j->angularXMotion = j->angularYMotion = j->angularZMotion = ConfigurableJointMotion::Limited;
            j->lowAngularXLimit = sh.lowX;
            j->highAngularXLimit = sh.highX;
            j->angularYLimit = sh.twist;
            j->angularZLimit = sh.swing;
        }
        go->AddComponent<MuscleHitReceiver>()->puppet = Ref<Puppet>(puppet);

        PuppetMuscle m;
        m.name = kBoneNames[i];
        m.target = Ref<Transform>(bones[i]);
        m.body = Ref<Rigidbody>(rb);
        puppet->muscles.push_back(std::move(m));
    }
    built_ = true;
    // Activated only now, so that code running as the objects wake finds the muscles listed and
    // built() true.
    rag->SetActive(true);
    Transform* ragBones[11];
    for (int i = 0; i < 11; ++i) ragBones[i] = bodies[i]->transform();
    MoveSkinsOntoRagdoll(bones, ragBones);
    DressSkin();
    return true;
}

void PuppetRig::MoveSkinsOntoRagdoll(Transform* const skeleton[11], Transform* const ragBones[11]) {
    // A body drawn on the animated skeleton is moved onto the ragdoll bones, so that it falls with
    // them; each piece keeps the pose it has now, relative to its new bone.
    std::vector<SkinnedMeshRenderer*> skins = GetComponents<SkinnedMeshRenderer>();
    (targetRoot ? targetRoot.get() : transform())->gameObject()->GetComponentsInChildren(skins, true);
    for (SkinnedMeshRenderer* skin : skins) {
        for (SkinnedBone& piece : skin->bones) {
            const Transform* from = piece.bone.get();
            if (!from) continue;
            const int i = static_cast<int>(std::find(skeleton, skeleton + 11, from) - skeleton);
            // Pieces on anything but the eleven bones stay where they are. A renderer collected
            // twice does no harm: after the first pass its pieces hang on ragdoll bones, which are
            // not found here.
            if (i == 11) continue;
            Transform* to = ragBones[i];
            const Quaternion turn = Quaternion::Inverse(to->rotation()) * from->rotation();
            // The ratio uses the X scales alone, so it is exact only for uniformly scaled bones:
            // going from scale 2 to scale 1 doubles the size. A near-zero scale is not divided by.
            const float grow = to->lossyScale().x > 1e-6f ? from->lossyScale().x / to->lossyScale().x : 1.0f;
            piece.offset = to->InverseTransformPoint(from->TransformPoint(piece.offset));
            piece.rotation = (turn * piece.rotation).normalized();
            piece.size = piece.size * grow;
            piece.bone = Ref<Transform>(to);
        }
    }
}

void PuppetRig::DressSkin() {
    // A body renderer left without pieces is dressed from the ragdoll: one primitive per bone,
    // shaped like its collider, so the body that is drawn is the body that falls.
    auto* skin = GetComponent<SkinnedMeshRenderer>();
    if (!skin || !skin->bones.empty() || !ragdoll_) return;
    for (Transform* bone : ragdoll_->children()) {
        SkinnedBone piece;
        piece.bone = Ref<Transform>(bone);
        if (auto* cap = bone->GetComponent<CapsuleCollider>()) {
            piece.mesh = Mesh::Primitive("Capsule");
            // Y takes half the height but X and Z the full diameter: radius 0.05 and height 0.4
            // give (0.1, 0.2, 0.1).
            piece.size = Vector3(2 * cap->radius(), std::max(cap->height(), 2 * cap->radius()) * 0.5f, 2 * cap->radius());
            piece.offset = cap->center();
        } else if (auto* box = bone->GetComponent<BoxCollider>()) {
            piece.mesh = Mesh::Primitive("Box");
            piece.size = box->size();
            piece.offset = box->center();
        } else if (auto* sphere = bone->GetComponent<SphereCollider>()) {
            piece.mesh = Mesh::Primitive("Sphere");
            piece.size = Vector3(2 * sphere->radius(), 2 * sphere->radius(), 2 * sphere->radius());
            piece.offset = sphere->center();
        } else {
            continue;
        }
        skin->bones.push_back(std::move(piece));
    }
}

}  // namespace engine
