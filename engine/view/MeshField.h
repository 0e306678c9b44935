/*
 * Lets reflected fields hold a shared mesh that content refers to by primitive name, with null for
 * no mesh.
 */
#pragma once
#include <memory>
#include <string>

#include "engine/core/mesh/Mesh.h"
#include "engine/core/reflection/FieldTraits.h"

namespace engine {

// A primitive mesh by name ("Box", "Capsule", ...); null for none.
template <>
struct FieldTraits<std::shared_ptr<const Mesh>> {
    static std::string TypeName() { return "a primitive mesh name"; }
    static nlohmann::json Schema();
    static void Read(std::shared_ptr<const Mesh>& v, const nlohmann::json& j, ReadContext& c);
    static nlohmann::json Write(const std::shared_ptr<const Mesh>& v, WriteContext&);
    // Copies just the pointer: both fields then share one mesh, which neither can modify through
    // it.
    static void Copy(std::shared_ptr<const Mesh>& d, const std::shared_ptr<const Mesh>& s, const CloneContext&) { d = s; }
};

}  // namespace engine
