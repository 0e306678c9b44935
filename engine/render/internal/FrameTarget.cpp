/*
 * Owns the off-screen buffers a frame is drawn into and moves the result to the window or to
 * memory. Drawing goes to the multisampled buffers when they exist, otherwise directly to the
 * framebuffer with the colour texture. The order is to set samples, resize, bind, draw, resolve,
 * and then read or present, because the last two look only at the single-sampled framebuffer.
 * Every call here needs a current GL context, the destructor included.
 */
#include "engine/render/internal/FrameTarget.h"

#include <algorithm>

namespace engine::gl {

void SampledBuffers::Make(int width, int height, int samples) {
    // Frees any earlier buffers first, so remaking at a new size does not leak them.
    Release();
    glGenRenderbuffers(1, &color);
    glBindRenderbuffer(GL_RENDERBUFFER, color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    // Depth must use the same sample count as colour, or the framebuffer is incomplete.
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
}

void SampledBuffers::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (depth) glDeleteRenderbuffers(1, &depth);
    // Zero means no object, which makes a second Release harmless.
    fbo = color = depth = 0;
}

FrameTarget::~FrameTarget() { Release(); }

void FrameTarget::Release() {
    ms_.Release();
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteTextures(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
}

void FrameTarget::SetSamples(int samples) {
    if (samples == samples_) return;
    samples_ = samples;
    // Resize raises its arguments to at least 1, so a stored size of 0 can never match and forces
    // the rebuild.
    width_ = height_ = 0;  // reallocate on the next Resize
}

void FrameTarget::Resize(int w, int h) {
    // A minimised window may report a size of 0; the buffers stay at least one pixel each way.
    w = std::max(1, w);
    h = std::max(1, h);
    if (w == width_ && h == height_ && fbo_) return;
    Release();
    width_ = w;
    height_ = h;

    glGenTextures(1, &color_);
    glBindTexture(GL_TEXTURE_2D, color_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glGenFramebuffers(1, &fbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);

    if (samples_ > 1) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // The request is capped at the driver's limit: 8 samples with a limit of 4 gives 4. If 1
        // or less remains, no multisampled buffers are made.
        const int s = std::min(samples_, static_cast<int>(maxSamples));
        if (s > 1) ms_.Make(w, h, s);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FrameTarget::BindForDrawing() {
    glBindFramebuffer(GL_FRAMEBUFFER, ms_.fbo ? ms_.fbo : fbo_);
    glViewport(0, 0, width_, height_);
}

// Averages the samples into the colour texture. Only colour is copied, so depth in the
// single-sampled framebuffer is not updated.
void FrameTarget::Resolve() {
    if (!ms_.fbo) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, ms_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

Picture FrameTarget::Read() {
    Picture img;
    img.width = width_;
    img.height = height_;
    // Four bytes per pixel, so 540 by 960 needs 2,073,600 bytes. The size is widened before
    // multiplying, to avoid int overflow.
    img.rgba.resize(static_cast<size_t>(width_) * height_ * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // GL returns rows from the bottom up, so the first row of the picture is the lowest.
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return img;
}

void FrameTarget::Present(int dw, int dh, const PixelRect& view, float shakeX, float shakeY) {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glViewport(0, 0, dw, dh);
    // A scissor left on by earlier drawing would clip both the clear and the blit.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    // The cast drops fractions, so the shake moves the picture by whole pixels and one below a
    // pixel has no effect.
    const int x = view.x + static_cast<int>(shakeX), y = view.y + static_cast<int>(shakeY);
    // Stretches the frame to the view rectangle; what lies outside keeps the black from the clear.
    glBlitFramebuffer(0, 0, width_, height_, x, y, x + view.width, y + view.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace engine::gl
