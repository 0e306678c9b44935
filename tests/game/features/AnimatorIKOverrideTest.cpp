// A character whose head and body turn to the runner hero.
#include <gtest/gtest.h>

#include "Scripts/Features/AnimatorIKOverride.h"
#include "engine/animation/Animator.h"
#include "tests/game/runner/RunnerRig.h"

using namespace engine;
using namespace zorvan;
using namespace zorvan::test::runner;
using zorvan::test::TestWorld;

namespace {

TEST(AnimatorIKOverride, TheHeadAndBodyTurnToTheHeroButNotPastAQuarterTurn) {
    struct Case {
        const char* name;
        // Both heroes are at y = 1.62, the height of the onlooker's head (1.2 for the spine plus
        // 0.42), so the head has to turn sideways and not tilt.
        Vector3 hero;
        float headTurn;  // degrees from facing +z
    };
    // The first hero is as far right as ahead, which makes 45 degrees. The second is directly
    // behind, 180 degrees away, so the limit of 90 decides.
    const std::vector<Case> cases = {
        {"ahead and to the right", {6, 1.62f, 6}, 45},
        {"behind: a quarter turn at most", {0, 1.62f, -6}, 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestWorld w(kAssets);
        MakeRig(w, {.heroAt = c.hero});
        GameObject* onlooker = w.Create("Onlooker");
        auto* anim = onlooker->AddComponent<Animator>();
        anim->controller = "Animators/Onlooker.json";
        Transform* spine = w.Create("Spine", onlooker->transform())->transform();
        spine->set_localPosition({0, 1.2f, 0});
        Transform* head = w.Create("Head", spine)->transform();
        head->set_localPosition({0, 0.42f, 0});
        onlooker->AddComponent<AnimatorIKOverride>()->animator = anim;
        // The turn is read from the bones after two frames, once the animator and the override
        // have run.
        w.Frames(2);
        const Vector3 facing = head->rotation() * Vector3::forward;
        EXPECT_NEAR(Vector3::Angle(facing, Vector3::forward), c.headTurn, 1.0f);
        // The body's share is not fixed here: more than 1 degree shows that the spine takes part.
        EXPECT_GT(Vector3::Angle(spine->rotation() * Vector3::forward, Vector3::forward), 1.0f) << "the body turns too";
    }
}

}  // namespace
