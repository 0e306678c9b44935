#pragma once
#include <epoxy/gl.h>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/render/Picture.h"

namespace engine::gl {

// The textures a material or sprite can name. Built-in procedural ones: "White", "Checker",
// "Noise", "Gradient" (dark at the bottom, light at the top), "Stripes", "Grid", "Circle" (a disc
// with a soft rim, the default particle), "Soft" (a radial glow), "Bricks" (eight courses of two)
// and "Windows" (a facade of four columns by eight floors of windows). Any other name is looked up
// as Textures/<name>.png in the assets folder.
const std::vector<std::string>& ProceduralTextureNames();
// The pixels of a procedural texture, square, rows bottom-up; nothing for another name.
std::optional<Picture> ProceduralTexture(std::string_view name, int size = 128);

// GL textures by name, made on first use. Unknown names draw white and are reported once
// (through `warn`, with the name of whatever asked for them).
class TextureLibrary {
public:
    TextureLibrary() = default;
    ~TextureLibrary();
    TextureLibrary(const TextureLibrary&) = delete;
    TextureLibrary& operator=(const TextureLibrary&) = delete;

    // `assetsRoot` is where Textures/<name>.png files are looked for; empty: nowhere.
    GLuint Get(std::string_view name, const std::string& assetsRoot, const std::string& user);
    GLuint white();
    // Width / height of a texture file once loaded (1 for the built-in ones).
    float Aspect(std::string_view name, const std::string& assetsRoot) const;

    std::function<void(const std::string&)> warn;

private:
    GLuint Upload(const Picture& image, bool repeat);
    std::unordered_map<std::string, GLuint> textures_;
    std::unordered_map<std::string, float> aspects_;
    std::set<std::string> reported_;
    GLuint white_ = 0;
};

}  // namespace engine::gl
