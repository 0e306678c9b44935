// Pieces of a body moved onto another skeleton by bone name.
#include <gtest/gtest.h>

#include "Scripts/Features/SkinnedMeshUpdater.h"
#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputState.h"
#include "engine/view/Renderer.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using namespace zorvan;
using zorvan::test::TestWorld;

namespace {

// A chain of bones, each the child of the one before; returns them in order.
std::vector<Transform*> Skeleton(TestWorld& w, Transform* parent, const std::vector<std::string>& names) {
    // The parent moves on to each new bone, so {"Hips", "Spine"} puts Spine under Hips. Switching
    // a bone off therefore also affects the bones below it.
    std::vector<Transform*> out;
    for (const std::string& n : names) {
        out.push_back(w.Create(n, parent)->transform());
        parent = out.back();
    }
    return out;
}

// A renderer with one piece per bone; piece i is i+1 wide, so it can be told apart.
SkinnedMeshRenderer* Body(GameObject* on, const std::vector<Transform*>& bones) {
    auto* r = on->AddComponent<SkinnedMeshRenderer>();
    for (size_t i = 0; i < bones.size(); ++i) {
        // The piece keeps its width when it is bound to another bone, which lets the tests see
        // which original piece ended up where.
        SkinnedBone piece;
        piece.bone = bones[i];
        piece.size = Vector3(static_cast<float>(i + 1), 1, 1);
        r->bones.push_back(piece);
    }
    return r;
}

// The press needs a frame to be noticed, and the release needs another so that a second call
// counts as a new press.
void PressSpace(TestWorld& w) {
    w.rt().module<InputState>()->QueueKey(KeyCode::Space, true);
    w.Frames(1);
    w.rt().module<InputState>()->QueueKey(KeyCode::Space, false);
    w.Frames(1);
}

TEST(SkinnedMeshUpdater, SpaceRebindsTheTargetToNamesakesUnderRoot) {
    TestWorld w;
    GameObject* oldRig = w.Create("OldRig");
    std::vector<Transform*> oldBones = Skeleton(w, oldRig->transform(), {"Hips", "Tail", "Spine", "Head"});
    SkinnedMeshRenderer* original = Body(oldRig, oldBones);
    GameObject* newRig = w.Create("NewRig");
    std::vector<Transform*> newBones = Skeleton(w, newRig->transform(), {"Hips", "Spine", "Head"});
    newBones[2]->gameObject()->SetActive(false);  // an inactive bone is not in the table
    GameObject* skin = w.Create("Skin");
    // The target starts with a single bone of the old rig, so both its length and its binding must
    // change when space is pressed.
    SkinnedMeshRenderer* target = Body(skin, {oldBones[0]});
    auto* updater = skin->AddComponent<SkinnedMeshUpdater>();
    updater->original = original;
    updater->target = target;
    updater->root = newRig->transform();

    w.Frames(3);
    ASSERT_EQ(target->bones.size(), 1u) << "nothing happens until space is pressed";
    EXPECT_EQ(target->bones[0].bone.get(), oldBones[0]);

    // The original's pieces are 1 to 4 wide for Hips, Tail, Spine and Head. Hips and Spine are the
    // ones with an active namesake, so the target ends with widths 1 and 3 on the new rig's bones.
    PressSpace(w);
    // Tail has no namesake and Head's is inactive: the later bones move up.
    ASSERT_EQ(target->bones.size(), 2u);
    EXPECT_EQ(target->bones[0].bone.get(), newBones[0]);
    EXPECT_EQ(target->bones[1].bone.get(), newBones[1]);
    EXPECT_FLOAT_EQ(target->bones[1].size.x, 3.0f) << "Spine's piece from the original";
    EXPECT_EQ(original->bones[1].bone.get(), oldBones[1]) << "the original keeps its own bones";
}

TEST(SkinnedMeshUpdater, OfTwoBonesOfOneNameTheFirstIsUsedAndItSaysSoOnce) {
    TestWorld w;
    GameObject* oldRig = w.Create("OldRig");
    SkinnedMeshRenderer* original = Body(oldRig, Skeleton(w, oldRig->transform(), {"Arm"}));
    GameObject* newRig = w.Create("NewRig");
    Transform* first = w.Create("Arm", newRig->transform())->transform();
    // The second Arm is a child of the first, so a walk from the root downwards meets the outer
    // one first.
    w.Create("Arm", first);
    GameObject* skin = w.Create("Skin");
    auto* updater = skin->AddComponent<SkinnedMeshUpdater>();
    updater->original = original;
    updater->target = Body(skin, {});
    updater->root = newRig->transform();
    PressSpace(w);
    // A second press repeats the rebinding. The target must still have one bone, as its list is
    // replaced and not extended, and the message about the double name must not appear again.
    PressSpace(w);
    ASSERT_EQ(updater->target->bones.size(), 1u);
    EXPECT_EQ(updater->target->bones[0].bone.get(), first);
    EXPECT_EQ(w.log.Count("SkinnedMeshUpdater on \"Skin\": two bones named \"Arm\" under root; the first one is used"), 1u);
}

TEST(SkinnedMeshUpdater, AnotherBodyTakenOverKeepsItsLengthAndLeavesUnmatchedBonesEmpty) {
    TestWorld w;
    GameObject* donor = w.Create("Donor");
    SkinnedMeshRenderer* offered = Body(donor, Skeleton(w, donor->transform(), {"Hips", "Wing", "Spine"}));
    GameObject* character = w.Create("Character");
    GameObject* model = w.Create("Model", character->transform());
    std::vector<Transform*> own = Skeleton(w, model->transform(), {"Hips", "Spine"});
    own[1]->gameObject()->SetActive(false);  // inactive bones still count here
    SkinnedMeshRenderer* drawn = Body(model, {own[0]});
    // Neither target nor root is set here: the updater has to find the renderer and the bones
    // among the objects under its own.
    auto* updater = character->AddComponent<SkinnedMeshUpdater>();

    // Unlike the rebinding on space, this path keeps a slot for a bone without a match, so the
    // pieces after it stay at their index: Spine remains third, with width 3.
    updater->UpdateMeshRenderer(offered);
    ASSERT_EQ(drawn->bones.size(), 3u);
    EXPECT_EQ(drawn->bones[0].bone.get(), own[0]);
    EXPECT_FALSE(drawn->bones[1].bone) << "no Wing on this character";
    EXPECT_EQ(drawn->bones[2].bone.get(), own[1]);
    EXPECT_FLOAT_EQ(drawn->bones[2].size.x, 3.0f) << "the pieces are the offered body's";

    // A null renderer is reported, and the body taken over before stays as it is.
    updater->UpdateMeshRenderer(nullptr);
    EXPECT_EQ(drawn->bones.size(), 3u);
    EXPECT_EQ(w.log.Count("SkinnedMeshUpdater on \"Character\": UpdateMeshRenderer needs a renderer to take the body from"), 1u);
}

}  // namespace
