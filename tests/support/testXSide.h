#pragma once
// What the whole-program tests of two copies of the program share: each copy
// on an X server of its own with its folder, options, output and mouse, the
// screen compared and read, a free port, and a bounded wait.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/testProgram.h"
#include "support/testTempDir.h"
#include "support/testXDisplay.h"

// A screen point, from the top left.
struct TestXPoint {
    int x, y;
};

// A port the system gave and took back at once: free at this moment.
int testX_FreePort(int type);
// Pixels that differ between two screens, the cursor's corner left out.
int testX_Differences(const TestXScreen& a, const TestXScreen& b, const TestXMouse& mouse);
// The topmost row of light (text) pixels in a box, -1 when none.
int testX_FirstTextRow(const TestXScreen& s, int left, int top, int right, int bottom);
// Waits, at most timeoutMs, until done() holds.
bool testX_WaitFor(const std::function<bool()>& done, int timeoutMs);

// One copy of the program: its X server, folder, options, output and mouse.
struct TestXSide {
    const char* pLabel = "";
    TestXDisplay display;
    TestTempDir dir;
    pid_t pid = -1;
    std::unique_ptr<TestXMouse> mouse;
    TestXScreen last;

    std::string Out() const { return testProgram_ReadFile(dir.File("out.txt")); }
    std::string Err() const { return testProgram_ReadFile(dir.File("err.txt")); }
    bool Running() const { return pid > 0 && testProgram_WaitExit(pid, 0) < 0; }
    std::string Story() const { return std::string("--- ") + pLabel + ":\n" + Out() + Err(); }

    bool Grab(TestXScreen* s) { return testX_Grab(display.name, dir.File("screen.ppm"), s); }
    // Remembers the screen as it is, for Changed.
    void Look() { Grab(&last); }
    // Waits (bounded) until the screen differs from the one last looked at
    // by more than a few pixels, then looks again once the new screen has
    // been drawn whole.
    bool Changed(int pixels = 1500, int timeoutMs = 8000)
    {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until && Running()) {
            TestXScreen now;
            if (Grab(&now) && testX_Differences(last, now, *mouse) > pixels) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                Look();
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    // The cursor is moved first and the screen looked at with it there, so
    // that a button's rollover is not taken for the next screen.
    void Click(TestXPoint p)
    {
        mouse->MoveTo(p.x, p.y);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Look();
        testX_Run(display.name, "xdotool", {"click", "1"});
    }
    void Keys(const std::vector<std::string>& args)
    {
        Look();
        testX_Run(display.name, "xdotool", args);
    }
};
