#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentError.h"

namespace engine {

// Deeper than any content file needs (the shipped ones stay under 12) and shallow enough that
// nothing which walks a document recursively can run out of stack.
inline constexpr int kMaxJsonNesting = 128;

// Reads and parses a JSON file. Every fault of the text (syntax, a number out of range, nesting
// past the limit) is reported with line and column.
std::optional<nlohmann::json> ReadJsonFile(const std::string& fullPath, const std::string& displayName, ContentErrors& errors);
std::optional<nlohmann::json> ParseJsonText(const std::string& text, const std::string& displayName, ContentErrors& errors);

}  // namespace engine
