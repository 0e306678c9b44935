/*
 * Turns an exception caught by CallGuarded into one log line that says which callback failed, on
 * which type and object. For an absent reference it also searches the target's reflected fields
 * for the one that was used.
 */
#include "engine/core/internal/CallbackGuard.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/core/reflection/TypeRegistry.h"

namespace engine {

const char* DemangledTypeName(const std::type_info& t) {
    // Cached per type so the pointer stays valid for the life of the process.
    static std::unordered_map<std::type_index, std::string> cache;
    auto it = cache.find(t);
    if (it != cache.end()) return it->second.c_str();
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> d(abi::__cxa_demangle(t.name(), nullptr, nullptr, &status), std::free);
    // Falls back to the mangled name when demangling fails.
    std::string name = status == 0 && d ? d.get() : t.name();
    // Drops the eight characters of the namespace, so "engine::Transform" becomes "Transform".
    if (name.rfind("engine::", 0) == 0) name.erase(0, 8);
    // Map nodes stay in place when the table grows, so pointers handed out earlier remain valid.
    return cache.emplace(t, std::move(name)).first->second.c_str();
}

namespace detail {

namespace {
std::string TypeNameOf(const Object* o) {
    if (const TypeInfo* t = TypeRegistry::Get().Of(o)) return t->name;
    return o ? DemangledTypeName(typeid(*o)) : "?";
}

std::string ObjectNameOf(const Object* o) {
    if (auto* c = dynamic_cast<const Component*>(o)) return c->gameObject() ? c->gameObject()->name : "?";
    if (auto* g = dynamic_cast<const GameObject*>(o)) return g->name;
    return "?";
}

// Compares the address carried by the exception with each field's address inside this object. A
// reference that is not itself a reflected field gives an empty name, and the message then
// mentions only its type.
std::string FieldNameOf(const Object* o, const void* address) {
    const TypeInfo* t = TypeRegistry::Get().Of(o);
    if (!t || !address) return {};
    for (const FieldInfo* f : t->AllFields())
        if (f->Address(o) == address) return f->name;
    return {};
}
}  // namespace

void ReportCallbackFailure(const Object* target, const char* callback, std::exception_ptr error) {
    // Reads like: Door.Update on "Gate". Without a target only the callback name is left.
    const std::string where = target ? TypeNameOf(target) + "." + callback + " on \"" + ObjectNameOf(target) + "\"" : callback;
    try {
        // An exception_ptr cannot be inspected directly, so it is thrown again to sort it by type.
        // Handlers are tried in order, which is why the most specific stands first.
        std::rethrow_exception(error);
    } catch (const MissingReferenceException& e) {
        std::string field = target ? FieldNameOf(target, e.refAddress) : std::string();
        std::string what = field.empty() ? std::string("a reference to ") + e.typeName
                                         : "field '" + field + "' (reference to " + e.typeName + ")";
        Debug::LogError("MissingReferenceException: " + what + " is absent in " + where + "; the callback was abandoned");
    } catch (const std::exception& e) {
        Debug::LogError(std::string("Exception in ") + where + ": " + e.what());
    } catch (...) {
        Debug::LogError(std::string("Unknown exception in ") + where);
    }
}

}  // namespace detail
}  // namespace engine
