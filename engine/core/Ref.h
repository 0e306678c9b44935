#pragma once
#include <cstddef>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/core/internal/ObjectTable.h"

namespace engine {

class Object;

// Thrown when game code dereferences an absent Ref. The runtime catches it at the callback
// boundary, names the field from the reflection data and abandons only that callback.
class MissingReferenceException : public std::runtime_error {
public:
    MissingReferenceException(const void* refAddress, const char* typeName)
        : std::runtime_error(std::string("absent reference to ") + typeName), refAddress(refAddress), typeName(typeName) {}
    const void* refAddress;
    const char* typeName;
};

const char* DemangledTypeName(const std::type_info& t);

// Weak reference to a runtime object: tests false once the object has been destroyed.
template <class T>
class Ref {
public:
    using element_type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : id_(p ? IdOf(p) : ObjectId{}) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : id_(o.id()) {}

    T* get() const { return static_cast<T*>(detail::FindObject(id_)); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }

    T* operator->() const {
        T* p = get();
        if (!p) throw MissingReferenceException(this, DemangledTypeName(typeid(T)));
        return p;
    }
    T& operator*() const { return *operator->(); }

    ObjectId id() const { return id_; }
    void reset() { id_ = {}; }

    // Equality follows presence: two absent refs are equal, as are two refs to the same live object.
    template <class U>
    bool operator==(const Ref<U>& o) const { return static_cast<const void*>(get()) == static_cast<const void*>(o.get()); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    bool operator==(const T* p) const { return get() == p; }

    template <class U>
    Ref<U> as() const { return Ref<U>(dynamic_cast<U*>(get())); }

private:
    static ObjectId IdOf(T* p);
    ObjectId id_;
};

}  // namespace engine

#include "engine/core/Object.h"

namespace engine {
template <class T>
ObjectId Ref<T>::IdOf(T* p) {
    return static_cast<const Object*>(p)->GetInstanceID();
}
}  // namespace engine
