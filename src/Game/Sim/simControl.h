#pragma once
// Which actor the local player controls and which thing the interface and
// the camera look after, and the per-frame reading of the keyboard and the
// mouse: the interface gets them while a menu has the focus, otherwise the
// world camera's mode decides (mouse look, hot keys and clicks in third
// person, flying keys in free mode, playback keys on a path). Outside
// storyteller mode the focus is the controlled actor.
//
// Keys are read by scan code from the input table: "pressed" in the poll
// whose number is the key's press frame, "held" while its down flag is set.

#include <cstddef>
#include <cstdint>
#include <string>

class GameActor;
class GameThing;

// Click flags handed to the click operations and on to the actions.
constexpr uint32_t SIMCONTROL_CLICK_SECOND = 0x1;  // Shift (always for the middle button)
constexpr uint32_t SIMCONTROL_CLICK_FORCE = 0x2;   // Control
constexpr uint32_t SIMCONTROL_CLICK_ALT = 0x4;     // Alt
constexpr uint32_t SIMCONTROL_CLICK_NOW = 0x8;     // Space

// Scan codes the control reads.
enum : int {
    SIMKEY_ESCAPE = 0x01, SIMKEY_1 = 0x02, SIMKEY_MINUS = 0x0C, SIMKEY_EQUALS = 0x0D, SIMKEY_BACK = 0x0E,
    SIMKEY_TAB = 0x0F, SIMKEY_Q = 0x10, SIMKEY_W = 0x11, SIMKEY_E = 0x12, SIMKEY_R = 0x13, SIMKEY_Y = 0x15,
    SIMKEY_I = 0x17, SIMKEY_O = 0x18, SIMKEY_P = 0x19, SIMKEY_RETURN = 0x1C, SIMKEY_LCONTROL = 0x1D,
    SIMKEY_A = 0x1E, SIMKEY_S = 0x1F, SIMKEY_D = 0x20, SIMKEY_F = 0x21, SIMKEY_G = 0x22, SIMKEY_H = 0x23,
    SIMKEY_L = 0x26, SIMKEY_SEMICOLON = 0x27, SIMKEY_GRAVE = 0x29, SIMKEY_LSHIFT = 0x2A,
    SIMKEY_BACKSLASH = 0x2B, SIMKEY_Z = 0x2C, SIMKEY_X = 0x2D, SIMKEY_C = 0x2E, SIMKEY_V = 0x2F,
    SIMKEY_N = 0x31, SIMKEY_M = 0x32, SIMKEY_PERIOD = 0x34, SIMKEY_SLASH = 0x35, SIMKEY_RSHIFT = 0x36,
    SIMKEY_MULTIPLY = 0x37, SIMKEY_LMENU = 0x38, SIMKEY_SPACE = 0x39, SIMKEY_F1 = 0x3B, SIMKEY_F6 = 0x40,
    SIMKEY_F9 = 0x43, SIMKEY_NUMPAD8 = 0x48, SIMKEY_NUMPAD4 = 0x4B, SIMKEY_NUMPAD5 = 0x4C,
    SIMKEY_SUBTRACT = 0x4A, SIMKEY_NUMPAD6 = 0x4D, SIMKEY_ADD = 0x4E, SIMKEY_NUMPAD2 = 0x50,
    SIMKEY_F11 = 0x57, SIMKEY_F12 = 0x58, SIMKEY_RCONTROL = 0x9D, SIMKEY_DIVIDE = 0xB5,
    SIMKEY_RMENU = 0xB8, SIMKEY_PAUSE = 0xC5, SIMKEY_HOME = 0xC7, SIMKEY_UP = 0xC8, SIMKEY_LEFT = 0xCB,
    SIMKEY_RIGHT = 0xCD, SIMKEY_DOWN = 0xD0, SIMKEY_INSERT = 0xD2, SIMKEY_DELETE = 0xD3,
    SIMKEY_MOUSE_LEFT = 256, SIMKEY_MOUSE_RIGHT = 257, SIMKEY_MOUSE_MIDDLE = 258, SIMKEY_MOUSE_3 = 259,
    SIMKEY_MOUSE_4 = 260,
};

extern GameActor* simControl_pCurrentControl;
extern uint32_t simControl_focusGUID;
extern uint32_t simControl_bCtrlDown;
extern uint32_t simControl_bShiftDown;
extern uint32_t simControl_bChatActive;
extern uint32_t simControl_shotCounter;
// The network statistics display the developer keys switch.
extern uint32_t simControl_bNetStats;

GameActor* GetCurrentControl();
void SetCurrentControl(GameActor* pActor);
GameThing* GetCurrentFocus();
void SetCurrentFocus(GameThing* pThing);

void simControl_ProcessInput();
void simControl_ProcessClicks();
// While the left button stays held after a click on the floor, the walk of
// the controlled actor follows the cursor: 1 when it was sent on anew.
int simControl_FollowHeldButton(GameActor* pActor);
// Escape (the running conversation ends, else the escape menu opens) and M
// (the map).
void simControl_ProcessScreenKeys();
void simControl_ProcessHotKeys();

// A row of the hot keys: a run of count keys from key (and a second key
// that does the same), pressed or held; the keys and what they do in the
// words of the controls table (none: no control of a player's); and what is
// done, told the key's place in the run, true ending the walk of the rows.
struct SimHotKeyFrame;
struct SimHotKey {
    int key;
    int count;
    int altKey;
    bool bHeld;
    const char* pKeys;
    const char* pWhat;
    bool (*pfnAct)(SimHotKeyFrame& frame, int index);
};
// A control of the mouse or a key read elsewhere, for the controls table.
struct SimControlWords {
    const char* pKeys;
    const char* pWhat;
};
// The hot keys in the order simControl_ProcessHotKeys walks them.
const SimHotKey* simControl_HotKeys(size_t* pCount);
const SimControlWords* simControl_OtherControls(size_t* pCount);
// The controls as a markdown table: the hot keys' rows in their order, those
// of the same keys on one line, then the mouse's.
std::string simControl_ControlsTable();
void simControl_ProcessFreeCameraKeys();
void simControl_ProcessDebugKeys();
void simControl_ProcessPathKeys();
void simControl_ProcessShotKeys();
void simControl_RestoreCamera();
bool simControl_DevKeysAllowed();
bool simControl_ConsoleAllowed();
// Chat on a network bar: the bar opens (unless advancement mode holds the
// screen), its chat edit takes the keyboard with the text given (null: an
// empty line) and no game key is read until EndChat gives the keyboard back.
void simControl_BeginChat(const char* pText);
void simControl_EndChat();

// Writes the frame as the next free "SHOT%04d.BMP" in the current folder:
// 1 written, 0 failed (nothing is left on disk then).
int simControl_TakeScreenshot();

// Forgets the controlled actor, the focus, the flags and the shot counter.
void simControl_Shutdown();
