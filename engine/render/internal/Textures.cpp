/*
 * Makes textures by name, painted in code or read from PNG files, and keeps each uploaded one for
 * later draws. Get looks in the cache first; on a miss it paints the pattern on the CPU or reads
 * the file, uploads the result with mipmaps and stores it with its width to height ratio, which
 * Aspect reads without loading anything. Names that can't be resolved share one white texel, held
 * apart from the cache. Calls that upload or delete need the GL context current.
 */
#include "engine/render/internal/Textures.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace engine::gl {

const std::vector<std::string>& ProceduralTextureNames() {
    static const std::vector<std::string> names = {"White", "Checker", "Noise", "Gradient", "Stripes", "Grid", "Circle", "Soft", "Bricks", "Windows"};
    return names;
}

namespace {

// Scrambles a lattice point into a repeatable value from 0 to 1, both ends included. The
// arithmetic is unsigned so that overflow wraps instead of being undefined.
float Hash(int x, int y) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

// Tileable value noise: lattice coordinates wrap at `period`.
float ValueNoise(float x, float y, int period) {
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    // The double modulo keeps negative indices in range: with period 8, -1 becomes 7 and 8 becomes
    // 0, so opposite edges read the same lattice values.
    auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period); };
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

}  // namespace

std::optional<Picture> ProceduralTexture(std::string_view name, int n) {
    const auto& names = ProceduralTextureNames();
    // A new pattern needs its name in the list as well as a branch below; a listed name without a
    // branch, such as White, comes out plain white and opaque.
    if (std::find(names.begin(), names.end(), name) == names.end()) return std::nullopt;
    Picture img;
    img.width = img.height = n;
    img.rgba.resize(static_cast<size_t>(n) * n * 4);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            // Sampling at texel centres keeps u and v between 0 and 1, so the row and column
            // numbers below stay in range.
            const float u = (x + 0.5f) / n, v = (y + 0.5f) / n;
            float lum = 1.0f, alpha = 1.0f;
            if (name == "Checker") {
                lum = ((x * 8 / n) + (y * 8 / n)) % 2 ? 0.72f : 1.0f;
            } else if (name == "Noise") {
                float f = 0, amp = 0.5f;
                // Each octave's period equals its frequency (8, 16, 32, 64), so all four tile. The
                // weights add up to 0.9375, and dividing by that keeps lum between 0.62 and 1.
                for (int o = 0, period = 8; o < 4; ++o, period *= 2, amp *= 0.5f) f += amp * ValueNoise(u * period, v * period, period);
                lum = 0.62f + 0.38f * f / 0.9375f;
            } else if (name == "Gradient") {
                lum = 0.45f + 0.55f * v;
            } else if (name == "Stripes") {
                // One texture width spans eight bands, an even number, so the diagonal stripes
                // line up when repeated.
                lum = static_cast<int>(std::floor((u + v) * 8.0f)) % 2 ? 0.75f : 1.0f;
            } else if (name == "Grid") {
                const float gx = std::fmod(u * 8.0f, 1.0f), gy = std::fmod(v * 8.0f, 1.0f);
                lum = (gx < 0.06f || gy < 0.06f) ? 0.6f : 1.0f;
            } else if (name == "Bricks") {
                // Eight courses of two bricks, every other course half a brick along; each brick its own
                // shade. A face twice as tall as it is wide shows bricks twice as long as they are high.
                const int row = static_cast<int>(v * 8.0f);
                const float along = u * 2.0f + (row % 2 ? 0.5f : 0.0f);
                const float bx = std::fmod(along, 1.0f), by = std::fmod(v * 8.0f, 1.0f);
                const bool mortar = bx < 0.03f || by < 0.1f;
                // In shifted rows along runs up to 2.5; modulo 2 turns brick 2 back into brick 0,
                // so the halves at both edges share one shade when tiled.
                lum = mortar ? 0.55f : 0.82f + 0.18f * Hash(static_cast<int>(along) % 2, row);
            } else if (name == "Windows") {
                // A facade of four columns by eight floors of windows, a few of them lit.
                const int col = static_cast<int>(u * 4.0f), row = static_cast<int>(v * 8.0f);
                const float wx = std::fmod(u * 4.0f, 1.0f), wy = std::fmod(v * 8.0f, 1.0f);
                const bool pane = wx > 0.22f && wx < 0.78f && wy > 0.25f && wy < 0.8f;
                lum = !pane ? 0.9f : Hash(col, row) > 0.8f ? 1.0f : 0.62f;
            } else if (name == "Circle" || name == "Soft") {
                const float d = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f)) * 2.0f;
                // d is 0 at the centre and 1 at the middle of each edge. Circle stays opaque up to
                // d = 5/6, then ramps down for a smooth rim: at d = 0.9 alpha is 0.6.
                alpha = name == "Circle" ? std::clamp((1.0f - d) * 6.0f, 0.0f, 1.0f) : std::pow(std::clamp(1.0f - d, 0.0f, 1.0f), 1.6f);
            }
            uint8_t* p = &img.rgba[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = p[1] = p[2] = static_cast<uint8_t>(std::lround(std::clamp(lum, 0.0f, 1.0f) * 255));
            p[3] = static_cast<uint8_t>(std::lround(alpha * 255));
        }
    }
    return img;
}

TextureLibrary::~TextureLibrary() {
    for (auto& [name, t] : textures_) glDeleteTextures(1, &t);
    if (white_) glDeleteTextures(1, &white_);
}

GLuint TextureLibrary::Upload(const Picture& image, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    // The minifying filter below reads mipmaps; without them the texture would be incomplete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return t;
}

GLuint TextureLibrary::white() {
    if (!white_) {
        Picture w;
        w.width = w.height = 1;
        w.rgba = {255, 255, 255, 255};
        white_ = Upload(w, true);
    }
    return white_;
}

GLuint TextureLibrary::Get(std::string_view name, const std::string& assetsRoot, const std::string& user) {
    if (name.empty()) return white();
    // Files belong to one assets folder; the built-in patterns are the same everywhere.
    const bool builtIn = ProceduralTexture(name, 1).has_value();
    const std::string key = builtIn ? std::string(name) : assetsRoot + "|" + std::string(name);
    if (auto it = textures_.find(key); it != textures_.end()) return it->second;
    GLuint t = 0;
    if (auto img = builtIn ? ProceduralTexture(name) : std::nullopt) {
        // Discs and glows must not bleed across their edges; patterns tile.
        t = Upload(*img, !(name == "Circle" || name == "Soft"));
        aspects_[key] = 1.0f;
    } else {
        std::string why = "no such texture";
        if (!assetsRoot.empty()) {
            const std::filesystem::path file = std::filesystem::path(assetsRoot) / "Textures" / (std::string(name) + ".png");
            Picture png;
            std::string error;
            if (std::filesystem::exists(file) && ReadPng(file.string(), png, error)) {
                t = Upload(png, true);
                aspects_[key] = static_cast<float>(png.width) / static_cast<float>(std::max(1, png.height));
            } else if (std::filesystem::exists(file)) {
                why = error;
            }
        }
        if (!t) {
            t = white();
            // One warning per key, however many draws ask. The failed name stays uncached, so each
            // later call looks for the file again.
            if (reported_.insert(key).second && warn) {
                std::string known;
                for (auto& n : ProceduralTextureNames()) known += (known.empty() ? "" : ", ") + n;
                warn(user + ": unknown texture \"" + std::string(name) + "\" (" + why + "; built in: " + known +
                     ", or a Textures/<name>.png file); drawn plain");
            }
            return t;  // not cached under the name, so the white texture is never deleted twice
        }
    }
    textures_[key] = t;
    return t;
}

float TextureLibrary::Aspect(std::string_view name, const std::string& assetsRoot) const {
    // Built-in patterns are stored under their bare name, so they miss here and get the same 1. A
    // file counts only after Get has loaded it: 512 by 256 gives 2.
    auto it = aspects_.find(assetsRoot + "|" + std::string(name));
    return it == aspects_.end() ? 1.0f : it->second;
}

}  // namespace engine::gl
