#include "platform/platInput.h"

#include "support/testTempDir.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>

namespace {

SDL_Event Key(SDL_Scancode sc, bool bDown, uint32_t time, uint8_t repeat = 0)
{
    SDL_Event e{};
    e.type = bDown ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.timestamp = time;
    e.key.repeat = repeat;
    e.key.keysym.scancode = sc;
    return e;
}

SDL_Event Focus(bool bGained)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = bGained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return e;
}

class PlatInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platInput_Reset();
        ASSERT_EQ(platInput_Create(), PLATINPUT_OK);
        kbd = platInput_CreateDevice(PLATINPUT_KEYBOARD);
        mouse = platInput_CreateDevice(PLATINPUT_MOUSE);
        ASSERT_TRUE(kbd && mouse);
        platInput_SetBufferSize(kbd, 256);
        platInput_SetBufferSize(mouse, 256);
        ASSERT_EQ(platInput_Acquire(kbd), PLATINPUT_OK);
        ASSERT_EQ(platInput_Acquire(mouse), PLATINPUT_OK);
    }
    void TearDown() override { platInput_Reset(); }

    PlatInputDevice* kbd = nullptr;
    PlatInputDevice* mouse = nullptr;
};

}  // namespace

// Scan codes the game relies on by number, checked against the PC keyboard's
// own set rather than against the table.
TEST(PlatInputScancodes, KnownKeysGiveTheirScanCodes)
{
    const std::pair<SDL_Scancode, int> cases[] = {
        {SDL_SCANCODE_ESCAPE, 1},       {SDL_SCANCODE_1, 2},       {SDL_SCANCODE_0, 11},
        {SDL_SCANCODE_Q, 16},           {SDL_SCANCODE_P, 25},      {SDL_SCANCODE_RETURN, 28},
        {SDL_SCANCODE_LCTRL, 29},       {SDL_SCANCODE_A, 30},      {SDL_SCANCODE_L, 38},
        {SDL_SCANCODE_LSHIFT, 42},      {SDL_SCANCODE_Z, 44},      {SDL_SCANCODE_M, 50},
        {SDL_SCANCODE_RSHIFT, 54},      {SDL_SCANCODE_SPACE, 57},  {SDL_SCANCODE_F1, 59},
        {SDL_SCANCODE_F10, 68},         {SDL_SCANCODE_F11, 87},    {SDL_SCANCODE_F12, 88},
        {SDL_SCANCODE_KP_ENTER, 156},   {SDL_SCANCODE_RCTRL, 157}, {SDL_SCANCODE_RALT, 184},
        {SDL_SCANCODE_UP, 200},         {SDL_SCANCODE_LEFT, 203},  {SDL_SCANCODE_RIGHT, 205},
        {SDL_SCANCODE_DOWN, 208},       {SDL_SCANCODE_DELETE, 211}, {SDL_SCANCODE_GRAVE, 41},
        {SDL_SCANCODE_J, 36},           {SDL_SCANCODE_O, 24},      {SDL_SCANCODE_R, 19},
        {SDL_SCANCODE_T, 20},           {SDL_SCANCODE_V, 47},      {SDL_SCANCODE_TAB, 15},
        {SDL_SCANCODE_BACKSPACE, 14},   {SDL_SCANCODE_KP_0, 82},   {SDL_SCANCODE_KP_DIVIDE, 181},
        {SDL_SCANCODE_UNKNOWN, 0},      {SDL_SCANCODE_F24, 0},
    };
    for (auto [sc, dik] : cases) EXPECT_EQ(platInput_ScancodeToDik(sc), dik) << SDL_GetScancodeName(sc);
    EXPECT_EQ(platInput_ScancodeToDik(static_cast<SDL_Scancode>(-1)), 0);
    EXPECT_EQ(platInput_ScancodeToDik(SDL_NUM_SCANCODES), 0);
}

// Every key of a full-size keyboard has a code, and no two keys share one
// except the pairs that are the same key on different boards.
TEST(PlatInputScancodes, EveryKeyHasItsOwnCode)
{
    const std::set<std::pair<int, int>> sharedOnPurpose = {
        {SDL_SCANCODE_BACKSLASH, SDL_SCANCODE_NONUSHASH},
        {SDL_SCANCODE_PRINTSCREEN, SDL_SCANCODE_SYSREQ},
        {SDL_SCANCODE_MUTE, SDL_SCANCODE_AUDIOMUTE},
    };
    std::map<int, int> owner;
    for (int sc = 0; sc < SDL_NUM_SCANCODES; ++sc) {
        int dik = platInput_ScancodeToDik(static_cast<SDL_Scancode>(sc));
        if (dik == 0) continue;
        auto [it, fresh] = owner.emplace(dik, sc);
        if (!fresh) {
            EXPECT_TRUE(sharedOnPurpose.count({it->second, sc})) << "code " << dik << " given twice";
        }
    }
    for (int sc = SDL_SCANCODE_A; sc <= SDL_SCANCODE_KP_PERIOD; ++sc)
        EXPECT_NE(platInput_ScancodeToDik(static_cast<SDL_Scancode>(sc)), 0) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
    for (int sc = SDL_SCANCODE_LCTRL; sc <= SDL_SCANCODE_RGUI; ++sc)
        EXPECT_NE(platInput_ScancodeToDik(static_cast<SDL_Scancode>(sc)), 0) << SDL_GetScancodeName(static_cast<SDL_Scancode>(sc));
}

TEST_F(PlatInputTest, KeysAreBufferedInOrderWithoutRepeats)
{
    platInput_HandleEvent(Key(SDL_SCANCODE_A, true, 100));
    platInput_HandleEvent(Key(SDL_SCANCODE_A, true, 130, 1));
    platInput_HandleEvent(Key(SDL_SCANCODE_A, false, 150));
    platInput_HandleEvent(Key(SDL_SCANCODE_F24, true, 160));  // no code: dropped
    PlatInputEvent ev[8];
    uint32_t n = 8;
    ASSERT_EQ(platInput_GetDeviceData(kbd, ev, &n), PLATINPUT_OK);
    ASSERT_EQ(n, 2u);
    EXPECT_EQ(ev[0].offset, 30u);
    EXPECT_EQ(ev[0].data, 0x80u);
    EXPECT_EQ(ev[0].timeStamp, 100u);
    EXPECT_EQ(ev[1].data, 0u);
    EXPECT_EQ(ev[1].timeStamp, 150u);
    n = 8;
    EXPECT_EQ(platInput_GetDeviceData(kbd, ev, &n), PLATINPUT_OK);
    EXPECT_EQ(n, 0u);
}

TEST_F(PlatInputTest, AFullBufferKeepsTheOldestRecords)
{
    for (uint32_t i = 0; i < 300; ++i) platInput_HandleEvent(Key(SDL_SCANCODE_B, (i & 1) == 0, i));
    PlatInputEvent ev[256];
    uint32_t n = 256;
    ASSERT_EQ(platInput_GetDeviceData(kbd, ev, &n), PLATINPUT_OK);
    ASSERT_EQ(n, 256u);
    EXPECT_EQ(ev[0].timeStamp, 0u);
    EXPECT_EQ(ev[255].timeStamp, 255u);
}

TEST_F(PlatInputTest, MouseButtonsMotionAndWheel)
{
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_RIGHT;
    platInput_HandleEvent(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEMOTION;
    e.motion.xrel = 3;
    e.motion.yrel = -2;
    platInput_HandleEvent(e);
    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -2;
    platInput_HandleEvent(e);
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    platInput_HandleEvent(e);

    PlatInputEvent ev[8];
    uint32_t n = 8;
    ASSERT_EQ(platInput_GetDeviceData(mouse, ev, &n), PLATINPUT_OK);
    ASSERT_EQ(n, 5u);
    EXPECT_EQ(ev[0].offset, PLATINPUT_MOUSE_BUTTON0 + 1);
    EXPECT_EQ(ev[1].offset, PLATINPUT_MOUSE_X);
    EXPECT_EQ(static_cast<int32_t>(ev[2].data), -2);
    EXPECT_EQ(ev[3].offset, PLATINPUT_MOUSE_Z);
    EXPECT_EQ(static_cast<int32_t>(ev[3].data), -240);
    EXPECT_EQ(static_cast<int32_t>(ev[4].data), -120);

    PlatInputMouseState st{};
    ASSERT_EQ(platInput_GetMouseState(mouse, &st), PLATINPUT_OK);
    EXPECT_EQ(st.x, 3);
    EXPECT_EQ(st.y, -2);
    EXPECT_EQ(st.z, -360);
    EXPECT_EQ(st.buttons[1], 0x80);
    // Movement is relative to the previous state read.
    ASSERT_EQ(platInput_GetMouseState(mouse, &st), PLATINPUT_OK);
    EXPECT_EQ(st.x, 0);
    EXPECT_EQ(st.z, 0);
    EXPECT_EQ(st.buttons[1], 0x80);
}

TEST_F(PlatInputTest, LosingTheFocusLosesTheDevicesUntilReacquired)
{
    platInput_HandleEvent(Key(SDL_SCANCODE_C, true, 1));
    platInput_HandleEvent(Focus(false));
    platInput_HandleEvent(Key(SDL_SCANCODE_C, false, 2));  // not ours while unfocused

    PlatInputEvent ev[4];
    uint32_t n = 4;
    EXPECT_EQ(platInput_GetDeviceData(kbd, ev, &n), PLATINPUT_ERR_INPUTLOST);
    EXPECT_EQ(n, 0u);
    PlatInputMouseState st{};
    EXPECT_EQ(platInput_GetMouseState(mouse, &st), PLATINPUT_ERR_INPUTLOST);
    EXPECT_NE(platInput_Acquire(kbd), PLATINPUT_OK);

    platInput_HandleEvent(Focus(true));
    ASSERT_EQ(platInput_Acquire(kbd), PLATINPUT_OK);
    platInput_HandleEvent(Key(SDL_SCANCODE_D, true, 3));
    n = 4;
    ASSERT_EQ(platInput_GetDeviceData(kbd, ev, &n), PLATINPUT_OK);
    ASSERT_EQ(n, 1u);  // what was pending before the loss is gone
    EXPECT_EQ(ev[0].offset, 32u);
}

TEST(PlatInputDevices, NothingIsQueuedBeforeAcquireOrWithoutABuffer)
{
    platInput_Reset();
    EXPECT_EQ(platInput_CreateDevice(PLATINPUT_KEYBOARD), nullptr);  // no input object yet
    platInput_Create();
    PlatInputDevice* kbd = platInput_CreateDevice(PLATINPUT_KEYBOARD);
    PlatInputEvent ev[4];
    uint32_t n = 4;
    platInput_HandleEvent(Key(SDL_SCANCODE_E, true, 1));
    EXPECT_EQ(platInput_GetDeviceData(kbd, ev, &n), PLATINPUT_ERR_NOTACQUIRED);
    platInput_Acquire(kbd);
    platInput_HandleEvent(Key(SDL_SCANCODE_E, true, 1));
    n = 4;
    EXPECT_EQ(platInput_GetDeviceData(kbd, ev, &n), PLATINPUT_OK);
    EXPECT_EQ(n, 0u);  // buffer size 0 buffers nothing
    EXPECT_EQ(platInput_GetDeviceData(nullptr, ev, &n), PLATINPUT_ERR_INVALIDPARAM);
    platInput_Reset();
}

// With a real (dummy-driver) window the pointer is held in relative mode
// exactly while the mouse is acquired.
TEST(PlatInputRelativeMouse, HeldWhileAcquired)
{
    TestScopedEnv driver("SDL_VIDEODRIVER", "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("input", 0, 0, 64, 64, 0);
    ASSERT_NE(window, nullptr);
    platInput_Reset();
    platInput_Create();
    PlatInputDevice* mouse = platInput_CreateDevice(PLATINPUT_MOUSE);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    ASSERT_EQ(platInput_Acquire(mouse), PLATINPUT_OK);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    platInput_HandleEvent(Focus(false));
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    platInput_HandleEvent(Focus(true));
    ASSERT_EQ(platInput_Acquire(mouse), PLATINPUT_OK);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_TRUE);
    platInput_Unacquire(mouse);
    EXPECT_EQ(SDL_GetRelativeMouseMode(), SDL_FALSE);
    platInput_Reset();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

namespace {

SDL_Event Motion(int x, int y, int xrel, int yrel)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = x;
    e.motion.y = y;
    e.motion.xrel = xrel;
    e.motion.yrel = yrel;
    return e;
}

PlatInputMouseState TakeMotion(PlatInputDevice* mouse)
{
    PlatInputMouseState st{};
    EXPECT_EQ(platInput_GetMouseState(mouse, &st), PLATINPUT_OK);
    return st;
}

}  // namespace

// The reader's cursor lives in a 640x480 space that a 1280x720 screen shows
// at 1.5 times, 160 pixels in from the left.
TEST_F(PlatInputTest, EachPointerModeTurnsTheSystemPointerIntoTheMotionTheReaderTakes)
{
    platInput_SetPointerMap(1.5f, 160.0f, 0.0f);

    // Counts: one for one, as before, whatever the map says.
    EXPECT_EQ(platInput_GetPointerMode(), PLATINPUT_POINTER_COUNTS);
    platInput_HandleEvent(Motion(0, 0, 3, -2));
    PlatInputMouseState st = TakeMotion(mouse);
    EXPECT_EQ(st.x, 3);
    EXPECT_EQ(st.y, -2);

    // Relative: pixels in the reader's units, the fractions carried over, so
    // a pointer moved across the screen crosses the interface's space once
    // at any resolution; the sensitivity multiplies it.
    platInput_SetPointerMode(PLATINPUT_POINTER_RELATIVE);
    for (int i = 0; i < 10; ++i) platInput_HandleEvent(Motion(0, 0, 3, 0));
    st = TakeMotion(mouse);
    EXPECT_EQ(st.x, 20);  // 30 pixels
    EXPECT_EQ(st.y, 0);
    platInput_SetSensitivity(2.0f);
    platInput_HandleEvent(Motion(0, 0, -3, 3));
    st = TakeMotion(mouse);
    EXPECT_EQ(st.x, -4);
    EXPECT_EQ(st.y, 4);
    platInput_SetSensitivity(1000.0f);
    EXPECT_EQ(platInput_GetSensitivity(), 10.0f);
    platInput_SetSensitivity(NAN);
    EXPECT_EQ(platInput_GetSensitivity(), 10.0f);
    platInput_SetSensitivity(1.0f);

    // Absolute: the motion that takes the cursor from where the reader says
    // it is to where the pointer is, every time, so the two never drift.
    platInput_SetPointerMode(PLATINPUT_POINTER_ABSOLUTE);
    platInput_SetCursorPosition(320.0f, 240.0f);
    platInput_HandleEvent(Motion(160 + 150, 75, 999, 999));  // layout (100, 50)
    st = TakeMotion(mouse);
    EXPECT_EQ(st.x, 100 - 320);
    EXPECT_EQ(st.y, 50 - 240);
    platInput_HandleEvent(Motion(160 + 150, 75, 5, 5));  // still there: no motion
    st = TakeMotion(mouse);
    EXPECT_EQ(st.x, 0);
    EXPECT_EQ(st.y, 0);
    // The reader held its cursor at an edge (or moved it itself): the next
    // move starts from where it really is.
    platInput_SetCursorPosition(0.0f, 50.0f);
    platInput_HandleEvent(Motion(1120, 720, 0, 0));  // the far corner, layout (640, 480)
    st = TakeMotion(mouse);
    EXPECT_EQ(st.x, 640);
    EXPECT_EQ(st.y, 430);
    // A pointer in the world at the side lies left of the space.
    platInput_SetCursorPosition(0.0f, 0.0f);
    platInput_HandleEvent(Motion(10, 0, 0, 0));
    st = TakeMotion(mouse);
    EXPECT_EQ(st.x, -100);
    // Bad maps are refused and the last good one kept.
    platInput_SetPointerMap(0.0f, 1.0f, 1.0f);
    platInput_SetPointerMap(NAN, 1.0f, 1.0f);
    platInput_SetCursorPosition(0.0f, 0.0f);
    platInput_HandleEvent(Motion(160 + 15, 0, 0, 0));
    st = TakeMotion(mouse);
    EXPECT_EQ(st.x, 10);

    platInput_Reset();
    EXPECT_EQ(platInput_GetPointerMode(), PLATINPUT_POINTER_COUNTS);
    EXPECT_EQ(platInput_GetSensitivity(), 1.0f);
}
