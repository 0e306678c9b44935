#pragma once
// How the physics types' own field types are read from scene files.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/reflection/FieldTraits.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsTypes.h"

ENGINE_ENUM_NAMES(engine::CollisionDetectionMode, Discrete, Continuous, ContinuousDynamic, ContinuousSpeculative);
ENGINE_ENUM_NAMES(engine::ConfigurableJointMotion, Locked, Limited, Free);
ENGINE_ENUM_NAMES(engine::JointProjectionMode, None, PositionOnly, PositionAndRotation);

namespace engine {

// The flag names, composite ones first so writing picks the shortest list.
const std::vector<std::pair<std::string, RigidbodyConstraints>>& ConstraintFlagNames();

// An integer bit set, a flag name, or a list of flag names: ["FreezePositionX", "FreezeRotation"].
template <>
struct FieldTraits<RigidbodyConstraints> {
    static std::string TypeName();
    static nlohmann::json Schema();
    static void Read(RigidbodyConstraints& v, const nlohmann::json& j, ReadContext& c);
    static nlohmann::json Write(const RigidbodyConstraints& v, WriteContext&);
    static void Copy(RigidbodyConstraints& d, const RigidbodyConstraints& s, const CloneContext&) { d = s; }
};

}  // namespace engine
