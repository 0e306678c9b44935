/*
 * Checks the macros that log a failed condition and let the program carry on or return early, and
 * the helper that shortens source paths for those messages. A capturing sink attached to a Runtime
 * collects the log, so the tests can count lines and read their text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Check.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"

using namespace engine;

namespace {

int built = 0;
std::string Costly() {
    ++built;
    return "the limit was reached";
}

// Returns how far it got: 2 when the check passed.
int Guarded(bool ok) {
    ENGINE_CHECK_OR_RETURN(ok, "not ready", 1);
    return 2;
}

void GuardedVoid(bool ok, int& reached) {
    ENGINE_CHECK_OR_RETURN(ok, "not ready");
    reached = 1;
}

// Three failures at one site give one log line, and a second Runtime starts afresh and logs again.
// The message is still built on each failure, logged or not: 2 runs of 3 failures make 6, and the
// passing check adds none.
TEST(CheckTest, AFailedCheckLogsOncePerRuntimeWithItsSourceAndCarriesOn) {
    built = 0;
    for (int run = 0; run < 2; ++run) {
        Runtime rt;
        CaptureLogSink log;
        rt.log().AddSink(&log);
        int carriedOn = 0;
        for (int i = 0; i < 3; ++i) {
            ENGINE_CHECK(i > 5, Costly());
            ++carriedOn;
        }
        ENGINE_CHECK(true, Costly());
        EXPECT_EQ(carriedOn, 3);
        ASSERT_EQ(log.entries.size(), 1u) << "run " << run;
        EXPECT_EQ(log.entries[0].type, LogType::Error);
        const std::string& m = log.entries[0].message;
        EXPECT_EQ(m.rfind("tests/engine/core/CheckTest.cpp:", 0), 0u) << m;
        EXPECT_NE(m.find(": the limit was reached"), std::string::npos) << m;
        // The sink is declared after the runtime and so is destroyed first; it has to be detached
        // before that happens.
        rt.log().RemoveSink(&log);
    }
    EXPECT_EQ(built, 6) << "the message is made only when the check fails";
}

TEST(CheckTest, TheReturningFormLeavesTheFunction) {
    Runtime rt;
    CaptureLogSink log;
    rt.log().AddSink(&log);
    EXPECT_EQ(Guarded(true), 2);
    EXPECT_EQ(Guarded(false), 1);
    int reached = 0;
    GuardedVoid(false, reached);
    EXPECT_EQ(reached, 0);
    GuardedVoid(true, reached);
    EXPECT_EQ(reached, 1);
    EXPECT_EQ(log.entries.size(), 2u) << "one line for each failing site";
    rt.log().RemoveSink(&log);
}

// The path is cut at a known top directory. An "engine" folder higher up must not win:
// /home/me/engine/zorvan/engine/physics/Collider.cpp keeps just the part from the second "engine".
// Under "tests" the cut comes before "tests", not at the "engine" inside it. With no known
// directory the bare file name remains.
TEST(CheckTest, SourcePathsAreTheSameWhereverTheBuildRan) {
    struct Case {
        const char* file;
        const char* shown;
    };
    const std::vector<Case> cases = {
        {"/work/wt/a/engine/core/internal/World.cpp", "engine/core/internal/World.cpp"},
        {"../engine/core/internal/World.cpp", "engine/core/internal/World.cpp"},
        {"engine/core/internal/World.cpp", "engine/core/internal/World.cpp"},
        {"/home/me/engine/zorvan/Scripts/Zorvan/Portal.cpp", "Scripts/Zorvan/Portal.cpp"},
        {"/home/me/engine/zorvan/engine/physics/Collider.cpp", "engine/physics/Collider.cpp"},
        {"/src/tests/engine/core/CheckTest.cpp", "tests/engine/core/CheckTest.cpp"},
        {"/src/app/main.cpp", "app/main.cpp"},
        {"/elsewhere/Loose.cpp", "Loose.cpp"},
        {"Loose.cpp", "Loose.cpp"},
    };
    for (const Case& c : cases) EXPECT_EQ(detail::SourcePath(c.file), c.shown) << c.file;
}

}  // namespace
