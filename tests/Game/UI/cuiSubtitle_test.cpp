// The subtitle box on the game's own layout: lines white and grey in turn,
// low and untimed for a conversation, high and timed by each line's speaking
// time plus a linger, the total held to its cap, closed when the time runs out.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Game/UI/cuiSubtitle.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "platform/platFile.h"
#include "support/uiTestKit.h"

namespace {

class SubtitleTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        uiTestKit_AddFont("DefaultFont10.kfd");
        std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Ui/subtitle.kui", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        layout = s.str();
        ASSERT_FALSE(layout.empty());
        platFile_AddMemoryFile("ui\\subtitle.kui", layout.data(), layout.size());
        stdDebug_nAssertions = 0;
        ASSERT_EQ(cuiSubtitle_Startup(), 1);
    }
    void TearDown() override
    {
        cuiSubtitle_Shutdown();
        uiMenu_FlushDeleted();
        EXPECT_EQ(cuiSubtitle_pMenu, nullptr);
        EXPECT_EQ(cuiSubtitle_timeLeft, 0);
        platFile_RemoveMemoryFile("ui\\subtitle.kui");
        stdClock = StdClock{};
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // One frame of the box with this much real time gone.
    static void Frame(uint32_t ms)
    {
        stdClock.realDelta = ms;
        cuiSubtitle_pMenu->pfnFrame(cuiSubtitle_pMenu);
    }
    std::string layout;
};

}  // namespace

TEST_F(SubtitleTest, ConversationLinesStandLowInTurnsOfWhiteAndGreyUntilClosed)
{
    cuiSubtitle_Open(0);
    EXPECT_TRUE(cuiSubtitle_IsOpen());
    EXPECT_EQ(cuiSubtitle_pMenu->y, CUISUBTITLE_Y_LOW);
    EXPECT_EQ(cuiSubtitle_bTimed, 0);
    for (const char* line : {"one", "two", "three"}) cuiSubtitle_AddLine(line);
    cuiSubtitle_AddLine(nullptr);
    ASSERT_EQ(cuiSubtitle_pTextBox->numItems, 3);
    EXPECT_EQ(cuiSubtitle_pTextBox->GetItem(0)->color, CUISUBTITLE_WHITE);
    EXPECT_EQ(cuiSubtitle_pTextBox->GetItem(1)->color, CUISUBTITLE_GREY);
    EXPECT_EQ(cuiSubtitle_pTextBox->GetItem(2)->color, CUISUBTITLE_WHITE);
    Frame(60000);  // no timer: time does not close it
    EXPECT_TRUE(cuiSubtitle_IsOpen());
    cuiSubtitle_SetDuration(0);
    EXPECT_FALSE(cuiSubtitle_IsOpen());
    // Opened again, it starts cleared and white.
    cuiSubtitle_Open(0);
    EXPECT_EQ(cuiSubtitle_pTextBox->numItems, 0);
    cuiSubtitle_AddLine("four");
    EXPECT_EQ(cuiSubtitle_pTextBox->GetItem(0)->color, CUISUBTITLE_WHITE);
    cuiSubtitle_SetDuration(0);
}

TEST_F(SubtitleTest, ATimedLineStaysItsSpeakingTimeAndALingerWithinTheCap)
{
    // Speaking time: 500 ms and 350 ms a word; then 1500 ms more.
    struct Case {
        const char* pText;
        int32_t before;
        int32_t after;
    };
    const Case cases[] = {
        {"Hello", 0, 500 + 350 + 1500},
        {"  The crypt\tis below. ", 0, 500 + 4 * 350 + 1500},
        {"", 0, 500 + 1500},
        {"Two words", 1000, 1000 + 500 + 700 + 1500},
        {"Two words", 24000, CUISUBTITLE_MAX_MS},
    };
    for (const Case& c : cases) {
        cuiSubtitle_SetDuration(0);
        if (c.before) {
            cuiSubtitle_Open(1);
            cuiSubtitle_SetDuration(c.before);
        }
        cuiSubtitle_AddTimedLine(c.pText);
        EXPECT_EQ(cuiSubtitle_timeLeft, c.after) << '"' << c.pText << '"';
        EXPECT_EQ(cuiSubtitle_pMenu->y, CUISUBTITLE_Y_HIGH);
        EXPECT_EQ(cuiSubtitle_bTimed, 1);
    }
    cuiSubtitle_SetDuration(0);
}

TEST_F(SubtitleTest, TheTimedBoxClosesWhenItsTimeRunsOut)
{
    cuiSubtitle_AddTimedLine("Hello");  // 2350 ms
    cuiSubtitle_AddTimedLine("again");  // and 2350 more, grey
    EXPECT_EQ(cuiSubtitle_timeLeft, 4700);
    EXPECT_EQ(cuiSubtitle_pTextBox->GetItem(1)->color, CUISUBTITLE_GREY);
    Frame(4000);
    EXPECT_TRUE(cuiSubtitle_IsOpen());
    EXPECT_EQ(cuiSubtitle_timeLeft, 700);
    Frame(700);
    EXPECT_FALSE(cuiSubtitle_IsOpen());
    EXPECT_EQ(cuiSubtitle_bTimed, 0);
    // The next timed line opens it afresh.
    cuiSubtitle_AddTimedLine("later");
    EXPECT_EQ(cuiSubtitle_pTextBox->numItems, 1);
    EXPECT_EQ(cuiSubtitle_timeLeft, 2350);
    cuiSubtitle_SetDuration(0);
}

TEST_F(SubtitleTest, ALayoutWithoutItsTextBoxIsRefused)
{
    cuiSubtitle_Shutdown();
    const std::string bad = "name=subtitle\npos=0,0\n";
    platFile_RemoveMemoryFile("ui\\subtitle.kui");
    platFile_AddMemoryFile("ui\\subtitle.kui", bad.data(), bad.size());
    EXPECT_EQ(cuiSubtitle_Startup(), 0);
    EXPECT_EQ(cuiSubtitle_pMenu, nullptr);
    cuiSubtitle_AddTimedLine("nothing to show it in");
    cuiSubtitle_Open(1);
}
