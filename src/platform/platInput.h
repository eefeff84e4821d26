#pragma once
// Buffered keyboard and mouse devices, in place of DirectInput 7.
//
// The one SDL event pump (the window layer) hands every event to
// platInput_HandleEvent. Key and button events, mouse motion and wheel turns
// are queued in the device that owns them as buffered records (offset, data,
// time stamp), the way the buffered devices the input module was written for
// deliver them: a keyboard record's offset is the scan code (DIK numbering),
// a mouse record's offset is 0, 4 or 8 for the X, Y and wheel axes and
// 12 + n for button n. Wheel turns come in steps of 120 per notch. Motion
// on the X or Y axis since the last button or wheel record is one record with
// the movement summed, so a fast mouse cannot crowd the buttons out.
//
// A device must be acquired before it queues or delivers anything. Devices
// are foreground devices: while the window has no input focus they cannot be
// acquired, and losing the focus takes them away, so the next read reports
// PLATINPUT_ERR_INPUTLOST and the reader has to acquire again. While the mouse
// is acquired SDL's relative mouse mode is on (when SDL video is running), so
// the pointer is the game's own and movement is never stopped by a screen edge.
//
// Tests feed the devices by pushing SDL_Event values straight into
// platInput_HandleEvent; no SDL initialisation is needed for that.

#include <SDL2/SDL_events.h>

#include <cstdint>

// The pump calls this for every event before the window procedure sees it,
// so a focus change is known here when the procedure reacts to activation.
void platInput_HandleEvent(const SDL_Event& e);

constexpr int32_t PLATINPUT_OK = 0;
constexpr int32_t PLATINPUT_ERR_INPUTLOST = static_cast<int32_t>(0x8007001Eu);
constexpr int32_t PLATINPUT_ERR_NOTACQUIRED = static_cast<int32_t>(0x8007000Cu);
constexpr int32_t PLATINPUT_ERR_OTHERAPPHASPRIO = static_cast<int32_t>(0x80070005u);
constexpr int32_t PLATINPUT_ERR_INVALIDPARAM = static_cast<int32_t>(0x80070057u);

enum PlatInputDeviceKind : uint32_t {
    PLATINPUT_KEYBOARD = 0,
    PLATINPUT_MOUSE = 1,
};

// Mouse record offsets.
constexpr uint32_t PLATINPUT_MOUSE_X = 0;
constexpr uint32_t PLATINPUT_MOUSE_Y = 4;
constexpr uint32_t PLATINPUT_MOUSE_Z = 8;
constexpr uint32_t PLATINPUT_MOUSE_BUTTON0 = 12;
constexpr uint32_t PLATINPUT_MOUSE_BUTTONS = 8;
constexpr int32_t PLATINPUT_WHEEL_DELTA = 120;

constexpr uint32_t PLATINPUT_MAX_BUFFER = 256;

// One buffered record. For keys and buttons data is 0x80 when pressed and 0
// when released; for an axis it is the signed movement.
struct PlatInputEvent {
    uint32_t offset;
    uint32_t data;
    uint32_t timeStamp;
    uint32_t sequence;
};

// The mouse's current state: movement summed since the previous state read,
// and the buttons, 0x80 while down.
struct PlatInputMouseState {
    int32_t x;
    int32_t y;
    int32_t z;
    uint8_t buttons[PLATINPUT_MOUSE_BUTTONS];
};

struct PlatInputDevice;

// The device set stands for the input object; creating it twice gives the
// same devices.
int32_t platInput_Create();
PlatInputDevice* platInput_CreateDevice(PlatInputDeviceKind kind);
int32_t platInput_SetBufferSize(PlatInputDevice* pDevice, uint32_t count);
int32_t platInput_Acquire(PlatInputDevice* pDevice);
int32_t platInput_Unacquire(PlatInputDevice* pDevice);
// Takes up to *pCount records, oldest first; *pCount is set to the number taken.
int32_t platInput_GetDeviceData(PlatInputDevice* pDevice, PlatInputEvent* pEvents, uint32_t* pCount);
int32_t platInput_GetMouseState(PlatInputDevice* pDevice, PlatInputMouseState* pState);

// Whether the window holds the input focus (set from window events; true
// until the window layer reports otherwise).
bool platInput_HasFocus();

// How the system pointer becomes the motion the reader takes. The reader's
// cursor lives in a space of its own (the interface's 640x480), shown on the
// screen at (x * scale + offset) pixels, which the reader tells the layer.
// - Counts (the default): the pointer is held by the window and its movement
//   counts one for one, as the devices this layer replaces reported it.
// - Relative (full screen): held too, its movement counts in the reader's
//   units (pixels divided by the scale) times the sensitivity, so the cursor
//   crosses the screen at the same speed at every resolution.
// - Absolute (a window): the motion reported is what takes the reader's
//   cursor to where the system pointer is, so a tablet, a touch screen or a
//   remote desktop drives it and it moves as every other program's pointer.
//   The reader tells the layer where its cursor is whenever it sets it.
enum PlatInputPointerMode : int {
    PLATINPUT_POINTER_COUNTS = 0,
    PLATINPUT_POINTER_RELATIVE = 1,
    PLATINPUT_POINTER_ABSOLUTE = 2,
};
void platInput_SetPointerMode(PlatInputPointerMode mode);
PlatInputPointerMode platInput_GetPointerMode();
void platInput_SetPointerMap(float scale, float offsetX, float offsetY);
void platInput_SetCursorPosition(float x, float y);
// Relative movement's factor (1 by default); held to 0.1 to 10.
void platInput_SetSensitivity(float factor);
float platInput_GetSensitivity();

// Drops both devices and their queues and gives the focus back (tests).
void platInput_Reset();

// The DIK scan code for an SDL scancode, 0 when the key has none.
uint8_t platInput_ScancodeToDik(SDL_Scancode scancode);
