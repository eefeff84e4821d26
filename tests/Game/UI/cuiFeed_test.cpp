// The feed bar's drain loop by the victim's blood: fast from half its pool
// up, medium from a quarter, slow below; a victim without a pool plays none
// and is never divided by.

#include "Game/UI/cuiFeed.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(FeedBar, TheDrainLoopFollowsTheVictimsBloodAgainstItsPool)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float blood, pool;
        int sound;
    } cases[] = {
        {20.0f, 20.0f, 0}, {10.0f, 20.0f, 0}, {9.99f, 20.0f, 1}, {5.0f, 20.0f, 1},
        {4.99f, 20.0f, 2}, {0.0f, 20.0f, 2},  {30.0f, 20.0f, 0}, {-1.0f, 20.0f, 2},
        {5.0f, 0.0f, -1},  {5.0f, -4.0f, -1}, {5.0f, nan, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.blood << " of " << c.pool);
        EXPECT_EQ(cuiFeed_SoundFor(c.blood, c.pool), c.sound);
    }
}
