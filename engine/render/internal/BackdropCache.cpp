#include "engine/render/internal/BackdropCache.h"

namespace engine::gl {

bool StillDrawKey::operator==(const StillDrawKey& o) const {
    return mesh == o.mesh && revision == o.revision && model == o.model && color == o.color && emission == o.emission &&
           alpha == o.alpha && tiling == o.tiling && texture == o.texture;
}

bool BackdropKey::operator==(const BackdropKey& o) const {
    return viewProj == o.viewProj && width == o.width && height == o.height && samples == o.samples && clearFlags == o.clearFlags &&
           background == o.background && draws == o.draws;
}

BackdropCache::~BackdropCache() { Release(); }

void BackdropCache::Release() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    if (depth_) glDeleteRenderbuffers(1, &depth_);
    fbo_ = color_ = depth_ = 0;
    width_ = height_ = 0;
    samples_ = -1;
    valid_ = false;
}

void BackdropCache::Clear() { valid_ = false; }

void BackdropCache::BeginStoring(const BackdropKey& key) {
    ++rebuilds_;
    valid_ = false;
    key_ = key;
    if (key.width != width_ || key.height != height_ || key.samples != samples_) {
        Release();
        width_ = key.width;
        height_ = key.height;
        samples_ = key.samples;
        // The frame's own formats, so the copy is sample for sample.
        glGenRenderbuffers(1, &color_);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_RGBA8, width_, height_);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples_, GL_DEPTH24_STENCIL8, width_, height_);
        glGenFramebuffers(1, &fbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glViewport(0, 0, width_, height_);
}

void BackdropCache::CopyInto(GLuint target) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace engine::gl
