#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/internal/Geometry.h"

namespace zorvan::test::render {
namespace {

using namespace engine;
using namespace engine::gl;

float PolygonArea(const std::vector<Vector2>& fan) {
    float a = 0.0f;
    for (size_t i = 1; i + 1 < fan.size(); ++i) {
        const Vector2 u = fan[i] - fan[0], v = fan[i + 1] - fan[0];
        a += std::fabs(u.x * v.y - u.y * v.x) * 0.5f;
    }
    return a;
}

TEST(GeometryTest, RadialFillCoversItsShareOfTheRectFromItsOrigin) {
    const Rect r(10, 20, 200, 100);
    struct Case {
        float amount;
        int origin;
        Vector2 inside;   // a point the fill must reach
        Vector2 outside;  // a point it must not
    };
    // Clockwise from the origin: a quarter from the top covers the top-right quadrant.
    const std::vector<Case> cases = {
        {0.25f, 2, {160, 110}, {60, 110}},
        {0.25f, 0, {60, 30}, {160, 30}},
        {0.25f, 1, {160, 30}, {160, 110}},
        {0.25f, 3, {60, 110}, {60, 30}},
        {0.5f, 2, {200, 30}, {20, 110}},
        {0.75f, 0, {20, 110}, {200, 30}},
    };
    auto contains = [](const std::vector<Vector2>& fan, Vector2 p) {
        for (size_t i = 1; i + 1 < fan.size(); ++i) {
            const Vector2 a = fan[0], b = fan[i], c = fan[i + 1];
            const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
            const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
            const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
            if ((d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0)) return true;
        }
        return false;
    };
    for (const Case& c : cases) {
        const auto fan = RadialFillOutline(r, c.amount, c.origin);
        ASSERT_GE(fan.size(), 3u);
        EXPECT_TRUE(contains(fan, c.inside)) << c.amount << " from " << c.origin;
        EXPECT_FALSE(contains(fan, c.outside)) << c.amount << " from " << c.origin;
    }
    // The corners are in the outline, so the area is exact for quarter turns and the whole rect.
    for (float amount : {0.25f, 0.5f, 1.0f})
        EXPECT_NEAR(PolygonArea(RadialFillOutline(r, amount, 0)), r.width * r.height * amount, 1.0f) << amount;
    EXPECT_TRUE(RadialFillOutline(r, 0.0f, 0).empty());
    EXPECT_TRUE(RadialFillOutline(Rect(0, 0, 0, 10), 1.0f, 0).empty());
}

TEST(GeometryTest, StripsAreAsWideAsAskedAndFaceTheViewer) {
    ViewPoint view;
    view.eye = Vector3(0, 0, -10);
    std::vector<StripPoint> pts = {{Vector3(-2, 0, 0), 0.5f, Color::red, 0.0f},
                                   {Vector3(0, 0, 0), 1.0f, Color::green, 0.5f},
                                   {Vector3(2, 1, 3), 2.0f, Color::blue, 1.0f}};
    StripMesh mesh;
    AppendFacingStrip(pts, view, mesh);
    ASSERT_EQ(mesh.vertices.size(), 6u);
    ASSERT_EQ(mesh.indices.size(), 12u);
    for (size_t i = 0; i < pts.size(); ++i) {
        const Vector3 a = mesh.vertices[i * 2].position, b = mesh.vertices[i * 2 + 1].position;
        EXPECT_NEAR(Vector3::Distance(a, b), pts[i].width, 1e-4f) << i;
        EXPECT_NEAR(Vector3::Distance((a + b) * 0.5f, pts[i].position), 0.0f, 1e-4f) << i;
        // Across the strip is square to the direction towards the eye.
        EXPECT_NEAR(Vector3::Dot((b - a).normalized(), view.DirectionTo(pts[i].position)), 0.0f, 1e-4f) << i;
        EXPECT_EQ(mesh.vertices[i * 2].uv.x, pts[i].t);
        EXPECT_EQ(mesh.vertices[i * 2].color, pts[i].color);
    }
    // Seen straight down its length there is no sideways direction: it must not become NaN.
    StripMesh along;
    AppendFacingStrip({{Vector3(0, 0, -5), 1, Color::white, 0}, {Vector3(0, 0, 5), 1, Color::white, 1}}, view, along);
    for (auto& v : along.vertices) EXPECT_FALSE(std::isnan(v.position.x) || std::isnan(v.position.y));
    StripMesh single;
    AppendFacingStrip({pts[0]}, view, single);
    EXPECT_TRUE(single.empty());
}

}  // namespace
}  // namespace zorvan::test::render
