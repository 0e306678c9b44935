/*
 * Awake gathers the colliders once and a named operation later disables them together, so a
 * collider added under the object after Awake is not affected.
 */
#include "Scripts/Features/ObstacleData.h"

#include "engine/core/GameObject.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/physics/Collider.h"

using namespace engine;

namespace zorvan {

void ObstacleData::Awake() {
    listOfColliders.clear();
    for (Collider* c : GetComponentsInChildren<Collider>(true)) listOfColliders.emplace_back(c);
}

void ObstacleData::OnDisableObstacle() {
    // An entry that no longer refers to a collider is skipped, and the rest are still disabled.
    for (const Ref<Collider>& c : listOfColliders)
        if (c) c->set_enabled(false);
}

void ObstacleData::Register() {
    RegisterType<ObstacleData, Behaviour>("ObstacleData", [](TypeBuilder<ObstacleData>& t) {
        t.hidden("listOfColliders", &ObstacleData::listOfColliders).op("OnDisableObstacle", &ObstacleData::OnDisableObstacle);
    });
}

}  // namespace zorvan
