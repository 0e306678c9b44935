/*
 * Turns content errors into printable text, such as "a.json:3:7: msg" for a syntax error or
 * "a.json: /objects/2: warning: msg" for a warning with a path.
 */
#include "engine/scene/ContentError.h"

namespace engine {

std::string ContentError::ToString() const {
    std::string out = file;
    if (line > 0) out += ":" + std::to_string(line) + ":" + std::to_string(column);
    if (!path.empty()) out += ": " + path;
    out += warning ? ": warning: " : ": ";
    out += message;
    return out;
}

std::string FormatErrors(const ContentErrors& errors) {
    std::string out;
    for (auto& e : errors) out += e.ToString() + "\n";
    return out;
}

}  // namespace engine
