/*
 * Turns buffered keyboard and mouse events into one table of key states, and works out mouse
 * movement and a left-button drag from them. stdInput_Startup clears the shared state and opens
 * both devices; each stdInput_Poll then reads the keyboard, the mouse and last the drag, which
 * needs the button state and movement the mouse step has just stored. A device that is lost is
 * marked, and a later poll takes it back before reading it.
 */
#include "base/stdInput.h"

#include "platform/platInput.h"

#include <cstdlib>
#include <cstring>

StdInputKey stdInput_aKeys[STDINPUT_NUMKEYS];
uint32_t stdInput_frameCount = 0;
int32_t stdInput_mouseDX = 0;
int32_t stdInput_mouseDY = 0;
int32_t stdInput_mouseDZ = 0;
int stdInput_bDragStarted = 0;
int stdInput_bDragEnded = 0;
int stdInput_bDragging = 0;
int32_t stdInput_dragX = 0;
int32_t stdInput_dragY = 0;

namespace {

struct StdInputDevice {
    PlatInputDevice* pDevice = nullptr;
    bool bLost = false;
};

StdInputDevice stdInput_keyboard;
StdInputDevice stdInput_mouse;

// Frames are those of the poll that read the event, times are the event's own: a press at 1000 and
// release at 1250 give held 250. A press and release read in one poll leave the key up, but both
// frame stamps equal the current count, so the tap still shows.
void ApplyKeyEvent(StdInputKey& key, const PlatInputEvent& ev)
{
    key.down = ev.data & 0x80;
    if (key.down) {
        key.pressFrame = stdInput_frameCount;
        key.pressTime = ev.timeStamp;
    } else {
        key.held = ev.timeStamp - key.pressTime;
        key.releaseTime = ev.timeStamp;
        key.releaseFrame = stdInput_frameCount;
    }
}

// Takes a lost device back before it is read; false when that fails and the
// device must be left alone this poll.
bool Reacquire(StdInputDevice& dev)
{
    if (!dev.bLost) return true;
    if (platInput_Acquire(dev.pDevice) != PLATINPUT_OK) return false;
    dev.bLost = false;
    return true;
}

// Reads the device's pending events; false when the read failed.
bool ReadEvents(StdInputDevice& dev, PlatInputEvent* pEvents, uint32_t* pCount)
{
    *pCount = STDINPUT_MAX_EVENTS;
    int32_t result = platInput_GetDeviceData(dev.pDevice, pEvents, pCount);
    // Only a lost device is marked for reacquiring; after another failure the next poll simply
    // reads again.
    if (result == PLATINPUT_ERR_INPUTLOST) dev.bLost = true;
    if (result != PLATINPUT_OK) {
        *pCount = 0;
        return false;
    }
    return true;
}

void PollKeyboard()
{
    if (!stdInput_keyboard.pDevice || !Reacquire(stdInput_keyboard)) return;
    PlatInputEvent events[STDINPUT_MAX_EVENTS];
    uint32_t count = 0;
    if (!ReadEvents(stdInput_keyboard, events, &count)) return;
    for (uint32_t i = 0; i < count; ++i) {
        // Entries from here up belong to the mouse buttons, so a keyboard event must not reach
        // them.
        if (events[i].offset >= STDINPUT_MOUSE_BUTTON0) continue;
        ApplyKeyEvent(stdInput_aKeys[events[i].offset], events[i]);
    }
}

void PollMouse()
{
    // Cleared before the early returns, or UpdateDrag would add the last poll's movement a second
    // time.
    stdInput_mouseDX = 0;
    stdInput_mouseDY = 0;
    stdInput_mouseDZ = 0;
    if (!stdInput_mouse.pDevice || !Reacquire(stdInput_mouse)) return;
    PlatInputEvent events[STDINPUT_MAX_EVENTS];
    uint32_t count = 0;
    if (!ReadEvents(stdInput_mouse, events, &count) || count == 0) return;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t offset = events[i].offset;
        // Axis events only show that the mouse moved; the amounts come from the state read below.
        if (offset == PLATINPUT_MOUSE_X || offset == PLATINPUT_MOUSE_Y || offset == PLATINPUT_MOUSE_Z) continue;
        if (offset < PLATINPUT_MOUSE_BUTTON0 || offset >= PLATINPUT_MOUSE_BUTTON0 + PLATINPUT_MOUSE_BUTTONS) continue;
        ApplyKeyEvent(stdInput_aKeys[STDINPUT_MOUSE_BUTTON0 + (offset - PLATINPUT_MOUSE_BUTTON0)], events[i]);
    }
    PlatInputMouseState state{};
    if (platInput_GetMouseState(stdInput_mouse.pDevice, &state) != PLATINPUT_OK) return;
    stdInput_mouseDX = state.x;
    stdInput_mouseDY = state.y;
    stdInput_mouseDZ = state.z;
}

void UpdateDrag()
{
    if (!stdInput_aKeys[STDINPUT_MOUSE_LEFT].down) {
        // A click that never passed the threshold reports no end.
        if (stdInput_bDragging) stdInput_bDragEnded = 1;
        stdInput_bDragging = 0;
        stdInput_dragX = 0;
        stdInput_dragY = 0;
        return;
    }
    stdInput_dragX += stdInput_mouseDX;
    stdInput_dragY += stdInput_mouseDY;
    // Totals are signed, so moving right and back cancels out. Once dragging, the start is not
    // raised again.
    if (!stdInput_bDragging &&
        (std::abs(stdInput_dragX) > STDINPUT_DRAG_THRESHOLD || std::abs(stdInput_dragY) > STDINPUT_DRAG_THRESHOLD)) {
        stdInput_bDragging = 1;
        stdInput_bDragStarted = 1;
    }
}

bool OpenDevice(StdInputDevice& dev, PlatInputDeviceKind kind)
{
    dev.pDevice = platInput_CreateDevice(kind);
    dev.bLost = false;
    if (!dev.pDevice) return false;
    if (platInput_SetBufferSize(dev.pDevice, STDINPUT_MAX_EVENTS) != PLATINPUT_OK) return false;
    // Without the focus this fails; the first poll then tries again.
    dev.bLost = platInput_Acquire(dev.pDevice) != PLATINPUT_OK;
    return true;
}

}  // namespace

int stdInput_Startup()
{
    std::memset(stdInput_aKeys, 0, sizeof stdInput_aKeys);
    stdInput_bDragging = 0;
    stdInput_bDragStarted = 0;
    stdInput_bDragEnded = 0;
    stdInput_dragX = 0;
    stdInput_dragY = 0;
    // A start after an earlier one counts its frames from nought again and
    // has no movement until its first poll.
    stdInput_frameCount = 0;
    stdInput_mouseDX = stdInput_mouseDY = stdInput_mouseDZ = 0;
    if (platInput_Create() != PLATINPUT_OK) return 0;
    if (!OpenDevice(stdInput_keyboard, PLATINPUT_KEYBOARD)) return 0;
    if (!OpenDevice(stdInput_mouse, PLATINPUT_MOUSE)) return 0;
    return 1;
}

void stdInput_Poll()
{
    // Raised before the reads, so the first poll stamps its events 1 and a zeroed stamp never
    // looks current.
    stdInput_frameCount += 1;
    stdInput_bDragStarted = 0;
    stdInput_bDragEnded = 0;
    PollKeyboard();
    PollMouse();
    UpdateDrag();
}

// Leaves stdInput_bDragging alone: with the button now up, the next poll reports the drag's end,
// unless it reads a new press.
void stdInput_Reset()
{
    std::memset(stdInput_aKeys, 0, sizeof stdInput_aKeys);
    stdInput_dragX = 0;
    stdInput_dragY = 0;
}

void stdInput_Acquire()
{
    if (stdInput_keyboard.pDevice) platInput_Acquire(stdInput_keyboard.pDevice);
    if (stdInput_mouse.pDevice) platInput_Acquire(stdInput_mouse.pDevice);
}

void stdInput_SetPointerMap(float scale, float offsetX, float offsetY)
{
    platInput_SetPointerMap(scale, offsetX, offsetY);
}

void stdInput_SetCursorPosition(float x, float y)
{
    platInput_SetCursorPosition(x, y);
}
