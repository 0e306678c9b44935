/*
 * Reads single pixels from a picture and converts whole pictures to and from PNG files through
 * stb. Rows are flipped on both ways, so a picture written and read again keeps its orientation in
 * memory.
 */
#include "engine/render/Picture.h"

#include <stb_image.h>
#include <stb_image_write.h>

namespace engine::gl {

Color Picture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return Color::clear;
    const uint8_t* p = Pixel(x, y);
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

bool WritePng(const Picture& image, const std::string& path, std::string& error) {
    // The buffer must hold exactly four bytes per pixel, 2,073,600 for 540 by 960, since stb reads
    // that many without knowing the vector's size.
    if (image.empty() || image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4) {
        error = "no picture to write";
        return false;
    }
    // The flip is a setting shared by all stb writes, so it is switched off again right after the
    // call, before success is examined.
    stbi_flip_vertically_on_write(1);
    const int ok = stbi_write_png(path.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4);
    stbi_flip_vertically_on_write(0);
    if (!ok) {
        error = "could not write " + path;
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, Picture& out, std::string& error) {
    int w = 0, h = 0, n = 0;
    stbi_set_flip_vertically_on_load(1);
    // Asking for 4 channels yields RGBA whatever the file holds; n only receives the file's own
    // channel count. On failure `out` is left untouched.
    unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
    stbi_set_flip_vertically_on_load(0);
    if (!data) {
        error = path + ": " + (stbi_failure_reason() ? stbi_failure_reason() : "unreadable image");
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return true;
}

}  // namespace engine::gl
