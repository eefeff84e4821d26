#pragma once
// A table of modules held to their shutdown: each case starts its module,
// leaves in it what a run leaves, shuts it down, starts it again and checks
// that the second start finds what a first start finds; no assertion fires
// on the way.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>

#include "base/stdDebug.h"

struct RestartCase {
    const char* what;
    std::function<int()> startup;
    std::function<void()> shutdown;
    std::function<void()> leave;  // runs after the first start: what the shutdown finds
    std::function<void()> check;  // runs after the second start
};

template <size_t N>
void restartCases_Run(const RestartCase (&cases)[N])
{
    for (const RestartCase& c : cases) {
        SCOPED_TRACE(c.what);
        stdDebug_nAssertions = 0;
        ASSERT_EQ(c.startup(), 1);
        c.leave();
        c.shutdown();
        ASSERT_EQ(c.startup(), 1);
        c.check();
        c.shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
}
