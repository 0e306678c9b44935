#pragma once
#include <string>
#include <type_traits>

#include <nlohmann/json.hpp>

#include "engine/core/reflection/FieldTraits.h"

namespace engine {

// A settings struct written in files as an object of its members ({"rateOverTime": 10,
// "bursts": [...]}) lists its members once, and that list reads, writes and copies it:
//
//   struct Burst {
//       float time = 0; int count = 10;
//       static constexpr const char* kName = "burst";       // for messages: "unknown key ... of burst"
//       template <class V> static void Fields(V&& v) { v("time", &Burst::time); v("count", &Burst::count); }
//   };
//
// Keys left out keep their defaults; unknown keys are content errors; "comment" is skipped.
// Instantiate copies the whole struct (members not in files too, such as measured state) and
// then each listed member by its own rule, so references are remapped to the copies.
// A name that is a plural ("kill settings") sets `static constexpr bool kPlural = true`.
namespace detail {
template <class M>
struct MemberOf;
template <class S, class F>
struct MemberOf<F S::*> {
    using type = F;
};
}  // namespace detail

template <class S>
concept DescribedStruct = requires {
    { S::kName } -> std::convertible_to<const char*>;
    S::Fields([](const char*, auto) {});
};

template <class S>
struct StructFieldTraits {
    static std::string TypeName() { return Article() + S::kName + " {" + KeyList() + "}"; }

    static void Read(S& v, const nlohmann::json& j, ReadContext& c) {
        if (!j.is_object()) return c.Error(TypeName(), j);
        // Named references, not a structured binding: clang 14 will not capture one in the lambda.
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            const nlohmann::json& value = it.value();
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
        d = s;
        S::Fields([&](const char*, auto member) {
            using F = typename detail::MemberOf<decltype(member)>::type;
            FieldTraits<F>::Copy(d.*member, s.*member, c);
        });
    }

    static nlohmann::json Schema() {
        nlohmann::json props = {{"comment", nlohmann::json::object()}};
        S::Fields([&](const char* name, auto member) {
            using F = typename detail::MemberOf<decltype(member)>::type;
            props[name] = SchemaOf<F>();
        });
        return {{"type", "object"}, {"description", TypeName()}, {"properties", props}, {"additionalProperties", false}};
    }

    static std::string KeyList() {
        std::string keys;
        S::Fields([&](const char* name, auto) { keys += (keys.empty() ? "" : ", ") + std::string(name); });
        return keys;
    }

private:
    static std::string Article() {
        if constexpr (requires { S::kPlural; }) {
            if (S::kPlural) return "";
        }
        const char first = S::kName[0];
        return std::string(first == 'a' || first == 'e' || first == 'i' || first == 'o' || first == 'u' ? "an " : "a ");
    }
};

// Every described struct is a field type of its own.
template <DescribedStruct S>
struct FieldTraits<S, void> : StructFieldTraits<S> {};

}  // namespace engine
