/*
 * Gives an enumeration a table of name and value pairs through a macro that specialises EnumNames
 * for it. The macro uses its arguments twice, as values and as text; SplitEnumNames cuts the text
 * in the same order, so index i pairs a name with its value. The table is built on the first
 * entries() call and holds only the enumerators listed, which must be plain names.
 */
#pragma once
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// Names of an enumeration as scene files spell them. Specialise with ENGINE_ENUM_NAMES.
template <class E>
struct EnumNames;

namespace detail {
// The results are views into list, so its characters must outlive them; the macro passes a string
// literal, which lasts for the whole program.
std::vector<std::string_view> SplitEnumNames(std::string_view list);
}

}  // namespace engine

// ENGINE_ENUM_NAMES(GameState, won, lost, planning, execute) at namespace scope, after the enum.
#define ENGINE_ENUM_NAMES(E, ...)                                                              \
    template <>                                                                                \
    struct engine::EnumNames<E> {                                                              \
        static const std::vector<std::pair<std::string_view, E>>& entries() {                  \
            static const auto table = [] {                                                     \
                using enum E;                                                                  \
                const E values[] = {__VA_ARGS__};                                              \
                auto names = engine::detail::SplitEnumNames(#__VA_ARGS__);                     \
                std::vector<std::pair<std::string_view, E>> t;                                 \
                for (size_t i = 0; i < names.size(); ++i) t.emplace_back(names[i], values[i]); \
                return t;                                                                      \
            }();                                                                               \
            return table;                                                                      \
        }                                                                                      \
        static const char* typeName() { return #E; }                                           \
    }
