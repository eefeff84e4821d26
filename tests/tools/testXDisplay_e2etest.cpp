// The whole-program tests' X servers: tests started at the same moment (a
// landing's suite and a test run by hand, or runs side by side) look for a
// free display number at once, and each must come out with a server of its
// own: two programs on one server share one focus, and the one without it
// runs no frames.
#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "support/testXDisplay.h"

TEST(TestXServers, ServersStartedAtOnceOnOneRangeAreEachTheirOwn)
{
    if (!testX_OnPath("Xvfb")) GTEST_SKIP() << "needs Xvfb";
    constexpr int kServers = 8;
    std::vector<TestXDisplay> displays(kServers);
    std::vector<int> started(kServers, 0);
    std::latch go(kServers);
    std::vector<std::thread> threads;
    for (int i = 0; i < kServers; ++i)
        threads.emplace_back([&, i] {
            go.arrive_and_wait();
            started[i] = displays[i].Start(400, 449, 64, 48);
        });
    for (std::thread& t : threads) t.join();
    std::set<std::string> names;
    for (int i = 0; i < kServers; ++i) {
        EXPECT_TRUE(started[i]) << i;
        if (started[i]) {
            EXPECT_TRUE(names.insert(displays[i].name).second) << displays[i].name << " was taken twice";
        }
    }
}
