/*
 * Keeps a multisampled picture of the draws that do not change between frames, and the keys that
 * tell whether it still holds. A caller asks whether the stored key matches; if not, it begins
 * storing, draws, and marks the result stored, after which the picture can be copied into a frame.
 * A separate set of draw keys answers whether a given draw was present before, by position first
 * and by hash otherwise.
 */
#include "engine/render/internal/BackdropCache.h"

#include <algorithm>

namespace engine::gl {

bool StillDrawKey::operator==(const StillDrawKey& o) const {
    return mesh == o.mesh && revision == o.revision && model == o.model && color == o.color && emission == o.emission &&
           alpha == o.alpha && tiling == o.tiling && texture == o.texture;
}

namespace {
void Mix(size_t& h, const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < bytes; ++i) h = (h ^ p[i]) * 1099511628211ull;  // FNV-1a
}
}  // namespace

// Emission, alpha and tiling are left out, so keys differing only there share a hash; the full
// comparison in Contains tells them apart.
size_t StillDrawKey::Hash() const {
    size_t h = 14695981039346656037ull;
    const void* m = mesh.get();
    Mix(h, &m, sizeof m);
    Mix(h, &revision, sizeof revision);
    Mix(h, model.m, sizeof model.m);
    Mix(h, &color, sizeof color);
    Mix(h, &texture, sizeof texture);
    return h;
}

void StillDrawSet::Assign(std::vector<StillDrawKey> keys) {
    keys_ = std::move(keys);
    byHash_.clear();
    byHash_.reserve(keys_.size());
    for (size_t i = 0; i < keys_.size(); ++i) byHash_.emplace_back(keys_[i].Hash(), i);
    std::sort(byHash_.begin(), byHash_.end());
}

// The guess by position avoids hashing while the draw order is unchanged.
bool StillDrawSet::Contains(const StillDrawKey& k, size_t position) const {
    if (position < keys_.size() && keys_[position] == k) return true;
    const size_t h = k.Hash();
    // Index 0 makes this the smallest pair with hash h, so the search lands on the first of its
    // entries.
    auto it = std::lower_bound(byHash_.begin(), byHash_.end(), std::make_pair(h, size_t{0}));
    for (; it != byHash_.end() && it->first == h; ++it)
        if (keys_[it->second] == k) return true;
    return false;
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
    // Stays false until Stored is called, so a half-drawn picture never matches.
    valid_ = false;
    key_ = key;
    // The initial sample count of -1 differs from 0, so a first key without multisampling still
    // allocates.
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
    // A blit that includes depth must use GL_NEAREST, and between multisampled buffers the sizes
    // and sample counts must agree.
    glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, target);
}

}  // namespace engine::gl
