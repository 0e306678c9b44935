#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/math/Color.h"

namespace engine::gl {

// 8-bit RGBA pixels with rows bottom-up, the way GL reads them back and the way engine screen
// points count (origin bottom-left), so At(screenX, screenY) needs no flip.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    bool empty() const { return width <= 0 || height <= 0; }
    // Transparent black outside the image.
    Color At(int x, int y) const;
    const uint8_t* Pixel(int x, int y) const { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
};

// PNG files store rows top-down; both flip.
bool WritePng(const Picture& image, const std::string& path, std::string& error);
bool ReadPng(const std::string& path, Picture& out, std::string& error);

}  // namespace engine::gl
