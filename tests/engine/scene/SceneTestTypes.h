/*
 * Declares one component whose members cover many kinds of field, so that code driven by
 * reflection can be tested against a single class. Member initializers give the starting values,
 * and the enum's names are handed to reflection at the foot, outside the namespace.
 */
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/math/AnimationCurve.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Gradient.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/EnumNames.h"
#include "tests/engine/core/CoreTestTypes.h"

namespace zorvan::test {

// The schema test expects these names in this order.
enum class Mood { calm, angry, sleepy };

// One field of every kind a scene file can set. Registered as "SceneTestFields".
class AllFields : public engine::Behaviour {
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string title;
    engine::Vector2 v2;
    engine::Vector3 v3;
    engine::Quaternion rot = engine::Quaternion::identity;
    engine::Color tint;
    engine::LayerMask mask;
    engine::AnimationCurve curve;
    engine::Gradient gradient;
    Mood mood = Mood::calm;
    engine::Ref<engine::GameObject> other;
    engine::Ref<engine::Transform> otherTransform;
    engine::Ref<AllFields> peer;
    engine::Ref<Recorder> recorder;
    std::vector<int> numbers;
    std::vector<engine::Ref<engine::GameObject>> list;
    engine::SceneEvent onPoke;
    // A plain int like count, so that its absence from the schema comes from being registered with
    // hidden() and not from its type.
    int runtimeOnly = 0;

    void Poke() { onPoke.Invoke(); }
    void SetCount(int c) { count = c; }
    void TakePeer(AllFields* p) { peer = p; }
    static void Register();
};

}  // namespace zorvan::test

// Keep this list in step with the enumerators of Mood.
ENGINE_ENUM_NAMES(zorvan::test::Mood, calm, angry, sleepy);
