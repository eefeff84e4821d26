#include "base/stdInput.h"

#include "platform/platInput.h"

#include <gtest/gtest.h>

namespace {

void Push(const SDL_Event& e)
{
    platInput_HandleEvent(e);
}

void Key(SDL_Scancode sc, bool bDown, uint32_t time)
{
    SDL_Event e{};
    e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = time;
    e.key.keysym.scancode = sc;
    Push(e);
}

void Button(uint8_t sdlButton, bool bDown, uint32_t time = 0)
{
    SDL_Event e{};
    e.type = bDown ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.timestamp = time;
    e.button.button = sdlButton;
    Push(e);
}

void Move(int32_t dx, int32_t dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    Push(e);
}

void Focus(bool bGained, uint32_t time = 0)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.timestamp = time;
    e.window.event = bGained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
}

class StdInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platInput_Reset();
        ASSERT_EQ(stdInput_Startup(), 1);
    }
    void TearDown() override { platInput_Reset(); }
};

}  // namespace

TEST_F(StdInputTest, KeyPressedAndReleasedInOneFrameReportsBoth)
{
    stdInput_Poll();
    Key(SDL_SCANCODE_SPACE, true, 1000);
    Key(SDL_SCANCODE_SPACE, false, 1040);
    stdInput_Poll();
    const StdInputKey& k = stdInput_aKeys[57];
    EXPECT_EQ(k.down, 0u);
    EXPECT_EQ(k.pressFrame, stdInput_frameCount);
    EXPECT_EQ(k.releaseFrame, stdInput_frameCount);
    EXPECT_EQ(k.pressTime, 1000u);
    EXPECT_EQ(k.releaseTime, 1040u);
    EXPECT_EQ(k.held, 40u);
}

TEST_F(StdInputTest, HeldKeyStaysDownAndCountsAsPressedOnlyInItsFrame)
{
    Key(SDL_SCANCODE_LSHIFT, true, 5);
    stdInput_Poll();
    uint32_t pressedIn = stdInput_frameCount;
    EXPECT_EQ(stdInput_aKeys[42].down, 0x80u);
    stdInput_Poll();
    EXPECT_EQ(stdInput_aKeys[42].down, 0x80u);
    EXPECT_EQ(stdInput_aKeys[42].pressFrame, pressedIn);
    EXPECT_NE(stdInput_aKeys[42].pressFrame, stdInput_frameCount);
}

TEST_F(StdInputTest, MouseButtonsFillTheEntriesAfterTheKeys)
{
    const std::pair<uint8_t, int> cases[] = {
        {SDL_BUTTON_LEFT, 256}, {SDL_BUTTON_RIGHT, 257}, {SDL_BUTTON_MIDDLE, 258},
        {SDL_BUTTON_X1, 259},   {SDL_BUTTON_X2, 260},    {8, 263},
    };
    for (auto [button, entry] : cases) {
        Button(button, true, 7);
        stdInput_Poll();
        EXPECT_EQ(stdInput_aKeys[entry].down, 0x80u) << int(button);
        EXPECT_EQ(stdInput_aKeys[entry].pressFrame, stdInput_frameCount);
        Button(button, false, 9);
        stdInput_Poll();
        EXPECT_EQ(stdInput_aKeys[entry].down, 0u);
        EXPECT_EQ(stdInput_aKeys[entry].held, 2u);
    }
    Button(9, true);  // beyond the eighth button: ignored
    stdInput_Poll();
}

TEST_F(StdInputTest, MovementAndWheelAreForOnePoll)
{
    Move(4, -3);
    Move(1, 0);
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 1;
    Push(e);
    stdInput_Poll();
    EXPECT_EQ(stdInput_mouseDX, 5);
    EXPECT_EQ(stdInput_mouseDY, -3);
    EXPECT_EQ(stdInput_mouseDZ, 120);
    stdInput_Poll();
    EXPECT_EQ(stdInput_mouseDX, 0);
    EXPECT_EQ(stdInput_mouseDZ, 0);
}

TEST_F(StdInputTest, AStartAfterAnotherCountsFromNoughtWithNoMovement)
{
    Move(4, -3);
    stdInput_Poll();
    ASSERT_EQ(stdInput_mouseDX, 4);
    ASSERT_NE(stdInput_frameCount, 0u);
    platInput_Reset();
    ASSERT_EQ(stdInput_Startup(), 1);
    EXPECT_EQ(stdInput_frameCount, 0u);
    EXPECT_EQ(stdInput_mouseDX, 0);
    EXPECT_EQ(stdInput_mouseDY, 0);
}

// A long frame (a load, a save) with a fast mouse moving all through it: a
// report every millisecond on both axes. The click in it is still seen, and
// so is every unit of the movement.
TEST_F(StdInputTest, AClickAmidALongFrameOfMotionIsNotCrowdedOut)
{
    for (int i = 0; i < 600; ++i) Move(1, -1);
    Button(SDL_BUTTON_LEFT, true, 10);
    for (int i = 0; i < 600; ++i) Move(1, 1);
    Button(SDL_BUTTON_LEFT, false, 20);
    for (int i = 0; i < 600; ++i) Move(-1, 0);
    stdInput_Poll();
    const StdInputKey& left = stdInput_aKeys[256];
    EXPECT_EQ(left.down, 0u);
    EXPECT_EQ(left.pressFrame, stdInput_frameCount);
    EXPECT_EQ(left.releaseFrame, stdInput_frameCount);
    EXPECT_EQ(left.held, 10u);
    EXPECT_EQ(stdInput_mouseDX, 600);
    EXPECT_EQ(stdInput_mouseDY, 0);
}

TEST_F(StdInputTest, LeftDragStartsOnlyPastTwoUnitsAndEndsOnRelease)
{
    Button(SDL_BUTTON_LEFT, true);
    stdInput_Poll();
    Move(1, 0);
    stdInput_Poll();
    Move(1, -1);
    stdInput_Poll();
    EXPECT_FALSE(stdInput_bDragging);
    EXPECT_EQ(stdInput_dragX, 2);
    Move(1, 0);
    stdInput_Poll();
    EXPECT_TRUE(stdInput_bDragging);
    EXPECT_TRUE(stdInput_bDragStarted);
    stdInput_Poll();
    EXPECT_TRUE(stdInput_bDragging);
    EXPECT_FALSE(stdInput_bDragStarted);  // one poll only

    Button(SDL_BUTTON_LEFT, false);
    stdInput_Poll();
    EXPECT_TRUE(stdInput_bDragEnded);
    EXPECT_FALSE(stdInput_bDragging);
    EXPECT_EQ(stdInput_dragX, 0);
    EXPECT_EQ(stdInput_dragY, 0);
    stdInput_Poll();
    EXPECT_FALSE(stdInput_bDragEnded);

    // Movement with the button up never starts a drag.
    Move(0, 50);
    stdInput_Poll();
    EXPECT_FALSE(stdInput_bDragStarted);
}

TEST_F(StdInputTest, LostDevicesAreTakenBackByThePollAfterTheFocusReturns)
{
    Key(SDL_SCANCODE_W, true, 1);
    stdInput_Poll();
    Focus(false);
    Key(SDL_SCANCODE_W, false, 2);  // unseen: the key keeps its last state
    stdInput_Poll();
    stdInput_Poll();
    EXPECT_EQ(stdInput_aKeys[17].down, 0x80u);
    EXPECT_EQ(stdInput_mouseDX, 0);

    Focus(true);
    stdInput_Poll();  // acquires both again
    Key(SDL_SCANCODE_W, false, 3);
    Move(2, 2);
    stdInput_Poll();
    EXPECT_EQ(stdInput_aKeys[17].down, 0u);
    EXPECT_EQ(stdInput_mouseDX, 2);
}

// Leaving the window with a key or button held: the window system lets go of
// them just before the focus goes, and those releases go with the loss. Once
// the window is back every key the table shows down is let go, at the time
// the focus went; nothing is let go that the table never saw pressed.
TEST_F(StdInputTest, KeysHeldWhenTheFocusWentAreLetGoWhenItReturns)
{
    Key(SDL_SCANCODE_LALT, true, 100);
    Button(SDL_BUTTON_RIGHT, true, 110);
    stdInput_Poll();
    ASSERT_EQ(stdInput_aKeys[0x38].down, 0x80u);
    ASSERT_EQ(stdInput_aKeys[257].down, 0x80u);
    Key(SDL_SCANCODE_LALT, false, 150);
    Button(SDL_BUTTON_RIGHT, false, 150);
    Key(SDL_SCANCODE_Q, true, 150);  // pressed and lost with the focus, never seen
    Focus(false, 150);
    stdInput_Poll();
    EXPECT_EQ(stdInput_aKeys[0x38].down, 0x80u);  // away: the last state stays

    Focus(true, 900);
    stdInput_Acquire();  // the window is activated
    stdInput_Poll();
    for (int entry : {0x38, 257}) {
        const StdInputKey& k = stdInput_aKeys[entry];
        EXPECT_EQ(k.down, 0u) << entry;
        EXPECT_EQ(k.releaseFrame, stdInput_frameCount) << entry;
        EXPECT_EQ(k.releaseTime, 150u) << entry;
    }
    EXPECT_EQ(stdInput_aKeys[0x38].held, 50u);
    EXPECT_EQ(stdInput_aKeys[16].releaseFrame, 0u);

    // Released once: the next return of the focus lets go of nothing more.
    Focus(false, 1000);
    Focus(true, 1100);
    stdInput_Acquire();
    stdInput_Poll();
    EXPECT_NE(stdInput_aKeys[0x38].releaseFrame, stdInput_frameCount);
}

TEST_F(StdInputTest, ActivationAcquiresAgain)
{
    Focus(false);
    Focus(true);
    stdInput_Acquire();
    Key(SDL_SCANCODE_E, true, 1);
    stdInput_Poll();
    EXPECT_EQ(stdInput_aKeys[18].down, 0x80u);
}

TEST_F(StdInputTest, ResetClearsKeysAndSumsButNotTheDrag)
{
    Button(SDL_BUTTON_LEFT, true);
    Key(SDL_SCANCODE_ESCAPE, true, 1);
    Move(5, 0);
    stdInput_Poll();
    ASSERT_TRUE(stdInput_bDragging);
    stdInput_Reset();
    EXPECT_EQ(stdInput_aKeys[1].down, 0u);
    EXPECT_EQ(stdInput_aKeys[256].down, 0u);
    EXPECT_EQ(stdInput_dragX, 0);
    EXPECT_TRUE(stdInput_bDragging);
}

TEST(StdInputWithoutDevices, PollingDoesNothing)
{
    platInput_Reset();  // the devices are gone
    uint32_t before = stdInput_frameCount;
    stdInput_Poll();
    stdInput_Acquire();
    EXPECT_EQ(stdInput_frameCount, before + 1);
    EXPECT_EQ(stdInput_mouseDX, 0);
}
