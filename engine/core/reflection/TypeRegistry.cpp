/*
 * Stores the type records and answers queries along their base links. Add puts a record in the
 * name and type maps and connects it to its base in whichever order the two are registered. Field
 * and operation lookups then walk those links from the derived type upwards.
 */
#include "engine/core/reflection/TypeRegistry.h"

#include <stdexcept>
#include <typeinfo>

#include "engine/core/Object.h"

namespace engine {

// Collects the chain derived-first, then walks it backwards: for C deriving from B deriving from
// A, the fields come out as A, B, C.
std::vector<const FieldInfo*> TypeInfo::AllFields() const {
    std::vector<const TypeInfo*> chain;
    for (const TypeInfo* t = this; t; t = t->base) chain.push_back(t);
    std::vector<const FieldInfo*> out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        for (auto& f : (*it)->fields) out.push_back(f.get());
    return out;
}

// Searches the derived type first, so its field hides a base field of the same name.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
    for (const TypeInfo* t = this; t; t = t->base)
        for (auto& f : t->fields)
            if (f->name == fieldName) return f.get();
    return nullptr;
}

const OpInfo* TypeInfo::FindOp(std::string_view opName) const {
    for (const TypeInfo* t = this; t; t = t->base) {
        auto it = t->ops.find(opName);
        if (it != t->ops.end()) return &it->second;
    }
    return nullptr;
}

TypeRegistry& TypeRegistry::Get() {
    static TypeRegistry registry;
    return registry;
}

TypeInfo& TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
    if (auto it = byType_.find(info->type); it != byType_.end()) return *it->second;  // registered already
    // Thrown before either map changes, so a name clash leaves the registry as it was.
    if (byName_.count(info->name)) throw std::logic_error("two component types named " + info->name);
    TypeInfo* raw = info.get();
    byName_[raw->name] = raw;
    byType_[raw->type] = raw;
    owned_.push_back(std::move(info));
    order_.push_back(raw);
    // Leaves base null while the base type is unregistered; the loop below fills it in when that
    // type arrives.
    Link(*raw);
    // Types registered before their base get linked now.
    for (auto& t : owned_)
        if (!t->base && t->baseType == raw->type) t->base = raw;
    return *raw;
}

void TypeRegistry::Link(TypeInfo& t) {
    if (auto it = byType_.find(t.baseType); it != byType_.end()) t.base = it->second;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Of(const Object* obj) const {
    // Object is polymorphic, so typeid on the dereferenced pointer gives the runtime type.
    return obj ? Find(std::type_index(typeid(*obj))) : nullptr;
}

void TypeRegistry::ResetAllStatics() const {
    for (const TypeInfo* t : order_)
        for (auto& reset : t->staticResets) reset();
}

}  // namespace engine
