/*
 * Draws UI graphics, a text panel and ImGui tool windows through one shader, one vertex layout and
 * one font atlas. Init must succeed first, since it makes the ImGui context, the fonts and the GL
 * objects that the rest relies on. Canvas items and the panel are collected in the shared draw
 * list, which is reset before each use, and Submit then uploads that list and issues the GL draws.
 * Tool windows go through ImGui's own frame, so they must be built between BeginFrame and
 * EndFrame, and their lists end in the same Submit.
 */
#include "engine/render/internal/UiPainter.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <filesystem>

#include "engine/core/GameObject.h"
#include "engine/render/internal/Geometry.h"
#include "engine/render/internal/Shaders.h"
#include "engine/render/internal/Textures.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"

namespace engine::gl {

namespace {

// Rasterised at these sizes; a label uses the smallest at least as big as it needs, scaled down.
constexpr float kFontSizes[] = {18.0f, 36.0f, 72.0f};

// The first candidate that exists wins. Null makes Init fall back to ImGui's built-in font.
const char* FontFile() {
    static const char* candidates[] = {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                                       "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
    for (const char* c : candidates)
        if (std::filesystem::exists(c)) return c;
    return nullptr;
}

ImU32 ToU32(const Color& c) {
    return ImGui::ColorConvertFloat4ToU32(
        ImVec4(std::clamp(c.r, 0.0f, 1.0f), std::clamp(c.g, 0.0f, 1.0f), std::clamp(c.b, 0.0f, 1.0f), std::clamp(c.a, 0.0f, 1.0f)));
}

// A button shows its state on its target graphic: darker while held, dim and faded when off.
Color ButtonTint(const Graphic* g, Color c) {
    // Looks at the graphic's own object and at most two ancestors, so a label nested deeper than
    // that under its button keeps its plain colour.
    int depth = 0;
    for (Transform* t = g->transform(); t && depth < 3; t = t->parent(), ++depth) {
        const Button* b = t->gameObject()->GetComponent<Button>();
        if (!b) continue;
        // Without an explicit target, the graphic on the button's own object is the one tinted. A
        // button that targets some other graphic is passed over and the climb goes on.
        const Graphic* target = b->targetGraphic ? b->targetGraphic.get() : b->GetComponent<Graphic>();
        if (target != g) continue;
        if (!b->IsInteractable()) return Color(c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a * 0.5f);
        if (b->isPressed()) return Color(c.r * 0.78f, c.g * 0.78f, c.b * 0.78f, c.a);
        return c;
    }
    return c;
}

}  // namespace

UiPainter::UiPainter() = default;

UiPainter::~UiPainter() {
    // The draw list points into the context's shared data, so it has to go before the context
    // does.
    list_.reset();
    if (context_) ImGui::DestroyContext(context_);
    if (atlas_) glDeleteTextures(1, &atlas_);
    if (vao_) glDeleteVertexArrays(1, &vao_);
    // Zero names are ignored by GL, so this also holds when Init failed before making the buffers.
    GLuint bufs[] = {vbo_, ibo_};
    glDeleteBuffers(2, bufs);
}

bool UiPainter::Init(std::string& error) {
    if (!program_.Build(shaders::kUiVertex, shaders::kUiFragment, error)) return false;
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    // Null file names keep ImGui from writing its settings and log files to the working directory.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // Lets a list outgrow 16-bit indices by splitting into commands with their own vertex offset,
    // which Submit passes on as the base vertex.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    const char* file = FontFile();
    for (float size : kFontSizes) {
        ImFont* f = nullptr;
        if (file) f = io.Fonts->AddFontFromFileTTF(file, size);
        // Reached when no font file was found or when loading it failed, so each size gets a face
        // and fonts_ is never empty after Init.
        if (!f) {
            ImFontConfig cfg;
            cfg.SizePixels = size;
            f = io.Fonts->AddFontDefault(&cfg);
        }
        fonts_.push_back(f);
    }
    fontName_ = file ? std::filesystem::path(file).stem().string() : "ProggyClean";
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    // Builds the atlas, so all faces must have been added by now.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    glGenTextures(1, &atlas_);
    glBindTexture(GL_TEXTURE_2D, atlas_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // ImGui carries the GL texture name as an opaque id. Submit casts it back when it binds the
    // texture.
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(atlas_)));

    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ibo_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // The vertex array records this binding and the attribute pointers below, so Submit gets the
    // layout back just by binding vao_.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert), reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
    glBindVertexArray(0);
    // The shared data belongs to the current context, so this can only follow CreateContext.
    list_ = std::make_unique<ImDrawList>(ImGui::GetDrawListSharedData());
    return true;
}

void UiPainter::BeginFrame(Vector2 screen, float dt, std::optional<Vector2> pointer, bool pointerDown) {
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(std::max(1.0f, screen.x), std::max(1.0f, screen.y));
    // ImGui requires a positive time step, so a paused or first frame counts as a sixtieth of a
    // second.
    io.DeltaTime = dt > 0.0f ? dt : 1.0f / 60.0f;
    // ImGui counts y from the top: on a 960 pixel high screen a pointer at y 100 becomes 860. The
    // huge negative position is ImGui's way of saying there is no mouse.
    io.MousePos = pointer ? ImVec2(pointer->x, screen.y - pointer->y) : ImVec2(-FLT_MAX, -FLT_MAX);
    io.MouseDown[0] = pointer && pointerDown;
    ImGui::NewFrame();
}

void UiPainter::EndFrame() {
    ImGui::SetCurrentContext(context_);
    // Does nothing more if DrawToolWindows has already ended the frame through Render.
    ImGui::EndFrame();
}

void UiPainter::ResetList() {
    list_->_ResetForNewFrame();
    // Wide enough to clip nothing. The atlas pushed next is the base texture that text and plain
    // rectangles draw with.
    list_->PushClipRect(ImVec2(-1e6f, -1e6f), ImVec2(1e6f, 1e6f));
    list_->PushTextureID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(atlas_)));
}

ImFont* UiPainter::FontFor(float pixels) const {
    // Relies on fonts_ running from small to large: 20 pixels picks the 36 face, while 100 finds
    // none and gets the 72 face scaled up.
    for (ImFont* f : fonts_)
        if (f->FontSize >= pixels) return f;
    return fonts_.back();
}

TextLayout UiPainter::LayoutText(const Text& text, const Rect& rect, float pixelsPerUnit) const {
    // Breaks the text into lines at one pixel size. Each newline ends a paragraph, and an empty
    // paragraph still yields a line, so "a\n\nb" gives three.
    auto layoutAt = [&](float px) {
        TextLayout out;
        out.pixelSize = px;
        const ImFont* font = FontFor(px);
        const float scale = px / font->FontSize;
        const char* s = text.text.data();
        const char* end = s + text.text.size();
        while (true) {
            const char* nl = static_cast<const char*>(std::memchr(s, '\n', static_cast<size_t>(end - s)));
            const char* paraEnd = nl ? nl : end;
            const char* p = s;
            do {
                const char* lineEnd = p < paraEnd ? font->CalcWordWrapPositionA(scale, p, paraEnd, std::max(rect.width, 1.0f)) : p;
                if (lineEnd == p && p < paraEnd) ++lineEnd;  // a glyph wider than the rect still takes a line
                const char* trimmed = lineEnd;
                while (trimmed > p && trimmed[-1] == ' ') --trimmed;
                // Measured without trailing spaces, so that centred and right-aligned lines are
                // placed by their visible glyphs.
                const float w = font->CalcTextSizeA(px, FLT_MAX, 0.0f, p, trimmed).x;
                // The view points into the Text's own string, so a layout must not outlive that
                // string or a change to it.
                out.lines.push_back({std::string_view(p, static_cast<size_t>(trimmed - p)), w, 0.0f, 0.0f});
                p = lineEnd;
                while (p < paraEnd && *p == ' ') ++p;
            } while (p < paraEnd);
            if (!nl) break;
            s = nl + 1;
        }
        out.height = px * static_cast<float>(out.lines.size());
        return out;
    };
    const float k = std::max(pixelsPerUnit, 1e-4f);
    TextLayout layout;
    if (text.bestFit) {
        // With the limits swapped, lo equals the maximum and just that one size is tried.
        const int lo = std::min(text.resizeTextMinSize, text.resizeTextMaxSize);
        for (int size = text.resizeTextMaxSize; size >= lo; --size) {
            layout = layoutAt(static_cast<float>(size) * k);
            // Half a pixel of slack absorbs rounding. If no size fits, the layout of the smallest
            // one tried is kept and overflows.
            bool fits = layout.height <= rect.height + 0.5f;
            for (auto& l : layout.lines) fits = fits && l.width <= rect.width + 0.5f;
            if (fits) break;
        }
    } else {
        layout = layoutAt(static_cast<float>(std::max(1, text.fontSize)) * k);
    }
    const int a = static_cast<int>(text.alignment);
    // The alignment counts row by row: 5 gives column 2 and row 1, which is middle right.
    const int column = a % 3, row = a / 3;  // left/centre/right; upper/middle/lower
    const float top = row == 0 ? 0.0f : row == 1 ? (rect.height - layout.height) * 0.5f : rect.height - layout.height;
    for (size_t i = 0; i < layout.lines.size(); ++i) {
        auto& l = layout.lines[i];
        l.x = column == 0 ? 0.0f : column == 1 ? (rect.width - l.width) * 0.5f : rect.width - l.width;
        l.y = top + layout.pixelSize * static_cast<float>(i);
    }
    return layout;
}

void UiPainter::Paint(ImDrawList& dl, const UiDrawItem& item, float flipHeight, float pixelsPerUnit, TextureLibrary& textures,
                      const std::string& assetsRoot) {
    const Rect r = item.rect;
    // Written as a negation so that a NaN size is rejected too.
    if (!(r.width > 0.0f && r.height > 0.0f)) return;
    const Graphic* g = item.graphic;
    const Color color = ButtonTint(g, g->color);
    if (color.a <= 0.0f) return;
    const ImU32 col = ToU32(color);
    // Turns y-up rectangles into the list's y-down space. World canvases pass a height of 0, which
    // simply negates y.
    auto toList = [flipHeight](float x, float y) { return ImVec2(x, flipHeight - y); };

    if (const auto* image = dynamic_cast<const Image*>(g)) {
        const std::string who = "image '" + image->gameObject()->name + "'";
        const GLuint tex = image->sprite.empty() ? textures.white() : textures.Get(image->sprite, assetsRoot, who);
        Rect full = r;
        if (image->preserveAspect && !image->sprite.empty()) {
            const float aspect = textures.Aspect(image->sprite, assetsRoot);
            // A 200 by 100 rectangle with aspect 1 is too wide: the picture becomes 100 wide and
            // moves in by 50. The other branch does the same for height.
            if (full.width / full.height > aspect) {
                const float w = full.height * aspect;
                full = Rect(full.x + (full.width - w) * 0.5f, full.y, w, full.height);
            } else {
                const float h = full.width / aspect;
                full = Rect(full.x, full.y + (full.height - h) * 0.5f, full.width, h);
            }
        }
        const ImTextureID id = reinterpret_cast<ImTextureID>(static_cast<intptr_t>(tex));
        if (image->type == ImageType::Filled && image->fillMethod == FillMethod::Radial360) {
            const std::vector<Vector2> outline = RadialFillOutline(full, image->fillAmount(), image->fillOrigin);
            if (outline.size() < 3) return;
            dl.PushTextureID(id);
            const int tris = static_cast<int>(outline.size()) - 2;
            dl.PrimReserve(tris * 3, static_cast<int>(outline.size()));
            // Read after PrimReserve, which may start a new vertex offset and reset the index, and
            // before PrimWriteVtx advances it.
            const ImDrawIdx base = static_cast<ImDrawIdx>(dl._VtxCurrentIdx);
            for (const Vector2& p : outline)
                dl.PrimWriteVtx(toList(p.x, p.y), ImVec2((p.x - full.x) / full.width, (p.y - full.y) / full.height), col);
            // A fan around the first outline point: five points make three triangles and nine
            // indices, exactly what was reserved.
            for (int i = 0; i < tris; ++i) {
                dl.PrimWriteIdx(base);
                dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 1));
                dl.PrimWriteIdx(static_cast<ImDrawIdx>(base + i + 2));
            }
            dl.PopTextureID();
            return;
        }
        const Rect v = image->type == ImageType::Filled ? image->VisibleRect(full) : full;
        if (!(v.width > 0.0f && v.height > 0.0f)) return;
        // Texture coordinates are taken relative to the full rectangle, so a partial fill crops
        // the picture instead of squeezing it: the left half shows u from 0 to 0.5.
        const float u0 = (v.x - full.x) / full.width, u1 = (v.xMax() - full.x) / full.width;
        const float vb = (v.y - full.y) / full.height, vt = (v.yMax() - full.y) / full.height;
        dl.AddImage(id, toList(v.x, v.yMax()), toList(v.xMax(), v.y), ImVec2(u0, vt), ImVec2(u1, vb), col);
        return;
    }
    if (const auto* text = dynamic_cast<const Text*>(g)) {
        if (text->text.empty()) return;
        const Rect px = Rect(r.x, r.y, r.width, r.height);
        const TextLayout layout = LayoutText(*text, px, pixelsPerUnit);
        // Must be the face LayoutText measured with, or the widths and positions would not match
        // the glyphs.
        ImFont* font = FontFor(layout.pixelSize);
        for (const auto& line : layout.lines) {
            if (line.text.empty()) continue;
            const ImVec2 at = toList(r.x + line.x, r.yMax() - line.y);
            dl.AddText(font, layout.pixelSize, at, col, line.text.data(), line.text.data() + line.text.size());
        }
    }
}

int UiPainter::Submit(const ImDrawList& dl, const Matrix4x4& mvp, float clipHeight) {
    if (dl.VtxBuffer.Size == 0 || dl.IdxBuffer.Size == 0) return 0;
    program_.Use();
    program_.Set("uMvp", mvp);
    program_.Set("uTex", 0);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that the target's coverage stays right: 0.5 over an opaque
    // pixel gives 0.5 + 1 * 0.5 = 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(dl.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                 dl.VtxBuffer.Data, GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(dl.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                 dl.IdxBuffer.Data, GL_STREAM_DRAW);
    int calls = 0;
    const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
    for (const ImDrawCmd& cmd : dl.CmdBuffer) {
        if (cmd.UserCallback || cmd.ElemCount == 0) continue;
        // The default of -1 leaves the scissor alone. Only the tool windows pass a height and
        // enable the test.
        if (clipHeight >= 0.0f) {
            // Clip rectangles are in list space (y down); the scissor counts from the bottom.
            const ImVec4& c = cmd.ClipRect;
            if (c.z <= c.x || c.w <= c.y) continue;
            // With a height of 960, a clip from y 100 to 300 starts at 660 from the bottom and is
            // 200 high.
            glScissor(static_cast<GLint>(c.x), static_cast<GLint>(clipHeight - c.w), static_cast<GLsizei>(c.z - c.x),
                      static_cast<GLsizei>(c.w - c.y));
        }
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId)));
        glDrawElementsBaseVertex(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
                                 reinterpret_cast<void*>(static_cast<intptr_t>(cmd.IdxOffset * sizeof(ImDrawIdx))),
                                 static_cast<GLint>(cmd.VtxOffset));
        ++calls;
    }
    glBindVertexArray(0);
    return calls;
}

int UiPainter::DrawOverlay(const std::vector<UiDrawItem>& items, Vector2 screen, TextureLibrary& textures,
                           const std::string& assetsRoot) {
    ResetList();
    for (const UiDrawItem& item : items)
        if (item.canvas->renderMode == RenderMode::ScreenSpaceOverlay)
            Paint(*list_, item, screen.y, item.canvas->scaleFactor(), textures, assetsRoot);
    // Later items cover earlier ones by order alone. The depth mask is restored afterwards, but
    // the depth test stays off for whatever draws next.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    const int calls = Submit(*list_, Matrix4x4::Ortho(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f));
    glDepthMask(GL_TRUE);
    return calls;
}

int UiPainter::DrawWorldCanvas(const std::vector<UiDrawItem>& items, const Matrix4x4& mvp, TextureLibrary& textures,
                               const std::string& assetsRoot) {
    ResetList();
    // Rectangles here are in canvas units, hence a scale of 1. Depth state is left as the caller
    // set it.
    for (const UiDrawItem& item : items) Paint(*list_, item, 0.0f, 1.0f, textures, assetsRoot);
    return Submit(*list_, mvp);
}

int UiPainter::DrawPanel(const std::vector<std::string>& lines, Vector2 screen) {
    ResetList();
    // Readable on a phone-sized view without covering it.
    const float px = std::clamp(screen.y / 960.0f * 17.0f, 11.0f, 40.0f);
    // A 960 pixel high screen gives 17 pixel text and picks the 18 face; at 480 the 8.5 is raised
    // to 11.
    ImFont* font = FontFor(px);
    float width = 0.0f;
    for (auto& l : lines) width = std::max(width, font->CalcTextSizeA(px, FLT_MAX, 0.0f, l.c_str()).x);
    const float pad = px * 0.5f;
    list_->AddRectFilled(ImVec2(0, 0), ImVec2(width + pad * 2, px * static_cast<float>(lines.size()) + pad * 2), IM_COL32(0, 0, 0, 170));
    for (size_t i = 0; i < lines.size(); ++i)
        list_->AddText(font, px, ImVec2(pad, pad + px * static_cast<float>(i)), IM_COL32(235, 255, 235, 255), lines[i].c_str());
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    const int calls = Submit(*list_, Matrix4x4::Ortho(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f));
    glDepthMask(GL_TRUE);
    return calls;
}

}  // namespace engine::gl

namespace engine::gl {

int UiPainter::DrawToolWindows(const std::function<void()>& build, Vector2 screen, bool* pointerOver) {
    ImGui::SetCurrentContext(context_);
    // Readable on a phone-sized view: the 18 px face, scaled with the screen's height.
    const float px = std::clamp(screen.y / 960.0f * 18.0f, 13.0f, 40.0f);
    ImFont* font = FontFor(px);
    // Starts from a fresh style on each call, because ScaleAllSizes multiplies in place and would
    // compound from frame to frame.
    ImGuiStyle style;
    ImGui::StyleColorsDark(&style);
    style.ScaleAllSizes(px / 13.0f);
    ImGui::GetStyle() = style;
    // At a height of 1440 the text is 27 pixels, so the 36 face is scaled by 0.75.
    ImGui::GetIO().FontGlobalScale = px / font->FontSize;
    auto pass = [&] {
        ImGui::PushFont(font);
        build();
        ImGui::PopFont();
    };
    // A window's first frame only measures it, and the picture may be the first frame the menu
    // is open (a screenshot draws one frame): build twice and draw the second. The pointer's
    // clicks land in the first pass only, since the second sees no change of the button.
    pass();
    ImGui::Render();
    ImGui::NewFrame();
    pass();
    // Asked after the second build and before Render closes the frame. An active item counts too,
    // so a drag that has left its window still holds the pointer.
    if (pointerOver) *pointerOver = ImGui::IsWindowHovered(ImGuiHoveredFlags_AnyWindow) || ImGui::IsAnyItemActive();
    ImGui::Render();
    const ImDrawData* data = ImGui::GetDrawData();
    int calls = 0;
    if (!data || data->CmdListsCount == 0) return 0;
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_SCISSOR_TEST);
    const Matrix4x4 mvp = Matrix4x4::Ortho(0.0f, screen.x, screen.y, 0.0f, -1.0f, 1.0f);
    for (int i = 0; i < data->CmdListsCount; ++i) calls += Submit(*data->CmdLists[i], mvp, screen.y);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    return calls;
}

}  // namespace engine::gl
