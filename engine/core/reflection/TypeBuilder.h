/*
 * Turns a type's member pointers and methods into the type-erased records of a TypeInfo.
 * RegisterType creates that record, lets the reflect function fill it through a TypeBuilder, and
 * hands it to TypeRegistry. A field becomes a MemberField that casts the Object to the concrete
 * type and forwards to FieldTraits, so the member's C++ type picks the JSON and copy rules. An
 * operation becomes a lambda that unpacks an OpArg and calls the method.
 */
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/GameObject.h"
#include "engine/core/SceneEvent.h"
#include "engine/core/reflection/FieldTraits.h"
#include "engine/core/reflection/TypeRegistry.h"

namespace engine {

// Has to be visible before a MemberField over a SceneEvent is instantiated, so that such a field
// uses these rules.
template <>
struct FieldTraits<SceneEvent> {
    static std::string TypeName() { return "a list of bindings {target, op, arg}"; }
    // Refers to a shared definition, so the enclosing schema document has to supply
    // $defs/sceneEvent.
    static nlohmann::json Schema() { return {{"$ref", "#/$defs/sceneEvent"}}; }
    static void Read(SceneEvent& v, const nlohmann::json& j, ReadContext& c);
    static nlohmann::json Write(const SceneEvent& v, WriteContext& c);
    static void Copy(SceneEvent& d, const SceneEvent& s, const CloneContext& c);
};

namespace detail {
// The casts from Object are static and unchecked: the object passed in has to be a T or derive
// from it.
template <class T, class F>
class MemberField final : public FieldInfo {
public:
    MemberField(std::string name, F T::*member, bool serialized)
        : FieldInfo(std::move(name), FieldTraits<F>::TypeName(), serialized), member_(member) {}
    void Read(Object* o, const nlohmann::json& j, ReadContext& c) const override {
        FieldTraits<F>::Read(static_cast<T*>(o)->*member_, j, c);
    }
    nlohmann::json Write(const Object* o, WriteContext& c) const override {
        return FieldTraits<F>::Write(static_cast<const T*>(o)->*member_, c);
    }
    void Copy(Object* d, const Object* s, CloneContext& c) const override {
        FieldTraits<F>::Copy(static_cast<T*>(d)->*member_, static_cast<const T*>(s)->*member_, c);
    }
    const void* Address(const Object* o) const override { return &(static_cast<const T*>(o)->*member_); }
    nlohmann::json Schema() const override { return SchemaOf<F>(); }

private:
    F T::*member_;
};

// Decay strips const and references first, so a const std::string& parameter counts as String.
// Otherwise the match is exact: a double parameter ends at the static_assert, whose condition
// depends on A so that it fires only when that branch is instantiated.
template <class A>
constexpr OpArgKind ArgKindOf() {
    using D = std::decay_t<A>;
    if constexpr (std::is_same_v<D, bool>) return OpArgKind::Bool;
    else if constexpr (std::is_same_v<D, int>) return OpArgKind::Int;
    else if constexpr (std::is_same_v<D, float>) return OpArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string>) return OpArgKind::String;
    else if constexpr (std::is_pointer_v<D>) return OpArgKind::Object;
    else static_assert(sizeof(A) == 0, "operations bound by name take no argument or one bool, int, float, string or object");
}

// Unpacks without converting between kinds: an int 3 passed to a float operation arrives as 0.0f,
// and an empty argument as false, 0, an empty string or nullptr.
template <class A>
std::decay_t<A> ArgFrom(const OpArg& arg) {
    using D = std::decay_t<A>;
    if constexpr (std::is_pointer_v<D>) {
        auto* o = std::get_if<Object*>(&arg);
        if (!o || !*o) return nullptr;
        if (D direct = dynamic_cast<D>(*o)) return direct;
        // Scene files name objects; an operation that takes a component gets that object's one.
        using C = std::remove_cv_t<std::remove_pointer_t<D>>;
        // The component lookup is compiled only for component types; a GameObject* parameter has
        // to match in the cast above.
        if constexpr (std::is_base_of_v<Component, C>)
            if (auto* go = dynamic_cast<GameObject*>(*o)) return go->GetComponent<C>();
        return nullptr;
    } else {
        auto* v = std::get_if<D>(&arg);
        return v ? *v : D{};
    }
}
}  // namespace detail

// Declares a component type's fields and operations; used inside each type's Reflect function.
template <class T>
class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    // A configuration field that scene files set.
    template <class F>
    TypeBuilder& field(std::string name, F T::*member) {
        // Appended in call order, which AllFields keeps within the type.
        info_.fields.push_back(std::make_unique<detail::MemberField<T, F>>(std::move(name), member, true));
        return *this;
    }
    // Runtime state that Instantiate copies but files never hold.
    template <class F>
    TypeBuilder& hidden(std::string name, F T::*member) {
        info_.fields.push_back(std::make_unique<detail::MemberField<T, F>>(std::move(name), member, false));
        return *this;
    }

    // An operation callable by name: delayed calls, button bindings, animation events.
    template <class R>
    TypeBuilder& op(std::string name, R (T::*fn)()) {
        // Assigning by name lets a later op of the same name on this type replace the earlier one.
        // The name is copied because it serves as both the key and OpInfo::name; the method's
        // result is dropped.
        info_.ops[name] = OpInfo{name, OpArgKind::None, [fn](Object* o, const OpArg&) { (static_cast<T*>(o)->*fn)(); }};
        return *this;
    }
    template <class R, class A>
    TypeBuilder& op(std::string name, R (T::*fn)(A)) {
        info_.ops[name] = OpInfo{name, detail::ArgKindOf<A>(),
                                 [fn](Object* o, const OpArg& a) { (static_cast<T*>(o)->*fn)(detail::ArgFrom<A>(a)); }};
        return *this;
    }

    // Resets a static the type keeps (its singleton, counters) when a runtime is torn down.
    TypeBuilder& statics(std::function<void()> reset) {
        info_.staticResets.push_back(std::move(reset));
        return *this;
    }
    TypeBuilder& disallowMultiple() {
        info_.allowMultiple = false;
        return *this;
    }

private:
    TypeInfo& info_;
};

// Registers T (derived from Base) under `name`. Abstract types get no factory.
template <class T, class Base>
TypeInfo& RegisterType(std::string name, void (*reflect)(TypeBuilder<T>&) = nullptr) {
    static_assert(std::is_base_of_v<Base, T>);
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->baseType = typeid(Base);
    // A concrete type without an accessible default constructor also gets no factory, so test the
    // factory before calling it.
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
        info->factory = [] { return std::unique_ptr<Component>(new T()); };
    // A repeated registration returns the stored record before reflect runs, so the first name,
    // fields and operations stand.
    if (TypeRegistry::Get().Find(std::type_index(typeid(T)))) return *const_cast<TypeInfo*>(TypeRegistry::Get().Find(std::type_index(typeid(T))));
    // Filled in before Add, so the record is complete once it can be found.
    if (reflect) {
        TypeBuilder<T> b(*info);
        reflect(b);
    }
    return TypeRegistry::Get().Add(std::move(info));
}

}  // namespace engine
