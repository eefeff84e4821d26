#include "platform/platInput.h"

#include <SDL2/SDL.h>

#include <array>
#include <cmath>

struct PlatInputDevice {
    PlatInputDeviceKind kind = PLATINPUT_KEYBOARD;
    bool bCreated = false;
    bool bAcquired = false;
    bool bLost = false;
    uint32_t bufferSize = 0;
    // Ring of buffered records.
    std::array<PlatInputEvent, PLATINPUT_MAX_BUFFER> aQueue{};
    uint32_t head = 0;
    uint32_t count = 0;
    // Mouse state between two state reads.
    PlatInputMouseState state{};
    // Keys and buttons whose last record handed to the reader was a press
    // (by record offset), and the time of the device's last event.
    std::array<uint8_t, PLATINPUT_MAX_BUFFER> aDelivered{};
    uint32_t lastTime = 0;
};

static PlatInputDevice platInput_aDevices[2];

// The pointer's mode and the reader's space (see the header).
struct PlatInputPointer {
    PlatInputPointerMode mode = PLATINPUT_POINTER_COUNTS;
    float scale = 1.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float sensitivity = 1.0f;
    // Where the reader's cursor is, as told and as moved by what was queued.
    float cursorX = 0.0f;
    float cursorY = 0.0f;
    // What relative movement left below a whole unit.
    float restX = 0.0f;
    float restY = 0.0f;
};
static PlatInputPointer platInput_pointer;
static bool platInput_bCreated = false;
static bool platInput_bFocus = true;
static uint32_t platInput_sequence = 0;

// SDL scancode -> scan code of the set the key table is indexed by. Keys
// that set has no code for stay 0 and are dropped.
static const std::array<uint8_t, SDL_NUM_SCANCODES> platInput_aDikTable = [] {
    std::array<uint8_t, SDL_NUM_SCANCODES> t{};
    const SDL_Scancode letters[26] = {
        SDL_SCANCODE_A, SDL_SCANCODE_B, SDL_SCANCODE_C, SDL_SCANCODE_D, SDL_SCANCODE_E, SDL_SCANCODE_F,
        SDL_SCANCODE_G, SDL_SCANCODE_H, SDL_SCANCODE_I, SDL_SCANCODE_J, SDL_SCANCODE_K, SDL_SCANCODE_L,
        SDL_SCANCODE_M, SDL_SCANCODE_N, SDL_SCANCODE_O, SDL_SCANCODE_P, SDL_SCANCODE_Q, SDL_SCANCODE_R,
        SDL_SCANCODE_S, SDL_SCANCODE_T, SDL_SCANCODE_U, SDL_SCANCODE_V, SDL_SCANCODE_W, SDL_SCANCODE_X,
        SDL_SCANCODE_Y, SDL_SCANCODE_Z};
    // The rows of a PC keyboard: QWERTYUIOP from 0x10, ASDFGHJKL from 0x1E, ZXCVBNM from 0x2C.
    const uint8_t letterCodes[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                     0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    for (int i = 0; i < 26; ++i) t[letters[i]] = letterCodes[i];
    // 1..9 then 0 are 0x02..0x0B, in the same order as SDL's.
    for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_1 + i] = static_cast<uint8_t>(0x02 + i);
    // F1..F10 are 0x3B..0x44.
    for (int i = 0; i < 10; ++i) t[SDL_SCANCODE_F1 + i] = static_cast<uint8_t>(0x3B + i);

    struct Pair {
        SDL_Scancode sdl;
        uint8_t dik;
    };
    const Pair pairs[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},
        {SDL_SCANCODE_MINUS, 0x0C},
        {SDL_SCANCODE_EQUALS, 0x0D},
        {SDL_SCANCODE_BACKSPACE, 0x0E},
        {SDL_SCANCODE_TAB, 0x0F},
        {SDL_SCANCODE_LEFTBRACKET, 0x1A},
        {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
        {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D},
        {SDL_SCANCODE_SEMICOLON, 0x27},
        {SDL_SCANCODE_APOSTROPHE, 0x28},
        {SDL_SCANCODE_GRAVE, 0x29},
        {SDL_SCANCODE_LSHIFT, 0x2A},
        {SDL_SCANCODE_BACKSLASH, 0x2B},
        // The key left of Return on ISO boards sits where the backslash key is.
        {SDL_SCANCODE_NONUSHASH, 0x2B},
        {SDL_SCANCODE_COMMA, 0x33},
        {SDL_SCANCODE_PERIOD, 0x34},
        {SDL_SCANCODE_SLASH, 0x35},
        {SDL_SCANCODE_RSHIFT, 0x36},
        {SDL_SCANCODE_KP_MULTIPLY, 0x37},
        {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},
        {SDL_SCANCODE_CAPSLOCK, 0x3A},
        {SDL_SCANCODE_NUMLOCKCLEAR, 0x45},
        {SDL_SCANCODE_SCROLLLOCK, 0x46},
        {SDL_SCANCODE_KP_7, 0x47},
        {SDL_SCANCODE_KP_8, 0x48},
        {SDL_SCANCODE_KP_9, 0x49},
        {SDL_SCANCODE_KP_MINUS, 0x4A},
        {SDL_SCANCODE_KP_4, 0x4B},
        {SDL_SCANCODE_KP_5, 0x4C},
        {SDL_SCANCODE_KP_6, 0x4D},
        {SDL_SCANCODE_KP_PLUS, 0x4E},
        {SDL_SCANCODE_KP_1, 0x4F},
        {SDL_SCANCODE_KP_2, 0x50},
        {SDL_SCANCODE_KP_3, 0x51},
        {SDL_SCANCODE_KP_0, 0x52},
        {SDL_SCANCODE_KP_PERIOD, 0x53},
        {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
        {SDL_SCANCODE_F11, 0x57},
        {SDL_SCANCODE_F12, 0x58},
        {SDL_SCANCODE_F13, 0x64},
        {SDL_SCANCODE_F14, 0x65},
        {SDL_SCANCODE_F15, 0x66},
        {SDL_SCANCODE_INTERNATIONAL2, 0x70},  // kana
        {SDL_SCANCODE_INTERNATIONAL1, 0x73},  // ro
        {SDL_SCANCODE_INTERNATIONAL4, 0x79},  // convert
        {SDL_SCANCODE_INTERNATIONAL5, 0x7B},  // no convert
        {SDL_SCANCODE_INTERNATIONAL3, 0x7D},  // yen
        {SDL_SCANCODE_KP_EQUALS, 0x8D},
        {SDL_SCANCODE_AUDIOPREV, 0x90},
        {SDL_SCANCODE_AUDIONEXT, 0x99},
        {SDL_SCANCODE_KP_ENTER, 0x9C},
        {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_AUDIOMUTE, 0xA0},
        {SDL_SCANCODE_MUTE, 0xA0},
        {SDL_SCANCODE_CALCULATOR, 0xA1},
        {SDL_SCANCODE_AUDIOPLAY, 0xA2},
        {SDL_SCANCODE_AUDIOSTOP, 0xA4},
        {SDL_SCANCODE_VOLUMEDOWN, 0xAE},
        {SDL_SCANCODE_VOLUMEUP, 0xB0},
        {SDL_SCANCODE_AC_HOME, 0xB2},
        {SDL_SCANCODE_KP_COMMA, 0xB3},
        {SDL_SCANCODE_KP_DIVIDE, 0xB5},
        {SDL_SCANCODE_PRINTSCREEN, 0xB7},
        {SDL_SCANCODE_SYSREQ, 0xB7},
        {SDL_SCANCODE_RALT, 0xB8},
        {SDL_SCANCODE_PAUSE, 0xC5},
        {SDL_SCANCODE_HOME, 0xC7},
        {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_PAGEUP, 0xC9},
        {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},
        {SDL_SCANCODE_END, 0xCF},
        {SDL_SCANCODE_DOWN, 0xD0},
        {SDL_SCANCODE_PAGEDOWN, 0xD1},
        {SDL_SCANCODE_INSERT, 0xD2},
        {SDL_SCANCODE_DELETE, 0xD3},
        {SDL_SCANCODE_LGUI, 0xDB},
        {SDL_SCANCODE_RGUI, 0xDC},
        {SDL_SCANCODE_APPLICATION, 0xDD},
        {SDL_SCANCODE_POWER, 0xDE},
        {SDL_SCANCODE_SLEEP, 0xDF},
        {SDL_SCANCODE_AC_SEARCH, 0xE5},
        {SDL_SCANCODE_AC_BOOKMARKS, 0xE6},
        {SDL_SCANCODE_AC_REFRESH, 0xE7},
        {SDL_SCANCODE_AC_STOP, 0xE8},
        {SDL_SCANCODE_AC_FORWARD, 0xE9},
        {SDL_SCANCODE_AC_BACK, 0xEA},
        {SDL_SCANCODE_COMPUTER, 0xEB},
        {SDL_SCANCODE_MAIL, 0xEC},
        {SDL_SCANCODE_MEDIASELECT, 0xED},
    };
    for (const Pair& p : pairs) t[p.sdl] = p.dik;
    return t;
}();

uint8_t platInput_ScancodeToDik(SDL_Scancode scancode)
{
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return platInput_aDikTable[scancode];
}

static void platInput_SetRelativeMouse(bool bOn)
{
    // Only a real window can hold the pointer; tests run without one.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    // An absolute pointer is never held: it is the desktop's own.
    if (platInput_pointer.mode == PLATINPUT_POINTER_ABSOLUTE) bOn = false;
    SDL_SetRelativeMouseMode(bOn ? SDL_TRUE : SDL_FALSE);
}

// Relative movement in pixels to whole units of the reader's space, the
// fractions carried to the next report.
static int32_t platInput_ScaleRelative(int32_t pixels, float& rest)
{
    const PlatInputPointer& p = platInput_pointer;
    const float units = static_cast<float>(pixels) * p.sensitivity / (p.scale > 0.0f ? p.scale : 1.0f) + rest;
    const float whole = std::trunc(units);
    rest = units - whole;
    if (!(whole > -1e6f && whole < 1e6f)) return 0;
    return static_cast<int32_t>(whole);
}

// The motion that takes the reader's cursor to the pointer's place.
static int32_t platInput_ToPointer(int32_t pixel, float offset, float& cursor)
{
    const PlatInputPointer& p = platInput_pointer;
    const float target = (static_cast<float>(pixel) - offset) / (p.scale > 0.0f ? p.scale : 1.0f);
    const float delta = std::round(target - cursor);
    if (!(delta > -1e6f && delta < 1e6f)) return 0;
    cursor += delta;
    return static_cast<int32_t>(delta);
}

void platInput_SetPointerMode(PlatInputPointerMode mode)
{
    platInput_pointer.mode = mode;
    platInput_pointer.restX = platInput_pointer.restY = 0.0f;
    const PlatInputDevice& mouse = platInput_aDevices[PLATINPUT_MOUSE];
    if (mouse.bAcquired) platInput_SetRelativeMouse(true);
}

PlatInputPointerMode platInput_GetPointerMode() { return platInput_pointer.mode; }

void platInput_SetPointerMap(float scale, float offsetX, float offsetY)
{
    if (!(scale > 0.0f) || !std::isfinite(scale) || !std::isfinite(offsetX) || !std::isfinite(offsetY)) return;
    platInput_pointer.scale = scale;
    platInput_pointer.offsetX = offsetX;
    platInput_pointer.offsetY = offsetY;
}

void platInput_SetCursorPosition(float x, float y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) return;
    platInput_pointer.cursorX = x;
    platInput_pointer.cursorY = y;
}

void platInput_SetSensitivity(float factor)
{
    if (!std::isfinite(factor)) return;
    platInput_pointer.sensitivity = factor < 0.1f ? 0.1f : (factor > 10.0f ? 10.0f : factor);
}

float platInput_GetSensitivity() { return platInput_pointer.sensitivity; }

static void platInput_Queue(PlatInputDevice& dev, uint32_t offset, uint32_t data, uint32_t timeStamp)
{
    if (!dev.bCreated || !dev.bAcquired) return;
    uint32_t capacity = dev.bufferSize < PLATINPUT_MAX_BUFFER ? dev.bufferSize : PLATINPUT_MAX_BUFFER;
    // A full buffer keeps the oldest records, as the devices it replaces did.
    if (dev.count >= capacity) return;
    uint32_t slot = (dev.head + dev.count) % PLATINPUT_MAX_BUFFER;
    dev.aQueue[slot] = PlatInputEvent{offset, data, timeStamp, platInput_sequence++};
    ++dev.count;
    dev.lastTime = timeStamp;
}

static bool platInput_IsAxis(const PlatInputDevice& dev, uint32_t offset)
{
    return dev.kind == PLATINPUT_MOUSE && offset < PLATINPUT_MOUSE_BUTTON0;
}

// A mouse reports its motion far more often than a frame lasts (a fast mouse
// a thousand times a second), and a record for every report would fill the
// buffer within a long frame (a load, a save), so that the button records
// after them were dropped and a released button stayed down. Motion on an
// axis since the last button record or wheel turn is one record, its
// movement summed; the order of buttons and motion is kept.
static void platInput_QueueMotion(PlatInputDevice& dev, uint32_t axis, int32_t delta, uint32_t timeStamp)
{
    if (!dev.bCreated || !dev.bAcquired) return;
    for (uint32_t back = 0; back < dev.count && back < 2; ++back) {
        PlatInputEvent& ev = dev.aQueue[(dev.head + dev.count - 1 - back) % PLATINPUT_MAX_BUFFER];
        if (ev.offset != PLATINPUT_MOUSE_X && ev.offset != PLATINPUT_MOUSE_Y) break;
        if (ev.offset != axis) continue;
        ev.data += static_cast<uint32_t>(delta);  // wraps as the signed sum would
        ev.timeStamp = timeStamp;
        dev.lastTime = timeStamp;
        return;
    }
    platInput_Queue(dev, axis, static_cast<uint32_t>(delta), timeStamp);
}

// The window system lets go of every key while the window is away (the key
// releases come just before the loss of the focus, and go with the records
// the loss drops), so a key the reader last saw pressed is handed to it as
// released once the device is taken back; a key still held is pressed again
// by the window system when the focus returns. Without this a key held while
// leaving the window (the Alt of an Alt+Tab) would stay down for good.
static void platInput_QueueReleases(PlatInputDevice& dev)
{
    for (uint32_t offset = 0; offset < dev.aDelivered.size(); ++offset)
        if (dev.aDelivered[offset]) platInput_Queue(dev, offset, 0, dev.lastTime);
}

static void platInput_Lose(PlatInputDevice& dev, uint32_t timeStamp)
{
    dev.lastTime = timeStamp;
    if (!dev.bAcquired) return;
    dev.bAcquired = false;
    dev.bLost = true;
    dev.head = 0;
    dev.count = 0;
    dev.state = PlatInputMouseState{};
    if (dev.kind == PLATINPUT_MOUSE) platInput_SetRelativeMouse(false);
}

// SDL numbers the buttons left 1, middle 2, right 3, then the extra ones;
// the key table wants left 0, right 1, middle 2, then the extra ones.
static int platInput_MouseButtonIndex(uint8_t sdlButton)
{
    switch (sdlButton) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default:
        if (sdlButton >= SDL_BUTTON_X1 && sdlButton < SDL_BUTTON_X1 + 5) return 3 + (sdlButton - SDL_BUTTON_X1);
        return -1;
    }
}

void platInput_HandleEvent(const SDL_Event& e)
{
    PlatInputDevice& kbd = platInput_aDevices[PLATINPUT_KEYBOARD];
    PlatInputDevice& mouse = platInput_aDevices[PLATINPUT_MOUSE];
    switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // Auto-repeat is not a key event for a buffered keyboard.
        if (e.key.repeat) return;
        uint8_t dik = platInput_ScancodeToDik(e.key.keysym.scancode);
        if (dik == 0) return;
        platInput_Queue(kbd, dik, e.type == SDL_KEYDOWN ? 0x80u : 0u, e.key.timestamp);
        return;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.which == SDL_TOUCH_MOUSEID) return;
        int index = platInput_MouseButtonIndex(e.button.button);
        if (index < 0 || !mouse.bAcquired) return;
        bool bDown = e.type == SDL_MOUSEBUTTONDOWN;
        mouse.state.buttons[index] = bDown ? 0x80 : 0;
        platInput_Queue(mouse, PLATINPUT_MOUSE_BUTTON0 + static_cast<uint32_t>(index), bDown ? 0x80u : 0u,
                        e.button.timestamp);
        return;
    }
    case SDL_MOUSEMOTION: {
        if (e.motion.which == SDL_TOUCH_MOUSEID || !mouse.bAcquired) return;
        PlatInputPointer& p = platInput_pointer;
        int32_t dx, dy;
        if (p.mode == PLATINPUT_POINTER_ABSOLUTE) {
            dx = platInput_ToPointer(e.motion.x, p.offsetX, p.cursorX);
            dy = platInput_ToPointer(e.motion.y, p.offsetY, p.cursorY);
        } else if (p.mode == PLATINPUT_POINTER_RELATIVE) {
            dx = platInput_ScaleRelative(e.motion.xrel, p.restX);
            dy = platInput_ScaleRelative(e.motion.yrel, p.restY);
        } else {
            dx = e.motion.xrel;
            dy = e.motion.yrel;
        }
        mouse.state.x += dx;
        mouse.state.y += dy;
        if (dx) platInput_QueueMotion(mouse, PLATINPUT_MOUSE_X, dx, e.motion.timestamp);
        if (dy) platInput_QueueMotion(mouse, PLATINPUT_MOUSE_Y, dy, e.motion.timestamp);
        return;
    }
    case SDL_MOUSEWHEEL: {
        if (e.wheel.which == SDL_TOUCH_MOUSEID || !mouse.bAcquired) return;
        int32_t notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        if (notches == 0) return;
        int32_t delta = notches * PLATINPUT_WHEEL_DELTA;
        mouse.state.z += delta;
        platInput_Queue(mouse, PLATINPUT_MOUSE_Z, static_cast<uint32_t>(delta), e.wheel.timestamp);
        return;
    }
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            platInput_bFocus = false;
            platInput_Lose(kbd, e.window.timestamp);
            platInput_Lose(mouse, e.window.timestamp);
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            platInput_bFocus = true;
        }
        return;
    default:
        return;
    }
}

int32_t platInput_Create()
{
    platInput_bCreated = true;
    return PLATINPUT_OK;
}

PlatInputDevice* platInput_CreateDevice(PlatInputDeviceKind kind)
{
    if (!platInput_bCreated || (kind != PLATINPUT_KEYBOARD && kind != PLATINPUT_MOUSE)) return nullptr;
    PlatInputDevice& dev = platInput_aDevices[kind];
    if (!dev.bCreated) {
        dev = PlatInputDevice{};
        dev.kind = kind;
        dev.bCreated = true;
    }
    return &dev;
}

int32_t platInput_SetBufferSize(PlatInputDevice* pDevice, uint32_t count)
{
    if (!pDevice || !pDevice->bCreated) return PLATINPUT_ERR_INVALIDPARAM;
    pDevice->bufferSize = count < PLATINPUT_MAX_BUFFER ? count : PLATINPUT_MAX_BUFFER;
    return PLATINPUT_OK;
}

int32_t platInput_Acquire(PlatInputDevice* pDevice)
{
    if (!pDevice || !pDevice->bCreated) return PLATINPUT_ERR_INVALIDPARAM;
    if (!platInput_bFocus) return PLATINPUT_ERR_OTHERAPPHASPRIO;
    if (pDevice->bAcquired) return PLATINPUT_OK;
    pDevice->bAcquired = true;
    pDevice->bLost = false;
    pDevice->head = 0;
    pDevice->count = 0;
    pDevice->state = PlatInputMouseState{};
    platInput_QueueReleases(*pDevice);
    if (pDevice->kind == PLATINPUT_MOUSE) platInput_SetRelativeMouse(true);
    return PLATINPUT_OK;
}

int32_t platInput_Unacquire(PlatInputDevice* pDevice)
{
    if (!pDevice || !pDevice->bCreated) return PLATINPUT_ERR_INVALIDPARAM;
    if (pDevice->bAcquired) {
        pDevice->bAcquired = false;
        pDevice->head = 0;
        pDevice->count = 0;
        if (pDevice->kind == PLATINPUT_MOUSE) platInput_SetRelativeMouse(false);
    }
    return PLATINPUT_OK;
}

int32_t platInput_GetDeviceData(PlatInputDevice* pDevice, PlatInputEvent* pEvents, uint32_t* pCount)
{
    if (!pDevice || !pDevice->bCreated || !pCount) return PLATINPUT_ERR_INVALIDPARAM;
    uint32_t wanted = *pCount;
    *pCount = 0;
    if (!pDevice->bAcquired) return pDevice->bLost ? PLATINPUT_ERR_INPUTLOST : PLATINPUT_ERR_NOTACQUIRED;
    if (wanted > 0 && !pEvents) return PLATINPUT_ERR_INVALIDPARAM;
    uint32_t n = 0;
    while (n < wanted && pDevice->count > 0) {
        const PlatInputEvent& ev = pDevice->aQueue[pDevice->head];
        if (!platInput_IsAxis(*pDevice, ev.offset) && ev.offset < pDevice->aDelivered.size())
            pDevice->aDelivered[ev.offset] = (ev.data & 0x80) ? 1 : 0;
        pEvents[n++] = ev;
        pDevice->head = (pDevice->head + 1) % PLATINPUT_MAX_BUFFER;
        --pDevice->count;
    }
    *pCount = n;
    return PLATINPUT_OK;
}

int32_t platInput_GetMouseState(PlatInputDevice* pDevice, PlatInputMouseState* pState)
{
    if (!pDevice || !pDevice->bCreated || pDevice->kind != PLATINPUT_MOUSE || !pState) return PLATINPUT_ERR_INVALIDPARAM;
    if (!pDevice->bAcquired) return pDevice->bLost ? PLATINPUT_ERR_INPUTLOST : PLATINPUT_ERR_NOTACQUIRED;
    *pState = pDevice->state;
    // Relative axes report the movement since the previous state read.
    pDevice->state.x = 0;
    pDevice->state.y = 0;
    pDevice->state.z = 0;
    return PLATINPUT_OK;
}

bool platInput_HasFocus()
{
    return platInput_bFocus;
}

void platInput_Reset()
{
    for (PlatInputDevice& dev : platInput_aDevices) {
        if (dev.bAcquired && dev.kind == PLATINPUT_MOUSE) platInput_SetRelativeMouse(false);
        dev = PlatInputDevice{};
    }
    platInput_bCreated = false;
    platInput_bFocus = true;
    platInput_pointer = PlatInputPointer{};
}
