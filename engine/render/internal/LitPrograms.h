#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/internal/GlProgram.h"

namespace engine::gl {

// What a lit mesh draw needs of its shader.
struct LitFeatures {
    bool lit = true;        // the sun and the ambient (else the colour as authored)
    bool shadows = false;   // the sun's shadow map
    bool points = false;    // point lights
    bool progress = false;  // the travelling glow
    bool specular = true;   // the sun's highlight
    // Shadows, point lights and the highlight only count on a lit surface.
    int Key() const {
        return (lit ? 1 | (shadows ? 2 : 0) | (points ? 4 : 0) | (specular ? 16 : 0) : 0) | (progress ? 8 : 0);
    }
};

// The lit mesh shader compiled once per set of features, on first use. A software rasteriser runs
// every line of a shader for every pixel, branches on uniforms included, so a wall that needs no
// glow or point lights should not pay for them.
class LitPrograms {
public:
    // Builds the shader with every feature on, so a fault in its text shows at start.
    bool Init(std::string& error);
    // Null (with the message in `error`) when it does not build.
    GlProgram* Get(const LitFeatures& f, std::string& error);

    // Each program takes the frame's shared uniforms once per frame: true when this one still
    // needs them this frame (and from then on false).
    bool NeedsFrame(const LitFeatures& f, uint64_t frame);

private:
    std::array<std::unique_ptr<GlProgram>, 32> programs_;
    std::array<uint64_t, 32> servedFrame_{};
};

}  // namespace engine::gl
