#pragma once
// Keyboard and mouse state for the frame.
//
// Each poll reads the buffered events of both devices into one table of key
// states that other modules read directly, plus the mouse movement and wheel
// of the poll and a left-button drag detector. Entries 0-255 are indexed by
// keyboard scan code, 256-263 are mouse buttons 0-7 (left, right, middle, ...).
// A key was pressed in this poll when its pressFrame equals
// stdInput_frameCount.

#include <cstdint>

struct StdInputKey {
    uint32_t down;          // 0x80 while down
    uint32_t pressFrame;
    uint32_t pressTime;     // ms, the event's time stamp
    uint32_t releaseFrame;
    uint32_t releaseTime;
    uint32_t held;          // releaseTime - pressTime of the last full press
};

constexpr int STDINPUT_NUMKEYS = 264;
constexpr int STDINPUT_MOUSE_BUTTON0 = 256;
constexpr int STDINPUT_MOUSE_LEFT = 256;
constexpr int STDINPUT_MOUSE_RIGHT = 257;
constexpr int STDINPUT_MOUSE_MIDDLE = 258;
constexpr uint32_t STDINPUT_MAX_EVENTS = 256;
// A left-button drag starts once the summed movement passes this on either axis.
constexpr int32_t STDINPUT_DRAG_THRESHOLD = 2;

extern StdInputKey stdInput_aKeys[STDINPUT_NUMKEYS];
extern uint32_t stdInput_frameCount;
extern int32_t stdInput_mouseDX;
extern int32_t stdInput_mouseDY;
extern int32_t stdInput_mouseDZ;
extern int stdInput_bDragStarted;
extern int stdInput_bDragEnded;
extern int stdInput_bDragging;
extern int32_t stdInput_dragX;
extern int32_t stdInput_dragY;

// 1, or 0 when a device cannot be made.
int stdInput_Startup();
void stdInput_Poll();
// Clears the key table and the drag sums; a drag in progress stays one.
void stdInput_Reset();
// Takes both devices back, on activation of the main window.
void stdInput_Acquire();

// The interface's space on the screen (scale and offset) and the cursor's
// place in it, told to the input layer so that a pointer in a window moves
// the cursor to where it is (platInput_SetPointerMode).
void stdInput_SetPointerMap(float scale, float offsetX, float offsetY);
void stdInput_SetCursorPosition(float x, float y);
