/*
 * Computes where UI elements lie by starting at the topmost canvas and turning each parent's Space
 * into its child's. RootSpace begins that chain and ChildSpace extends it; FrameOf follows it to
 * one object, Walk over a whole canvas to gather graphics, and SyncUnder to write pivots into
 * Transforms. Drawing and hit testing therefore agree on the same rectangles. Layout is recomputed
 * on each call; what lasts between calls is KindOf's table of classes.
 */
#include "engine/ui/internal/UiLayout.h"

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/core/Transform.h"
#include "engine/input/InputState.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/internal/UiSystem.h"

namespace engine {

namespace {

// An element's frame: screen = origin + scale * local, where local is relative to its pivot and
// `rect` is the element's own rectangle in that local space.
struct Space {
    Vector2 origin;
    Vector2 scale{1.0f, 1.0f};
    Rect rect;
};

// Which of the walk's types a component's class is, worked out once per class and thread: the walk
// runs every frame over every element, and a dynamic_cast that fails climbs the whole class tree.
enum UiKind : unsigned { kGraphic = 1, kCanvas = 2, kRectTransform = 4 };

unsigned KindOf(const Component* c) {
    // One table per thread needs no lock. Comparing type_info addresses is enough, because a class
    // that had two of them would merely be listed twice.
    thread_local std::vector<std::pair<const std::type_info*, unsigned>> known;
    const std::type_info* type = &typeid(*c);
    for (const auto& [t, kind] : known)
        if (t == type) return kind;
    const unsigned kind = (dynamic_cast<const Graphic*>(c) ? kGraphic : 0u) | (dynamic_cast<const Canvas*>(c) ? kCanvas : 0u) |
                          (dynamic_cast<const RectTransform*>(c) ? kRectTransform : 0u);
    // A class that matches none of the three is stored as 0, so its failed casts are not repeated
    // either.
    known.emplace_back(type, kind);
    return kind;
}

// As GameObject::GetComponent<T>, for the walk's types; KindOf has seen that the class is a T.
template <class T>
T* First(const GameObject* go, UiKind kind) {
    // The static_cast relies on `kind` being the flag for T; a mismatched pair would compile and
    // return a wrongly typed pointer.
    for (auto& c : go->components())
        if (!c->destroyed() && (KindOf(c.get()) & kind)) return static_cast<T*>(c.get());
    return nullptr;
}

Vector2 PlanarScale(const Transform* t) {
    const Vector3 s = t->localScale();
    return {s.x, s.y};
}

Space RootSpace(const Canvas& canvas, Vector2 screen) {
    const RectTransform* rt = First<RectTransform>(canvas.gameObject(), kRectTransform);
    const Vector2 pivot = rt ? rt->pivot : Vector2(0.5f, 0.5f);
    Space s;
    if (canvas.renderMode == RenderMode::WorldSpace) {
        // Placed in the world by its Transform; the renderer applies that, scale included.
        const Vector2 size = rt ? Vector2::Max(rt->sizeDelta, Vector2::zero) : Vector2::zero;
        s.rect = Rect(-Vector2::Scale(size, pivot), size);
        // Origin (0, 0) and scale 1 keep their defaults, so everything below is laid out in the
        // canvas's own units.
        return s;
    }
    const float k = canvas.ScaleFactorFor(screen);
    // On a 1920 x 1080 screen with factor 2 the canvas is 960 x 540 units. With a centred pivot
    // its origin is (960, 540) pixels and its rectangle starts at (-480, -270).
    const Vector2 size = screen / k;
    s.origin = Vector2::Scale(pivot, screen);
    s.scale = PlanarScale(canvas.transform()) * k;
    s.rect = Rect(-Vector2::Scale(size, pivot), size);
    return s;
}

// Take a parent with origin (960, 540), scale 2 and a rectangle from (-480, -270) of size (960,
// 540). A 100 x 100 child with a centred pivot, both anchors at (1, 1) and anchoredPosition (-60,
// -60) has its pivot at (420, 210) in the parent, which is (1800, 960) on screen.
Space ChildSpace(const Space& parent, const RectTransform& rt, Vector2 localScale) {
    const Vector2 pmin = parent.rect.position();
    const Vector2 psize = parent.rect.size();
    const Vector2 amin = pmin + Vector2::Scale(rt.anchorMin, psize);
    const Vector2 amax = pmin + Vector2::Scale(rt.anchorMax, psize);
    const Vector2 span = amax - amin;
    // Squeezed past nothing, an element is empty rather than inside out.
    const Vector2 size = Vector2::Max(span + rt.sizeDelta, Vector2::zero);
    const Vector2 pivotAt = amin + Vector2::Scale(span, rt.pivot) + rt.anchoredPosition;
    Space s;
    s.origin = parent.origin + Vector2::Scale(parent.scale, pivotAt);
    // The child's own localScale comes in after the origin is fixed: it resizes the rectangle
    // about the pivot and spreads to the children without moving the pivot.
    s.scale = Vector2::Scale(parent.scale, localScale);
    s.rect = Rect(-Vector2::Scale(size, rt.pivot), size);
    return s;
}

Rect ToScreen(const Space& s) {
    const Vector2 a = s.origin + Vector2::Scale(s.scale, s.rect.position());
    const Vector2 b = s.origin + Vector2::Scale(s.scale, s.rect.position() + s.rect.size());
    // A negative scale swaps the corners. Origin 100, scale -1 and a span from -20 to 30 give 120
    // and 70, which are put back in order as 70 to 120.
    const Vector2 lo = Vector2::Min(a, b);
    const Vector2 hi = Vector2::Max(a, b);
    return Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
}

// `rt` is the object's RectTransform (or null): the caller has looked it up already.
void Walk(GameObject* go, const RectTransform* rt, const Space& space, Canvas* root, std::vector<UiDrawItem>& out) {
    // An object without a RectTransform adds no graphics of its own, but its children are still
    // walked in the space passed down. Adding an object's graphics before visiting its children
    // puts the children in front.
    if (rt) {
        Rect rect = ToScreen(space);
        for (auto& c : go->components()) {
            if (!(KindOf(c.get()) & kGraphic)) continue;
            auto* g = static_cast<Graphic*>(c.get());
            if (!g->destroyed() && g->isActiveAndEnabled()) out.push_back({g, root, rect});
        }
    }
    for (Transform* child : go->transform()->children()) {
        GameObject* cg = child->gameObject();
        if (!cg->activeInHierarchy()) continue;
        // A disabled nested canvas hides its whole subtree. An enabled one is laid out like an
        // ordinary element, and its graphics still carry the root canvas.
        if (const Canvas* nested = First<Canvas>(cg, kCanvas); nested && !nested->enabled()) continue;
        const RectTransform* childRect = First<RectTransform>(cg, kRectTransform);
        Walk(cg, childRect, childRect ? ChildSpace(space, *childRect, PlanarScale(child)) : space, root, out);
    }
}

}  // namespace

Vector2 UiScreenSize() {
    Runtime* rt = Runtime::currentOrNull();
    InputState* input = rt ? rt->module<InputState>() : nullptr;
    return input ? input->screenSize : Vector2::zero;
}

std::optional<UiFrame> FrameOf(const GameObject* go) {
    if (!go) return std::nullopt;
    // Laid out from the topmost canvas down, exactly as CollectUiGraphics walks it.
    std::vector<const GameObject*> chain;
    Canvas* top = nullptr;
    size_t topIndex = 0;
    // Climbs past nested canvases to the hierarchy's root, so the last canvas found is the
    // topmost. chain[0] is `go` itself and topIndex is the canvas's place in the chain.
    for (Transform* t = go->transform(); t; t = t->parent()) {
        chain.push_back(t->gameObject());
        if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) {
            top = c;
            topIndex = chain.size() - 1;
        }
    }
    if (!top) return std::nullopt;
    Space s = RootSpace(*top, UiScreenSize());
    // Runs from the object just below the canvas down to `go`. When `go` holds the topmost canvas,
    // topIndex is 0, the loop does not run and the root space is the answer.
    for (size_t i = topIndex; i-- > 0;)
        if (const RectTransform* rt = chain[i]->GetComponent<RectTransform>())
            s = ChildSpace(s, *rt, PlanarScale(chain[i]->transform()));
    return UiFrame{s.origin, s.scale, s.rect, top};
}

namespace {
// Each parent is placed before its children, because moving a Transform carries along what is
// under it. Unlike Walk, this also places inactive objects.
void SyncUnder(GameObject* go, const Space& space, const Canvas& canvas) {
    const Transform* ct = canvas.transform();
    for (Transform* child : go->transform()->children()) {
        GameObject* cg = child->gameObject();
        const RectTransform* rt = cg->GetComponent<RectTransform>();
        const Space s = rt ? ChildSpace(space, *rt, PlanarScale(child)) : space;
        if (rt) child->set_position(ct->TransformPoint(Vector3(s.origin.x, s.origin.y, 0.0f)));
        SyncUnder(cg, s, canvas);
    }
}
}  // namespace

void SyncWorldCanvasTransforms(GameObject* root) {
    const auto f = FrameOf(root);
    if (!f || f->canvas->renderMode != RenderMode::WorldSpace) return;
    const Transform* ct = f->canvas->transform();
    // The canvas's own Transform defines the plane that the others are placed on, so it is left
    // alone.
    if (root != f->canvas->gameObject() && root->GetComponent<RectTransform>())
        root->transform()->set_position(ct->TransformPoint(Vector3(f->origin.x, f->origin.y, 0.0f)));
    SyncUnder(root, Space{f->origin, f->scale, f->rect}, *f->canvas);
}

Rect ScreenRect(const RectTransform* rect) {
    if (!rect) return {};
    const auto f = FrameOf(rect->gameObject());
    if (!f) return {};
    return ToScreen(Space{f->origin, f->scale, f->rect});
}

std::vector<UiDrawItem> CollectUiGraphics() {
    std::vector<UiDrawItem> out;
    UiSystem* ui = UiSystem::Get();
    if (!ui) return out;
    const Vector2 screen = UiScreenSize();
    for (Canvas* c : ui->RootCanvases()) Walk(c->gameObject(), First<RectTransform>(c->gameObject(), kRectTransform), RootSpace(*c, screen), c, out);
    return out;
}

Graphic* RaycastUi(Vector2 p) {
    auto items = CollectUiGraphics();
    // The list is back to front, so searching from its end finds the frontmost graphic first.
    // World-space rectangles are in canvas units and cannot be compared with a screen point.
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->graphic->raycastTarget && it->canvas->renderMode == RenderMode::ScreenSpaceOverlay && it->rect.Contains(p))
            return it->graphic;
    return nullptr;
}

namespace {
std::optional<Vector2> VisibleCenter(const GameObject* go) {
    const RectTransform* rt = go->GetComponent<RectTransform>();
    if (!rt) return std::nullopt;
    const Canvas* top = nullptr;
    for (Transform* t = go->transform(); t; t = t->parent())
        if (const Canvas* c = t->gameObject()->GetComponent<Canvas>()) {
            // One disabled canvas on the way up is enough to hide the element, even if the
            // canvases around it are enabled.
            if (!c->enabled()) return std::nullopt;
            top = c;
        }
    if (!top || top->renderMode != RenderMode::ScreenSpaceOverlay) return std::nullopt;
    const Rect r = ScreenRect(rt);
    // Written as a negated test so that a NaN size is rejected along with an empty one.
    if (!(r.width > 0.0f && r.height > 0.0f)) return std::nullopt;
    return r.center();
}
}  // namespace

std::optional<Vector2> UiElementCenter(std::string_view name) {
    Runtime* rt = Runtime::currentOrNull();
    if (!rt) return std::nullopt;
    std::optional<Vector2> found;
    rt->world().ForEachObject(
        [&](GameObject* go) {
            // An object of that name without a visible centre leaves `found` empty, so the search
            // goes on to the next namesake.
            if (!found && go->name == name) found = VisibleCenter(go);
        },
        false);
    return found;
}

}  // namespace engine
