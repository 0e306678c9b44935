/*
 * Checks which state an Animator is in and when it changes: time keeping, transition conditions,
 * triggers, exit times, cross-fades, parameters, warnings, update order and copies. The states
 * have a length but no clip, so only time and state changes are in play. A typical test writes a
 * controller, rigs an object, sets parameters, steps frames of 1/60 s and reads the state info of
 * layer 0. Transitions are tested against the time reached so far, and the state that results then
 * advances in the same frame, which explains the frame counts used throughout. Parameters are set
 * between frames, so they take effect in the next one.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/internal/AnimationSystem.h"
#include "engine/core/SceneEvent.h"
#include "tests/engine/animation/AnimationTestSupport.h"

using namespace engine;
using anim_test::AnimationWorld;
using anim_test::json;
using anim_test::OneLayer;

namespace {

// Loops unless told otherwise, the reverse of ClipState in the pose tests, so a state that is
// meant to end needs `false`.
json TimedState(const std::string& name, float length, bool loop = true) {
    return {{"name", name}, {"length", length}, {"loop", loop}};
}

// The expected value is frames / 60 * state speed * animator speed / length. For the fifth case
// that is 45 / 60 * 2 * 0.5 / 1 = 0.75. Whole loops stay in the number, so 90 frames of a 0.5 s
// loop give 3 and not 0; a one-shot stops at 1.
TEST(AnimatorStates, NormalizedTimeAfterFrames) {
    struct Case {
        float length, stateSpeed, animatorSpeed;
        bool loop;
        int frames;
        float expected;
    };
    const std::vector<Case> cases = {
        {1.0f, 1.0f, 1.0f, true, 30, 0.5f},
        {2.0f, 0.5f, 2.0f, true, 90, 0.75f},   // 1.5 s at an effective speed of 1 over 2 s
        {0.5f, 1.0f, 1.0f, true, 90, 3.0f},    // a loop keeps counting
        {0.5f, 1.0f, 1.0f, false, 90, 1.0f},   // a one-shot holds at its end
        {1.0f, 2.0f, 0.5f, false, 45, 0.75f},
        {1.0f, 1.0f, 0.0f, true, 30, 0.0f},    // a stopped animator
        {1.0f, 0.0f, 1.0f, true, 30, 0.0f},    // a frozen state
    };
    AnimationWorld w;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("case " + std::to_string(i));
        const std::string path = "Animators/Time" + std::to_string(i) + ".json";
        json state = TimedState("S", c.length, c.loop);
        state["speed"] = c.stateSpeed;
        w.Write(path, OneLayer(json::array({state})));
        Animator* a = w.Rig("Rig" + std::to_string(i), path);
        a->speed = c.animatorSpeed;
        w.world->Frames(c.frames);
        const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
        EXPECT_TRUE(info.IsName("S"));
        // A state answers to its bare name and to its name with the layer in front; the right
        // layer with another state's name must not match.
        EXPECT_TRUE(info.IsName("Base.S"));
        EXPECT_FALSE(info.IsName("Base.T"));
        EXPECT_NEAR(info.normalizedTime, c.expected, 1e-4f);
        // The length is the one in the file, not divided by either speed.
        EXPECT_FLOAT_EQ(info.length, c.length);
        EXPECT_EQ(info.loop, c.loop);
        Object::DestroyImmediate(a->gameObject());
    }
}

// Each case gives one transition its conditions, sets parameters before the first frame and looks
// at whether the state changed. The comparisons are strict: 0.5 is not greater than 0.5, and 0 is
// not less than 0. Several conditions on a transition are joined by "and".
TEST(AnimatorStates, TransitionConditionsByParameterType) {
    const json parameters = json::parse(R"([
        {"name": "flag", "type": "bool"},
        {"name": "flagOn", "type": "bool", "default": true},
        {"name": "go", "type": "trigger"},
        {"name": "speed", "type": "float", "default": 0},
        {"name": "count", "type": "int", "default": 0}])");
    struct Case {
        const char* name;
        json conditions;
        std::function<void(Animator*)> set;
        bool moves;
    };
    // The threshold is written only when given, since `If` and `IfNot` compare with nothing.
    auto cond = [](const char* p, const char* mode, std::optional<float> threshold = std::nullopt) {
        json c = {{"parameter", p}, {"mode", mode}};
        if (threshold) c["threshold"] = *threshold;
        return c;
    };
    const std::vector<Case> cases = {
        {"bool If, set", json::array({cond("flag", "If")}), [](Animator* a) { a->SetBool("flag", true); }, true},
        {"bool If, unset", json::array({cond("flag", "If")}), [](Animator*) {}, false},
        {"bool IfNot on a true default", json::array({cond("flagOn", "IfNot")}), [](Animator*) {}, false},
        {"bool IfNot, cleared", json::array({cond("flagOn", "IfNot")}), [](Animator* a) { a->SetBool("flagOn", false); }, true},
        {"trigger, set", json::array({cond("go", "If")}), [](Animator* a) { a->SetTrigger("go"); }, true},
        {"trigger, set then reset", json::array({cond("go", "If")}),
         [](Animator* a) { a->SetTrigger("go"); a->ResetTrigger("go"); }, false},
        {"float Greater, above", json::array({cond("speed", "Greater", 0.5f)}),
         [](Animator* a) { a->SetFloat("speed", 0.6f); }, true},
        {"float Greater is strict", json::array({cond("speed", "Greater", 0.5f)}),
         [](Animator* a) { a->SetFloat("speed", 0.5f); }, false},
        {"float Less, below", json::array({cond("speed", "Less", -1.0f)}),
         [](Animator* a) { a->SetFloat("speed", -2.0f); }, true},
        {"float Less, above", json::array({cond("speed", "Less", -1.0f)}), [](Animator*) {}, false},
        {"int Equals, equal", json::array({cond("count", "Equals", 3)}), [](Animator* a) { a->SetInteger("count", 3); }, true},
        {"int Equals, other", json::array({cond("count", "Equals", 3)}), [](Animator* a) { a->SetInteger("count", 2); }, false},
        {"int NotEqual", json::array({cond("count", "NotEqual", 0)}), [](Animator* a) { a->SetInteger("count", -1); }, true},
        {"int Greater", json::array({cond("count", "Greater", 2)}), [](Animator* a) { a->SetInteger("count", 3); }, true},
        {"int Less, not below", json::array({cond("count", "Less", 0)}), [](Animator*) {}, false},
        {"all conditions must hold", json::array({cond("flag", "If"), cond("speed", "Greater", 1.0f)}),
         [](Animator* a) { a->SetBool("flag", true); }, false},
        {"all conditions hold", json::array({cond("flag", "If"), cond("speed", "Greater", 1.0f)}),
         [](Animator* a) { a->SetBool("flag", true); a->SetFloat("speed", 2.0f); }, true},
    };
    AnimationWorld w;
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        const std::string path = "Animators/Cond" + std::to_string(i) + ".json";
        w.Write(path, OneLayer(json::array({TimedState("Start", 1), TimedState("Target", 1)}),
                               json::array({{{"from", "Start"}, {"to", "Target"}, {"conditions", c.conditions}}}), parameters));
        Animator* a = w.Rig("Rig" + std::to_string(i), path);
        c.set(a);
        // The transition has no duration, so the target becomes current at once and not after a
        // fade.
        w.world->Frames(2);
        EXPECT_EQ(a->GetCurrentAnimatorStateInfo(0).IsName("Target"), c.moves) << a->GetCurrentAnimatorStateInfo(0).name;
        EXPECT_FALSE(w.world->log.Contains("Animator on")) << "no warning for valid calls";
        Object::DestroyImmediate(a->gameObject());
    }
}

// The transition back to Idle makes the loop that would show a trigger left set: Idle would lead
// straight into Attack again, and the count would rise without another SetTrigger.
TEST(AnimatorStates, FiringTransitionConsumesItsTriggerOnce) {
    AnimationWorld w;
    w.Write("Animators/Attack.json",
            OneLayer(json::array({TimedState("Idle", 1), TimedState("Attack", 0.25f, false)}),
                     json::parse(R"([
                        {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "Attack", "mode": "If"}]},
                        {"from": "Attack", "to": "Idle", "exitTime": 1}])"),
                     json::parse(R"([{"name": "Attack", "type": "trigger"}])")));
    Animator* a = w.Rig("Knight", "Animators/Attack.json");
    int attacks = 0;
    bool wasAttacking = false;
    // Steps one frame at a time and counts entries into Attack, not frames spent there: the sum
    // grows only when this frame is in Attack and the last one was not. `wasAttacking` lives
    // outside the lambda, so an attack that spans two calls still counts once.
    auto run = [&](int frames) {
        for (int f = 0; f < frames; ++f) {
            w.world->Frames(1);
            const bool attacking = a->GetCurrentAnimatorStateInfo(0).IsName("Attack");
            attacks += attacking && !wasAttacking;
            wasAttacking = attacking;
        }
    };
    a->SetTrigger("Attack");
    EXPECT_TRUE(a->GetBool("Attack"));
    run(2);
    EXPECT_EQ(attacks, 1);
    EXPECT_FALSE(a->GetBool("Attack")) << "the firing transition consumed it";
    // Attack lasts 0.25 s, or 15 frames, so the remaining hundred or so would leave room for
    // several more attacks.
    run(120);  // back in Idle long before this ends
    EXPECT_EQ(attacks, 1);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    a->SetTrigger("Attack");
    // 30 frames cover the second attack from start to end, with its one entry.
    run(30);
    EXPECT_EQ(attacks, 2);
}

TEST(AnimatorStates, ExitTime) {
    AnimationWorld w;
    w.Write("Animators/Exit.json",
            OneLayer(json::array({TimedState("OneShot", 1, false), TimedState("Loop", 1, true), TimedState("After", 1)}),
                     json::parse(R"([
                        {"from": "OneShot", "to": "After", "exitTime": 0.5},
                        {"from": "Loop", "to": "After", "exitTime": 0.25, "conditions": [{"parameter": "ready", "mode": "If"}]}])"),
                     json::parse(R"([{"name": "ready", "type": "bool"}])")));
    // A one-shot leaves the frame after it reached its exit time.
    Animator* once = w.Rig("Once", "Animators/Exit.json");
    // Exactly half of the one-second state, so the exit time is reached by this frame's own
    // advance. The transition was tested before that, which is why the state is still OneShot and
    // leaves one frame later.
    w.world->Frames(30);
    EXPECT_TRUE(once->GetCurrentAnimatorStateInfo(0).IsName("OneShot"));
    EXPECT_NEAR(once->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
    w.world->Frames(1);
    EXPECT_TRUE(once->GetCurrentAnimatorStateInfo(0).IsName("After"));

    // A loop whose condition comes true after the exit time waits for the exit time of the next loop.
    Animator* loop = w.Rig("Looper", "Animators/Exit.json");
    // OneShot is listed first and so is the default state; the loop has to be started by hand.
    loop->Play("Loop");
    w.world->Frames(40);  // normalised 0.67: this loop's 0.25 has passed
    loop->SetBool("ready", true);
    // 70 frames are 1.17 loops. The exit time comes round again at 1.25, frame 75, so being past
    // 0.25 with the condition true is not enough.
    w.world->Frames(30);  // 1.17
    EXPECT_TRUE(loop->GetCurrentAnimatorStateInfo(0).IsName("Loop"));
    w.world->Frames(10);  // 1.33: passed 1.25
    EXPECT_TRUE(loop->GetCurrentAnimatorStateInfo(0).IsName("After"));
}

// The walker's own transition and the one from `Any` are both open in the first frame, since
// `walking` and `hit` are set together; ending in Hurt shows which one is tried first. Hurt is a
// one-shot of 12 frames that leads back to Idle.
TEST(AnimatorStates, AnyStateTransitions) {
    AnimationWorld w;
    w.Write("Animators/Any.json",
            OneLayer(json::array({TimedState("Idle", 1), TimedState("Walk", 1), TimedState("Hurt", 0.2f, false),
                                  TimedState("Dead", 1)}),
                     json::parse(R"([
                        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walking", "mode": "If"}]},
                        {"from": "Any", "to": "Hurt", "conditions": [{"parameter": "hit", "mode": "If"}]},
                        {"from": "Hurt", "to": "Idle", "exitTime": 1},
                        {"from": "Any", "to": "Dead", "conditions": [{"parameter": "dead", "mode": "If"}]}])"),
                     json::parse(R"([{"name": "walking", "type": "bool"}, {"name": "hit", "type": "trigger"},
                                     {"name": "dead", "type": "bool"}])")));
    Animator* a = w.Rig("Guard", "Animators/Any.json");
    auto state = [&] { return a->GetCurrentAnimatorStateInfo(0).name; };

    // Any-state transitions are tried before the current state's own.
    a->SetBool("walking", true);
    a->SetTrigger("hit");
    w.world->Frames(1);
    EXPECT_EQ(state(), "Hurt");
    // Hurt is entered in frame 1 and reaches its end in frame 12. Idle follows in frame 13 and, as
    // `walking` is still true, Walk in frame 14; 15 frames have run by here.
    w.world->Frames(14);  // Hurt ends, Idle, then Walk
    EXPECT_EQ(state(), "Walk");
    a->SetTrigger("hit");
    w.world->Frames(1);
    EXPECT_EQ(state(), "Hurt") << "reached from another state too";

    // A bool that stays true does not restart the state it leads to.
    a->SetBool("dead", true);
    // If the transition fired again in each frame, Dead would restart every time and its time
    // would stay near 1/60 instead of reaching 0.5.
    w.world->Frames(30);  // entered and advanced in the first of these
    EXPECT_EQ(state(), "Dead");
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f, 1e-4f);
}

// The fade takes 0.25 s, or 15 frames, and the first frame after CrossFade already counts towards
// it. B's time runs from the start of the fade, so it stands at 15 / 60 = 0.25 when it becomes
// current.
TEST(AnimatorStates, CrossFadeReportsTransitionUntilItEnds) {
    AnimationWorld w;
    w.Write("Animators/Fade.json", OneLayer(json::array({TimedState("A", 1), TimedState("B", 1)})));
    Animator* a = w.Rig("Dancer", "Animators/Fade.json");
    w.world->Frames(6);
    a->CrossFade("B", 0.25f);
    w.world->Frames(1);
    EXPECT_TRUE(a->IsInTransition(0));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A")) << "the source stays current during the fade";
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).IsName("B"));
    w.world->Frames(13);  // 14 of the 15 frames of the fade
    EXPECT_TRUE(a->IsInTransition(0));
    w.world->Frames(1);
    EXPECT_FALSE(a->IsInTransition(0));
    const AnimatorStateInfo info = a->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("B"));
    EXPECT_NEAR(info.normalizedTime, 0.25f, 1e-4f) << "B played during its fade";
    // With no fade running there is no next state, and the info comes back with an empty name.
    EXPECT_TRUE(a->GetNextAnimatorStateInfo(0).name.empty());

    // Cross-fading to the current state does nothing; Play restarts it.
    a->CrossFade("B", 0.25f);
    w.world->Frames(1);
    EXPECT_FALSE(a->IsInTransition(0));
    // One frame on from 15 / 60: the call neither restarted B nor began a fade.
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 16.0f / 60.0f, 1e-4f);
    a->Play("B");
    w.world->Frames(1);
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 1.0f / 60.0f, 1e-4f);
    // The third argument is the normalised time to start from. The frame that follows still
    // advances, hence half plus 1/60.
    a->Play("A", 0, 0.5f);
    w.world->Frames(1);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("A"));
    EXPECT_NEAR(a->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f + 1.0f / 60.0f, 1e-4f);
}

// An animator without a controller keeps whatever parameters it is given, whatever their names,
// and reads 0 for one that was not set. It has no layers and no state, and asking for them is not
// an error.
TEST(AnimatorStates, ParametersWithoutControllerAreStored) {
    AnimationWorld w;
    Animator* a = w.Rig("Placeholder", "");
    a->SetFloat("Speed", 2.5f);
    a->SetBool("Grounded", true);
    a->SetInteger("Lives", 3);
    a->SetTrigger("Jump");
    w.world->Frames(3);
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 2.5f);
    EXPECT_TRUE(a->GetBool("Grounded"));
    EXPECT_EQ(a->GetInteger("Lives"), 3);
    // Still set after three frames: a trigger is cleared by a transition that uses it or by
    // ResetTrigger, and there are no transitions here.
    EXPECT_TRUE(a->GetBool("Jump"));
    a->ResetTrigger("Jump");
    EXPECT_FALSE(a->GetBool("Jump"));
    EXPECT_FLOAT_EQ(a->GetFloat("Unset"), 0.0f);
    EXPECT_EQ(a->layerCount(), 0);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).name.empty());
    EXPECT_FALSE(w.world->log.Contains("Animator on")) << "placeholder content is quiet";

    // Values set before the controller arrives carry over where name and type match.
    w.Write("Animators/Real.json",
            OneLayer(json::array({TimedState("Idle", 1)}), json::array(),
                     json::parse(R"([{"name": "Speed", "type": "float"}, {"name": "Lives", "type": "float"}])")));
    // No frame runs between this and the checks, so the new controller is already in force at the
    // next call.
    a->controller = "Animators/Real.json";
    EXPECT_FLOAT_EQ(a->GetFloat("Speed"), 2.5f);
    EXPECT_FLOAT_EQ(a->GetFloat("Lives"), 0.0f) << "an int stored for a float parameter is not carried";
    EXPECT_EQ(a->layerCount(), 1);
}

// Each case makes a faulty call that has to log its warning and otherwise change nothing.
// Repeating the call and running a frame shows that the warning is not given again.
TEST(AnimatorStates, UnknownNamesAreLoggedOnceAndNeverCrash) {
    AnimationWorld w;
    w.Write("Animators/Enemy.json", OneLayer(json::array({TimedState("Idle", 1)}), json::array(),
                                             json::parse(R"([{"name": "Angry", "type": "bool"}])")));
    Animator* a = w.Rig("Enemy", "Animators/Enemy.json");
    struct Case {
        std::function<void()> call;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {[&] { a->Play("Attack"); }, "Animator on 'Enemy': no state named 'Attack'"},
        {[&] { a->CrossFade("Attack", 0.2f, 0); }, "Animator on 'Enemy': no state named 'Attack' in layer 'Base'"},
        {[&] { a->SetFloat("Speed", 1.0f); }, "Animator on 'Enemy': no parameter named 'Speed'"},
        {[&] { EXPECT_EQ(a->GetInteger("Hits"), 0); }, "Animator on 'Enemy': no parameter named 'Hits'"},
        {[&] { a->SetFloat("Angry", 1.0f); }, "Animator on 'Enemy': parameter 'Angry' is a bool, not a float"},
        {[&] { EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(3).name.empty()); }, "Animator on 'Enemy': no layer 3 (the controller has 1)"},
        {[&] { a->SetLayerWeight(-1, 1.0f); }, "Animator on 'Enemy': no layer -1 (the controller has 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.warning);
        c.call();
        c.call();
        w.world->Frames(1);
        EXPECT_EQ(w.world->log.Count(c.warning), 1u);
    }
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Idle"));
    // The lookups answer with false or -1 for unknown names, and HasState also takes a layer that
    // does not exist, so code can ask before it plays a state.
    EXPECT_FALSE(a->HasState(0, "Attack"));
    EXPECT_TRUE(a->HasState(0, "Idle"));
    EXPECT_FALSE(a->HasState(7, "Idle"));
    EXPECT_EQ(a->GetLayerIndex("Base"), 0);
    EXPECT_EQ(a->GetLayerIndex("Legs"), -1);

    // A controller that cannot be read is one error; the animator then stores parameters like a placeholder.
    GameObject* broken = w.world->Create("Broken");
    auto* b = broken->AddComponent<Animator>();
    // This path was not written to the assets folder, so loading it fails.
    b->controller = "Animators/Nope.json";
    b->SetBool("x", true);
    w.world->Frames(2);
    EXPECT_TRUE(b->GetBool("x"));
    size_t errors = 0;
    // Counts error entries whose message begins with this text; find must return 0, so the words
    // that follow may say anything about the cause. One error is expected although SetBool and two
    // frames all come after the failed path was assigned.
    for (auto& e : w.world->log.entries)
        errors += e.type == LogType::Error && e.message.find("Animator on 'Broken': the controller \"Animators/Nope.json\" cannot be used") == 0;
    EXPECT_EQ(errors, 1u);
}

// The object named Second is rigged first, so the expected order follows the order of enabling and
// not the names. The event at time 0 makes each animator sign the journal in its first frame.
TEST(AnimatorStates, AnimatorsRunInEnableOrderOnActiveObjectsOnly) {
    AnimationWorld w;
    w.Write("Animators/Tick.json",
            OneLayer(json::array({{{"name", "S"}, {"length", 1}, {"loop", true}, {"events", {{{"time", 0}, {"op", "Begin"}}}}}})));
    GameObject* first = nullptr;
    GameObject* second = nullptr;
    w.Rig("Second", "Animators/Tick.json", &second);
    w.Rig("First", "Animators/Tick.json", &first);
    second->AddComponent<anim_test::EventProbe>();
    first->AddComponent<anim_test::EventProbe>();
    w.world->Frames(1);
    EXPECT_EQ(anim_test::EventProbe::Journal(), (std::vector<std::string>{"Second Begin @1", "First Begin @1"}));

    // Re-enabling moves an animator to the end; an inactive object is not animated.
    anim_test::EventProbe::Journal().clear();
    second->GetComponent<Animator>()->set_enabled(false);
    second->GetComponent<Animator>()->set_enabled(true);
    // Restarting both states makes the event at time 0 fire again in the next frame. Left alone,
    // it would not come round before the loop ended at frame 60.
    second->GetComponent<Animator>()->Play("S");
    first->GetComponent<Animator>()->Play("S");
    w.world->Frames(1);
    EXPECT_EQ(anim_test::EventProbe::Journal(), (std::vector<std::string>{"First Begin @2", "Second Begin @2"}));
    second->SetActive(false);
    // Read while the object is already inactive, then compared after ten frames: its time must
    // stand still. The system's count drops to 1, as only First is still being run.
    const float before = second->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime;
    w.world->Frames(10);
    EXPECT_FLOAT_EQ(second->GetComponent<Animator>()->GetCurrentAnimatorStateInfo(0).normalizedTime, before);
    EXPECT_EQ(w.world->rt().module<AnimationSystem>()->animatorCount(), 1u);
}

// Only what is set up on the component travels with a copy: the controller path and the speed. The
// state, its time and the parameters start anew, so the copy of an open door is closed.
TEST(AnimatorStates, CopiesStartFreshAndOperationsWorkByName) {
    AnimationWorld w;
    w.Write("Animators/Door.json",
            OneLayer(json::array({TimedState("Closed", 1), TimedState("Open", 1)}),
                     json::parse(R"([{"from": "Closed", "to": "Open", "conditions": [{"parameter": "open", "mode": "If"}]}])"),
                     json::parse(R"([{"name": "open", "type": "trigger"}])")));
    GameObject* door = nullptr;
    Animator* a = w.Rig("Door", "Animators/Door.json", &door);
    // A value other than the usual 1, so that the copy's speed shows it was taken over; it also
    // halves the progress expected below.
    a->speed = 0.5f;
    // Bindings by name, as a button or an animation event would call them.
    EXPECT_TRUE(SceneEvent::CallOperation(a, "SetTrigger", std::string("open")));
    w.world->Frames(30);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Open"));

    GameObject* copy = Object::Instantiate(door);
    auto* b = copy->GetComponent<Animator>();
    ASSERT_NE(b, a);
    EXPECT_EQ(b->controller, "Animators/Door.json");
    EXPECT_FLOAT_EQ(b->speed, 0.5f);
    EXPECT_TRUE(b->GetCurrentAnimatorStateInfo(0).IsName("Closed")) << "runtime state is not copied";
    EXPECT_FALSE(b->GetBool("open"));
    // 12 frames are 0.2 s, and at half speed that is 0.1 of the one-second state. The copy stays
    // in Closed, so the original's trigger did not reach it.
    w.world->Frames(12);
    EXPECT_NEAR(b->GetCurrentAnimatorStateInfo(0).normalizedTime, 0.1f, 1e-4f);
    // Play is called with the state name alone, as its other arguments may be left out.
    EXPECT_TRUE(SceneEvent::CallOperation(b, "Play", std::string("Open")));
    w.world->Frames(1);
    EXPECT_TRUE(b->GetCurrentAnimatorStateInfo(0).IsName("Open"));
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(0).IsName("Open"));
}

}  // namespace
