// The debug overlay shows a level designer the navigation mesh over the floors.
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/core/Runtime.h"
#include "engine/nav/NavMeshSurface.h"
#include "engine/physics/Collider.h"
#include "engine/view/Camera.h"
#include "engine/view/Renderer.h"
#include "tests/engine/render/RenderTestSupport.h"
#include "tests/support/engine/TestWorld.h"

namespace zorvan::test::render {
namespace {

using namespace engine;

// The Box mesh is scaled to the wanted size, so a center of y -0.5 with height 1 puts the top at y
// = 0. The collider sits on the same scaled object as the visible mesh.
GameObject* Block(const char* name, Vector3 center, Vector3 size, Color color) {
    GameObject* go = GameObject::Create(name);
    go->transform()->set_position(center);
    go->transform()->set_localScale(size);
    go->AddComponent<BoxCollider>();
    go->AddComponent<MeshFilter>()->mesh = Mesh::Primitive("Box");
    go->AddComponent<MeshRenderer>()->material()->color = color;
    return go;
}

// One scene is pictured twice, so a colour that differs between the two pictures comes from the
// overlay alone.
TEST(NavMeshOverlay, TheMeshShowsOverTheFloorOnlyWithTheOverlay) {
    TempDir assets;
    std::string why;
    auto session = OpenSession(assets.path(), 540, 540, why);
    if (!session) GTEST_SKIP() << "no GL: " << why;
    GameObject* cam = GameObject::Create("Main Camera");
    cam->set_tag("MainCamera");
    cam->transform()->set_position(Vector3(0, 30, 0));
    cam->transform()->set_eulerAngles(Vector3(90, 0, 0));  // looking straight down
    cam->AddComponent<Camera>()->backgroundColor = Color::black;
    Block("Floor", Vector3(0, -0.5f, 0), Vector3(20, 1, 20), Color(0.5f, 0.5f, 0.5f));
    Block("Pillar", Vector3(4, 2, 4), Vector3(2, 4, 2), Color(0.9f, 0.1f, 0.1f));
    GameObject::Create("Navigation")->AddComponent<NavMeshSurface>();

    // The floor spans -10..10, so x = -9.85 is 0.15 inside its rim, and z = 2.85 is 0.15 short of
    // the pillar's side at z = 3. Seen from y = 30, the pillar's top edge at y = 4 falls at 3 * 30
    // / 26 = 3.46, so the pillar does not hide that probe.
    const struct Probe {
        const char* what;
        Vector3 at;
        Hue plain, overlaid;
    } probes[] = {
        {"open floor", Vector3(-4, 0, -4), Hue::Gray, Hue::Cyan},
        {"floor within an agent radius of the rim", Vector3(-9.85f, 0, 0), Hue::Gray, Hue::Gray},
        {"floor round the pillar's foot", Vector3(4, 0, 2.85f), Hue::Gray, Hue::Gray},
        {"background past the floor", Vector3(-12, 0, 0), Hue::Black, Hue::Black},
    };
    // The plain picture comes first as the baseline: it shows that the floor is gray before cyan
    // is expected on it.
    for (bool overlay : {false, true}) {
        session->renderer().overlayVisible = overlay;
        const gl::Picture p = session->Capture();
        std::vector<Expect> cases;
        for (const Probe& pr : probes) cases.push_back({pr.what, WorldToScreen(pr.at), overlay ? pr.overlaid : pr.plain});
        ExpectColours(p, cases, overlay ? "with the overlay" : "without the overlay");
    }
}

}  // namespace
}  // namespace zorvan::test::render
