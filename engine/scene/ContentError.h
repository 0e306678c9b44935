#pragma once
#include <string>
#include <vector>

namespace engine {

// A fault in a scene, template or settings file: where it is and what is wrong.
struct ContentError {
    std::string file;     // as given to the reader, relative to the assets folder when possible
    int line = 0;         // syntax errors only
    int column = 0;
    std::string path;     // JSON path ("/objects/2/components/0/speed") for content errors
    std::string message;  // "expected a number, found the string \"fast\""
    bool warning = false;  // reported by the check; a load accepts it


    std::string ToString() const;
};

using ContentErrors = std::vector<ContentError>;

std::string FormatErrors(const ContentErrors& errors);

}  // namespace engine
