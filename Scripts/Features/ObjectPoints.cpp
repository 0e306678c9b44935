/*
 * Update polls a flag each frame: when it is set, the object's current world position joins the
 * list and the flag is cleared, so one tick gives one point.
 */
#include "Scripts/Features/ObjectPoints.h"

#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"

using namespace engine;

namespace zorvan {

void ObjectPoints::Update() {
    if (!savePosition) return;
    savedPositions.push_back(transform()->position());
    savePosition = false;
}

void ObjectPoints::Register() {
    RegisterType<ObjectPoints, Behaviour>("ObjectPoints", [](TypeBuilder<ObjectPoints>& t) {
        t.field("savePosition", &ObjectPoints::savePosition).field("savedPositions", &ObjectPoints::savedPositions);
    });
}

}  // namespace zorvan
