/*
 * Draws the world through OpenGL, once for each camera. Render has Collect gather the enabled
 * drawables and lights into a Scene that lives for that one call, swaps in coarse meshes, makes
 * the shadow map and then runs RenderCamera for each camera. A camera pass clears or copies in a
 * cached backdrop, draws opaque meshes at once and queues see-through things as closures, which
 * run last in sorted order. The passes share litFrame_, lightViewProj_, shadowsReady_ and the GL
 * state itself, so their order matters. Init has to succeed before the first Render.
 */
#include "engine/render/internal/SceneRenderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/fx/LineRenderer.h"
#include "engine/nav/internal/NavWorld.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/fx/TrailRenderer.h"
#include "engine/view/Camera.h"
#include "engine/view/Light.h"
#include "engine/view/Material.h"
#include "engine/view/Renderer.h"
#include "engine/render/internal/ColliderOutlines.h"
#include "engine/render/internal/Shaders.h"
#include "engine/render/internal/UiPainter.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/internal/UiLayout.h"

namespace engine::gl {

namespace {

// Searches without regard to case. The cast to unsigned char is needed because std::tolower is
// undefined for negative values, which a plain char can hold for bytes outside ASCII.
bool Contains(std::string_view haystack, std::string_view needle) {
    auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(),
                          [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
    return it != haystack.end();
}

// Six planes (a, b, c, d) with the inside where a*x + b*y + c*z + d >= 0.
struct Frustum {
    Vector4 planes[6];
    // Takes the planes straight from the rows of a view-projection matrix. A point is inside when
    // -w <= x <= w in clip space, and likewise for y and z; row 3 plus row 0 is the test x + w >=
    // 0, row 3 minus row 0 is w - x >= 0. The planes aren't normalised, which is fine as long as
    // only the sign of a distance is used.
    explicit Frustum(const Matrix4x4& m) {
        const Vector4 r0 = m.GetRow(0), r1 = m.GetRow(1), r2 = m.GetRow(2), r3 = m.GetRow(3);
        planes[0] = r3 + r0;
        planes[1] = r3 - r0;
        planes[2] = r3 + r1;
        planes[3] = r3 - r1;
        planes[4] = r3 + r2;
        planes[5] = r3 - r2;
    }
    // Tests the corner of the box that lies farthest along each plane's normal; if even that one
    // is outside, the whole box is. The test errs towards visible: a big box near a frustum edge
    // can pass all six planes without touching the frustum, which costs a draw but never drops
    // something that shows.
    bool Visible(const Bounds& b) const {
        for (const Vector4& p : planes) {
            // The extents are added through the absolute normal. With the plane x + 1 >= 0, a box
            // centred at x = -3 with half-width 1 gives -3 + 1 + 1 = -1 and is culled; half-width
            // 2.5 gives 0.5 and is kept.
            const float d = p.x * b.center.x + p.y * b.center.y + p.z * b.center.z + p.w + std::fabs(p.x) * b.extents.x +
                            std::fabs(p.y) * b.extents.y + std::fabs(p.z) * b.extents.z;
            if (d < 0.0f) return false;
        }
        return true;
    }
};

// Determinant of the upper-left 3x3 part, leaving translation out. DrawMesh needs only its sign: a
// scale of (-1, 1, 1) gives -1, meaning the model mirrors and its triangles wind the other way.
float Determinant3(const Matrix4x4& m) {
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1)) - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0)) +
           m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

// A view looking along `forward` from `eye`, in GL's convention (down −Z).
Matrix4x4 LookAlong(Vector3 eye, Vector3 forward) {
    // LookRotation needs an up vector that isn't parallel to the view direction. A light pointing
    // straight down has a dot product of -1 with up, so the world's forward axis takes over there.
    const Vector3 up = std::fabs(Vector3::Dot(forward.normalized(), Vector3::up)) > 0.99f ? Vector3::forward : Vector3::up;
    const Quaternion q = Quaternion::LookRotation(forward, up);
    Matrix4x4 view = Matrix4x4::Rotate(Quaternion::Inverse(q)) * Matrix4x4::Translate(-eye);
    // The inverse rotation puts what lies ahead at positive z. Negating row 2 moves it to negative
    // z, and it also flips the handedness of the view.
    for (int col = 0; col < 4; ++col) view(2, col) = -view(2, col);
    return view;
}

// Has to list the same renderer kinds that Collect draws by themselves. A new kind added there but
// not here would be taken by ParticleLookRenderer for the look of a particle system on the same
// object. A null pointer gives false.
bool IsDrawnKind(const Renderer* r) {
    return dynamic_cast<const MeshRenderer*>(r) || dynamic_cast<const SkinnedMeshRenderer*>(r) ||
           dynamic_cast<const SpriteRenderer*>(r) || dynamic_cast<const LineRenderer*>(r) || dynamic_cast<const TrailRenderer*>(r);
}

// Whatever renderer sits beside a particle system without being one of the kinds drawn on its
// own gives the particles their material (the particle system's own renderer component).
const Renderer* ParticleLookRenderer(const ParticleSystem* ps) {
    std::vector<Renderer*> rs;
    ps->gameObject()->GetComponents(rs);
    for (const Renderer* r : rs)
        if (!IsDrawnKind(r)) return r;
    // Null tells the caller to use the look of a missing material; it doesn't hide the particles.
    return nullptr;
}

// Round primitives no larger than this (their radius in pixels on every camera's screen) are drawn
// with the coarse mesh: its outline stays within about half a pixel of the full one's.
constexpr float kLowDetailPixels = 16.0f;

// Still draws covering less of the screen than this (by their outlines) are drawn each frame.
constexpr float kMinBackdropShare = 0.25f;

// Sets the full state for opaque meshes instead of relying on what ran before, since the sky,
// strips and blended draws each change parts of it. Which side counts as the back is decided per
// mesh by glFrontFace in DrawMesh.
void UseOpaqueState() {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

// Skybox counts as well: ClearCamera clears only depth for it, but the sky then paints over the
// colour.
bool ClearsEverything(const Camera& cam) {
    return cam.clearFlags == CameraClearFlags::SolidColor || cam.clearFlags == CameraClearFlags::Skybox;
}

// The share of the screen a box's outline covers (1 when it reaches behind the camera).
float ScreenShare(const Bounds& b, const Matrix4x4& viewProj) {
    // Starts inside out, so the first corner sets both ends of the range.
    float lo[2] = {1, 1}, hi[2] = {-1, -1};
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z);
        const Vector4 clip = viewProj * Vector4(corner.x, corner.y, corner.z, 1.0f);
        // A corner at or behind the eye plane has no usable projection, since dividing by w would
        // blow up or mirror it. Taking the full screen overestimates the share.
        if (clip.w <= 1e-4f) return 1.0f;
        for (int axis = 0; axis < 2; ++axis) {
            // Clamping to the clip range keeps parts beyond the screen's edge from counting.
            const float v = std::clamp((axis == 0 ? clip.x : clip.y) / clip.w, -1.0f, 1.0f);
            lo[axis] = std::min(lo[axis], v);
            hi[axis] = std::max(hi[axis], v);
        }
    }
    // The clip square is 2 by 2, so a quarter of the area is the share. A box spanning x from -0.5
    // to 0.5 and the full height gives 1 * 2 * 0.25 = 0.5.
    return std::max(0.0f, hi[0] - lo[0]) * std::max(0.0f, hi[1] - lo[1]) * 0.25f;
}

// The radius in pixels a draw's mesh (a unit primitive, radius 0.5) covers on a camera's screen.
float PixelRadius(const Matrix4x4& model, const Matrix4x4& viewProj, float pixelsPerClipUnit) {
    // The longest of the three axis columns is the largest scale, so a stretched sphere is judged
    // by its widest direction.
    float scale = 0.0f;
    for (int col = 0; col < 3; ++col)
        scale = std::max(scale, Vector3(model(0, col), model(1, col), model(2, col)).magnitude());
    const Vector4 clip = viewProj * Vector4(model(0, 3), model(1, 3), model(2, 3), 1.0f);
    // At or behind the eye plane there is no meaningful size; the huge result keeps the full mesh.
    if (clip.w <= 1e-4f) return 1e9f;
    // pixelsPerClipUnit is the projection's vertical scale times half the screen height. With a
    // vertical scale of 1.732 and 1080 lines that is about 935, so a sphere of scale 1 at a
    // distance of 10 covers 0.5 * 935 / 10 = 47 pixels, and at 30 about 15.6, which falls under
    // kLowDetailPixels.
    return 0.5f * scale * pixelsPerClipUnit / clip.w;
}

// Builds the name handed to the texture lookup along with a texture: the material's path followed
// by the object, or just the object in quotes when there is no material or it has no path. The
// component must be attached to an object.
std::string UserOf(const Component* c, const Material* m) {
    std::string who = "'" + c->gameObject()->name + "'";
    if (m && !m->sourcePath.empty()) who = m->sourcePath + " (on " + who + ")";
    return who;
}

}  // namespace

// Turns a material into the plain values the draw code uses. The kind of surface comes from words
// found in the shader's name in any case, so "Unlit/Transparent" is unlit and transparent. A null
// material gives SurfaceLook's own defaults.
SurfaceLook LookOf(const Material* m) {
    SurfaceLook s;
    if (!m) return s;
    s.color = m->color;
    s.texture = m->mainTexture;
    s.lit = !Contains(m->shader, "unlit") && !Contains(m->shader, "additive") && !Contains(m->shader, "particle");
    s.additive = Contains(m->shader, "additive");
    // "_Transparency" is how much of the surface shows: 1 fully, 0 not at all.
    const float shown = m->HasFloat("_Transparency") ? std::clamp(m->GetFloat("_Transparency"), 0.0f, 1.0f) : 1.0f;
    // The colour's alpha and the shown share multiply: an alpha of 0.8 with _Transparency at 0.5
    // gives 0.4. The colour itself keeps its alpha of 0.8, which DrawMesh has to allow for.
    s.alpha = std::clamp(m->color.a, 0.0f, 1.0f) * shown;
    // Decides which path a mesh takes in RenderCamera: transparent ones are queued and sorted, the
    // others are drawn straight away. Additive surfaces count as transparent even at full alpha.
    s.transparent = s.alpha < 0.999f || s.additive || Contains(m->shader, "transparent") || Contains(m->shader, "fade");
    // Set only when the material has the property. UseLit and StillDraws take a value of 0 or more
    // as progress being in use, so 0 is a real value and not the same as having none.
    if (m->HasFloat("_Progress")) s.progress = std::clamp(m->GetFloat("_Progress"), 0.0f, 1.0f);
    if (m->HasColor("_EmissionColor")) s.emission = m->GetColor("_EmissionColor");
    // Zero or negative tiling is ignored and leaves the default in place.
    if (m->HasFloat("_Tiling") && m->GetFloat("_Tiling") > 0.0f) s.tiling = m->GetFloat("_Tiling");
    if (m->HasFloat("_Glossiness")) s.glossy = m->GetFloat("_Glossiness") > 0.0f;
    return s;
}

// One mesh to draw with everything resolved beforehand, so the passes needn't go back to the
// components. A MeshRenderer gives one of these, a SkinnedMeshRenderer one for each piece it
// shows.
struct SceneRenderer::MeshDraw {
    std::shared_ptr<const Mesh> mesh;
    Matrix4x4 model;
    SurfaceLook look;
    bool castShadows = true;
    bool receiveShadows = true;
    int layer = 0;
    int order = 0;
    // In world space, computed from the full mesh. It stays as it is when UseLowDetailWhereSmall
    // swaps the mesh.
    Bounds bounds;
    std::string user;
};

// A see-through draw put off until the whole queue can be sorted. The sorting order decides first,
// then the distance from the eye.
struct SceneRenderer::Blended {
    int order = 0;
    float distance = 0.0f;
    // The closures hold pointers and references into the Scene and to Render's arguments, so they
    // may only run within the RenderCamera call that queued them.
    std::function<void()> draw;
};

// What one frame draws. The component pointers are not owned and are used only during the Render
// call that collected them.
struct SceneRenderer::Scene {
    std::vector<MeshDraw> meshes;
    std::vector<SpriteRenderer*> sprites;
    std::vector<LineRenderer*> lines;
    std::vector<TrailRenderer*> trails;
    std::vector<ParticleSystem*> particles;
    bool hasSun = false;
    bool sunShadows = false;
    // The direction the light travels, not the direction towards the sun. It means something only
    // while hasSun is set.
    Vector3 sunDir{0, -1, 0};
    Color sunColor = Color::white;
    struct Point {
        Vector3 position;
        float range;
        Color color;
    };
    std::vector<Point> points;
    // One inner list for each run of items on the same world-space canvas. No inner list is ever
    // empty, which RenderCamera relies on when it calls front().
    std::vector<std::vector<UiDrawItem>> worldCanvases;
};

SceneRenderer::SceneRenderer() = default;

// Needs the GL context to be current, as any GL deletion does.
SceneRenderer::~SceneRenderer() {
    GLuint vaos[] = {stripVao_, emptyVao_};
    glDeleteVertexArrays(2, vaos);
    GLuint bufs[] = {stripVbo_, stripIbo_};
    glDeleteBuffers(2, bufs);
    // The shadow objects are made on the first shadow pass, so a renderer that never cast a shadow
    // has none to delete.
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
}

// Builds the shader programs and then the vertex layout used for everything drawn as strips. It
// stops at the first program that fails and returns false with the reason in error; the vertex
// arrays don't exist in that case.
bool SceneRenderer::Init(std::string& error) {
    if (!lit_.Init(error)) return false;
    if (!depth_.Build(shaders::kDepthVertex, shaders::kDepthFragment, error)) return false;
    if (!strip_.Build(shaders::kStripVertex, shaders::kStripFragment, error)) return false;
    if (!sky_.Build(shaders::kSkyVertex, shaders::kSkyFragment, error)) return false;
    glGenVertexArrays(1, &stripVao_);
    glBindVertexArray(stripVao_);
    glGenBuffers(1, &stripVbo_);
    glGenBuffers(1, &stripIbo_);
    glBindBuffer(GL_ARRAY_BUFFER, stripVbo_);
    // The element buffer binding is stored in the vertex array that is bound at the time, so this
    // has to come after glBindVertexArray. The vertex buffer is captured by the attribute pointers
    // below instead.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stripIbo_);
    const GLsizei stride = sizeof(StripVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(StripVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(StripVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(StripVertex, color)));
    glBindVertexArray(0);
    // The sky draws without vertex attributes, but a core profile still wants a vertex array bound
    // for any draw call.
    glGenVertexArrays(1, &emptyVao_);
    return true;
}

// Walks every object once and sorts its live, enabled components by type. No camera is involved
// here: layers and visibility are checked later, so that the same Scene serves all cameras.
void SceneRenderer::Collect(Scene& s) {
    Runtime& rt = Runtime::current();
    bool sunFound = false;
    rt.world().ForEachObject(
        [&](GameObject* go) {
            for (auto& c : go->components()) {
                Component* comp = c.get();
                if (comp->destroyed()) continue;
                if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) {
                    if (!mr->enabled()) continue;
                    const MeshFilter* mf = go->GetComponent<MeshFilter>();
                    if (!mf || !mf->mesh) continue;
                    MeshDraw d;
                    d.mesh = mf->mesh;
                    d.model = go->transform()->localToWorldMatrix();
                    d.look = LookOf(mr->renderMaterial());
                    d.castShadows = mr->castShadows;
                    d.receiveShadows = mr->receiveShadows;
                    d.layer = go->layer();
                    d.order = mr->sortingOrder;
                    d.bounds = TransformBounds(d.model, d.mesh->bounds());
                    d.user = UserOf(mr, mr->renderMaterial());
                    s.meshes.push_back(std::move(d));
                } else if (auto* sk = dynamic_cast<SkinnedMeshRenderer*>(comp)) {
                    if (!sk->enabled()) continue;
                    // Resolved once, as all pieces of one body share its material.
                    const SurfaceLook look = LookOf(sk->renderMaterial());
                    for (const SkinnedBone& b : sk->bones) {
                        // Bones without a mesh only move other things and have nothing to draw.
                        if (!b.mesh) continue;
                        // A piece whose bone is gone is not drawn on the body's root.
                        if (b.bone.id() && !b.bone) continue;
                        MeshDraw d;
                        d.mesh = b.mesh;
                        d.model = sk->PieceMatrix(b);
                        d.look = look;
                        d.castShadows = sk->castShadows;
                        d.receiveShadows = sk->receiveShadows;
                        d.layer = go->layer();
                        d.order = sk->sortingOrder;
                        d.bounds = TransformBounds(d.model, d.mesh->bounds());
                        d.user = UserOf(sk, sk->renderMaterial());
                        s.meshes.push_back(std::move(d));
                    }
                } else if (auto* sp = dynamic_cast<SpriteRenderer*>(comp)) {
                    if (sp->enabled()) s.sprites.push_back(sp);
                } else if (auto* lr = dynamic_cast<LineRenderer*>(comp)) {
                    if (lr->enabled()) s.lines.push_back(lr);
                } else if (auto* tr = dynamic_cast<TrailRenderer*>(comp)) {
                    if (tr->enabled()) s.trails.push_back(tr);
                } else if (auto* ps = dynamic_cast<ParticleSystem*>(comp)) {
                    if (ps->enabled() && ps->particleCount() > 0) s.particles.push_back(ps);
                } else if (auto* light = dynamic_cast<Light*>(comp)) {
                    // A light of zero or negative intensity is left out entirely, so a directional
                    // light that is turned down to 0 doesn't take the place of the sun.
                    if (!light->enabled() || light->intensity <= 0.0f) continue;
                    const Color col = light->color * light->intensity;
                    if (light->type == LightType::Directional) {
                        // The first directional light met becomes the sun, and further ones are
                        // ignored rather than added up.
                        if (sunFound) continue;
                        sunFound = true;
                        s.hasSun = true;
                        s.sunShadows = light->shadows;
                        s.sunDir = go->transform()->forward().normalized();
                        s.sunColor = col;
                    } else if (s.points.size() < 4) {
                        s.points.push_back({go->transform()->position(), light->range, col});
                    }
                }
            }
        },
        false);

    Canvas* current = nullptr;
    for (const UiDrawItem& item : CollectUiGraphics()) {
        if (item.canvas->renderMode != RenderMode::WorldSpace) continue;
        // Starts a new group whenever the canvas changes, so it depends on the items of a canvas
        // arriving together: the sequence A, A, B, A would make three groups, with A drawn in two
        // parts.
        if (item.canvas != current || s.worldCanvases.empty()) s.worldCanvases.emplace_back();
        current = item.canvas;
        s.worldCanvases.back().push_back(item);
    }
}

// The steps depend on each other. Meshes must be swapped for coarse ones before the shadow map and
// the cameras use them, and the shadow map must be ready before RenderCamera binds it.
void SceneRenderer::Render(int width, int height, const std::string& assetsRoot, UiPainter& ui, FrameStats& stats) {
    Scene s;
    Collect(s);
    std::vector<Camera*> cams = Camera::allCameras();
    UseLowDetailWhereSmall(s, cams, height);
    // The shadow map first: switching targets after the frame's clear would have the rasteriser
    // carry out that clear on its own, over every sample, before the sky covers it again.
    shadowsReady_ = false;
    // There is a single shadow map for all cameras, fitted around the main camera, or around the
    // first one when there is no main camera.
    if (!cams.empty() && s.hasSun && s.sunShadows)
        RenderShadowMap(s, Camera::main() ? Camera::main() : cams.front(), stats);
    // glClear obeys the scissor box and the depth mask, so both are reset before clearing;
    // leftovers from earlier drawing would limit it.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    // A first camera that clears everything makes this clear redundant, and a copy from the
    // backdrop cache would have the rasteriser carry it out first.
    if (cams.empty() || !ClearsEverything(*cams.front())) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (cams.empty()) {
        // Nothing looks at the world; the UI still draws over a dark screen.
        glClearColor(0.08f, 0.08f, 0.1f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    for (size_t i = 0; i < cams.size(); ++i) RenderCamera(s, cams[i], i == 0, width, height, assetsRoot, ui, stats);
    // The Scene is a local variable and is about to go away, so the pointer to it must not outlive
    // this call.
    litFrame_.scene = nullptr;
    stats.cameras = static_cast<int>(cams.size());
}

// Replaces meshes that have a coarse version when they are small on the screens of all cameras.
// The swap is made in the Scene that all cameras share, so one close camera is enough to keep the
// full mesh everywhere. Without cameras nothing is swapped.
void SceneRenderer::UseLowDetailWhereSmall(Scene& s, const std::vector<Camera*>& cams, int height) {
    if (cams.empty()) return;
    std::vector<std::pair<Matrix4x4, float>> views;
    // Each view is paired with the factor that turns a size at distance 1 into pixels, as
    // PixelRadius expects it.
    for (const Camera* cam : cams)
        views.emplace_back(cam->projectionMatrix() * cam->worldToCameraMatrix(), cam->projectionMatrix()(1, 1) * 0.5f * static_cast<float>(height));
    for (MeshDraw& d : s.meshes) {
        std::shared_ptr<const Mesh> low = Mesh::LowDetail(d.mesh);
        if (!low) continue;
        bool small = true;
        for (const auto& [viewProj, pixels] : views) small = small && PixelRadius(d.model, viewProj, pixels) <= kLowDetailPixels;
        // The shadow map draws the same mesh: a shadow keeps the outline of what casts it.
        if (small) d.mesh = std::move(low);
    }
}

// Draws the depth of the shadow casters as seen from the sun and keeps the matrix in
// lightViewProj_ for the lit shaders. Only casters within shadowDistance of the reference camera
// shape the map. If there are none it returns early and leaves shadowsReady_ false, so the lit
// shaders run without shadows.
void SceneRenderer::RenderShadowMap(Scene& s, const Camera* reference, FrameStats& stats) {
    const Vector3 eye = reference->transform()->position();
    // Squared, so it can be compared with squared distances without taking roots.
    const float reach = shadowDistance * shadowDistance;
    // The map spans what casts a shadow; it reaches deep enough along the light for whatever
    // receives one, so a large backdrop that only receives costs no resolution.
    bool any = false;
    Bounds fit;
    for (const MeshDraw& d : s.meshes) {
        // Surfaces less than half opaque cast no shadow, as the map holds only depth and can't
        // show a faint one. The draw loop below uses the same limit.
        if (!d.castShadows || d.bounds.SqrDistance(eye) > reach || d.look.alpha < 0.5f) continue;
        if (!any) fit = d.bounds;
        else fit.Encapsulate(d.bounds);
        any = true;
    }
    if (!any) return;
    // Looking from the centre of the casters rather than from some point behind them means that
    // part of the scene lies behind the eye. The orthographic bounds below make up for that.
    const Matrix4x4 view = LookAlong(fit.center, s.sunDir);
    Vector3 lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
    // Widens the range by a box's eight corners in light space. With spanXY the box affects all
    // three axes; without it only the depth grows, and with it neither the width of the map nor
    // the size of its texels.
    auto corners = [&](const Bounds& b, bool spanXY) {
        for (int i = 0; i < 8; ++i) {
            const Vector3 corner(i & 1 ? b.max().x : b.min().x, i & 2 ? b.max().y : b.min().y, i & 4 ? b.max().z : b.min().z);
            const Vector3 p = view.MultiplyPoint3x4(corner);
            if (spanXY) {
                lo = Vector3::Min(lo, p);
                hi = Vector3::Max(hi, p);
            } else {
                lo.z = std::min(lo.z, p.z);
                hi.z = std::max(hi.z, p.z);
            }
        }
    };
    corners(fit, true);
    for (const MeshDraw& d : s.meshes)
        if (d.receiveShadows && d.look.lit && d.bounds.SqrDistance(eye) <= reach) corners(d.bounds, false);
    const float margin = 1.0f;
    // The view looks down negative z, so the nearest point has the largest z and the signs are
    // swapped for near and far. With z from -20 to 5 and the margin of 1, near is -6 and far is
    // 21. A negative near plane is allowed in an orthographic projection.
    const Matrix4x4 proj =
        Matrix4x4::Ortho(lo.x - margin, hi.x + margin, lo.y - margin, hi.y + margin, -hi.z - margin, -lo.z + margin);
    lightViewProj_ = proj * view;

    // Drawing goes back to whatever the caller had bound once the map is made.
    GLint previousFbo = 0;
    GLint previousViewport[4];
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &previousFbo);
    glGetIntegerv(GL_VIEWPORT, previousViewport);

    // Storage is made on the first use and again only when shadowMapSize changes. The texture and
    // framebuffer names are kept, so only the contents are replaced.
    if (shadowAllocated_ != shadowMapSize) {
        if (!shadowTex_) glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Lookups outside the map read the border depth of 1, the farthest value, and the
        // comparison then passes. Places the map doesn't cover therefore count as lit instead of
        // smearing the shadows at its edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
        const float border[] = {1, 1, 1, 1};
        glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
        // Turns a lookup into a depth comparison that returns how much of it passes. Together with
        // linear filtering this blends neighbouring results and softens the shadow's edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        if (!shadowFbo_) glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        // The framebuffer has no colour attachment, so colour drawing and reading are switched off
        // for it.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowAllocated_ = shadowMapSize;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowMapSize, shadowMapSize);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);  // thin casters (quads, planes) shadow from both sides
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light. Without it surfaces would shadow
    // themselves in stripes through rounding and the limited resolution of the map.
    glPolygonOffset(1.5f, 3.0f);
    depth_.Use();
    const Frustum lightFrustum(lightViewProj_);
    for (const MeshDraw& d : s.meshes) {
        // Casters beyond shadowDistance didn't shape the map but are still drawn if they reach
        // into it, so their shadows aren't cut off inside the covered area.
        if (!d.castShadows || d.look.alpha < 0.5f || !lightFrustum.Visible(d.bounds)) continue;
        const GpuMesh& g = meshes_.Get(d.mesh);
        depth_.Set("uMvp", lightViewProj_ * d.model);
        glBindVertexArray(g.vao);
        glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
        ++stats.drawCalls;
        ++stats.shadowCasters;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previousFbo));
    glViewport(previousViewport[0], previousViewport[1], previousViewport[2], previousViewport[3]);
    // Set only once the map is complete; RenderCamera and UseLit read this flag to decide whether
    // to bind and sample it.
    shadowsReady_ = true;
}

// Paints a gradient from the camera's background colour: the horizon is moved a quarter of the way
// to white, the zenith 60% of the way to a fixed blue. Depth testing and writing are off, so the
// cleared depth stays for the meshes that follow.
void SceneRenderer::DrawSky(const Color& horizon) {
    const Color zenith = Color::Lerp(horizon, Color(0.16f, 0.32f, 0.62f, 1.0f), 0.6f);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    sky_.Use();
    sky_.SetRgb("uHorizon", Color::Lerp(horizon, Color::white, 0.25f));
    sky_.SetRgb("uZenith", zenith);
    glBindVertexArray(emptyVao_);
    // A single triangle made from the vertex numbers alone, with no buffers behind it.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
}

// Picks the shader variant that has just the features this mesh needs, makes it current and
// returns it, or null when it can't be built, in which case DrawMesh skips the mesh. The values
// that are the same for a whole camera pass are sent here, the ones for each mesh in DrawMesh.
GlProgram* SceneRenderer::UseLit(const MeshDraw& d) {
    LitFeatures f;
    f.lit = d.look.lit;
    f.shadows = shadowsReady_ && d.receiveShadows;
    f.points = litFrame_.scene && !litFrame_.scene->points.empty();
    f.progress = d.look.progress >= 0.0f;
    f.specular = d.look.glossy;
    std::string error;
    GlProgram* p = lit_.Get(f, error);
    if (!p) return nullptr;
    p->Use();
    // Uniforms stay with their program, so each variant needs the camera's values only once per
    // pass. RenderCamera raises litFrameSerial_ for each camera, which makes every variant due
    // again.
    if (!lit_.NeedsFrame(f, litFrameSerial_)) return p;
    p->Set("uViewProj", litFrame_.viewProj);
    p->Set("uCamPos", litFrame_.camPos);
    p->Set("uTex", 0);
    p->Set("uShadowMap", 1);
    p->Set("uLightViewProj", lightViewProj_);
    // The size of one texel in texture coordinates, 1/2048 for a map of 2048. The max guards
    // against dividing by zero.
    p->Set("uShadowTexel", 1.0f / static_cast<float>(std::max(1, shadowMapSize)));
    p->Set("uLightDir", litFrame_.lightDir);
    p->SetRgb("uLightColor", litFrame_.lightColor);
    p->SetRgb("uAmbient", litFrame_.ambient);
    if (f.points) {
        const auto& points = litFrame_.scene->points;
        p->Set("uPointCount", static_cast<int>(points.size()));
        for (size_t i = 0; i < points.size(); ++i) {
            const std::string pr = "uPointPosRange[" + std::to_string(i) + "]";
            const std::string pc = "uPointColor[" + std::to_string(i) + "]";
            // glUniform4f writes to the current program, so it depends on the Use() call above.
            glUniform4f(p->Location(pr.c_str()), points[i].position.x, points[i].position.y, points[i].position.z, points[i].range);
            p->SetRgb(pc.c_str(), points[i].color);
        }
    }
    return p;
}

void SceneRenderer::DrawMesh(const MeshDraw& d, const std::string& assetsRoot, FrameStats& stats) {
    const Matrix4x4 inv = d.model.inverse();
    // The inverse comes back as the zero matrix when there is none, as for a scale of 0 on one
    // axis; such a mesh would have no usable normals either.
    if (inv == Matrix4x4::zero) return;  // squashed flat to nothing
    GlProgram* lit = UseLit(d);
    if (!lit) return;
    // Normals need the inverse transpose to stay at right angles to a surface that is scaled
    // unevenly. A scale of (2, 1, 1) stretches positions by 2 along x but multiplies the x of a
    // normal by 0.5. The nine values are packed column by column, as GL expects.
    const Matrix4x4 nm = inv.transpose();
    const float normalMat[9] = {nm(0, 0), nm(1, 0), nm(2, 0), nm(0, 1), nm(1, 1), nm(2, 1), nm(0, 2), nm(1, 2), nm(2, 2)};
    lit->Set("uModel", d.model);
    lit->SetMat3("uNormalMat", normalMat);
    lit->Set("uColor", d.look.color);
    // The shader multiplies the colour's own alpha in; this is the fade on top of it.
    lit->Set("uAlpha", d.look.color.a > 1e-4f ? d.look.alpha / std::clamp(d.look.color.a, 1e-4f, 1.0f) : 0.0f);
    lit->SetRgb("uEmission", d.look.emission);
    lit->Set("uProgress", d.look.progress);
    lit->Set("uTiling", d.look.tiling);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textures_.Get(d.look.texture, assetsRoot, d.user));
    // Mesh triangles wind so that the outward normal follows the right-hand rule; the view's
    // handedness flip shows that clockwise, and a mirroring model flips it back.
    glFrontFace(Determinant3(d.model) >= 0.0f ? GL_CW : GL_CCW);
    const GpuMesh& g = meshes_.Get(d.mesh);
    glBindVertexArray(g.vao);
    glDrawElements(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
    ++stats.meshes;
    stats.triangles += g.indexCount / 3;
}

// Lines and trails: a camera-facing ribbon through the points, in the owner's material.
void SceneRenderer::DrawFacingStrip(const std::vector<StripPoint>& points, const ViewPoint& view, const Renderer& owner,
                                    const Matrix4x4& viewProj, const std::string& assetsRoot, FrameStats& stats) {
    StripMesh mesh;
    AppendFacingStrip(points, view, mesh);
    const SurfaceLook look = LookOf(owner.renderMaterial());
    // The strip takes its opacity from look.alpha, which already has _Transparency multiplied in,
    // unlike the alpha of the colour.
    Color tint = look.color;
    tint.a = look.alpha;
    glDepthMask(GL_FALSE);
    DrawStrip(mesh, viewProj, textures_.Get(look.texture, assetsRoot, UserOf(&owner, owner.renderMaterial())), tint, look.progress,
              look.additive, stats);
}

// Uploads and draws triangles given in the space that mvp starts from. It turns blending on and
// culling off and leaves them so; callers that go on with opaque drawing must set them back. Depth
// writing is left to the caller.
void SceneRenderer::DrawStrip(const StripMesh& mesh, const Matrix4x4& mvp, GLuint texture, const Color& tint, float progress,
                              bool additive, FrameStats& stats) {
    if (mesh.empty()) return;
    strip_.Use();
    strip_.Set("uMvp", mvp);
    // The tint goes in with an alpha of 1 because its opacity is sent on its own as uAlpha, and
    // would otherwise count twice.
    strip_.Set("uTint", Color(tint.r, tint.g, tint.b, 1.0f));
    strip_.Set("uAlpha", std::clamp(tint.a, 0.0f, 1.0f));
    strip_.Set("uProgress", progress);
    strip_.Set("uTex", 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    // Additive light only adds to what is there. The other mode blends alpha with its own factors
    // so that the target stays opaque: alpha 0.5 over 1 gives 0.5 + 1 * 0.5 = 1, where the colour
    // factors would give 0.25 + 0.5 = 0.75.
    if (additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(stripVao_);
    glBindBuffer(GL_ARRAY_BUFFER, stripVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(StripVertex)), mesh.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, stripIbo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)), mesh.indices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(mesh.indices.size()), GL_UNSIGNED_INT, nullptr);
    ++stats.drawCalls;
}

// Shows the walkable area as a translucent overlay. The triangles are kept in navMesh_ and rebuilt
// only when the version of the navigation data changes. Does nothing without a runtime or a
// NavWorld.
void SceneRenderer::DrawNavMesh(const Matrix4x4& viewProj, FrameStats& stats) {
    Runtime* rt = Runtime::currentOrNull();
    NavWorld* nav = rt ? rt->module<NavWorld>() : nullptr;
    if (!nav) return;
    const NavMeshTriangulation& t = nav->Triangulation();
    if (navVersion_ != nav->version()) {
        navVersion_ = nav->version();
        navMesh_.Clear();
        // Neighbouring polygons in slightly different blues, so their borders show; lifted a little
        // off the floor it lies on.
        for (size_t i = 0; i + 2 < t.indices.size(); i += 3) {
            const int polygon = t.polygon[i / 3];
            // Gives five shades between 0.75 and 1. Polygons 0 to 4 get 0.75, 0.875, 1.0, 0.8125
            // and 0.9375, so numbers next to each other differ clearly, while polygons 0 and 5
            // look the same.
            const float shade = 0.75f + 0.25f * static_cast<float>((polygon * 7) % 5) / 4.0f;
            const Color c(0.0f, 0.75f * shade, 1.0f * shade, 1.0f);
            for (int k = 0; k < 3; ++k) {
                // Vertices aren't shared between triangles, because each carries the colour of its
                // polygon.
                navMesh_.indices.push_back(static_cast<uint32_t>(navMesh_.vertices.size()));
                navMesh_.vertices.push_back({t.vertices[static_cast<size_t>(t.indices[i + static_cast<size_t>(k)])] + Vector3(0, 0.03f, 0),
                                             Vector2(0, 0), c});
            }
        }
    }
    if (navMesh_.empty()) return;
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the overlay towards the viewer in depth so that it doesn't flicker against the floor
    // when seen from far away.
    glPolygonOffset(-1.0f, -4.0f);
    DrawStrip(navMesh_, viewProj, textures_.white(), Color(1, 1, 1, 0.6f), -1.0f, false, stats);
    glDisable(GL_POLYGON_OFFSET_FILL);
    // DrawStrip left blending on and culling off; this goes back to the state that opaque drawing
    // expects.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

void SceneRenderer::ClearCamera(const Camera& cam) {
    const Color bg = cam.backgroundColor;
    switch (cam.clearFlags) {
        case CameraClearFlags::SolidColor:
            glClearColor(bg.r, bg.g, bg.b, 1.0f);
            // With the depth mask off, glClear would leave the old depth in place, and blended
            // drawing turns it off.
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Skybox:
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawSky(bg);
            break;
        case CameraClearFlags::Depth:
            glDepthMask(GL_TRUE);
            // Keeps the colours of the cameras before this one, so this camera draws on top of
            // their picture.
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing: break;
    }
}

// Finds the meshes that can come from the backdrop cache and returns their indices in rising
// order, which RenderCamera's binary search needs. The matching keys go into keys at the same
// positions. A mesh has to be a candidate with equal values in two successive calls, so nothing is
// returned the first time.
std::vector<size_t> SceneRenderer::StillDraws(const Scene& s, const std::function<bool(const MeshDraw&)>& shown, const Matrix4x4& viewProj,
                                              const std::string& assetsRoot, std::vector<StillDrawKey>& keys) {
    std::vector<StillDrawKey> candidates;
    std::vector<size_t> still;
    float share = 0.0f;
    for (size_t i = 0; i < s.meshes.size(); ++i) {
        const MeshDraw& d = s.meshes[i];
        // Lit surfaces take the shadows of whatever moves in front of them; a glow moves along.
        if (d.look.lit || d.look.transparent || d.look.progress >= 0.0f || !shown(d)) continue;
        StillDrawKey k;
        k.mesh = d.mesh;
        // The mesh pointer stays the same when its contents are edited in place; the revision
        // tells the two apart.
        k.revision = d.mesh->revision;
        k.model = d.model;
        k.color = d.look.color;
        k.emission = d.look.emission;
        k.alpha = d.look.alpha;
        k.tiling = d.look.tiling;
        k.texture = textures_.Get(d.look.texture, assetsRoot, d.user);
        // Only what was drawn the same in the last frame: a body that moves each frame would remake
        // the cache each frame.
        if (stillLast_.Contains(k, candidates.size())) {
            still.push_back(i);
            keys.push_back(k);
            // Overlapping meshes are counted more than once, so the sum is a rough estimate and
            // can exceed 1.
            share += ScreenShare(d.bounds, viewProj);
        }
        candidates.push_back(std::move(k));
    }
    // Stored even when the share turns out too small, so that the next frame has something to
    // compare with.
    stillLast_.Assign(std::move(candidates));
    // A copy of every sample costs about what filling a large part of the screen does.
    if (share < kMinBackdropShare) {
        still.clear();
        keys.clear();
    }
    return still;
}

// Replaces the clear of the first camera and the drawing of its still meshes by a copy. When the
// cache holds a picture for the same key it is reused; otherwise the clear and the meshes are
// drawn into it first. Either way the copy then goes into the framebuffer that was bound on entry.
void SceneRenderer::DrawBackdrop(const Camera& cam, const Scene& s, const std::vector<size_t>& still, std::vector<StillDrawKey> keys,
                                 const Matrix4x4& viewProj, int width, int height, const std::string& assetsRoot, FrameStats& stats) {
    GLint target = 0, samples = 0;
    // Read before BeginStoring, since drawing into the cache has to go to another target.
    // RenderCamera binds no framebuffer afterwards, so this target must be the bound one again for
    // the rest of the pass.
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    glGetIntegerv(GL_SAMPLES, &samples);
    // Everything that can change the stored picture belongs in this key. A new setting that
    // affects the clear or the still meshes must be added, or an outdated picture would be shown.
    BackdropKey key;
    key.viewProj = viewProj;
    key.width = width;
    key.height = height;
    key.samples = samples;
    key.clearFlags = static_cast<int>(cam.clearFlags);
    key.background = cam.backgroundColor;
    key.draws = std::move(keys);
    if (backdrop_.Holds(key)) {
        stats.cachedMeshes += static_cast<int>(still.size());
    } else {
        backdrop_.BeginStoring(key);
        ClearCamera(cam);
        UseOpaqueState();
        for (size_t i : still) DrawMesh(s.meshes[i], assetsRoot, stats);
        backdrop_.Stored();
    }
    backdrop_.CopyInto(static_cast<GLuint>(target));
    glViewport(0, 0, width, height);
}

// Draws one camera's view in a fixed order: clear or backdrop, opaque meshes, the navigation
// overlay, the sorted see-through draws and finally the collider outlines. The opaque meshes must
// come first so that their depth hides what lies behind them.
void SceneRenderer::RenderCamera(Scene& s, Camera* cam, bool first, int width, int height, const std::string& assetsRoot, UiPainter& ui,
                                 FrameStats& stats) {
    glViewport(0, 0, width, height);
    const Matrix4x4 viewProj = cam->projectionMatrix() * cam->worldToCameraMatrix();
    viewProj_ = viewProj;
    const Frustum frustum(viewProj);
    const Vector3 eye = cam->transform()->position();
    const LayerMask mask = cam->cullingMask;
    auto seen = [&](int layer) { return mask.Contains(layer); };
    // Culls by layer, by near-zero alpha and by bounds. StillDraws uses the same test, so a mesh
    // outside this view never enters the backdrop.
    auto shown = [&](const MeshDraw& d) { return seen(d.layer) && d.look.alpha > 0.001f && frustum.Visible(d.bounds); };

    // Must change before the first UseLit of this camera, or the programs would keep the matrices
    // and lights of the camera before.
    ++litFrameSerial_;
    litFrame_.viewProj = viewProj;
    litFrame_.camPos = eye;
    litFrame_.scene = &s;
    if (s.hasSun) {
        litFrame_.lightDir = s.sunDir;
        litFrame_.lightColor = s.sunColor;
        litFrame_.ambient = Color(0.42f, 0.43f, 0.46f);
    } else {
        // Without a sun, colours show as authored.
        litFrame_.lightDir = Vector3(0, -1, 0);
        litFrame_.lightColor = Color(0, 0, 0);
        litFrame_.ambient = Color(1, 1, 1);
    }
    glActiveTexture(GL_TEXTURE1);
    // Unit 1 is where UseLit points uShadowMap. Unit 0 is made active again because texture binds
    // for surfaces go there.
    glBindTexture(GL_TEXTURE_2D, shadowsReady_ ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);

    // The first camera starts from a cleared screen: its clear and what stands still behind the play
    // can come from the backdrop cache.
    std::vector<size_t> still;
    std::vector<StillDrawKey> stillKeys;
    if (first && ClearsEverything(*cam) && useBackdropCache) still = StillDraws(s, shown, viewProj, assetsRoot, stillKeys);
    if (still.empty()) ClearCamera(*cam);
    else DrawBackdrop(*cam, s, still, std::move(stillKeys), viewProj, width, height, assetsRoot, stats);
    UseOpaqueState();

    std::vector<Blended> blended;
    for (size_t i = 0; i < s.meshes.size(); ++i) {
        const MeshDraw& d = s.meshes[i];
        // Skips what the backdrop already contains.
        if (!shown(d) || std::binary_search(still.begin(), still.end(), i)) continue;
        if (d.look.transparent) {
            // Captures the mesh by reference, which holds because s.meshes doesn't change size
            // while the queue exists. The closure sets culling and blending itself, since a strip
            // drawn before it may have left them different.
            blended.push_back({d.order, Vector3::Distance(eye, d.bounds.center), [this, &d, &assetsRoot, &stats] {
                                   glEnable(GL_CULL_FACE);
                                   glEnable(GL_BLEND);
                                   if (d.look.additive) glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                                   else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                                   DrawMesh(d, assetsRoot, stats);
                               }});
            continue;
        }
        DrawMesh(d, assetsRoot, stats);
    }

    if (showNavMesh) DrawNavMesh(viewProj, stats);

    ViewPoint vp;
    vp.eye = eye;
    vp.forward = cam->transform()->forward();
    vp.orthographic = cam->orthographic;
    const Vector3 camRight = cam->transform()->right(), camUp = cam->transform()->up();

    for (SpriteRenderer* sp : s.sprites) {
        if (!seen(sp->gameObject()->layer())) continue;
        const Bounds b = sp->bounds();
        if (!frustum.Visible(b)) continue;
        // A sprite is a quad in its object's own xy plane, size.x by size.y around the origin, so
        // it doesn't turn to the camera. Its own colour goes into the vertices and the material's
        // colour into the tint, and the strip shader gets both.
        blended.push_back({sp->sortingOrder, Vector3::Distance(eye, b.center), [this, sp, viewProj, &assetsRoot, &stats] {
                               const SurfaceLook look = LookOf(sp->renderMaterial());
                               const Matrix4x4& m = sp->transform()->localToWorldMatrix();
                               const float hx = sp->size.x * 0.5f, hy = sp->size.y * 0.5f;
                               const Vector3 corners[4] = {m.MultiplyPoint3x4({-hx, -hy, 0}), m.MultiplyPoint3x4({hx, -hy, 0}),
                                                           m.MultiplyPoint3x4({hx, hy, 0}), m.MultiplyPoint3x4({-hx, hy, 0})};
                               // Flipping swaps the two ends: with flipX, u runs from 1 to 0. Only
                               // the texture is mirrored, the corners stay put.
                               const float u0 = sp->flipX ? 1.0f : 0.0f, u1 = 1.0f - u0;
                               const float v0 = sp->flipY ? 1.0f : 0.0f, v1 = 1.0f - v0;
                               const Vector2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
                               StripMesh mesh;
                               AppendQuad(corners, uvs, sp->color, mesh);
                               // The sprite's own image wins over the texture of the material.
                               const std::string& tex = sp->sprite.empty() ? look.texture : sp->sprite;
                               Color tint = look.color;
                               tint.a = look.alpha;
                               glDepthMask(GL_FALSE);
                               DrawStrip(mesh, viewProj, textures_.Get(tex, assetsRoot, UserOf(sp, sp->renderMaterial())), tint,
                                         look.progress, look.additive, stats);
                           }});
    }

    for (LineRenderer* lr : s.lines) {
        // One point makes no segment.
        if (!seen(lr->gameObject()->layer()) || lr->positionCount() < 2) continue;
        const Bounds b = lr->bounds();
        if (!frustum.Visible(b)) continue;
        blended.push_back({lr->sortingOrder, Vector3::Distance(eye, b.center), [this, lr, vp, viewProj, &assetsRoot, &stats] {
                               const std::vector<float> ts = lr->PointParameters();
                               std::vector<StripPoint> pts;
                               for (int i = 0; i < lr->positionCount(); ++i) {
                                   const float t = ts[static_cast<size_t>(i)];
                                   pts.push_back({lr->GetWorldPosition(i), lr->WidthAt(t), lr->ColorAt(t), t});
                               }
                               // Closes the loop by repeating the first position with the width
                               // and colour of the line's end, so the values run on to t = 1
                               // there.
                               if (lr->loop) pts.push_back({lr->GetWorldPosition(0), lr->WidthAt(1.0f), lr->ColorAt(1.0f), 1.0f});
                               DrawFacingStrip(pts, vp, *lr, viewProj, assetsRoot, stats);
                           }});
    }

    for (TrailRenderer* tr : s.trails) {
        if (!seen(tr->gameObject()->layer()) || tr->points().empty()) continue;
        const Bounds b = tr->bounds();
        // The bounds serve only for the sorting distance here; trails aren't tested against the
        // frustum.
        blended.push_back({tr->sortingOrder, Vector3::Distance(eye, b.center), [this, tr, vp, viewProj, &assetsRoot, &stats] {
                               // Newest first: the head follows the object between samples.
                               std::vector<Vector3> at;
                               const Vector3 head = tr->transform()->position();
                               const auto& points = tr->points();
                               // The newest sample may lag behind the object. The head is added
                               // only when it is really apart from that sample, as a segment
                               // without length has no direction to build a ribbon from.
                               if (tr->emitting && Vector3::Distance(head, points.back().position) > 1e-4f) at.push_back(head);
                               for (auto it = points.rbegin(); it != points.rend(); ++it) at.push_back(it->position);
                               if (at.size() < 2) return;
                               std::vector<float> len(at.size(), 0.0f);
                               for (size_t i = 1; i < at.size(); ++i) len[i] = len[i - 1] + Vector3::Distance(at[i - 1], at[i]);
                               std::vector<StripPoint> pts;
                               for (size_t i = 0; i < at.size(); ++i) {
                                   // Width and colour follow the distance along the trail, not the
                                   // number of samples: points at 0, 2 and 5 get t = 0, 0.4 and 1.
                                   // When all points coincide the length is 0 and the index is
                                   // used instead, which can't divide by zero as there are at
                                   // least two points.
                                   const float t = len.back() > 0 ? len[i] / len.back() : static_cast<float>(i) / (at.size() - 1);
                                   pts.push_back({at[i], tr->WidthAt(t), tr->ColorAt(t), t});
                               }
                               DrawFacingStrip(pts, vp, *tr, viewProj, assetsRoot, stats);
                           }});
    }

    for (ParticleSystem* ps : s.particles) {
        if (!seen(ps->gameObject()->layer())) continue;
        // Particle systems sort with order 0 and as a whole, by the position of their object. Two
        // systems that overlap are therefore not mixed particle by particle.
        blended.push_back({0, Vector3::Distance(eye, ps->transform()->position()),
                           [this, ps, eye, camRight, camUp, viewProj, &assetsRoot, &stats] {
                               const Renderer* lookRenderer = ParticleLookRenderer(ps);
                               // Switching off that renderer hides the particles, although the
                               // system itself goes on.
                               if (lookRenderer && !lookRenderer->enabled()) return;
                               const Material* mat = lookRenderer ? lookRenderer->renderMaterial() : nullptr;
                               SurfaceLook look = LookOf(mat);
                               std::vector<Particle> particles;
                               ps->GetParticles(particles);
                               const Matrix4x4 toWorld = ps->simulationToWorld();
                               struct Sprite {
                                   Vector3 p;
                                   float size;
                                   Color color;
                                   float depth;
                               };
                               std::vector<Sprite> sprites;
                               sprites.reserve(particles.size());
                               for (const Particle& p : particles) {
                                   const Vector3 w = toWorld.MultiplyPoint3x4(p.position);
                                   // The squared distance sorts the same way as the distance and
                                   // saves a root for each particle.
                                   sprites.push_back({w, ps->CurrentSize(p), ps->CurrentColor(p), (w - eye).sqrMagnitude()});
                               }
                               // Normal blending needs the farthest particle first. Additive light
                               // gives the same sum in any order, so the sort is skipped.
                               if (!look.additive)
                                   std::sort(sprites.begin(), sprites.end(), [](const Sprite& a, const Sprite& b) { return a.depth > b.depth; });
                               // Flat marks lie in the system's own plane, drawn over the surface they lie on.
                               const bool flat = ps->renderAlignment == ParticleSystemRenderSpace::Local;
                               const Vector3 right = flat ? ps->transform()->right() : camRight;
                               const Vector3 up = flat ? ps->transform()->up() : camUp;
                               StripMesh mesh;
                               for (const Sprite& sp : sprites) AppendBillboard(sp.p, right, up, sp.size, sp.color, mesh);
                               Color tint = look.color;
                               tint.a = look.alpha;
                               const std::string tex = look.texture.empty() ? "Circle" : look.texture;
                               glDepthMask(GL_FALSE);
                               if (flat) {
                                   glEnable(GL_POLYGON_OFFSET_FILL);
                                   glPolygonOffset(-1.0f, -4.0f);
                               }
                               DrawStrip(mesh, viewProj, textures_.Get(tex, assetsRoot, "particles on '" + ps->gameObject()->name + "'"),
                                         tint, -1.0f, look.additive, stats);
                               if (flat) glDisable(GL_POLYGON_OFFSET_FILL);
                               stats.particles += static_cast<int>(sprites.size());
                           }});
    }

    for (auto& canvasItems : s.worldCanvases) {
        Canvas* canvas = canvasItems.front().canvas;
        if (!seen(canvas->gameObject()->layer())) continue;
        blended.push_back({canvas->sortingOrder, Vector3::Distance(eye, canvas->transform()->position()),
                           [this, &canvasItems, canvas, viewProj, &assetsRoot, &ui, &stats] {
                               // Applied from right to left: the y axis of the items is flipped
                               // first, then the canvas's transform and the camera follow.
                               const Matrix4x4 mvp = viewProj * canvas->transform()->localToWorldMatrix() * Matrix4x4::Scale(Vector3(1, -1, 1));
                               glDepthMask(GL_FALSE);
                               glEnable(GL_DEPTH_TEST);
                               glDisable(GL_CULL_FACE);
                               stats.drawCalls += ui.DrawWorldCanvas(canvasItems, mvp, textures_, assetsRoot);
                           }});
    }

    // Lower orders are drawn first whatever their distance: order 0 at distance 2 comes before
    // order 1 at distance 5. Within an order the farthest goes first. The stable sort keeps ties
    // in the order they were queued, so the result doesn't flicker between frames.
    std::stable_sort(blended.begin(), blended.end(), [](const Blended& a, const Blended& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.distance > b.distance;
    });
    glDepthMask(GL_FALSE);
    for (const Blended& b : blended) {
        // See-through things must not write depth, or they would hide others drawn later behind
        // them. Set again for each draw, so that no closure depends on what the one before it
        // left.
        glDepthMask(GL_FALSE);
        b.draw();
    }
    if (showColliders) DrawColliders(viewProj, vp, stats);
    // Leaves depth writing on, blending off and culling on for whatever is drawn after this
    // camera.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
}

// Over everything, so shapes inside walls and bodies show too.
void SceneRenderer::DrawColliders(const Matrix4x4& viewProj, const ViewPoint& view, FrameStats& stats) {
    StripMesh outlines;
    AppendColliderOutlines(view, outlines);
    if (outlines.empty()) return;
    glDisable(GL_DEPTH_TEST);
    DrawStrip(outlines, viewProj, textures_.white(), Color::white, -1.0f, false, stats);
    // Turned back on because the draws that follow, such as those of the next camera, count on it.
    glEnable(GL_DEPTH_TEST);
}

}  // namespace engine::gl
