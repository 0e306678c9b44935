#pragma once
#include <epoxy/gl.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Matrix4x4.h"
#include "engine/core/math/Rect.h"
#include "engine/core/math/Vector2.h"
#include "engine/render/internal/GlProgram.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/internal/UiLayout.h"

struct ImDrawList;
struct ImFont;
struct ImGuiContext;

namespace engine::gl {

class TextureLibrary;

// A Text's lines as drawn: the size in pixels, each line's bytes, width and top-left corner
// in the rectangle's own coordinates (x from the left edge, y down from the top edge).
struct TextLayout {
    float pixelSize = 0.0f;
    struct Line {
        std::string_view text;
        float width = 0.0f;
        float x = 0.0f;
        float y = 0.0f;
    };
    std::vector<Line> lines;
    float height = 0.0f;  // of all lines together
};

// Paints the UI with Dear ImGui's draw lists and font atlas: overlay canvases over the view at
// their ScreenRect (the same rectangles the hit tests use), world-space canvases in the 3D view,
// and the debug overlay's text panel.
class UiPainter {
public:
    UiPainter();
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    bool Init(std::string& error);
    // `pointer` is in screen pixels from the bottom-left, for the tool windows.
    void BeginFrame(Vector2 screen, float deltaTime, std::optional<Vector2> pointer = std::nullopt, bool pointerDown = false);
    void EndFrame();

    // Each returns the number of draw calls made.
    int DrawOverlay(const std::vector<UiDrawItem>& items, Vector2 screen, TextureLibrary& textures, const std::string& assetsRoot);
    // `mvp` takes the canvas's plane (units, y down as the draw list has it) to clip space.
    int DrawWorldCanvas(const std::vector<UiDrawItem>& items, const Matrix4x4& mvp, TextureLibrary& textures,
                        const std::string& assetsRoot);
    int DrawPanel(const std::vector<std::string>& lines, Vector2 screen);
    // Tool windows built with ImGui's widgets by `build` in this frame, drawn over everything.
    // Returns the draw calls; `pointerOver` tells whether the pointer is on one of them.
    int DrawToolWindows(const std::function<void()>& build, Vector2 screen, bool* pointerOver);

    // How a label fits `rect` (pixels) at `pixelsPerUnit` pixels per font-size unit.
    TextLayout LayoutText(const Text& text, const Rect& rect, float pixelsPerUnit) const;
    const std::string& fontName() const { return fontName_; }

private:
    ImFont* FontFor(float pixels) const;
    void Paint(ImDrawList& dl, const UiDrawItem& item, float flipHeight, float pixelsPerUnit, TextureLibrary& textures,
               const std::string& assetsRoot);
    int Submit(const ImDrawList& dl, const Matrix4x4& mvp, float clipHeight = -1.0f);
    void ResetList();

    ImGuiContext* context_ = nullptr;
    std::unique_ptr<ImDrawList> list_;
    std::vector<ImFont*> fonts_;  // by size, smallest first
    std::string fontName_;
    GLuint atlas_ = 0;
    GLuint vao_ = 0, vbo_ = 0, ibo_ = 0;
    GlProgram program_;
};

}  // namespace engine::gl
