// The renderer keeps the camera's clear and the unlit walls that stay put from one frame to the
// next, and copies them into each frame: a frame made that way must be the frame drawn in full,
// whatever changed since the copy was made.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Runtime.h"
#include "engine/input/InputState.h"
#include "engine/view/Camera.h"
#include "engine/view/Light.h"
#include "engine/view/Renderer.h"
#include "engine/render/internal/BackdropCache.h"
#include "engine/render/internal/RenderHost.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

using namespace engine;

class BackdropCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        session = OpenSession(assets.path(), 270, 480, why);
        if (!session) GTEST_SKIP() << "no GL: " << why;
        host = gl::RenderHost::Active();

        GameObject* camGo = GameObject::Create("Main Camera");
        camGo->set_tag("MainCamera");
        camGo->transform()->set_position(Vector3(0, 0, -10));
        camera = Ref<Camera>(camGo->AddComponent<Camera>());
        camera->backgroundColor = Color(0.2f, 0.3f, 0.6f);
        GameObject* sun = GameObject::Create("Sun");
        sun->transform()->set_eulerAngles(Vector3(40, 30, 0));
        sun->AddComponent<Light>()->shadows = true;

        // A wall of our own mesh (so it can be refilled), unlit and textured, behind the play.
        wallMesh = std::make_shared<Mesh>(*Mesh::Primitive("Quad"));
        wall = Ref<GameObject>(GameObject::Create("Wall"));
        wall->transform()->set_position(Vector3(0, 0, 5));
        wall->transform()->set_localScale(Vector3(8, 10, 1));
        wall->AddComponent<MeshFilter>()->mesh = wallMesh;
        wallRenderer = Ref<MeshRenderer>(wall->AddComponent<MeshRenderer>());
        wallRenderer->material()->shader = "Unlit";
        wallRenderer->material()->mainTexture = "Checker";
        wallRenderer->material()->color = Color(0.8f, 0.7f, 0.5f);
        // A lit block through the wall: its far half must stay hidden behind the copied depth.
        GameObject* block = GameObject::Create("Block");
        block->transform()->set_position(Vector3(1, -1, 5));
        block->transform()->set_localScale(Vector3(2, 2, 2));
        block->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Box");
        block->AddComponent<MeshRenderer>()->material()->color = Color(0.9f, 0.1f, 0.1f);
    }

    // The frame as the full drawing makes it, without touching what the cache keeps.
    gl::Picture Drawn() {
        host->scene().useBackdropCache = false;
        gl::Picture p = session->Capture();
        host->scene().useBackdropCache = true;
        return p;
    }

    TempDir assets;
    std::unique_ptr<gl::OffscreenSession> session;
    gl::RenderHost* host = nullptr;
    Ref<Camera> camera;
    Ref<GameObject> wall;
    Ref<MeshRenderer> wallRenderer;
    std::shared_ptr<Mesh> wallMesh;
};

TEST_F(BackdropCacheTest, EveryFrameIsTheFullDrawingWhateverChanged) {
    struct Case {
        const char* what;
        std::function<void()> change;
        bool cached;  // the wall comes from the cache once things settle
    };
    const std::vector<Case> cases = {
        {"nothing", [] {}, true},
        {"the wall moves", [&] { wall->transform()->set_position(Vector3(-1, 0.5f, 5)); }, true},
        {"the wall turns", [&] { wall->transform()->set_eulerAngles(Vector3(0, 20, 5)); }, true},
        {"the wall's colour", [&] { wallRenderer->material()->color = Color(0.3f, 0.8f, 0.4f); }, true},
        {"the wall's texture", [&] { wallRenderer->material()->mainTexture = "Stripes"; }, true},
        {"the wall's mesh is refilled",
         [&] {
             const Mesh quad = *Mesh::Primitive("Quad");
             wallMesh->Clear();
             for (const Vector3& v : quad.vertices) wallMesh->vertices.push_back(Vector3(v.x * 0.6f, v.y, v.z));
             wallMesh->normals = quad.normals;
             wallMesh->uv = quad.uv;
             wallMesh->triangles = quad.triangles;
         },
         true},
        {"the camera moves", [&] { camera->transform()->set_position(Vector3(0.5f, -0.5f, -9)); }, true},
        {"the camera zooms", [&] { camera->fieldOfView = 50.0f; }, true},
        {"the background colour", [&] { camera->backgroundColor = Color(0.6f, 0.2f, 0.2f); }, true},
        {"the camera clears to a sky", [&] { camera->clearFlags = CameraClearFlags::Skybox; }, true},
        {"the screen is resized", [] { Screen::SetResolution(200, 400); }, true},
        {"multisampling off", [&] { host->target().SetSamples(0); }, true},
        {"multisampling on", [&] { host->target().SetSamples(4); }, true},
        {"the wall is lit", [&] { wallRenderer->material()->shader = "Standard"; }, false},
        {"the wall is unlit again", [&] { wallRenderer->material()->shader = "Unlit"; }, true},
        {"the wall is hidden", [&] { wallRenderer->set_enabled(false); }, false},
        {"the wall shows again", [&] { wallRenderer->set_enabled(true); }, true},
        {"the camera clears only depth", [&] { camera->clearFlags = CameraClearFlags::Depth; }, false},
        {"the camera clears again", [&] { camera->clearFlags = CameraClearFlags::SolidColor; }, true},
        {"the wall is destroyed", [&] { Object::DestroyImmediate(wall); }, false},
    };
    session->Capture();
    session->Capture();
    for (const Case& c : cases) {
        c.change();
        // The frame of the change, the one that remakes the copy, and one drawn from it.
        std::vector<gl::Picture> frames;
        for (int i = 0; i < 3; ++i) frames.push_back(session->Capture());
        const int cachedMeshes = session->renderer().lastStats().cachedMeshes;
        const gl::Picture full = Drawn();
        for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(DifferentPixels(frames[i], full), 0) << c.what << ", frame " << i;
        EXPECT_EQ(cachedMeshes > 0, c.cached) << c.what;
    }
}

// Last frame's still draws are looked up per draw; a draw that kept its key is found wherever it now
// stands, one that changed in anything it shows is not.
TEST(StillDrawSetTest, FindsAKeptDrawWhereverItStands) {
    auto key = [](float x, float r) {
        gl::StillDrawKey k;
        k.mesh = Mesh::Primitive("Sphere");
        k.model = Matrix4x4::Translate(Vector3(x, 0, 0));
        k.color = Color(r, 0.5f, 0.5f);
        return k;
    };
    std::vector<gl::StillDrawKey> last;
    for (int i = 0; i < 50; ++i) last.push_back(key(static_cast<float>(i), 1.0f));
    gl::StillDrawSet set;
    EXPECT_FALSE(set.Contains(key(0, 1), 0)) << "an empty set";
    set.Assign(last);
    struct Case {
        const char* what;
        gl::StillDrawKey k;
        size_t position;
        bool found;
    };
    gl::StillDrawKey otherMesh = key(3, 1);
    otherMesh.mesh = Mesh::Primitive("Box");
    gl::StillDrawKey newerMesh = key(4, 1);
    newerMesh.revision = 1;
    gl::StillDrawKey otherTexture = key(5, 1);
    otherTexture.texture = 7;
    gl::StillDrawKey fainter = key(6, 1);
    fainter.alpha = 0.5f;
    const std::vector<Case> cases = {
        {"where it stood", key(10, 1), 10, true},
        {"one place earlier (a draw before it went)", key(10, 1), 9, true},
        {"far from where it stood", key(49, 1), 0, true},
        {"past the end of last frame's list", key(20, 1), 80, true},
        {"moved", key(10.5f, 1), 10, false},
        {"recoloured", key(10, 0.9f), 10, false},
        {"another mesh", otherMesh, 3, false},
        {"its mesh refilled", newerMesh, 4, false},
        {"another texture", otherTexture, 5, false},
        {"fainter", fainter, 6, false},
    };
    for (const Case& c : cases) EXPECT_EQ(set.Contains(c.k, c.position), c.found) << c.what;
}

}  // namespace
}  // namespace zorvan::test::render
