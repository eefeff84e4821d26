#pragma once
// Whole-program tests drive the real program on an X server of their own:
// a private Xvfb the size of the game's window (so that a screen point is a
// window point), tools run on it (xdotool, ImageMagick's import), the screen
// read back, and the mouse moved as the game reads it.

#include <sys/types.h>

#include <string>
#include <vector>

// Whether a tool is found on PATH.
bool testX_OnPath(const char* tool);

// An Xvfb server on the first free display number of a range; stopped with
// the object.
class TestXDisplay {
public:
    TestXDisplay() = default;
    ~TestXDisplay();
    TestXDisplay(const TestXDisplay&) = delete;
    TestXDisplay& operator=(const TestXDisplay&) = delete;
    // A server on a number from first to last (inclusive), the screen w x h.
    bool Start(int first, int last, int w, int h);
    std::string name;  // ":N"

private:
    pid_t pid_ = -1;
};

// Runs a tool on the display and waits for it: its exit code, -1 if it hung.
int testX_Run(const std::string& display, const std::string& tool, const std::vector<std::string>& args);

struct TestXScreen {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

// The whole screen, read by ImageMagick's import as a binary PPM through the
// file at path.
bool testX_Grab(const std::string& display, const std::string& path, TestXScreen* s);

// The X pointer, put at points of the screen: in a window the game's cursor
// is where the pointer is. The last point is kept (the cursor's corner is
// left out of screen comparisons).
class TestXMouse {
public:
    TestXMouse(const std::string& display, int x, int y) : display_(display), x_(x), y_(y) {}
    void MoveTo(int x, int y);
    void ClickAt(int x, int y);
    int X() const { return x_; }
    int Y() const { return y_; }

private:
    std::string display_;
    int x_, y_;
};
