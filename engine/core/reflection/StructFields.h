#pragma once
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/reflection/FieldTraits.h"

namespace engine {

// FieldTraits for a plain settings struct written in files as an object of its members
// ({"rateOverTime": 10, "bursts": [...]}). Keys left out keep their defaults; unknown keys are
// content errors. The struct lists its members once:
//
//   struct Burst {
//       float time = 0; int count = 10;
//       static constexpr const char* kName = "burst";
//       template <class V> static void Fields(V&& v) { v("time", &Burst::time); v("count", &Burst::count); }
//   };
//   template <> struct engine::FieldTraits<Burst> : engine::StructFieldTraits<Burst> {};
namespace detail {
template <class M>
struct MemberOf;
template <class S, class F>
struct MemberOf<F S::*> {
    using type = F;
};
}  // namespace detail

template <class S>
struct StructFieldTraits {
    static std::string TypeName() { return std::string("a ") + S::kName + " {" + KeyList() + "}"; }

    static void Read(S& v, const nlohmann::json& j, ReadContext& c) {
        if (!j.is_object()) return c.Error(TypeName(), j);
        for (auto& item : j.items()) {
            // Named references, not a structured binding: a lambda may not capture one in C++20.
            const std::string& key = item.key();
            const nlohmann::json& value = item.value();
            if (key == "comment") continue;
            PathScope scope(c, key);
            bool found = false;
            S::Fields([&](const char* name, auto member) {
                using F = typename detail::MemberOf<decltype(member)>::type;
                if (found || key != name) return;
                found = true;
                FieldTraits<F>::Read(v.*member, value, c);
            });
            if (!found) c.Fail("unknown key \"" + key + "\" of " + S::kName + " (expected one of " + KeyList() + ")");
        }
    }

    static nlohmann::json Write(const S& v, WriteContext& w) {
        nlohmann::json out = nlohmann::json::object();
        S::Fields([&](const char* name, auto member) {
            using F = typename detail::MemberOf<decltype(member)>::type;
            out[name] = FieldTraits<F>::Write(v.*member, w);
        });
        return out;
    }

    static void Copy(S& d, const S& s, const CloneContext& c) {
        S::Fields([&](const char*, auto member) {
            using F = typename detail::MemberOf<decltype(member)>::type;
            FieldTraits<F>::Copy(d.*member, s.*member, c);
        });
    }

private:
    static std::string KeyList() {
        std::string keys;
        S::Fields([&](const char* name, auto) { keys += (keys.empty() ? "" : ", ") + std::string(name); });
        return keys;
    }
};

}  // namespace engine
