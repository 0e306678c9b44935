/*
 * Converts rigidbody constraint flags between their bit set and JSON. One ordered name table
 * serves the schema, reading and writing, so an entry added there reaches all three. Reading takes
 * an integer, one name or a list of names, and assigns the target only once the whole input has
 * passed. Writing produces a list of names.
 */
#include "engine/physics/internal/PhysicsFields.h"

namespace engine {

namespace {
constexpr int kAllFlags = static_cast<int>(RigidbodyConstraints::FreezeAll);

bool FlagByName(const std::string& name, int& out) {
    // Matched here because the table has no zero entry: in Write, zero bits would match any value
    // and be listed every time.
    if (name == "None") {
        out = 0;
        return true;
    }
    for (auto& [n, f] : ConstraintFlagNames())
        if (n == name) {
            out = static_cast<int>(f);
            return true;
        }
    return false;
}
}  // namespace

const std::vector<std::pair<std::string, RigidbodyConstraints>>& ConstraintFlagNames() {
    using C = RigidbodyConstraints;
    static const std::vector<std::pair<std::string, C>> names = {
        {"FreezeAll", C::FreezeAll},           {"FreezePosition", C::FreezePosition},   {"FreezeRotation", C::FreezeRotation},
        {"FreezePositionX", C::FreezePositionX}, {"FreezePositionY", C::FreezePositionY}, {"FreezePositionZ", C::FreezePositionZ},
        {"FreezeRotationX", C::FreezeRotationX}, {"FreezeRotationY", C::FreezeRotationY}, {"FreezeRotationZ", C::FreezeRotationZ},
    };
    return names;
}

std::string FieldTraits<RigidbodyConstraints>::TypeName() {
    return "constraints: a list of flag names (\"FreezePositionX\" ... \"FreezeRotationZ\", \"FreezePosition\", "
           "\"FreezeRotation\", \"FreezeAll\") or an integer";
}

nlohmann::json FieldTraits<RigidbodyConstraints>::Schema() {
    nlohmann::json names = nlohmann::json::array();
    for (auto& [name, flag] : ConstraintFlagNames()) names.push_back(name);
    nlohmann::json one = {{"enum", names}};
    nlohmann::json choices = nlohmann::json::array({{{"type", "integer"}, {"minimum", 0}}, one, {{"type", "array"}, {"items", one}}});
    return {{"oneOf", choices}};
}

void FieldTraits<RigidbodyConstraints>::Read(RigidbodyConstraints& v, const nlohmann::json& j, ReadContext& c) {
    if (j.is_number_integer()) {
        int bits = 0;
        // Bits outside FreezeAll are refused, so an integer can't bring in flags that Write has no
        // name for.
        if (!JsonToInt(j, bits) || bits < 0 || (bits & ~kAllFlags) != 0) return c.Error(TypeName(), j);
        v = static_cast<RigidbodyConstraints>(bits);
        return;
    }
    if (j.is_string()) {
        int bits = 0;
        if (!FlagByName(j.get<std::string>(), bits)) return c.Error(TypeName(), j);
        v = static_cast<RigidbodyConstraints>(bits);
        return;
    }
    if (!j.is_array()) return c.Error(TypeName(), j);
    int bits = 0;
    bool ok = true;
    for (size_t i = 0; i < j.size(); ++i) {
        PathScope s(c, i);
        int one = 0;
        if (!j[i].is_string() || !FlagByName(j[i].get<std::string>(), one)) {
            c.Error("a constraint flag name", j[i]);
            // Keep going so each bad entry gets its own error; v then stays as it was.
            ok = false;
            continue;
        }
        // Repeated or overlapping names are harmless, and an empty list gives no constraints.
        bits |= one;
    }
    if (ok) v = static_cast<RigidbodyConstraints>(bits);
}

nlohmann::json FieldTraits<RigidbodyConstraints>::Write(const RigidbodyConstraints& v, WriteContext&) {
    int left = static_cast<int>(v);
    nlohmann::json out = nlohmann::json::array();
    for (auto& [n, f] : ConstraintFlagNames()) {
        int bits = static_cast<int>(f);
        // Needs all of an entry's bits, then removes them so its parts aren't listed again: X
        // position plus all three rotations gives FreezeRotation, FreezePositionX.
        if ((left & bits) == bits) {
            out.push_back(n);
            left &= ~bits;
        }
    }
    return out;
}

}  // namespace engine
