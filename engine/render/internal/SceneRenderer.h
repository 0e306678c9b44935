#pragma once
#include <epoxy/gl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/Bounds.h"
#include "engine/core/math/Color.h"
#include "engine/core/math/Matrix4x4.h"
#include "engine/render/internal/BackdropCache.h"
#include "engine/render/internal/Geometry.h"
#include "engine/render/internal/GlProgram.h"
#include "engine/render/internal/LitPrograms.h"
#include "engine/render/internal/MeshCache.h"
#include "engine/render/internal/Textures.h"

namespace engine {
class Camera;
class Canvas;
class Renderer;
struct Material;
struct Mesh;
}  // namespace engine

namespace engine::gl {

class UiPainter;

struct FrameStats {
    int cameras = 0;
    int drawCalls = 0;
    int meshes = 0;      // mesh pieces drawn (after culling), all cameras
    int triangles = 0;   // of those mesh pieces
    int cachedMeshes = 0;  // mesh pieces shown from the backdrop cache instead of drawn
    int particles = 0;
    int shadowCasters = 0;
};

// How a material draws: read once per draw from its colour, shader name and named properties.
struct SurfaceLook {
    Color color = Color::white;
    float alpha = 1.0f;           // colour alpha times _Transparency (1: opaque)
    bool lit = true;              // shader "Unlit" (or a name containing it) is not
    bool additive = false;        // shader name containing "Additive"
    bool transparent = false;     // blended: faded, additive, or a "Transparent"/"Fade" shader
    float progress = -1.0f;       // _Progress in 0..1, or -1 without one
    Color emission = Color::clear;  // _EmissionColor
    float tiling = 1.0f;          // _Tiling: texture repeats across the surface
    bool glossy = true;           // a highlight from the sun; _Glossiness 0 is matte
    std::string texture;
};
SurfaceLook LookOf(const Material* m);

// Draws the 3D view of every enabled camera into the bound framebuffer: lit meshes with a shadow
// map from the first directional light, skinned bodies, then blended things back to front
// (faded meshes, sprites, lines, trails, particles and world-space canvases).
class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    bool Init(std::string& error);

    // `assetsRoot` is where textures named by file live. World-space canvases go through `ui`.
    void Render(int width, int height, const std::string& assetsRoot, UiPainter& ui, FrameStats& stats);

    TextureLibrary& textures() { return textures_; }
    int shadowMapSize = 1024;
    float shadowDistance = 60.0f;  // casters farther than this from the camera are left out of the map
    bool showNavMesh = false;      // the debug overlay: the navigation mesh over the floors
    bool showColliders = false;    // the developer's menu: every enabled collider's outline
    bool useBackdropCache = true;  // off: every frame draws everything

private:
    struct MeshDraw;
    struct Blended;
    struct Scene;
    void Collect(Scene& s);
    void UseLowDetailWhereSmall(Scene& s, const std::vector<Camera*>& cams, int height);
    void RenderShadowMap(Scene& s, const Camera* reference, FrameStats& stats);
    void RenderCamera(Scene& s, Camera* cam, bool first, int width, int height, const std::string& assetsRoot, UiPainter& ui,
                      FrameStats& stats);
    void ClearCamera(const Camera& cam);
    // The unlit opaque draws (indices, in order) drawn the same last frame, with their keys; none when
    // they cover too little of the screen to be worth a copy.
    std::vector<size_t> StillDraws(const Scene& s, const std::function<bool(const MeshDraw&)>& shown, const Matrix4x4& viewProj,
                                   const std::string& assetsRoot, std::vector<StillDrawKey>& keys);
    // The camera's clear and the still draws, from the cache or drawn into it, copied into the frame.
    void DrawBackdrop(const Camera& cam, const Scene& s, const std::vector<size_t>& still, std::vector<StillDrawKey> keys,
                      const Matrix4x4& viewProj, int width, int height, const std::string& assetsRoot, FrameStats& stats);
    void DrawMesh(const MeshDraw& d, const std::string& assetsRoot, FrameStats& stats);
    void DrawStrip(const StripMesh& mesh, const Matrix4x4& mvp, GLuint texture, const Color& tint, float progress, bool additive,
                   FrameStats& stats);
    void DrawFacingStrip(const std::vector<StripPoint>& points, const ViewPoint& view, const Renderer& owner,
                         const Matrix4x4& viewProj, const std::string& assetsRoot, FrameStats& stats);
    void DrawSky(const Color& horizon);
    void DrawNavMesh(const Matrix4x4& viewProj, FrameStats& stats);
    void DrawColliders(const Matrix4x4& viewProj, const ViewPoint& view, FrameStats& stats);

    // The lit shader's variant for this draw, in use, with the frame's shared uniforms set.
    GlProgram* UseLit(const MeshDraw& d);

    LitPrograms lit_;
    GlProgram depth_, strip_, sky_;
    // What every lit draw of the camera being drawn shares.
    struct LitFrame {
        Matrix4x4 viewProj;
        Vector3 camPos;
        Vector3 lightDir{0, -1, 0};
        Color lightColor{0, 0, 0, 1};
        Color ambient{1, 1, 1, 1};
        const Scene* scene = nullptr;  // its point lights
    } litFrame_;
    uint64_t litFrameSerial_ = 0;
    MeshCache meshes_;
    BackdropCache backdrop_;
    StillDrawSet stillLast_;  // last frame's unlit opaque draws
    TextureLibrary textures_;
    GLuint stripVao_ = 0, stripVbo_ = 0, stripIbo_ = 0, emptyVao_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowAllocated_ = 0;
    Matrix4x4 lightViewProj_;
    bool shadowsReady_ = false;
    Matrix4x4 viewProj_;
    StripMesh navMesh_;
    uint64_t navVersion_ = ~0ull;
};

}  // namespace engine::gl
