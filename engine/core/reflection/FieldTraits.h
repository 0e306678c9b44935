#pragma once
#include <string>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/LayerMask.h"
#include "engine/core/Ref.h"
#include "engine/core/math/AnimationCurve.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Gradient.h"
#include "engine/core/math/Quaternion.h"
#include "engine/core/math/Vector2.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/reflection/EnumNames.h"
#include "engine/core/reflection/SerializationContext.h"

namespace engine {

class GameObject;
class Transform;
class Component;

// How one field type is read from a scene file, written back and copied by Instantiate.
// Read leaves the value untouched and reports through the context when the JSON is wrong.
template <class T, class Enable = void>
struct FieldTraits;

std::string DescribeJson(const nlohmann::json& j);  // "the string \"fast\"", "an array of 2"

// Numbers as a field holds them: false, and `out` untouched, for anything that would overflow or
// wrap on the way (1e300 into a float, 2^32 into an int) or is not a number of that kind.
bool JsonToFloat(const nlohmann::json& j, float& out);
bool JsonToInt(const nlohmann::json& j, int& out);  // whole numbers only; 4.0 is 4
inline constexpr const char* kFloatRange = "a number between -3.4e38 and 3.4e38";

// Reads a float field or element: reports at the current path when it does not fit.
bool ReadFloat(float& v, const nlohmann::json& j, ReadContext& c);

// An array of exactly n numbers. OtherShape when j is not one (nothing is reported, so a caller may
// try another spelling); Reported when an element does not fit a float (reported at its index).
enum class FloatsRead { Read, OtherShape, Reported };
FloatsRead ReadFloats(const nlohmann::json& j, float* out, size_t n, ReadContext& c);

// A field type's JSON Schema (for `zorvan schema`): its Schema() when it has one, else a
// description only (any value). Schemas may point at "#/$defs/layerName", "#/$defs/reference"
// and "#/$defs/sceneEvent", which the scene file schema defines.
template <class T>
nlohmann::json SchemaOf() {
    if constexpr (requires { FieldTraits<T>::Schema(); }) {
        return FieldTraits<T>::Schema();
    } else {
        return nlohmann::json{{"description", FieldTraits<T>::TypeName()}};
    }
}
namespace detail {
nlohmann::json NumberArraySchema(int minItems, int maxItems);
}

template <>
struct FieldTraits<bool> {
    static std::string TypeName() { return "a boolean"; }
    static nlohmann::json Schema() { return {{"type", "boolean"}}; }
    static void Read(bool& v, const nlohmann::json& j, ReadContext& c) {
        if (!j.is_boolean()) return c.Error(TypeName(), j);
        v = j.get<bool>();
    }
    static nlohmann::json Write(const bool& v, WriteContext&) { return v; }
    static void Copy(bool& d, const bool& s, const CloneContext&) { d = s; }
};

template <>
struct FieldTraits<int> {
    static std::string TypeName() { return "an integer"; }
    static nlohmann::json Schema() { return {{"type", "integer"}}; }
    static void Read(int& v, const nlohmann::json& j, ReadContext& c) {
        if (!JsonToInt(j, v)) c.Error(TypeName(), j);
    }
    static nlohmann::json Write(const int& v, WriteContext&) { return v; }
    static void Copy(int& d, const int& s, const CloneContext&) { d = s; }
};

template <>
struct FieldTraits<float> {
    static std::string TypeName() { return "a number"; }
    static nlohmann::json Schema() { return {{"type", "number"}}; }
    static void Read(float& v, const nlohmann::json& j, ReadContext& c) { ReadFloat(v, j, c); }
    static nlohmann::json Write(const float& v, WriteContext&) { return v; }
    static void Copy(float& d, const float& s, const CloneContext&) { d = s; }
};

template <>
struct FieldTraits<std::string> {
    static std::string TypeName() { return "a string"; }
    static nlohmann::json Schema() { return {{"type", "string"}}; }
    static void Read(std::string& v, const nlohmann::json& j, ReadContext& c) {
        if (!j.is_string()) return c.Error(TypeName(), j);
        v = j.get<std::string>();
    }
    static nlohmann::json Write(const std::string& v, WriteContext&) { return v; }
    static void Copy(std::string& d, const std::string& s, const CloneContext&) { d = s; }
};

template <>
struct FieldTraits<Vector2> {
    static std::string TypeName() { return "an array of 2 numbers"; }
    static nlohmann::json Schema() { return detail::NumberArraySchema(2, 2); }
    static void Read(Vector2& v, const nlohmann::json& j, ReadContext& c) {
        float f[2];
        const FloatsRead r = ReadFloats(j, f, 2, c);
        if (r == FloatsRead::OtherShape) c.Error(TypeName(), j);
        if (r == FloatsRead::Read) v = Vector2(f[0], f[1]);
    }
    static nlohmann::json Write(const Vector2& v, WriteContext&) { return {v.x, v.y}; }
    static void Copy(Vector2& d, const Vector2& s, const CloneContext&) { d = s; }
};

template <>
struct FieldTraits<Vector3> {
    static std::string TypeName() { return "an array of 3 numbers"; }
    static nlohmann::json Schema() { return detail::NumberArraySchema(3, 3); }
    static void Read(Vector3& v, const nlohmann::json& j, ReadContext& c) {
        float f[3];
        const FloatsRead r = ReadFloats(j, f, 3, c);
        if (r == FloatsRead::OtherShape) c.Error(TypeName(), j);
        if (r == FloatsRead::Read) v = Vector3(f[0], f[1], f[2]);
    }
    static nlohmann::json Write(const Vector3& v, WriteContext&) { return {v.x, v.y, v.z}; }
    static void Copy(Vector3& d, const Vector3& s, const CloneContext&) { d = s; }
};

// Rotations are written as Euler angles in degrees, [x, y, z]; {"x","y","z","w"} is accepted too.
template <>
struct FieldTraits<Quaternion> {
    static std::string TypeName() { return "Euler angles [x, y, z] in degrees or a quaternion {x, y, z, w}"; }
    static nlohmann::json Schema();
    static void Read(Quaternion& v, const nlohmann::json& j, ReadContext& c);
    static nlohmann::json Write(const Quaternion& v, WriteContext&);
    static void Copy(Quaternion& d, const Quaternion& s, const CloneContext&) { d = s; }
};

// [r, g, b] or [r, g, b, a] in 0..1, or "#RRGGBB" / "#RRGGBBAA".
template <>
struct FieldTraits<Color> {
    static std::string TypeName() { return "a colour [r, g, b(, a)] or \"#RRGGBB(AA)\""; }
    static nlohmann::json Schema();
    static void Read(Color& v, const nlohmann::json& j, ReadContext& c);
    static nlohmann::json Write(const Color& v, WriteContext&) { return {v.r, v.g, v.b, v.a}; }
    static void Copy(Color& d, const Color& s, const CloneContext&) { d = s; }
};

// An integer bit mask or a list of layer names.
template <>
struct FieldTraits<LayerMask> {
    static std::string TypeName() { return "a layer mask (integer or list of layer names)"; }
    static nlohmann::json Schema();
    static void Read(LayerMask& v, const nlohmann::json& j, ReadContext& c);
    static nlohmann::json Write(const LayerMask& v, WriteContext&) { return v.value; }
    static void Copy(LayerMask& d, const LayerMask& s, const CloneContext&) { d = s; }
};

// [[time, value], ...] (linear between keys) or [{"time","value","inTangent","outTangent"}, ...].
template <>
struct FieldTraits<AnimationCurve> {
    static std::string TypeName() { return "a curve: a list of [time, value] or {time, value, inTangent, outTangent}"; }
    static nlohmann::json Schema();
    static void Read(AnimationCurve& v, const nlohmann::json& j, ReadContext& c);
    static nlohmann::json Write(const AnimationCurve& v, WriteContext&);
    static void Copy(AnimationCurve& d, const AnimationCurve& s, const CloneContext&) { d = s; }
};

// {"colors": [[time, r, g, b], ...], "alphas": [[time, a], ...], "mode": "Blend"|"Fixed"}.
template <>
struct FieldTraits<Gradient> {
    static std::string TypeName() { return "a gradient {colors, alphas, mode}"; }
    static nlohmann::json Schema();
    static void Read(Gradient& v, const nlohmann::json& j, ReadContext& c);
    static nlohmann::json Write(const Gradient& v, WriteContext&);
    static void Copy(Gradient& d, const Gradient& s, const CloneContext&) { d = s; }
};

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static std::string TypeName() {
        std::string s = "one of";
        bool first = true;
        for (auto& [name, value] : EnumNames<E>::entries()) {
            s += first ? " " : ", ";
            s += "\"" + std::string(name) + "\"";
            first = false;
        }
        return s;
    }
    static nlohmann::json Schema() {
        nlohmann::json names = nlohmann::json::array();
        for (auto& [name, value] : EnumNames<E>::entries()) names.push_back(std::string(name));
        return {{"enum", names}};
    }
    static void Read(E& v, const nlohmann::json& j, ReadContext& c) {
        if (j.is_string()) {
            for (auto& [name, value] : EnumNames<E>::entries())
                if (name == j.get<std::string>()) {
                    v = value;
                    return;
                }
        }
        c.Error(TypeName(), j);
    }
    static nlohmann::json Write(const E& v, WriteContext&) {
        for (auto& [name, value] : EnumNames<E>::entries())
            if (value == v) return std::string(name);
        return static_cast<int>(v);
    }
    static void Copy(E& d, const E& s, const CloneContext&) { d = s; }
};

namespace detail {
template <class T>
bool ComponentIs(const Component* c) {
    return dynamic_cast<const T*>(c) != nullptr;
}
std::string TypeDisplayName(const std::type_info& t);
GameObject* TransformOwner(Transform* t);
Transform* TransformOf(GameObject* go);
}  // namespace detail

// {"ref": "id"}, {"ref": "id", "path": "Child/Grandchild"}, {"path": "/Root/Child"} or
// {"template": "Prefabs/Shot.json"}; null clears the reference.
template <class T>
struct FieldTraits<Ref<T>> {
    static std::string TypeName() { return "a reference to " + detail::TypeDisplayName(typeid(T)) + " ({\"ref\": id} or null)"; }
    static nlohmann::json Schema() { return {{"oneOf", {{{"type", "null"}}, {{"$ref", "#/$defs/reference"}}}}}; }
    static void Read(Ref<T>& v, const nlohmann::json& j, ReadContext& c) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_object()) return c.Error(TypeName(), j);
        if constexpr (std::is_same_v<T, GameObject> || std::is_same_v<T, Object>) {
            if (GameObject* go = c.ResolveObject(j)) v = Ref<T>(go);
        } else if constexpr (std::is_same_v<T, Transform>) {
            if (GameObject* go = c.ResolveObject(j)) v = Ref<T>(detail::TransformOf(go));
        } else {
            static const std::string name = detail::TypeDisplayName(typeid(T));
            if (Component* comp = c.ResolveComponent(j, name.c_str(), &detail::ComponentIs<T>))
                v = Ref<T>(dynamic_cast<T*>(comp));
        }
    }
    static nlohmann::json Write(const Ref<T>& v, WriteContext& c) { return c.RefToJson(v.get()); }
    static void Copy(Ref<T>& d, const Ref<T>& s, const CloneContext& c) {
        Object* mapped = c.Remap(s.get());
        d = Ref<T>(static_cast<T*>(mapped));
    }
};

template <class T>
struct FieldTraits<std::vector<T>> {
    static std::string TypeName() { return "a list of " + FieldTraits<T>::TypeName(); }
    static nlohmann::json Schema() { return {{"type", "array"}, {"items", SchemaOf<T>()}}; }
    static void Read(std::vector<T>& v, const nlohmann::json& j, ReadContext& c) {
        if (!j.is_array()) return c.Error(TypeName(), j);
        v.clear();
        v.reserve(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope scope(c, i);
            T item{};
            FieldTraits<T>::Read(item, j[i], c);
            v.push_back(std::move(item));
        }
    }
    static nlohmann::json Write(const std::vector<T>& v, WriteContext& c) {
        nlohmann::json out = nlohmann::json::array();
        for (auto& item : v) out.push_back(FieldTraits<T>::Write(item, c));
        return out;
    }
    static void Copy(std::vector<T>& d, const std::vector<T>& s, const CloneContext& c) {
        d.resize(s.size());
        for (size_t i = 0; i < s.size(); ++i) FieldTraits<T>::Copy(d[i], s[i], c);
    }
};

}  // namespace engine
