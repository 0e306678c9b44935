#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/RuntimeModule.h"

using namespace engine;

namespace {

enum class Hook { FrameBegin, FixedStep, Input, Animate, LateFrame, Render, FrameEnd };
const char* HookName(Hook h) {
    static const char* names[] = {"FrameBegin", "FixedStep", "Input", "Animate", "LateFrame", "Render", "FrameEnd"};
    return names[static_cast<int>(h)];
}

// Writes every hook call as "<who>.<hook>" into a shared list.
class Witness : public RuntimeModule {
public:
    Witness(std::string who, int order, std::vector<std::string>& calls) : who_(std::move(who)), order_(order), calls_(calls) {}
    int order() const override { return order_; }
    void OnFrameBegin() override { Called(Hook::FrameBegin); }
    void OnFixedStep(float) override { Called(Hook::FixedStep); }
    void OnInput() override { Called(Hook::Input); }
    void OnAnimate(float) override { Called(Hook::Animate); }
    void OnLateFrame(float) override { Called(Hook::LateFrame); }
    void OnRender() override { Called(Hook::Render); }
    void OnFrameEnd() override { Called(Hook::FrameEnd); }
    void OnShutdown() override { calls_.push_back(who_ + ".Shutdown"); }

protected:
    virtual void Called(Hook h) { calls_.push_back(who_ + "." + HookName(h)); }
    std::string who_;
    int order_;
    std::vector<std::string>& calls_;
};

struct Added : Witness {
    using Witness::Witness;
};

// The first time `when` runs on it, adds `count` witnesses ordered after itself (and one
// before), as a pause notice adding the application's state does.
class Adder final : public Witness {
public:
    Adder(Hook when, int count, std::vector<std::string>& calls) : Witness("adder", 0, calls), when_(when), count_(count) {}
    bool added = false;
    bool foundAtOnce = false;

private:
    void Called(Hook h) override {
        Witness::Called(h);
        if (added || h != when_) return;
        added = true;
        Runtime& rt = Runtime::current();
        rt.AddModule(std::make_unique<Added>("before", -10, calls_));
        for (int i = 0; i < count_; ++i) rt.AddModule(std::make_unique<Witness>("after", 10, calls_));
        foundAtOnce = rt.module<Added>() != nullptr;
        calls_.push_back("added");
    }
    Hook when_;
    int count_;
};

// A module added while a hook runs gets no call of that hook; it joins from the next hook on.
TEST(RuntimeModuleTest, AModuleAddedDuringAHookJoinsAtTheNextHook) {
    for (Hook when : {Hook::FrameBegin, Hook::FixedStep, Hook::Input, Hook::Animate, Hook::LateFrame, Hook::Render, Hook::FrameEnd}) {
        for (int count : {1, 64}) {  // 64 grows every list the runtime keeps
            SCOPED_TRACE(std::string(HookName(when)) + ", adding " + std::to_string(count));
            std::vector<std::string> calls;
            Runtime rt;
            rt.clock().fixedDeltaTime = 1.0f / 60.0f;  // one fixed step a frame
            auto& adder = rt.AddModule(std::make_unique<Adder>(when, count, calls));
            rt.AddModule(std::make_unique<Witness>("peer", 5, calls));
            rt.StepFrames(3);
            ASSERT_TRUE(adder.added);
            EXPECT_TRUE(adder.foundAtOnce) << "module<M>() finds a module as soon as it is added";

            size_t at = 0;
            while (calls[at] != "added") ++at;
            // The hook that added them finishes on the modules it started with...
            const std::string sameHook = std::string(".") + HookName(when);
            EXPECT_EQ(calls[at + 1], "peer" + sameHook);
            // ...and the next hook runs on all of them, in order.
            ASSERT_GT(calls.size(), at + 2 + count + 1);
            const std::string next = calls[at + 2].substr(calls[at + 2].find('.'));
            EXPECT_NE(next, sameHook);
            EXPECT_EQ(calls[at + 2], "before" + next);
            EXPECT_EQ(calls[at + 3], "adder" + next);
            EXPECT_EQ(calls[at + 4], "peer" + next);
            for (int i = 0; i < count; ++i) EXPECT_EQ(calls[at + 5 + i], "after" + next);
            for (size_t i = at + 1; i < calls.size(); ++i)
                if (calls[i] == "before" + sameHook || calls[i] == "after" + sameHook) {
                    EXPECT_GT(i, at + 2 + count) << "an added module got the hook that added it";
                    break;
                }
        }
    }
}

// A module added while the runtime shuts down is destroyed with the others, without its hooks.
TEST(RuntimeModuleTest, AModuleAddedDuringShutdownIsDestroyedQuietly) {
    struct AddsOnShutdown final : RuntimeModule {
        std::vector<std::string>* calls;
        void OnShutdown() override {
            for (int i = 0; i < 64; ++i) Runtime::current().AddModule(std::make_unique<Witness>("late", 1, *calls));
        }
    };
    std::vector<std::string> calls;
    {
        Runtime rt;
        auto m = std::make_unique<AddsOnShutdown>();
        m->calls = &calls;
        rt.AddModule(std::move(m));
        rt.StepFrames(1);
    }
    EXPECT_TRUE(calls.empty()) << calls.front();
}

}  // namespace
