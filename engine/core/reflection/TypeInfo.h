#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Object;
class Component;
class GameObject;
class ReadContext;
class WriteContext;
class CloneContext;

// One reflected field of a component type.
class FieldInfo {
public:
    FieldInfo(std::string name, std::string typeName, bool serialized)
        : name(std::move(name)), typeName(std::move(typeName)), serialized(serialized) {}
    virtual ~FieldInfo() = default;

    const std::string name;
    const std::string typeName;  // what the scene file must hold, for messages ("number", "reference to Portal")
    const bool serialized;       // false: copied by Instantiate but not read from or written to files

    virtual void Read(Object* obj, const nlohmann::json& value, ReadContext& ctx) const = 0;
    virtual nlohmann::json Write(const Object* obj, WriteContext& ctx) const = 0;
    virtual void Copy(Object* dst, const Object* src, CloneContext& ctx) const = 0;
    virtual const void* Address(const Object* obj) const = 0;
    // What a file may hold for it, as JSON Schema (see SchemaOf in FieldTraits.h).
    virtual nlohmann::json Schema() const = 0;
};

// The argument an operation bound in scene content passes.
using OpArg = std::variant<std::monostate, bool, int, float, std::string, Object*>;

enum class OpArgKind { None, Bool, Int, Float, String, Object };

struct OpInfo {
    std::string name;
    OpArgKind argKind = OpArgKind::None;
    std::function<void(Object*, const OpArg&)> call;
};

struct TypeInfo {
    std::string name;
    std::type_index type{typeid(void)};
    std::type_index baseType{typeid(void)};
    const TypeInfo* base = nullptr;  // resolved after registration
    std::function<std::unique_ptr<Component>()> factory;  // empty for abstract types
    std::vector<std::unique_ptr<FieldInfo>> fields;     // own fields only; see AllFields
    std::map<std::string, OpInfo, std::less<>> ops;     // own operations only; see FindOp
    std::vector<std::function<void()>> staticResets;    // run when a runtime is torn down
    bool allowMultiple = true;

    bool IsA(const TypeInfo& other) const {
        for (const TypeInfo* t = this; t; t = t->base)
            if (t == &other) return true;
        return false;
    }
    // Base fields first, as a scene file lists them.
    std::vector<const FieldInfo*> AllFields() const;
    const FieldInfo* FindField(std::string_view name) const;
    // The most derived type's operation of that name.
    const OpInfo* FindOp(std::string_view name) const;
};

}  // namespace engine
