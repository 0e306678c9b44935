#include "engine/scene/internal/JsonFile.h"

#include <fstream>
#include <sstream>

namespace engine {

std::optional<nlohmann::json> ParseJsonText(const std::string& text, const std::string& displayName, ContentErrors& errors) {
    try {
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        // Turn the byte offset into a line and column a designer can find.
        size_t offset = e.byte == 0 ? 0 : std::min<size_t>(e.byte - 1, text.size());
        int line = 1, column = 1;
        for (size_t i = 0; i < offset; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        std::string what = e.what();
        auto pos = what.find("parse error");
        if (pos != std::string::npos) what = what.substr(pos);
        errors.push_back({displayName, line, column, "", "syntax error: " + what});
        return std::nullopt;
    }
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& fullPath, const std::string& displayName, ContentErrors& errors) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) {
        errors.push_back({displayName, 0, 0, "", "cannot open the file"});
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return ParseJsonText(ss.str(), displayName, errors);
}

}  // namespace engine
