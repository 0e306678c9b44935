// What the player plans with is on the phone's screen: in every shipped level, while its solution
// places the portals (before Play), every character, every hazard and both placed portals lie
// inside the main camera's view; and the ground under the floor reaches the bottom edge of the
// screen.
#include <gtest/gtest.h>

#include <set>

#include "Scripts/Zorvan/GameController.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle.h"
#include "Scripts/Zorvan/Obstacle Types/Zorvan_Obstacle_Spike.h"
#include "Scripts/Zorvan/Portal.h"
#include "Scripts/Zorvan/Zorvan_Character.h"
#include "engine/core/GameObject.h"
#include "engine/view/Camera.h"
#include "engine/view/Renderer.h"
#include "tests/game/levels/ShippedLevelPlay.h"

namespace zorvan::test::levels {
namespace {

using engine::Vector3;

bool InView(Vector3 world) {
    const Vector3 v = engine::Camera::main()->WorldToViewportPoint(world);
    return v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

// Each thing once, with the first place it was seen outside the view.
struct Outside {
    std::set<std::string> seen;
    std::vector<std::string> lines;
    void Check(const std::string& what, Vector3 at) {
        if (InView(at) || !seen.insert(what).second) return;
        lines.push_back(what + " at (" + std::to_string(at.x) + ", " + std::to_string(at.y) + ")");
    }
};

TEST(LevelFraming, EverythingToPlanWithIsOnScreenInEveryShippedLevel) {
    for (const std::string& level : ShippedLevels()) {
        SCOPED_TRACE(level);
        ShippedLevelPlay play(level, "solution");
        ASSERT_TRUE(play.error.empty()) << play.error;
        Outside out;
        bool planned = false;
        play.Play(0.0, [&] {
            GameController* gc = GameController::inst.get();
            if (!play.opened() || !gc || gc->state != GameState::planning || !engine::Camera::main()) return;
            planned = true;
            for (Zorvan_Character* c : engine::Object::FindObjectsOfType<Zorvan_Character>()) {
                const Vector3 feet = c->transform()->position();
                out.Check(c->gameObject()->name + "'s feet", feet);
                out.Check(c->gameObject()->name + "'s head", feet + Vector3(0, 1.8f, 0));
            }
            for (Zorvan_Obstacle* h : engine::Object::FindObjectsOfType<Zorvan_Obstacle>())
                out.Check("hazard " + h->gameObject()->name, h->transform()->position());
            for (Zorvan_Obstacle_Spike* h : engine::Object::FindObjectsOfType<Zorvan_Obstacle_Spike>())
                out.Check("hazard " + h->gameObject()->name, h->transform()->position());
            for (Portal* p : engine::Object::FindObjectsOfType<Portal>())
                out.Check(p->gameObject()->name, p->transform()->position());
        });
        EXPECT_TRUE(planned) << "the level never showed its planning";
        for (const std::string& line : out.lines) ADD_FAILURE() << line << " is off screen";
    }
}

TEST(LevelFraming, TheGroundReachesTheBottomOfTheScreenInEveryShippedLevel) {
    for (const std::string& level : ShippedLevels()) {
        SCOPED_TRACE(level);
        ShippedLevelPlay play(level, "solution");
        ASSERT_TRUE(play.error.empty()) << play.error;
        bool looked = false;
        double openedAt = -1.0;
        play.Play(0.0, [&] {
            if (play.opened() && openedAt < 0.0) openedAt = play.now();
            // As the first picture of the level is drawn.
            if (looked || openedAt < 0.0 || play.now() < openedAt + 0.05 || !engine::Camera::main()) return;
            engine::GameObject* ground = engine::GameObject::Find("Ground");
            if (!ground) return;
            looked = true;
            // The bottom corners and middle of the screen look at something drawn under the floor.
            const engine::Camera* cam = engine::Camera::main();
            for (float x : {0.0f, 0.5f, 1.0f}) {
                const engine::Ray ray = cam->ViewportPointToRay(Vector3(x, 0, 0));
                bool hit = false;
                std::vector<engine::Renderer*> drawn;
                ground->GetComponentsInChildren(drawn);
                for (engine::Renderer* r : drawn) {
                    const engine::Bounds b = r->bounds();
                    // Where the ray crosses the front face of this box.
                    const float t = (b.min().z - ray.origin.z) / ray.direction.z;
                    const Vector3 p = ray.GetPoint(t);
                    hit = hit || (t > 0.0f && p.x >= b.min().x && p.x <= b.max().x && p.y >= b.min().y && p.y <= b.max().y);
                }
                EXPECT_TRUE(hit) << "the bottom edge at x " << x << " shows no ground";
            }
        });
        EXPECT_TRUE(looked) << "no Ground in the level";
    }
}

}  // namespace
}  // namespace zorvan::test::levels
