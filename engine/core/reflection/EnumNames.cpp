/*
 * Cuts a comma-separated list into names without copying characters, trimming spaces and newlines
 * at both ends of each.
 */
#include "engine/core/reflection/EnumNames.h"

namespace engine::detail {

std::vector<std::string_view> SplitEnumNames(std::string_view list) {
    std::vector<std::string_view> out;
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string_view::npos) comma = list.size();
        std::string_view item = list.substr(start, comma - start);
        while (!item.empty() && (item.front() == ' ' || item.front() == '\n')) item.remove_prefix(1);
        while (!item.empty() && (item.back() == ' ' || item.back() == '\n')) item.remove_suffix(1);
        // Empty items are dropped, so a trailing comma adds no name: "a, b," gives two.
        if (!item.empty()) out.push_back(item);
        start = comma + 1;
    }
    return out;
}

}  // namespace engine::detail
