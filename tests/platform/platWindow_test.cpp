/*
 * Feeds made-up SDL events to the window layer and checks the Windows-style messages that come out
 * of its queue. It also follows one window from creation to destruction and tests the lock file
 * that lets one copy of a program run at a time. The queue, the main window and the cursor count
 * belong to the module and not to a test, so the fixture resets them before and after each one.
 * Most tests create no window, and their events carry window id 0.
 */
#include <gtest/gtest.h>

#include "platform/platWindow.h"
#include "support/testTempDir.h"

#include <SDL2/SDL.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Holds what reached RecordingProc, in order of arrival. SetUp empties it, since it outlives each
// test.
std::vector<PlatWindowMsg> platWindowTest_sent;

// Records first and calls the default handling second. That handling can send another message
// through this same function, as a close does with its destroy, and recording afterwards would
// list the two in reverse.
intptr_t RecordingProc(PlatWindowHandle hWnd, uint32_t message, uintptr_t wParam, intptr_t lParam)
{
    platWindowTest_sent.push_back({hWnd, message, wParam, lParam});
    return platWindow_DefWindowProc(hWnd, message, wParam, lParam);
}

// Takes messages off the queue until it is empty, so a second call shows just what has come in
// since.
std::vector<PlatWindowMsg> Drain()
{
    std::vector<PlatWindowMsg> out;
    PlatWindowMsg m;
    while (platWindow_PeekMessage(&m, true)) out.push_back(m);
    return out;
}

SDL_Event KeyDown(SDL_Keycode sym, uint16_t mod = KMOD_NONE)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    return e;
}

SDL_Event WindowEvent(uint8_t which)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

struct PlatWindowFixture : testing::Test {
    void SetUp() override
    {
        platWindow_Reset();
        platWindowTest_sent.clear();
    }
    void TearDown() override { platWindow_Reset(); }
};

}  // namespace

TEST_F(PlatWindowFixture, KeyPressesMakeTheCharactersTextInputLacks)
{
    struct Case {
        SDL_Keycode sym;
        uint16_t mod;
        int chr;  // -1: no character
    };
    // Ctrl+V gives 22 because V is the 22nd letter, the usual code for a control character. Plain
    // v gives nothing here because it comes as text input, and a character from both would type it
    // twice. Ctrl+A gives no character either.
    const Case cases[] = {
        {SDLK_BACKSPACE, KMOD_NONE, 8}, {SDLK_TAB, KMOD_NONE, 9},     {SDLK_RETURN, KMOD_NONE, 13},
        {SDLK_KP_ENTER, KMOD_NONE, 13}, {SDLK_v, KMOD_LCTRL, 22},     {SDLK_v, KMOD_RCTRL, 22},
        {SDLK_v, KMOD_NONE, -1},        {SDLK_a, KMOD_LCTRL, -1},     {SDLK_ESCAPE, KMOD_NONE, 27},
    };
    for (const Case& c : cases) {
        platWindow_HandleSdlEvent(KeyDown(c.sym, c.mod));
        std::vector<PlatWindowMsg> got = Drain();
        if (c.chr < 0) {
            EXPECT_TRUE(got.empty()) << c.sym;
        } else {
            ASSERT_EQ(got.size(), 1u) << c.sym;
            EXPECT_EQ(got[0].message, PLATWINDOW_WM_CHAR);
            EXPECT_EQ(got[0].wParam, static_cast<uintptr_t>(c.chr));
        }
    }
}

TEST_F(PlatWindowFixture, TextInputBecomesLatin1Characters)
{
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // "a", e with acute (U+00E9), the euro sign (no 8-bit glyph), a broken
    // sequence, and "Z".
    snprintf(e.text.text, sizeof e.text.text, "a\xC3\xA9\xE2\x82\xAC\xC3Z");
    platWindow_HandleSdlEvent(e);
    std::vector<PlatWindowMsg> got = Drain();
    std::vector<uintptr_t> chars;
    for (const PlatWindowMsg& m : got) {
        EXPECT_EQ(m.message, PLATWINDOW_WM_CHAR);
        chars.push_back(m.wParam);
    }
    // The euro sign is left out, and so is the lone C3 byte, but the Z after that byte must
    // survive.
    EXPECT_EQ(chars, (std::vector<uintptr_t>{'a', 0xE9, 'Z'}));
}

TEST_F(PlatWindowFixture, WindowEventsBecomeActivateAndClose)
{
    platWindow_HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    platWindow_HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
    platWindow_HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_RESTORED));
    platWindow_HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    platWindow_HandleSdlEvent(WindowEvent(SDL_WINDOWEVENT_CLOSE));
    std::vector<PlatWindowMsg> got = Drain();
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0].message, PLATWINDOW_WM_ACTIVATE);
    EXPECT_EQ(got[0].wParam, PLATWINDOW_WA_ACTIVE);
    EXPECT_EQ(got[1].message, PLATWINDOW_WM_ACTIVATE);
    // The low word of wParam holds the activation state and the high word the minimized flag,
    // hence the shift.
    EXPECT_NE(got[1].wParam >> 16, 0u);  // minimized
    EXPECT_EQ(got[2].wParam, PLATWINDOW_WA_ACTIVE);
    EXPECT_EQ(got[3].wParam, PLATWINDOW_WA_INACTIVE);
    EXPECT_EQ(got[4].message, PLATWINDOW_WM_CLOSE);

    // Mouse motion asks for the cursor once, however many moves are queued.
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    platWindow_HandleSdlEvent(move);
    platWindow_HandleSdlEvent(move);
    got = Drain();
    // Two moves were handled before the queue was read, yet one message is waiting.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, PLATWINDOW_WM_SETCURSOR);
}

TEST_F(PlatWindowFixture, CloseDestroysTheWindowAndQuitEndsTheQueue)
{
    // SDL's dummy video driver lets a window be made on a machine without a display.
    TestScopedEnv video("SDL_VIDEODRIVER", "dummy");
    ASSERT_TRUE(platWindow_RegisterClass("Test", RecordingProc));
    // A second class is refused, as is a second window below while the first one exists.
    EXPECT_FALSE(platWindow_RegisterClass("Other", RecordingProc));
    PlatWindowHandle w = platWindow_Create("Test", 0, 0, 320, 200);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    EXPECT_EQ(platWindow_GetMain(), w);
    EXPECT_EQ(platWindow_Create("Again", 0, 0, 320, 200), nullptr);

    platWindow_PostMessage(w, PLATWINDOW_WM_CLOSE, 0, 0);
    PlatWindowMsg m;
    ASSERT_TRUE(platWindow_PeekMessage(&m, true));
    platWindow_DispatchMessage(&m);
    // One dispatch delivers both messages: the default handling of the close destroys the window,
    // and the destroy reaches the procedure directly without waiting in the queue.
    ASSERT_EQ(platWindowTest_sent.size(), 2u);
    EXPECT_EQ(platWindowTest_sent[0].message, PLATWINDOW_WM_CLOSE);
    EXPECT_EQ(platWindowTest_sent[1].message, PLATWINDOW_WM_DESTROY);
    EXPECT_EQ(platWindow_GetMain(), nullptr);

    platWindow_PostQuitMessage(3);
    ASSERT_TRUE(platWindow_PeekMessage(&m, false));  // looked at, still there
    ASSERT_TRUE(platWindow_PeekMessage(&m, true));
    EXPECT_EQ(m.message, PLATWINDOW_WM_QUIT);
    // The exit code given to PostQuitMessage travels in wParam. The quit message is handed out
    // once, and after its removal the queue is empty.
    EXPECT_EQ(m.wParam, 3u);
    EXPECT_FALSE(platWindow_PeekMessage(&m, true));
}

TEST_F(PlatWindowFixture, OnlyOneProcessHoldsTheInstanceLock)
{
    TestTempDir dir;
    TestScopedEnv runtime("XDG_RUNTIME_DIR", dir.Path().c_str());
    TestScopedEnv display("DISPLAY", ":7.0");
    // The program name is put in lower case, and the ":" and "." of the display become "_": ":7.0"
    // gives "_7_0".
    const std::string path = dir.Path() + "/corvane-_7_0.lock";
    ASSERT_EQ(platWindow_GetLockPaths("Corvane").front(), path);

    // Tries the lock from a child process through its own open of the file, because a descriptor
    // inherited from the parent would share the parent's lock and prove nothing. The child leaves
    // with _exit so that it does not run the test program's exit handlers. A lock it gets ends
    // with it, so a try leaves nothing held.
    auto otherProcessCanLock = [&]() {
        pid_t pid = fork();
        if (pid == 0) {
            int fd = open(path.c_str(), O_RDWR | O_CREAT, 0600);
            _exit(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : 1);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };

    ASSERT_EQ(platWindow_AcquireInstanceLock("Corvane"), PLATWINDOW_LOCK_TAKEN);
    EXPECT_EQ(platWindow_GetLockPath(), path);
    EXPECT_TRUE(platWindow_GetLockFailures().empty());
    EXPECT_FALSE(otherProcessCanLock());
    platWindow_ReleaseInstanceLock();
    EXPECT_TRUE(otherProcessCanLock());
}

TEST_F(PlatWindowFixture, TheLockIsPerUserAndDisplayAndOneThatCannotBeMadeIsNoRunningCopy)
{
    TestTempDir dir;
    const std::string uid = std::to_string(getuid());
    struct Case {
        const char* runtime;  // relative to the test folder, or null for none
        const char* display;
        std::vector<std::string> paths;  // "@" stands for the test folder
    };
    // A runtime folder gives the first choice, with /tmp as the fallback. Since all users share
    // /tmp, the name there includes the user id. Without a runtime folder the /tmp path is the
    // whole list.
    const Case cases[] = {
        {"", ":0", {"@/corvane-_0.lock", "/tmp/corvane-" + uid + "-_0.lock"}},
        {"", "host:10.0", {"@/corvane-host_10_0.lock", "/tmp/corvane-" + uid + "-host_10_0.lock"}},
        {"", "", {"@/corvane-nodisplay.lock", "/tmp/corvane-" + uid + "-nodisplay.lock"}},
        {nullptr, ":0", {"/tmp/corvane-" + uid + "-_0.lock"}},
    };
    for (const Case& c : cases) {
        std::string folder = dir.Path() + (c.runtime ? c.runtime : "");
        TestScopedEnv runtime("XDG_RUNTIME_DIR", c.runtime ? folder.c_str() : nullptr);
        TestScopedEnv display("DISPLAY", c.display);
        // Emptied so that the Wayland session of the machine running the test cannot stand in for
        // the display name, which the "nodisplay" case needs to be absent.
        TestScopedEnv wayland("WAYLAND_DISPLAY", "");
        std::vector<std::string> want;
        for (std::string p : c.paths) want.push_back(p[0] == '@' ? dir.Path() + p.substr(1) : p);
        EXPECT_EQ(platWindow_GetLockPaths("Corvane"), want) << c.display;
    }

    // A runtime folder that does not exist: the lock falls back to /tmp and
    // says which file could not be made.
    const std::string missing = dir.Path() + "/gone";
    TestScopedEnv runtime("XDG_RUNTIME_DIR", missing.c_str());
    TestScopedEnv display("DISPLAY", ":93");
    // This makes a real file in the shared /tmp, so the name and display must not match a lock
    // that another process holds.
    ASSERT_EQ(platWindow_AcquireInstanceLock("CorvaneLockTest"), PLATWINDOW_LOCK_TAKEN);
    EXPECT_EQ(platWindow_GetLockPath(), "/tmp/corvanelocktest-" + uid + "-_93.lock");
    // The failed first choice stays on record with its path and the system's error text, even
    // though the lock was then taken elsewhere.
    EXPECT_NE(platWindow_GetLockFailures().find(missing + "/corvanelocktest-_93.lock: No such file or directory"),
              std::string::npos)
        << platWindow_GetLockFailures();
    platWindow_ReleaseInstanceLock();
    // The file lies outside the test folder, so clearing that folder would not remove it.
    unlink(platWindow_GetLockPath().c_str());
}

TEST_F(PlatWindowFixture, CursorCountGoesBothWays)
{
    // The count is 0 after a reset, and each call returns the new value. Two hides therefore need
    // two shows to get back to 0.
    EXPECT_EQ(platWindow_ShowCursor(false), -1);
    EXPECT_EQ(platWindow_ShowCursor(false), -2);
    EXPECT_EQ(platWindow_ShowCursor(true), -1);
    EXPECT_EQ(platWindow_GetCursorCount(), -1);
}

TEST_F(PlatWindowFixture, EventsOfOtherWindowsAreNotTheMainWindows)
{
    TestScopedEnv video("SDL_VIDEODRIVER", "dummy");
    ASSERT_TRUE(platWindow_RegisterClass("Test", RecordingProc));
    PlatWindowHandle w = platWindow_Create("Test", 0, 0, 320, 200);
    ASSERT_NE(w, nullptr) << SDL_GetError();
    uint32_t id = SDL_GetWindowID(static_cast<SDL_Window*>(w));

    SDL_Event close = WindowEvent(SDL_WINDOWEVENT_CLOSE);
    // Any id other than the main window's will do. Such an event must not reach the queue, or
    // closing another window would close the main one.
    close.window.windowID = id + 1;  // say, a message box
    platWindow_HandleSdlEvent(close);
    SDL_Event key = KeyDown(SDLK_RETURN);
    key.key.windowID = id + 1;
    platWindow_HandleSdlEvent(key);
    EXPECT_TRUE(Drain().empty());

    // The same event with the main window's id does arrive, so the id alone made the difference.
    close.window.windowID = id;
    platWindow_HandleSdlEvent(close);
    std::vector<PlatWindowMsg> got = Drain();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, PLATWINDOW_WM_CLOSE);
    EXPECT_EQ(got[0].hWnd, w);
}
