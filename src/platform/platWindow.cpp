/*
 * Keeps one SDL window, one window procedure and one message queue as shared state, and offers a
 * Win32-style message loop over them. A peek drains SDL's events, turns some into queued messages
 * and hands back the front one; dispatching it calls the registered procedure, or the default one
 * when none is set. Creating or naming the video driver starts SDL's video on demand, and a reset
 * undoes it all. The single-instance lock is separate state, which a reset leaves alone.
 */
#include "platform/platWindow.h"

#include "platform/platInput.h"
#include "platform/platText.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

PlatWindowProc platWindow_pfnProc = nullptr;
std::string platWindow_className;
// Null when no window is open. Messages made from SDL events carry this handle, so it must be
// cleared when the window goes.
SDL_Window* platWindow_pMain = nullptr;
// A destroyed main window is only hidden until the window system stops: the
// raster driver's context lives on it, and the driver is shut down after the
// window is gone (the quit message follows the destroy message).
SDL_Window* platWindow_pDestroyed = nullptr;
std::deque<PlatWindowMsg> platWindow_queue;
// The open descriptor is the lock itself: -1 means not held, and closing it releases the lock.
int platWindow_lockFd = -1;
int platWindow_cursorCount = 0;
bool platWindow_bVideoStarted = false;
// Follows SDL's focus events, so that a restore can tell whether the window is really active
// again.
bool platWindow_bHasFocus = false;

bool platWindow_StartVideo()
{
    // SDL counts subsystem starts. This flag keeps them to one, matched by the single quit in
    // platWindow_Reset. A failed start leaves it false, so a later call tries again.
    if (platWindow_bVideoStarted) return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return false;
    platWindow_bVideoStarted = true;
    return true;
}

void platWindow_Post(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    platWindow_queue.push_back({platWindow_pMain, message, wParam, lParam});
}

bool platWindow_Queued(uint32_t message)
{
    // Scans the whole queue whatever window a message is for; callers use it to keep at most one
    // pending message of a kind.
    for (const PlatWindowMsg& m : platWindow_queue)
        if (m.message == message) return true;
    return false;
}

// Typed UTF-8 text as Latin-1 characters, the 8-bit character set the
// interface's fonts are indexed by; control characters come as keys instead.
void platWindow_PostText(const char* text)
{
    for (char c : platText_Utf8ToLatin1(text)) {
        // Where char is signed, a byte such as 0xE9 would be negative and fail the test for 32 and
        // above; as unsigned it is posted as 233.
        unsigned char cp = static_cast<unsigned char>(c);
        if (cp >= 32 && cp != 127) platWindow_Post(PLATWINDOW_WM_CHAR, cp, 0);
    }
}

}  // namespace

bool platWindow_RegisterClass(const char* className, PlatWindowProc proc)
{
    // A second class is refused until the first is unregistered, so the procedure cannot be
    // swapped under a live window.
    if (!className || !*className || !proc || platWindow_pfnProc) return false;
    platWindow_className = className;
    platWindow_pfnProc = proc;
    return true;
}

void platWindow_UnregisterClass()
{
    platWindow_pfnProc = nullptr;
    platWindow_className.clear();
}

namespace {

// Lower-case letters, digits, '-' and '_' of a text; everything else '_'.
std::string platWindow_PlainName(const char* text)
{
    std::string name;
    for (const char* p = text ? text : ""; *p; ++p) {
        char c = *p;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_';
        // Replacing '/' and other marks keeps the result a single file name: "My Game" gives
        // "my_game" and the display ":0" gives "_0".
        name += plain ? static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c) : '_';
    }
    return name;
}

std::string platWindow_lockPath;
std::string platWindow_lockFailures;

}  // namespace

// One copy runs per desktop: the lock is named after the class and the
// display, in the user's runtime folder, or in /tmp (shared by every user)
// under the user's id when there is no runtime folder or it cannot be used.
std::vector<std::string> platWindow_GetLockPaths(const char* className)
{
    std::string name = platWindow_PlainName(className);
    if (name.empty()) name = "window";
    const char* display = getenv("DISPLAY");
    if (!display || !*display) display = getenv("WAYLAND_DISPLAY");
    std::string shown = display && *display ? platWindow_PlainName(display) : std::string("nodisplay");
    std::vector<std::string> paths;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/') paths.push_back(std::string(runtime) + "/" + name + "-" + shown + ".lock");
    // For class "My Game", user id 1000 and display ":0" this is /tmp/my_game-1000-_0.lock. It is
    // always in the list, so there is at least one path to try.
    paths.push_back("/tmp/" + name + "-" + std::to_string(getuid()) + "-" + shown + ".lock");
    return paths;
}

int platWindow_AcquireInstanceLock(const char* className)
{
    // A process that already holds the lock gets TAKEN at once, whatever class name it passes.
    if (platWindow_lockFd >= 0) return PLATWINDOW_LOCK_TAKEN;
    platWindow_lockPath.clear();
    platWindow_lockFailures.clear();
    for (const std::string& path : platWindow_GetLockPaths(className)) {
        // O_NOFOLLOW refuses a symbolic link planted under the lock's name, O_CLOEXEC keeps a
        // program started from here from inheriting the descriptor and with it the lock, and 0600
        // leaves the file to its owner.
        int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            // A lock that cannot be made says nothing of another copy: the
            // next folder is tried.
            if (!platWindow_lockFailures.empty()) platWindow_lockFailures += "; ";
            platWindow_lockFailures += path + ": " + strerror(errno);
            continue;
        }
        // Set before the lock is tried, so that a BUSY answer can still name the file found held.
        platWindow_lockPath = path;
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // close may change errno, so it is saved first.
            int e = errno;
            close(fd);
            // Only this error means another holder. Any other is recorded as a failure and the
            // next path is tried.
            if (e == EWOULDBLOCK) return PLATWINDOW_LOCK_BUSY;
            if (!platWindow_lockFailures.empty()) platWindow_lockFailures += "; ";
            platWindow_lockFailures += path + ": " + strerror(e);
            platWindow_lockPath.clear();
            continue;
        }
        platWindow_lockFd = fd;
        return PLATWINDOW_LOCK_TAKEN;
    }
    return PLATWINDOW_LOCK_UNAVAILABLE;
}

const std::string& platWindow_GetLockPath()
{
    return platWindow_lockPath;
}

const std::string& platWindow_GetLockFailures()
{
    return platWindow_lockFailures;
}

const char* platWindow_VideoDriver()
{
    if (!platWindow_StartVideo()) return nullptr;
    const char* d = SDL_GetCurrentVideoDriver();
    // An empty string means video runs but the driver has no name; null is kept for a failed
    // start.
    return d ? d : "";
}

bool platWindow_VideoDriverShows(const char* driver)
{
    // These draw into memory only: no window of theirs is ever seen or
    // activated.
    return driver && *driver && strcmp(driver, "dummy") != 0 && strcmp(driver, "offscreen") != 0 &&
           strcmp(driver, "evdev") != 0;
}

void platWindow_ClearError()
{
    SDL_ClearError();
}

const char* platWindow_LastError()
{
    // SDL keeps its last error text even after later calls succeed, so this tells of a given call
    // only if platWindow_ClearError came before it.
    const char* e = SDL_GetError();
    return e ? e : "";
}

void platWindow_ReleaseInstanceLock()
{
    if (platWindow_lockFd < 0) return;
    close(platWindow_lockFd);  // drops the lock; the file stays for the next run
    platWindow_lockFd = -1;
}

PlatWindowHandle platWindow_Create(const char* title, int x, int y, int width, int height)
{
    // One main window at a time. One that was destroyed and is merely kept hidden does not count.
    if (platWindow_pMain || width <= 0 || height <= 0) return nullptr;
    if (!platWindow_StartVideo()) return nullptr;
    uint32_t flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS;
    const char* driver = SDL_GetCurrentVideoDriver();
    bool dummy = driver && strcmp(driver, "dummy") == 0;
    if (!dummy) flags |= SDL_WINDOW_OPENGL;
    SDL_Window* w = SDL_CreateWindow(title ? title : "", x, y, width, height, flags);
    if (!w) return nullptr;
    platWindow_pMain = w;
    platWindow_bHasFocus = false;
    return w;
}

bool platWindow_Destroy(PlatWindowHandle hWnd)
{
    if (!hWnd || hWnd != platWindow_pMain) return false;
    // Sent while the window is still the main one, so the procedure can reach it through
    // platWindow_GetMain.
    platWindow_SendMessage(hWnd, PLATWINDOW_WM_DESTROY, 0, 0);
    SDL_HideWindow(static_cast<SDL_Window*>(hWnd));
    // Only the latest destroyed window is kept; an earlier one is freed here.
    if (platWindow_pDestroyed) SDL_DestroyWindow(platWindow_pDestroyed);
    platWindow_pDestroyed = static_cast<SDL_Window*>(hWnd);
    platWindow_pMain = nullptr;
    // Messages still queued for the window are dropped, as they are for a destroyed window.
    std::deque<PlatWindowMsg> keep;
    for (const PlatWindowMsg& m : platWindow_queue)
        if (m.hWnd != hWnd) keep.push_back(m);
    // A quit message has a null handle, so one posted from the destroy handler survives this and
    // still ends the loop.
    platWindow_queue.swap(keep);
    return true;
}

void platWindow_Show(PlatWindowHandle hWnd)
{
    if (hWnd && hWnd == platWindow_pMain) SDL_ShowWindow(static_cast<SDL_Window*>(hWnd));
}

PlatWindowHandle platWindow_GetMain()
{
    return platWindow_pMain;
}

namespace {

// Events of other windows (a message box has its own) are not the main
// window's: closing a message box must not close the game.
bool platWindow_ForOtherWindow(uint32_t windowID)
{
    // With no main window to compare with, or an event that names no window, the event is let
    // through.
    if (!platWindow_pMain || windowID == 0) return false;
    return windowID != SDL_GetWindowID(platWindow_pMain);
}

}  // namespace

void platWindow_HandleSdlEvent(const SDL_Event& e)
{
    // The window id sits in a different member of the union for each event type, so it is checked
    // per type before anything is posted.
    switch (e.type) {
        case SDL_WINDOWEVENT: if (platWindow_ForOtherWindow(e.window.windowID)) return; break;
        case SDL_MOUSEMOTION: if (platWindow_ForOtherWindow(e.motion.windowID)) return; break;
        case SDL_TEXTINPUT: if (platWindow_ForOtherWindow(e.text.windowID)) return; break;
        case SDL_KEYDOWN: if (platWindow_ForOtherWindow(e.key.windowID)) return; break;
        default: break;
    }
    switch (e.type) {
        case SDL_QUIT:
            // SDL follows the close of its last window with SDL_QUIT; the check keeps one click
            // from posting two closes.
            if (platWindow_pMain && !platWindow_Queued(PLATWINDOW_WM_CLOSE)) platWindow_Post(PLATWINDOW_WM_CLOSE, 0, 0);
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_CLOSE: platWindow_Post(PLATWINDOW_WM_CLOSE, 0, 0); break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    platWindow_bHasFocus = true;
                    platWindow_Post(PLATWINDOW_WM_ACTIVATE, PLATWINDOW_WA_ACTIVE, 0);
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    platWindow_bHasFocus = false;
                    platWindow_Post(PLATWINDOW_WM_ACTIVATE, PLATWINDOW_WA_INACTIVE, 0);
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    // wParam becomes 0x10001: active in the low word, minimized in the high word.
                    platWindow_Post(PLATWINDOW_WM_ACTIVATE, PLATWINDOW_WA_ACTIVE | (uintptr_t{1} << 16), 0);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    // A window restored without focus posts nothing here; it is reported active
                    // when a focus event comes.
                    if (platWindow_bHasFocus) platWindow_Post(PLATWINDOW_WM_ACTIVATE, PLATWINDOW_WA_ACTIVE, 0);
                    break;
                default: break;
            }
            break;
        case SDL_MOUSEMOTION:
            // Motion events come in bursts; one pending cursor message is enough for them all.
            if (!platWindow_Queued(PLATWINDOW_WM_SETCURSOR)) platWindow_Post(PLATWINDOW_WM_SETCURSOR, 0, 0);
            break;
        case SDL_TEXTINPUT: platWindow_PostText(e.text.text); break;
        case SDL_KEYDOWN: {
            SDL_Keycode k = e.key.keysym.sym;
            uint16_t mod = e.key.keysym.mod;
            // Repeats are not filtered out, so a held key keeps posting. The numbers are the ASCII
            // control codes; 22 is Ctrl+V, and Ctrl+Alt+V is left out.
            if (k == SDLK_BACKSPACE) platWindow_Post(PLATWINDOW_WM_CHAR, 8, 0);
            else if (k == SDLK_TAB) platWindow_Post(PLATWINDOW_WM_CHAR, 9, 0);
            else if (k == SDLK_RETURN || k == SDLK_KP_ENTER) platWindow_Post(PLATWINDOW_WM_CHAR, 13, 0);
            else if (k == SDLK_ESCAPE) platWindow_Post(PLATWINDOW_WM_CHAR, 27, 0);
            else if (k == SDLK_v && (mod & KMOD_CTRL) && !(mod & KMOD_ALT)) platWindow_Post(PLATWINDOW_WM_CHAR, 22, 0);
            break;
        }
        default: break;
    }
}

bool platWindow_PeekMessage(PlatWindowMsg* pMsg, bool bRemove)
{
    if (platWindow_bVideoStarted) {
        SDL_Event e;
        // SDL is drained fully before the queue is looked at, even if messages are already
        // waiting, so input devices stay current. They see each event before it becomes a message.
        while (SDL_PollEvent(&e)) {
            platInput_HandleEvent(e);
            platWindow_HandleSdlEvent(e);
        }
    }
    if (platWindow_queue.empty()) return false;
    if (pMsg) *pMsg = platWindow_queue.front();
    // Without bRemove the message stays in front, and the next peek returns it again.
    if (bRemove) platWindow_queue.pop_front();
    return true;
}

intptr_t platWindow_DispatchMessage(const PlatWindowMsg* pMsg)
{
    // Quit is for the loop to act on and never reaches the procedure through here.
    if (!pMsg || pMsg->message == PLATWINDOW_WM_QUIT) return 0;
    return platWindow_SendMessage(pMsg->hWnd, pMsg->message, pMsg->wParam, pMsg->lParam);
}

void platWindow_PostMessage(PlatWindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    platWindow_queue.push_back({hWnd, message, wParam, lParam});
}

void platWindow_PostQuitMessage(int exitCode)
{
    // The exit code travels in wParam; a negative one comes back whole when cast to int again.
    platWindow_queue.push_back({nullptr, PLATWINDOW_WM_QUIT, static_cast<uintptr_t>(exitCode), 0});
}

intptr_t platWindow_SendMessage(PlatWindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    // Runs the procedure at once and returns its answer, ahead of anything still queued.
    if (platWindow_pfnProc) return platWindow_pfnProc(hWnd, message, wParam, lParam);
    return platWindow_DefWindowProc(hWnd, message, wParam, lParam);
}

intptr_t platWindow_DefWindowProc(PlatWindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    (void)lParam;
    if (message == PLATWINDOW_WM_CLOSE) {
        platWindow_Destroy(hWnd);
        return 0;
    }
    // The low four bits of a system command are masked off before the compare, so 0xF063 counts as
    // 0xF060.
    if (message == PLATWINDOW_WM_SYSCOMMAND && (wParam & 0xFFF0) == PLATWINDOW_SC_CLOSE) {
        platWindow_PostMessage(hWnd, PLATWINDOW_WM_CLOSE, 0, 0);
        return 0;
    }
    return 0;
}

int platWindow_ShowCursor(bool bShow)
{
    // Calls nest: after two hides the count is -2 and two shows are needed before the cursor
    // returns. Before video starts only the count changes.
    platWindow_cursorCount += bShow ? 1 : -1;
    if (platWindow_bVideoStarted) SDL_ShowCursor(platWindow_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return platWindow_cursorCount;
}

int platWindow_GetCursorCount()
{
    return platWindow_cursorCount;
}

void platWindow_Shutdown()
{
    platWindow_Reset();
    SDL_Quit();
}

void platWindow_Reset()
{
    // Windows go before the video subsystem that owns them is stopped. Any renderer bound to one
    // must be shut down by then.
    if (platWindow_pMain) SDL_DestroyWindow(platWindow_pMain);
    if (platWindow_pDestroyed) SDL_DestroyWindow(platWindow_pDestroyed);
    platWindow_pMain = nullptr;
    platWindow_pDestroyed = nullptr;
    platWindow_queue.clear();
    platWindow_UnregisterClass();
    platWindow_cursorCount = 0;
    platWindow_bHasFocus = false;
    if (platWindow_bVideoStarted) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    platWindow_bVideoStarted = false;
}

int platWindow_GetRefreshRate()
{
    if (!platWindow_pMain) return 0;
    SDL_DisplayMode mode{};
    // SDL gives a rate of 0 when the display does not tell, which ends up as the same answer as a
    // failed query.
    if (SDL_GetWindowDisplayMode(platWindow_pMain, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}
