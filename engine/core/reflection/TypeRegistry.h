#pragma once
#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/reflection/TypeInfo.h"

namespace engine {

// Process-wide metadata of every component type: fields, operations, factory.
// It holds no game state; statics that game types keep are reset through staticResets.
class TypeRegistry {
public:
    static TypeRegistry& Get();

    TypeInfo& Add(std::unique_ptr<TypeInfo> info);
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const TypeInfo* Of(const Object* obj) const;  // dynamic type; nullptr when unregistered
    const std::vector<const TypeInfo*>& all() const { return order_; }

    void ResetAllStatics() const;

private:
    void Link(TypeInfo& t);
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::vector<std::unique_ptr<TypeInfo>> owned_;
    std::vector<const TypeInfo*> order_;
};

}  // namespace engine
