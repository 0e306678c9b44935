#pragma once
#include <epoxy/gl.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math/Color.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/core/mesh/Mesh.h"
#include "engine/render/internal/FrameTarget.h"

namespace engine::gl {

// What an unlit opaque mesh draw shows, all of it: two draws with equal keys draw the same pixels.
struct StillDrawKey {
    std::shared_ptr<const Mesh> mesh;  // held: its address cannot name another mesh while kept
    uint64_t revision = 0;
    Matrix4x4 model;
    Color color;
    Color emission;
    float alpha = 1.0f;
    float tiling = 1.0f;
    GLuint texture = 0;
    bool operator==(const StillDrawKey& o) const;
    // Equal keys hash alike (a zero of either sign may not: that only costs a redraw).
    size_t Hash() const;
};

// Last frame's still draws, found by key in constant time: a volley of small unlit shots must not
// cost the frame the square of their number.
class StillDrawSet {
public:
    void Assign(std::vector<StillDrawKey> keys);
    // True when `k` is among the keys; `position` is where it stood if nothing before it changed.
    bool Contains(const StillDrawKey& k, size_t position) const;

private:
    std::vector<StillDrawKey> keys_;
    std::vector<std::pair<size_t, size_t>> byHash_;  // (hash, index into keys_), sorted
};

// Everything that decides the picture behind a camera's other draws: its view, the target's size
// and samples, how it clears, and the still draws in the order they are drawn.
struct BackdropKey {
    Matrix4x4 viewProj;
    int width = 0, height = 0, samples = 0;
    int clearFlags = 0;
    Color background;
    std::vector<StillDrawKey> draws;
    bool operator==(const BackdropKey& o) const;
};

// The camera's clear and the meshes that stay the same from frame to frame (an unlit wall behind the
// play plane), drawn once into a buffer of the frame's own format, colour and depth, and copied into
// each frame while nothing of it changes. Each copy is a plain copy of the samples: a software
// rasteriser fills and depth-tests every sample of a large wall, every frame, otherwise.
class BackdropCache {
public:
    BackdropCache() = default;
    ~BackdropCache();
    BackdropCache(const BackdropCache&) = delete;
    BackdropCache& operator=(const BackdropCache&) = delete;

    // True when the stored picture is the one `key` describes.
    bool Holds(const BackdropKey& key) const { return valid_ && key == key_; }
    // Binds the cache's buffer (made or remade to the key's size and samples) for drawing what `key`
    // describes; the caller draws it, then calls Stored.
    void BeginStoring(const BackdropKey& key);
    void Stored() { valid_ = true; }
    // Copies the stored colour and depth into framebuffer `target` (bound for drawing afterwards).
    void CopyInto(GLuint target) const;
    void Clear();
    int rebuilds() const { return rebuilds_; }

private:
    void Release();
    BackdropKey key_;
    bool valid_ = false;
    int rebuilds_ = 0;
    int width_ = 0, height_ = 0, samples_ = -1;
    SampledBuffers buffers_;
};

}  // namespace engine::gl
