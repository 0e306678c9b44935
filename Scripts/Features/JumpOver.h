#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class Collider;
class GameObject;
class Spline;
}  // namespace engine

namespace zorvan {

class PuppetLocomotion;

// One way of leaping an obstacle: the path ridden, the animation it selects and how long it takes.
struct JumpAnimData {
    engine::Ref<engine::Spline> spline;
    std::string id;  // a label for the level designer
    float value = 0.0f;
    float time = 0.0f;

    static constexpr const char* kName = "jump animation";
    template <class V>
    static void Fields(V&& v) {
        v("spline", &JumpAnimData::spline);
        v("id", &JumpAnimData::id);
        v("value", &JumpAnimData::value);
        v("time", &JumpAnimData::time);
    }
};

// On a jumpable obstacle (the object of its trigger or an ancestor): the parts switched off once
// it has been jumped or disarmed, the side walls, and the bonus. Its facing is the jump's direction.
class JumpOverHelper : public engine::Behaviour {
public:
    std::vector<engine::Ref<engine::GameObject>> listOfJumpOvers;
    std::vector<engine::Ref<engine::GameObject>> listOfSideWalls;
    int _scoreToAdd = 0;

    int ScoreToAdd() const { return _scoreToAdd; }
    void OnDisableJumpOver();
    void OnDisableSideWalls();
    void OnDisableAll();

    static void Register();
};

// On the runner hero: leaps the obstacles whose "JumpOver" trigger it runs into, along one of its
// jump paths, paying energy and showing the bonus.
class JumpOver : public engine::Behaviour {
public:
    static float JumpEnergyCost;

    engine::Ref<engine::Animator> anim;
    engine::Ref<PuppetLocomotion> motion;
    std::vector<JumpAnimData> listOfJumpAnimations;

    void OnJumpOverObstacle(engine::Collider* _obstacle);
    engine::Routine OnJumpCourantine(engine::Ref<engine::Collider> _obstacle);

    void OnTriggerEnter(engine::Collider* other) override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    static void Register();
};

}  // namespace zorvan
