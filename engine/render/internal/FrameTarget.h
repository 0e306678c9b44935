#pragma once
#include <epoxy/gl.h>

#include "engine/render/Picture.h"
#include "engine/device/ViewMapping.h"

namespace engine::gl {

// A framebuffer with colour and depth renderbuffers in the formats frames are drawn in (RGBA8, depth
// 24 with stencil 8), `samples` per pixel (0: one). Buffers of the same size and samples copy into
// each other sample for sample.
struct SampledBuffers {
    GLuint fbo = 0, color = 0, depth = 0;
    void Make(int width, int height, int samples);  // releases what it held first
    void Release();
};

// Where a frame is drawn: a colour and depth framebuffer at the game's screen size, multisampled
// when asked, resolved into a plain texture that the window shows and screenshots read.
class FrameTarget {
public:
    explicit FrameTarget(int samples = 0) : samples_(samples) {}
    ~FrameTarget();
    FrameTarget(const FrameTarget&) = delete;
    FrameTarget& operator=(const FrameTarget&) = delete;

    void SetSamples(int samples);         // from the next Resize on
    void Resize(int width, int height);  // no-op when unchanged
    void BindForDrawing();                // the multisampled buffer when there is one
    void Resolve();                       // into the plain buffer
    Picture Read();                         // the resolved pixels, rows bottom-up

    // Draws the resolved frame into the window's framebuffer at `view`, moved by `shake` pixels,
    // with black bars around.
    void Present(int drawableWidth, int drawableHeight, const PixelRect& view, float shakeX, float shakeY);

    int width() const { return width_; }
    int height() const { return height_; }
    int samples() const { return samples_; }

private:
    void Release();
    int samples_;
    int width_ = 0, height_ = 0;
    SampledBuffers ms_;
    GLuint fbo_ = 0, color_ = 0, depth_ = 0;
};

}  // namespace engine::gl
