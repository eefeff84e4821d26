#pragma once
// The main window and its message queue, over SDL2.
//
// The window is an SDL window made for OpenGL (the raster driver creates its
// context on it); callers hold it as an opaque handle (an SDL_Window*). The
// message loop works as the game's loop expects: platWindow_PeekMessage pumps
// SDL, hands every SDL event to the input devices (platInput_HandleEvent) and
// turns the ones the window procedure cares about into window messages:
//   window close / SDL_QUIT      -> PLATWINDOW_WM_CLOSE (the default procedure destroys the window)
//   focus gained / lost, minimize, restore -> PLATWINDOW_WM_ACTIVATE
//   mouse motion                 -> PLATWINDOW_WM_SETCURSOR
//   text input                   -> PLATWINDOW_WM_CHAR, one per character (Latin-1 range)
//   Backspace, Tab, Enter, Ctrl+V key presses -> PLATWINDOW_WM_CHAR 8, 9, 13, 22
//     (text input does not deliver those)
// The window class's single-instance rule is a lock file in the runtime folder
// ($XDG_RUNTIME_DIR, else /tmp): while one process holds it, another cannot.

#include <cstdint>
#include <string>
#include <vector>

union SDL_Event;

using PlatWindowHandle = void*;
using PlatWindowProc = intptr_t (*)(PlatWindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Message numbers (those of the messages they stand for).
constexpr uint32_t PLATWINDOW_WM_DESTROY = 0x0002;
constexpr uint32_t PLATWINDOW_WM_ACTIVATE = 0x0006;
constexpr uint32_t PLATWINDOW_WM_CLOSE = 0x0010;
constexpr uint32_t PLATWINDOW_WM_QUIT = 0x0012;
constexpr uint32_t PLATWINDOW_WM_SETCURSOR = 0x0020;
constexpr uint32_t PLATWINDOW_WM_CHAR = 0x0102;
constexpr uint32_t PLATWINDOW_WM_SYSCOMMAND = 0x0112;
constexpr uint32_t PLATWINDOW_WM_POWERBROADCAST = 0x0218;

// WM_ACTIVATE: low word of wParam 0 inactive, 1 active; high word nonzero when minimized.
constexpr uintptr_t PLATWINDOW_WA_INACTIVE = 0;
constexpr uintptr_t PLATWINDOW_WA_ACTIVE = 1;

// WM_SYSCOMMAND commands.
constexpr uintptr_t PLATWINDOW_SC_MINIMIZE = 0xF020;
constexpr uintptr_t PLATWINDOW_SC_CLOSE = 0xF060;
constexpr uintptr_t PLATWINDOW_SC_TASKLIST = 0xF130;
constexpr uintptr_t PLATWINDOW_SC_SCREENSAVE = 0xF140;

// WM_POWERBROADCAST events and the answer that denies a suspension.
constexpr uintptr_t PLATWINDOW_PBT_APMQUERYSUSPEND = 0;
constexpr intptr_t PLATWINDOW_BROADCAST_QUERY_DENY = 0x424D5144;

struct PlatWindowMsg {
    PlatWindowHandle hWnd;
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// The one window class: its name and procedure. False when a class is already registered.
bool platWindow_RegisterClass(const char* className, PlatWindowProc proc);
void platWindow_UnregisterClass();

// Takes the class's single-instance lock, one per user and display: in the
// user's runtime folder, else (or when that lock file cannot be made) in
// /tmp. BUSY when another process holds it (a copy runs on this display);
// UNAVAILABLE when no lock file could be made at all, which is no sign of
// another copy.
enum {
    PLATWINDOW_LOCK_TAKEN = 0,
    PLATWINDOW_LOCK_BUSY = 1,
    PLATWINDOW_LOCK_UNAVAILABLE = 2,
};
int platWindow_AcquireInstanceLock(const char* className);
void platWindow_ReleaseInstanceLock();
// The lock files tried, in order.
std::vector<std::string> platWindow_GetLockPaths(const char* className);
// After an acquire: the lock file taken or found held (empty when none), and
// the files that could not be made, each with its error.
const std::string& platWindow_GetLockPath();
const std::string& platWindow_GetLockFailures();
// Starts the window system if needed and names its video driver; null when
// it cannot be started (platWindow_LastError says why).
const char* platWindow_VideoDriver();
// False for the video drivers that draw nowhere ("dummy", "offscreen"): a
// window of theirs is never shown nor activated.
bool platWindow_VideoDriverShows(const char* driver);
// The window system's last error text (empty when it reported none), and
// its clearing before a call whose own failure is to be told.
const char* platWindow_LastError();
void platWindow_ClearError();

// A borderless window at (x, y), not shown (whoever sets the display mode
// shows it). Null on failure. With SDL's dummy video driver (tests) the window
// is made without OpenGL, which that driver lacks.
PlatWindowHandle platWindow_Create(const char* title, int x, int y, int width, int height);
// Sends PLATWINDOW_WM_DESTROY to the procedure and takes the window away: it
// is no longer the main window and gets no messages. The SDL window itself is
// hidden and freed only by platWindow_Shutdown, so a renderer still bound to
// it can shut down after the destroy message.
bool platWindow_Destroy(PlatWindowHandle hWnd);
void platWindow_Show(PlatWindowHandle hWnd);
PlatWindowHandle platWindow_GetMain();
// The refresh rate of the display the main window is on, in Hz; 0 when it
// is not known (no window, or a display that does not tell).
int platWindow_GetRefreshRate();

// Message queue.
bool platWindow_PeekMessage(PlatWindowMsg* pMsg, bool bRemove);
intptr_t platWindow_DispatchMessage(const PlatWindowMsg* pMsg);
void platWindow_PostMessage(PlatWindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
void platWindow_PostQuitMessage(int exitCode);
intptr_t platWindow_SendMessage(PlatWindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam);
// Close destroys the window; SC_CLOSE posts a close; everything else answers 0.
intptr_t platWindow_DefWindowProc(PlatWindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Turns one SDL event into window messages (the pump's work, open to tests).
void platWindow_HandleSdlEvent(const SDL_Event& e);

// The system cursor's display count: shown while it is 0 or more. Returns
// the new count.
int platWindow_ShowCursor(bool bShow);
int platWindow_GetCursorCount();

// Destroys a window still open, forgets the queue and the class, and stops
// SDL's video. The instance lock stays until platWindow_ReleaseInstanceLock
// or the end of the process.
void platWindow_Shutdown();
// The same, for tests.
void platWindow_Reset();
