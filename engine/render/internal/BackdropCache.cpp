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
    buffers_.Release();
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
        buffers_.Make(width_, height_, samples_);  // the frame's own formats: the copy is sample for sample
    }
    glBindFramebuffer(GL_FRAMEBUFFER, buffers_.fbo);
    glViewport(0, 0, width_, height_);
}

void BackdropCache::CopyInto(GLuint target) const {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, buffers_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target);
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace engine::gl
