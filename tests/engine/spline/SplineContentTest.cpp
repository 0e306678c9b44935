/*
 * Checks how splines and their followers come out of scene files: values that are set, defaults
 * for keys left out, errors for bad content and a warning for a path that is too short. Each case
 * writes a small scene to a temporary folder and starts a TestWorld on it. From there the tests
 * take different ways in: a plain load, a load that collects errors, or a check followed by a load
 * and some frames. Faults are compared by exact file and path but by only a part of the message,
 * so the text around that part may change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/spline/SplineFollower.h"
#include "tests/support/engine/SceneCheck.h"
#include "tests/support/engine/TestWorld.h"

using namespace engine;
using zorvan::test::TempDir;
using zorvan::test::TestWorld;

namespace {

// Wraps the objects in a scene's outer braces. The text is pasted in as it is, so it has to be a
// complete JSON array.
std::string Scene(const std::string& objects) { return R"({"objects": )" + objects + "}"; }

TEST(SplineContent, PointsAndFollowerSettingsAreReadFromTheSceneFile) {
    TempDir assets;
    // The first point gives just a position and a tangent, to show the defaults of the rest. The
    // second sets the other keys as well, with two tangents that do not mirror each other.
    assets.Write("Scenes/Track.json", Scene(R"([
      {"name": "Path", "components": [{"type": "Spline", "id": "path", "curveType": "Bezier", "closed": true, "points": [
        {"position": [0, 0, 0], "tangent": [0, 0, -1]},
        {"type": "Broken", "position": [0, 1, 5], "color": [1, 0, 0, 0.5], "normal": [1, 0, 0], "size": 2,
         "tangent": [0, 0, -2], "tangent2": [1, 0, 0]}]}]},
      {"name": "Rider", "components": [{"type": "SplineFollower", "spline": {"ref": "path"}, "followMode": "Time",
        "followDuration": 3, "direction": "Backward", "faceDirection": false, "wrapMode": "PingPong", "follow": false,
        "startPercent": 0.25,
        "motion": {"applyScale": true, "applyPositionX": false, "offset": [0.5, 0.2], "baseScale": [2, 2, 2]}}]}])"));
    TestWorld w(assets.path());
    ASSERT_TRUE(w.Load("Scenes/Track.json"));
    auto* s = GameObject::Find("Path")->GetComponent<Spline>();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->curveType, Spline::CurveType::Bezier);
    EXPECT_TRUE(s->closed);
    // An ASSERT, because the two GetPoint calls below need both points.
    ASSERT_EQ(s->pointCount(), 2);
    const SplinePoint a = s->GetPoint(0), b = s->GetPoint(1);
    EXPECT_EQ(a.type, SplinePoint::Type::Smooth);
    EXPECT_EQ(a.color, Color::white) << "defaults for keys left out";
    EXPECT_EQ(a.normal, Vector3::up);
    EXPECT_EQ(a.size, 1.0f);
    EXPECT_EQ(b.type, SplinePoint::Type::Broken);
    EXPECT_EQ(b.position, Vector3(0, 1, 5));
    EXPECT_EQ(b.color, Color(1, 0, 0, 0.5f));
    EXPECT_EQ(b.normal, Vector3(1, 0, 0));
    EXPECT_EQ(b.size, 2.0f);
    EXPECT_EQ(b.tangent, Vector3(0, 0, -2));
    // The outgoing handle of this Broken point is the file's tangent2, not something derived from
    // its tangent of (0, 0, -2).
    EXPECT_EQ(b.outHandle(), Vector3(1, 0, 0));

    auto* f = GameObject::Find("Rider")->GetComponent<SplineFollower>();
    ASSERT_NE(f, nullptr);
    // The id stands on the Spline component itself, and the follower's reference leads to that
    // very component.
    EXPECT_EQ(f->spline.get(), s);
    EXPECT_EQ(f->followMode, SplineFollower::FollowMode::Time);
    EXPECT_EQ(f->followDuration, 3.0f);
    EXPECT_EQ(f->direction, Spline::Direction::Backward);
    EXPECT_FALSE(f->faceDirection);
    EXPECT_EQ(f->wrapMode, SplineFollower::WrapMode::PingPong);
    EXPECT_FALSE(f->follow);
    // The start shows in the percent although follow is false and the test has run no frames.
    EXPECT_DOUBLE_EQ(f->GetPercent(), 0.25);
    // The file does not mention applyPosition, so it keeps its default, while applyPositionX
    // switches off a single axis.
    EXPECT_TRUE(f->motion.applyPosition);
    EXPECT_TRUE(f->motion.applyScale);
    EXPECT_FALSE(f->motion.applyPositionX);
    EXPECT_EQ(f->motion.offset, Vector2(0.5f, 0.2f));
    EXPECT_EQ(f->motion.baseScale, Vector3(2, 2, 2));
}

TEST(SplineContent, FaultsNameTheFileAndThePath) {
    struct Case {
        const char* name;
        std::string objects;
        std::string path;
        std::string message;
    };
    // Each scene holds exactly one fault, since the test accepts a single error. For an unknown
    // key the path ends in that key; for a bad value it ends in the key that holds it.
    const std::vector<Case> cases = {
        {"unknown point key", R"([{"name": "Path", "components": [{"type": "Spline", "points": [{"position": [0, 0, 0]}, {"pos": [1, 0, 0]}]}]}])",
         "/objects/0/components/0/points/1/pos", "unknown key \"pos\""},
        {"unknown point kind", R"([{"name": "Path", "components": [{"type": "Spline", "points": [{"type": "Sharp"}, {}]}]}])",
         "/objects/0/components/0/points/0/type", "Sharp"},
        {"unknown follow mode", R"([{"name": "R", "components": [{"type": "SplineFollower", "followMode": "Fast"}]}])",
         "/objects/0/components/0/followMode", "Fast"},
        {"unknown motion key", R"([{"name": "R", "components": [{"type": "SplineFollower", "motion": {"applyRoll": true}}]}])",
         "/objects/0/components/0/motion/applyRoll", "unknown key \"applyRoll\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir assets;
        assets.Write("Scenes/Level.json", Scene(c.objects));
        TestWorld w(assets.path());
        ContentErrors errors;
        // Goes to the SceneLoader directly, because this call fills a list of errors that can be
        // inspected.
        EXPECT_FALSE(w.rt().module<SceneLoader>()->LoadNowByPath("Scenes/Level.json", &errors));
        // Guards the errors[0] lookups and also shows that one fault does not bring further errors
        // with it.
        ASSERT_EQ(errors.size(), 1u) << FormatErrors(errors);
        EXPECT_EQ(errors[0].file, "Scenes/Level.json");
        EXPECT_EQ(errors[0].path, c.path);
        EXPECT_NE(errors[0].message.find(c.message), std::string::npos) << errors[0].message;
    }
}

// A path too short to ride is a warning of the check; the level still loads, says so once and runs.
TEST(SplineContent, APathWithTooFewPointsIsWarnedAboutAndSurvived) {
    struct Case {
        const char* name;
        std::string objects;
        std::string path;
        std::string message;
    };
    // The first case has a rider on the short path, yet the one warning expected points at the
    // spline. The second has no follower at all, so the log line looked for further down cannot
    // depend on one.
    const std::vector<Case> cases = {
        {"one point",
         R"([{"name": "Path", "components": [{"type": "Spline", "id": "p", "points": [{"position": [0, 0, 0]}]}]},
             {"name": "Rider", "components": [{"type": "SplineFollower", "spline": {"ref": "p"}}]}])",
         "/objects/0/components/0/points", "Spline on \"Path\": a path needs at least two points, found 1"},
        {"no points at all, deeper down",
         R"([{"name": "A"}, {"name": "B", "children": [{"name": "Path", "components": [{"type": "Spline"}]}]}])",
         "/objects/1/children/0/components/0/points", "found 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir assets;
        assets.Write("Scenes/Level.json", Scene(c.objects));
        TestWorld w(assets.path());
        // The check reports the short path before the scene is loaded in the normal way.
        const ContentErrors found = zorvan::test::CheckScene(w, "Scenes/Level.json");
        ASSERT_EQ(found.size(), 1u) << FormatErrors(found);
        EXPECT_TRUE(found[0].warning);
        EXPECT_EQ(found[0].file, "Scenes/Level.json");
        EXPECT_EQ(found[0].path, c.path);
        EXPECT_NE(found[0].message.find(c.message), std::string::npos) << found[0].message;

        ASSERT_TRUE(w.Load("Scenes/Level.json")) << "a warning never keeps a level from loading";
        // Enough frames for a message repeated on each frame to show up in the count.
        w.Frames(30);
        size_t lines = 0;
        // The comparison yields 0 or 1, so this counts the messages that contain the text.
        for (const std::string& m : w.log.Messages()) lines += m.find("a path needs at least two") != std::string::npos;
        EXPECT_EQ(lines, 1u) << "one line, however many frames and riders";
    }
}

}  // namespace
