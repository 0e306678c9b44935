/*
 * Converts scene-file JSON into engine field values and back, and builds the JSON Schema for the
 * field types with more than one spelling. Reading starts from the checked number helpers, which
 * refuse values that do not fit, and each Read tries its accepted spellings in turn until one
 * matches. A wrong shape is not reported until the last spelling has failed, while an out-of-range
 * number is reported at once and ends the attempt. Errors go to the ReadContext, whose current
 * path is extended by nested PathScope objects. Scene event bindings also use the TypeRegistry to
 * find a component and the argument kind of its operation.
 */
#include "engine/core/reflection/FieldTraits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/reflection/TypeBuilder.h"
#include "engine/core/reflection/TypeRegistry.h"

namespace engine {

// Produces the "what was found" text for error messages. Arrays show just their length and objects
// are cut, but a string or number is dumped in full, and dump() puts quotes around the string.
std::string DescribeJson(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return std::string("the boolean ") + (j.get<bool>() ? "true" : "false");
        case nlohmann::json::value_t::string: return "the string " + j.dump();
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "the number " + j.dump();
        case nlohmann::json::value_t::array: return "an array of " + std::to_string(j.size());
        case nlohmann::json::value_t::object: {
            std::string d = j.dump();
            // 57 characters plus the three dots give 60, so a cut object is exactly as long as the
            // longest uncut one.
            if (d.size() > 60) d = d.substr(0, 57) + "...";
            return "the object " + d;
        }
        default: return j.dump();
    }
}

bool JsonToFloat(const nlohmann::json& j, float& out) {
    if (!j.is_number()) return false;
    // Converting a double a float cannot hold is undefined, so the range is checked first.
    const double d = j.get<double>();
    // Written as a negated "inside the range" test so that NaN, for which both comparisons are
    // false, is refused too.
    if (!(d >= -static_cast<double>(std::numeric_limits<float>::max()) && d <= static_cast<double>(std::numeric_limits<float>::max())))
        return false;
    out = static_cast<float>(d);
    return true;
}

bool JsonToInt(const nlohmann::json& j, int& out) {
    constexpr int64_t lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // This branch must come before the signed one, because is_number_integer() is also true for
    // unsigned values. 18446744073709551615 read as int64_t would wrap to -1 and pass the range
    // check below.
    if (j.is_number_unsigned()) {
        const uint64_t u = j.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) return false;
        out = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const int64_t i = j.get<int64_t>();
        if (i < lo || i > hi) return false;
        out = static_cast<int>(i);
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // The range test comes before the cast, since casting a double that an int cannot hold is
        // undefined. 4.0 equals its truncation and becomes 4, 4.5 is refused, and NaN fails the
        // range test.
        if (!(d >= static_cast<double>(lo) && d <= static_cast<double>(hi)) || d != std::trunc(d)) return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

bool ReadFloat(float& v, const nlohmann::json& j, ReadContext& c) {
    // Tested apart from the range so that the two failures get different messages: "a number" for
    // a wrong type, the float limits for a number that is too large.
    if (!j.is_number()) {
        c.Error(FieldTraits<float>::TypeName(), j);
        return false;
    }
    if (!JsonToFloat(j, v)) {
        c.Error(kFloatRange, j);
        return false;
    }
    return true;
}

FloatsRead ReadFloats(const nlohmann::json& j, float* out, size_t n, ReadContext& c) {
    if (!j.is_array() || j.size() != n) return FloatsRead::OtherShape;
    // Every element's type is checked before any is converted. An array such as [1, 2, "x"]
    // therefore counts as another shape and leaves no range error behind, even if an earlier
    // element is too large.
    for (size_t i = 0; i < n; ++i)
        if (!j[i].is_number()) return FloatsRead::OtherShape;
    float read[4] = {};  // every caller reads at most four
    bool fits = true;
    for (size_t i = 0; i < n && i < 4; ++i) {
        // The loop goes on after a failure, so each element that does not fit is reported at its
        // own index in one pass. Values collect in the local array, and `out` is written only when
        // all of them fit.
        if (JsonToFloat(j[i], read[i])) continue;
        PathScope scope(c, i);
        c.Error(kFloatRange, j[i]);
        fits = false;
    }
    if (!fits) return FloatsRead::Reported;
    std::copy(read, read + std::min<size_t>(n, 4), out);
    return FloatsRead::Read;
}

namespace detail {
// Prefers the registered name, which is the one scene files use for components, and falls back to
// the demangled C++ name for a type the registry does not know.
std::string TypeDisplayName(const std::type_info& t) {
    if (const TypeInfo* info = TypeRegistry::Get().Find(std::type_index(t))) return info->name;
    return DemangledTypeName(t);
}
// These two are defined here because the header only forward-declares GameObject and Transform, so
// its templates cannot call their members. Null gives null in both directions.
GameObject* TransformOwner(Transform* t) { return t ? t->gameObject() : nullptr; }
Transform* TransformOf(GameObject* go) { return go ? go->transform() : nullptr; }
}  // namespace detail

nlohmann::json detail::NumberArraySchema(int minItems, int maxItems) {
    return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", minItems}, {"maxItems", maxItems}};
}

namespace {
// Emits "oneOf", which accepts a value only if exactly one choice matches. The choices passed in
// must therefore exclude each other, as arrays of length 2 and of length 4 do; an overlap would
// make valid data fail.
nlohmann::json AnyOf(std::initializer_list<nlohmann::json> choices) {
    nlohmann::json list = nlohmann::json::array();
    for (const auto& c : choices) list.push_back(c);
    return {{"oneOf", list}};
}
// `keys` lists the members that may appear and `required` those that must. A key in `required` but
// not in `keys` could never be satisfied, because other properties are forbidden.
nlohmann::json NumberObject(std::initializer_list<const char*> keys, std::initializer_list<const char*> required) {
    nlohmann::json props = nlohmann::json::object();
    for (const char* k : keys) props[k] = {{"type", "number"}};
    nlohmann::json req = nlohmann::json::array();
    for (const char* k : required) req.push_back(k);
    return {{"type", "object"}, {"properties", props}, {"required", req}, {"additionalProperties", false}};
}
}  // namespace

nlohmann::json FieldTraits<Quaternion>::Schema() {
    return AnyOf({detail::NumberArraySchema(3, 3), NumberObject({"x", "y", "z", "w"}, {"x", "y", "z", "w"})});
}

nlohmann::json FieldTraits<Color>::Schema() {
    // The two digit counts in the pattern match the string lengths 7 and 9 that Read accepts,
    // counting the '#'. Change both together.
    return AnyOf({detail::NumberArraySchema(3, 4), {{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}}});
}

nlohmann::json FieldTraits<LayerMask>::Schema() {
    return AnyOf({{{"type", "integer"}}, {{"type", "array"}, {"items", {{"$ref", "#/$defs/layerName"}}}}});
}

nlohmann::json FieldTraits<AnimationCurve>::Schema() {
    nlohmann::json key = AnyOf({detail::NumberArraySchema(2, 2), detail::NumberArraySchema(4, 4),
                                NumberObject({"time", "value", "inTangent", "outTangent"}, {"time", "value"})});
    return {{"type", "array"}, {"items", key}};
}

nlohmann::json FieldTraits<Gradient>::Schema() {
    // No member is listed as required, in line with Read, which accepts an object that lacks some
    // or all of them. A colour key has four numbers because the time comes first.
    nlohmann::json props = {{"colors", {{"type", "array"}, {"items", detail::NumberArraySchema(4, 4)}}},
                            {"alphas", {{"type", "array"}, {"items", detail::NumberArraySchema(2, 2)}}},
                            {"mode", {{"enum", {"Blend", "Fixed"}}}}};
    return {{"type", "object"}, {"properties", props}, {"additionalProperties", false}};
}

void FieldTraits<Quaternion>::Read(Quaternion& v, const nlohmann::json& j, ReadContext& c) {
    float f[4];
    // Three numbers are Euler angles. Only OtherShape goes on to the object form; after Reported
    // the error is already recorded, and a second message would be misleading.
    switch (ReadFloats(j, f, 3, c)) {
        case FloatsRead::Read: v = Quaternion::Euler(f[0], f[1], f[2]); return;
        case FloatsRead::Reported: return;
        case FloatsRead::OtherShape: break;
    }
    if (j.is_object() && j.size() == 4 && j.contains("x") && j.contains("y") && j.contains("z") && j.contains("w") &&
        j["x"].is_number() && j["y"].is_number() && j["z"].is_number() && j["w"].is_number()) {
        bool fits = true;
        const char* names[4] = {"x", "y", "z", "w"};
        for (int i = 0; i < 4; ++i) {
            PathScope scope(c, names[i]);
            // ReadFloat stands left of && so that it runs for every component even after one has
            // failed. Swapping the operands would report only the first bad one.
            fits = ReadFloat(f[i], j[names[i]], c) && fits;
        }
        // A file may hold a quaternion that is not of unit length: {0, 0, 0, 2} becomes (0, 0, 0,
        // 1). The field is assigned only when all four components fit.
        if (fits) v = Quaternion(f[0], f[1], f[2], f[3]).normalized();
        return;
    }
    c.Error(TypeName(), j);
}

nlohmann::json FieldTraits<Quaternion>::Write(const Quaternion& v, WriteContext&) {
    // Rotations are written in the Euler form alone, so one that was read from {x, y, z, w} comes
    // back as three angles.
    Vector3 e = v.eulerAngles();
    return {e.x, e.y, e.z};
}

namespace {
int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}
}  // namespace

void FieldTraits<Color>::Read(Color& v, const nlohmann::json& j, ReadContext& c) {
    float f[4];
    // Three numbers are tried first and get an alpha of 1, then four. An array of the wrong length
    // matches neither, is not a string, and reaches the general error at the end.
    switch (ReadFloats(j, f, 3, c)) {
        case FloatsRead::Read: v = Color(f[0], f[1], f[2], 1.0f); return;
        case FloatsRead::Reported: return;
        case FloatsRead::OtherShape: break;
    }
    switch (ReadFloats(j, f, 4, c)) {
        case FloatsRead::Read: v = Color(f[0], f[1], f[2], f[3]); return;
        case FloatsRead::Reported: return;
        case FloatsRead::OtherShape: break;
    }
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if (!s.empty() && s[0] == '#' && (s.size() == 7 || s.size() == 9)) {
            // Starts at 1 so that a six-digit colour, which never fills the fourth entry, is
            // opaque.
            float ch[4] = {1, 1, 1, 1};
            bool ok = true;
            // i steps over pairs of digits, shifted by one for the '#'. For "#FF8000", i = 0 gives
            // FF = 255 and 1.0, i = 2 gives 80 = 128 and about 0.502, i = 4 gives 00 and 0; at i =
            // 6 the loop ends because 7 is not below the size of 7.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = (i + 2 < s.size()) ? HexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0) {
                    ok = false;
                    break;
                }
                ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                v = Color(ch[0], ch[1], ch[2], ch[3]);
                return;
            }
        }
    }
    c.Error(TypeName(), j);
}

void FieldTraits<LayerMask>::Read(LayerMask& v, const nlohmann::json& j, ReadContext& c) {
    // True for signed and unsigned integers but not for 4.0, which ends in the error below.
    // Negative masks are allowed, so -1 sets every bit, while 4294967295 does not fit an int and
    // is refused.
    if (j.is_number_integer()) {
        int bits = 0;
        if (!JsonToInt(j, bits)) return c.Error(TypeName(), j);
        v = LayerMask(bits);
        return;
    }
    if (j.is_array()) {
        int mask = 0;
        // A bad entry is reported and skipped, and the mask is still assigned from the names that
        // resolved. An empty list gives the mask 0.
        for (size_t i = 0; i < j.size(); ++i) {
            PathScope scope(c, i);
            if (!j[i].is_string()) {
                c.Error("a layer name", j[i]);
                continue;
            }
            int layer = c.LayerByName(j[i].get<std::string>());
            if (layer < 0) {
                c.Error("a layer name from the project settings", j[i]);
                continue;
            }
            // Layer numbers become bit positions: layers 0 and 3 give 1 | 8 = 9, and a name listed
            // twice changes nothing.
            mask |= 1 << layer;
        }
        v = LayerMask(mask);
        return;
    }
    c.Error(TypeName(), j);
}

// Collects all keys first and hands them over at the end. Any bad key returns before SetKeys, so
// the curve keeps its old keys rather than getting part of the new ones.
void FieldTraits<AnimationCurve>::Read(AnimationCurve& v, const nlohmann::json& j, ReadContext& c) {
    if (!j.is_array()) return c.Error(TypeName(), j);
    std::vector<Keyframe> keys;
    // Stays true only while every key is a plain pair. A single key with tangents of its own turns
    // the slope calculation off for the whole curve, and the pairs then keep the tangents the
    // Keyframe constructor gave them.
    bool linear = true;
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope scope(c, i);
        const auto& k = j[i];
        float f[4];
        const FloatsRead pair = ReadFloats(k, f, 2, c);
        const FloatsRead full = pair == FloatsRead::OtherShape ? ReadFloats(k, f, 4, c) : FloatsRead::OtherShape;
        // The range error has already been reported at the element, so no message about the key's
        // shape is added.
        if (pair == FloatsRead::Reported || full == FloatsRead::Reported) return;
        if (pair == FloatsRead::Read) {
            keys.emplace_back(f[0], f[1]);
        } else if (full == FloatsRead::Read) {
            keys.emplace_back(f[0], f[1], f[2], f[3]);
            linear = false;
        } else if (k.is_object() && k.contains("time") && k.contains("value")) {
            // time and value are required, the tangents default to flat.
            float values[4] = {0, 0, 0, 0};
            const char* names[4] = {"time", "value", "inTangent", "outTangent"};
            bool fits = true;
            for (int n = 0; n < 4; ++n) {
                // A missing tangent keeps the 0 from the initialiser. Time and value were checked
                // before the loop, so they are present here.
                if (!k.contains(names[n])) continue;
                PathScope s(c, names[n]);
                fits = ReadFloat(values[n], k[names[n]], c) && fits;
            }
            if (!fits) return;
            Keyframe kf(values[0], values[1]);
            kf.inTangent = values[2];
            kf.outTangent = values[3];
            keys.push_back(kf);
            linear = false;
        } else {
            c.Error("a key [time, value], [time, value, inTangent, outTangent] or {time, value}", k);
            return;
        }
    }
    if (linear) {
        // Plain [time, value] keys mean straight lines between the keys.
        for (size_t i = 0; i + 1 < keys.size(); ++i) {
            // Each segment's slope goes to both of its ends. Keys [0, 0], [2, 4], [3, 4] give 4 /
            // 2 = 2 for the first segment and 0 for the second, so the middle key arrives with 2
            // and leaves with 0. Two keys at the same time, or out of order, get 0 instead of a
            // division by zero or a negative step.
            float dt = keys[i + 1].time - keys[i].time;
            float slope = dt > 0 ? (keys[i + 1].value - keys[i].value) / dt : 0.0f;
            keys[i].outTangent = slope;
            keys[i + 1].inTangent = slope;
        }
    }
    v.SetKeys(std::move(keys));
}

nlohmann::json FieldTraits<AnimationCurve>::Write(const AnimationCurve& v, WriteContext&) {
    nlohmann::json out = nlohmann::json::array();
    // Always writes the four-number form, even for a curve read from plain pairs. Reading it back
    // takes the explicit tangents, so the slopes are not calculated again.
    for (auto& k : v.keys()) out.push_back({k.time, k.value, k.inTangent, k.outTangent});
    return out;
}

void FieldTraits<Gradient>::Read(Gradient& v, const nlohmann::json& j, ReadContext& c) {
    if (!j.is_object()) return c.Error(TypeName(), j);
    std::vector<GradientColorKey> colors;
    std::vector<GradientAlphaKey> alphas;
    // Members are handled in whatever order they are iterated. The mode is assigned at once, while
    // the keys are gathered and set after the loop. A missing "mode" leaves the current one, but a
    // missing "colors" or "alphas" passes an empty list to SetKeys.
    for (auto& [key, value] : j.items()) {
        PathScope scope(c, key);
        if (key == "colors") {
            if (!value.is_array()) {
                c.Error("a list of [time, r, g, b]", value);
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                PathScope s2(c, i);
                float f[4];
                const FloatsRead r = ReadFloats(value[i], f, 4, c);
                // Only the wrong shape needs a message, as ReadFloats has reported a range error
                // itself. Either way just this key is dropped and the rest are still read.
                if (r == FloatsRead::OtherShape) c.Error("[time, r, g, b]", value[i]);
                if (r != FloatsRead::Read) continue;
                // The file puts the time first, the key struct puts it last: [0.5, 1, 0, 0]
                // becomes red at time 0.5. Alpha is fixed at 1 here because opacity has its own
                // key list.
                colors.push_back({Color(f[1], f[2], f[3], 1.0f), f[0]});
            }
        } else if (key == "alphas") {
            if (!value.is_array()) {
                c.Error("a list of [time, alpha]", value);
                continue;
            }
            for (size_t i = 0; i < value.size(); ++i) {
                PathScope s2(c, i);
                float f[2];
                const FloatsRead r = ReadFloats(value[i], f, 2, c);
                if (r == FloatsRead::OtherShape) c.Error("[time, alpha]", value[i]);
                if (r != FloatsRead::Read) continue;
                alphas.push_back({f[1], f[0]});
            }
        } else if (key == "mode") {
            // Comparing JSON with a string is simply false for other types, so a number or null
            // falls through to the error without a separate type check.
            if (value == "Blend") {
                v.mode = GradientMode::Blend;
            } else if (value == "Fixed") {
                v.mode = GradientMode::Fixed;
            } else {
                c.Error("\"Blend\" or \"Fixed\"", value);
            }
        } else {
            c.Fail("unknown gradient key \"" + key + "\" (expected colors, alphas or mode)");
        }
    }
    v.SetKeys(std::move(colors), std::move(alphas));
}

nlohmann::json FieldTraits<Gradient>::Write(const Gradient& v, WriteContext&) {
    nlohmann::json colors = nlohmann::json::array(), alphas = nlohmann::json::array();
    // The colour's own alpha is left out, matching the [time, r, g, b] form that Read expects.
    for (auto& k : v.colorKeys()) colors.push_back({k.time, k.color.r, k.color.g, k.color.b});
    for (auto& k : v.alphaKeys()) alphas.push_back({k.time, k.alpha});
    return {{"colors", colors}, {"alphas", alphas}, {"mode", v.mode == GradientMode::Fixed ? "Fixed" : "Blend"}};
}

// ---- scene event bindings ----

void FieldTraits<SceneEvent>::Read(SceneEvent& v, const nlohmann::json& j, ReadContext& c) {
    // A value that is not an array leaves the existing bindings alone. Past this point they are
    // replaced, and an entry whose target or operation cannot be resolved is reported and dropped
    // without stopping the others.
    if (!j.is_array()) return c.Error(TypeName(), j);
    v.bindings.clear();
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope scope(c, i);
        const auto& b = j[i];
        if (!b.is_object() || !b.contains("target") || !b.contains("op") || !b["op"].is_string()) {
            c.Error("a binding {\"target\": {\"ref\": id}, \"op\": name, \"arg\": value}", b);
            continue;
        }
        SceneEvent::Binding binding;
        binding.op = b["op"].get<std::string>();
        Object* target = nullptr;
        {
            // Lives only in this block, so errors about the object or component carry the "target"
            // path while later ones about "op" and "arg" do not. A `continue` inside the block
            // also ends the scope.
            PathScope ts(c, "target");
            if (b.contains("component") && b["component"].is_string()) {
                const std::string typeName = b["component"].get<std::string>();
                const TypeInfo* t = TypeRegistry::Get().Find(typeName);
                if (!t) {
                    c.Fail("unknown component type \"" + typeName + "\"");
                    continue;
                }
                GameObject* go = c.ResolveObject(b["target"]);
                if (!go) continue;
                // The first component that is of the named type or derived from it wins.
                // Components of unregistered types have no TypeInfo and are passed over.
                for (auto& comp : go->components())
                    if (TypeRegistry::Get().Of(comp.get()) && TypeRegistry::Get().Of(comp.get())->IsA(*t)) {
                        target = comp.get();
                        break;
                    }
                if (!target) {
                    c.Fail("object \"" + go->name + "\" has no " + typeName + " component");
                    continue;
                }
            } else {
                GameObject* go = c.ResolveObject(b["target"]);
                if (!go) continue;
                target = go;
                // Without a component name, "SetActive" is bound to the GameObject itself. With
                // one, even "SetActive" is looked up on that component.
                if (binding.op != "SetActive") {
                    // Without a component name, the first component that has the operation.
                    target = nullptr;
                    for (auto& comp : go->components()) {
                        const TypeInfo* t = TypeRegistry::Get().Of(comp.get());
                        if (t && t->FindOp(binding.op)) {
                            target = comp.get();
                            break;
                        }
                    }
                    if (!target) {
                        c.Fail("no component on \"" + go->name + "\" has an operation \"" + binding.op + "\"");
                        continue;
                    }
                }
            }
        }
        // Bool is the kind for SetActive, the only operation that can arrive here with a
        // GameObject as target. For a component the operation's registered kind replaces it.
        OpArgKind want = OpArgKind::Bool;
        if (dynamic_cast<GameObject*>(target) == nullptr) {
            const TypeInfo* t = TypeRegistry::Get().Of(target);
            const OpInfo* op = t ? t->FindOp(binding.op) : nullptr;
            // Can fail only when the component was named explicitly; the search by operation above
            // has already checked that its choice has it.
            if (!op) {
                PathScope os(c, "op");
                c.Fail("component " + (t ? t->name : std::string("?")) + " has no operation \"" + binding.op + "\"");
                continue;
            }
            want = op->argKind;
        }
        // The argument may be left out for every kind, and the binding then keeps its default one.
        // The same happens after a bad argument: the error is reported, but the binding is still
        // added below.
        if (b.contains("arg")) {
            PathScope as(c, "arg");
            const auto& a = b["arg"];
            switch (want) {
                case OpArgKind::None: c.Error("no argument (the operation takes none)", a); break;
                case OpArgKind::Bool:
                    if (a.is_boolean()) binding.arg = a.get<bool>(); else c.Error("a boolean", a);
                    break;
                case OpArgKind::Int:
                    // Stricter than an int field: is_number_integer() refuses 4.0, which JsonToInt
                    // alone would accept.
                    if (int i = 0; a.is_number_integer() && JsonToInt(a, i)) binding.arg = i; else c.Error("an integer", a);
                    break;
                case OpArgKind::Float:
                    // No else branch is needed, because ReadFloat reports both a wrong type and a
                    // range error itself.
                    if (float f = 0; ReadFloat(f, a, c)) binding.arg = f;
                    break;
                case OpArgKind::String:
                    if (a.is_string()) binding.arg = a.get<std::string>(); else c.Error("a string", a);
                    break;
                case OpArgKind::Object:
                    // Cast to Object*, the alternative that Write and Copy look for when they
                    // handle references.
                    if (GameObject* go = c.ResolveObject(a)) binding.arg = static_cast<Object*>(go);
                    break;
            }
        }
        binding.target = Ref<Object>(target);
        v.bindings.push_back(std::move(binding));
    }
}

nlohmann::json FieldTraits<SceneEvent>::Write(const SceneEvent& v, WriteContext& c) {
    nlohmann::json out = nlohmann::json::array();
    for (auto& b : v.bindings) {
        nlohmann::json e;
        Object* t = b.target.get();
        // A component is saved as its owning GameObject plus its type name, the pair that Read
        // resolves. If the type is not registered the name is omitted, and Read would then choose
        // a component by operation.
        if (auto* comp = dynamic_cast<Component*>(t)) {
            e["target"] = c.RefToJson(comp->gameObject());
            if (const TypeInfo* info = TypeRegistry::Get().Of(comp)) e["component"] = info->name;
        } else {
            e["target"] = c.RefToJson(t);
        }
        e["op"] = b.op;
        std::visit(
            [&](auto&& a) {
                using A = std::decay_t<decltype(a)>;
                // An empty argument writes no "arg" key at all, since Read would take a null there
                // as a wrong value for most kinds.
                if constexpr (std::is_same_v<A, std::monostate>) {
                } else if constexpr (std::is_same_v<A, Object*>) {
                    e["arg"] = c.RefToJson(a);
                } else {
                    e["arg"] = a;
                }
            },
            b.arg);
        out.push_back(std::move(e));
    }
    return out;
}

// Copies each binding and then passes its two possible object references, the target and an
// Object* argument, through Remap; other arguments are copied as they are. `d` and `s` must be
// different objects, because `d` is cleared before `s` is read.
void FieldTraits<SceneEvent>::Copy(SceneEvent& d, const SceneEvent& s, const CloneContext& c) {
    d.bindings.clear();
    for (auto& b : s.bindings) {
        SceneEvent::Binding nb = b;
        nb.target = Ref<Object>(c.Remap(b.target.get()));
        if (auto* o = std::get_if<Object*>(&b.arg)) nb.arg = c.Remap(*o);
        d.bindings.push_back(std::move(nb));
    }
}

}  // namespace engine
