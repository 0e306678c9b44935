#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/scene/ContentError.h"

namespace engine {

// Reads and parses a JSON file; a syntax error is reported with line and column.
std::optional<nlohmann::json> ReadJsonFile(const std::string& fullPath, const std::string& displayName, ContentErrors& errors);
std::optional<nlohmann::json> ParseJsonText(const std::string& text, const std::string& displayName, ContentErrors& errors);

}  // namespace engine
