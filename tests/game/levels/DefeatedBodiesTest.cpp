// A defeat reads as a hit and a fall the player can watch: in every shipped level, played with its
// solution and with its losing input, each defeated character's hips stay inside the camera's view
// for at least a second after the blow, and the blow knocks the body rather than launching it.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "Scripts/Zorvan/Zorvan_Character.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/puppet/Puppet.h"
#include "engine/view/Camera.h"
#include "tests/game/levels/ShippedLevelPlay.h"

namespace zorvan::test::levels {
namespace {

using engine::Vector3;

constexpr double kWatchSeconds = 1.0;
// A body struck down just after the decision is on screen as long as the level is: the win
// sequence loads the next level 2.5 s after the win.
constexpr double kOnScreenAfterDecision = 2.4;
constexpr float kHighestRise = 1.0f;  // metres the hips may rise after the blow

struct Watched {
    double defeatedAt = 0.0;
    double lastSeen = 0.0;     // the last frame the hips were looked at
    double leftViewAt = -1.0;  // the first frame they were outside the view
    float startY = 0.0f, highestY = 0.0f;
};

engine::Rigidbody* Hips(Zorvan_Character* c) {
    if (!c->pMaster) return nullptr;
    for (auto& m : c->pMaster->muscles)
        if (m.name == "Hips") return m.body.get();
    return nullptr;
}

bool InView(Vector3 world) {
    const Vector3 v = engine::Camera::main()->WorldToViewportPoint(world);
    return v.z > 0.0f && v.x >= 0.0f && v.x <= 1.0f && v.y >= 0.0f && v.y <= 1.0f;
}

TEST(DefeatedBodies, HipsStayInViewForASecondInEveryShippedLevel) {
    for (const char* inputs : {"solution", "losing"}) {
        for (const std::string& level : ShippedLevels()) {
            SCOPED_TRACE(level + " with its " + inputs);
            ShippedLevelPlay play(level, inputs);
            ASSERT_TRUE(play.error.empty()) << play.error;
            std::map<Zorvan_Character*, Watched> watched;
            double decidedAt = -1.0;
            const bool decided = play.Play(kOnScreenAfterDecision, [&] {
                if (decidedAt < 0.0 && play.decided()) decidedAt = play.now();
                for (Zorvan_Character* c : engine::Object::FindObjectsOfType<Zorvan_Character>(true)) {
                    engine::Rigidbody* hips = Hips(c);
                    if (c->isAlive || !hips) continue;
                    const Vector3 at = hips->position();
                    auto [it, fresh] = watched.try_emplace(c);
                    Watched& w = it->second;
                    if (fresh) {
                        w.defeatedAt = play.now();
                        w.startY = w.highestY = at.y;
                    }
                    if (play.now() - w.defeatedAt > kWatchSeconds) continue;
                    w.lastSeen = play.now();
                    w.highestY = std::max(w.highestY, at.y);
                    if (w.leftViewAt < 0.0 && !InView(at)) w.leftViewAt = play.now();
                }
            });
            ASSERT_TRUE(decided) << "the input did not decide the level";
            EXPECT_EQ(play.won(), std::string(inputs) == "solution");
            for (auto& [c, w] : watched) {
                const std::string who = c->gameObject()->name;
                // A body that falls less than a second before the level leaves the screen is watched as long as it is there.
                if (w.defeatedAt <= decidedAt + kOnScreenAfterDecision - kWatchSeconds) {
                    EXPECT_GE(w.lastSeen - w.defeatedAt, kWatchSeconds - 0.02) << who << ": the level closed within the second";
                }
                if (w.leftViewAt >= 0.0)
                    ADD_FAILURE() << who << "'s hips left the view " << (w.leftViewAt - w.defeatedAt) << " s after the defeat";
                EXPECT_LT(w.highestY - w.startY, kHighestRise) << who << " was launched";
            }
        }
    }
}

}  // namespace
}  // namespace zorvan::test::levels
