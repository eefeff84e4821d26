// The real program in windows of today's sizes, on an X server of its own,
// driven by the pointer as a player drives it (xdotool moves the X pointer
// to a point, not by an amount): the main menu keeps its proportions,
// scaled evenly and centred on the screen, and a click where a button is
// drawn presses that button. At 4:3 the menu fills the screen as before.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "support/testProgram.h"
#include "support/testTempDir.h"
#include "support/testXDisplay.h"
#include "support/testXSide.h"

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs) { return testX_WaitFor(done, timeoutMs); }

bool Lit(const unsigned char* p) { return p[0] + p[1] + p[2] > 60; }

// The menu's panel: where a row through its middle and a column through its
// left part (clear of the buttons and of the version line below it) are lit.
struct Box {
    int left = -1, top = -1, right = -1, bottom = -1;
};
Box PanelBox(const TestXScreen& s)
{
    Box b;
    const int row = s.h / 2, column = s.w / 2 - s.w / 5;
    for (int x = 0; x < s.w; ++x)
        if (Lit(s.At(x, row))) {
            if (b.left < 0) b.left = x;
            b.right = x;
        }
    for (int y = 0; y < s.h; ++y)
        if (Lit(s.At(column, y))) {
            if (b.top < 0) b.top = y;
            b.bottom = y;
        }
    return b;
}

int Differences(const TestXScreen& a, const TestXScreen& b)
{
    if (a.rgb.size() != b.rgb.size()) return a.w * a.h;
    int n = 0;
    for (size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        n += std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) + std::abs(a.rgb[i + 2] - b.rgb[i + 2]) > 48;
    return n;
}

struct Size {
    int w, h;
};

class WideScreen : public testing::TestWithParam<Size> {};

}  // namespace

TEST_P(WideScreen, TheMenuKeepsItsProportionsCentredAndAClickWhereAButtonIsDrawnPressesIt)
{
    if (!testX_OnPath("Xvfb") || !testX_OnPath("xdotool") || !testX_OnPath("import")) GTEST_SKIP() << "needs Xvfb, xdotool and import";
    const Size size = GetParam();
    TestXDisplay display;
    ASSERT_TRUE(display.Start(400, 499, size.w, size.h)) << "no X server could be started";
    TestTempDir dir;
    std::error_code ec;
    std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", dir.Path(),
                          std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    std::filesystem::remove(dir.File("lirenne.ini"), ec);
    const std::string exe = testProgram_BinDir() + "/corvane";
    const std::string reports = dir.File("sanitizer");
    const pid_t pid = testProgram_Spawn(
        "/bin/sh",
        {"-c", "cd \"$1\" && exec \"$0\" -window -size \"$2\" \"$3\" -nocutscenes >out.txt 2>err.txt", exe, dir.Path(),
         std::to_string(size.w), std::to_string(size.h)},
        {"DISPLAY=" + display.name, "XDG_CONFIG_HOME=" + dir.Path(), "XDG_RUNTIME_DIR=" + dir.Path(),
         "LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0:log_path=" + reports,
         "UBSAN_OPTIONS=print_stacktrace=1:log_path=" + reports});
    ASSERT_GT(pid, 0);
    struct Stopper {
        pid_t pid;
        ~Stopper()
        {
            kill(pid, SIGTERM);
            testProgram_WaitOrKill(pid, 20000);
        }
    } stopper{pid};
    auto story = [&] { return testProgram_ReadFile(dir.File("out.txt")) + testProgram_ReadFile(dir.File("err.txt")); };

    // The pointer is parked in a corner, off the menu, while the menu comes up.
    TestXMouse mouse(display.name, 0, 0);
    mouse.MoveTo(2, 2);
    const float scale = std::min(size.w / 640.0f, size.h / 480.0f);
    const int menuW = static_cast<int>(512 * scale), menuH = static_cast<int>(384 * scale);
    TestXScreen menu;
    Box box;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!testX_Grab(display.name, dir.File("screen.ppm"), &menu)) return false;
            box = PanelBox(menu);
            return box.right - box.left > menuW * 9 / 10 && box.bottom - box.top > menuH * 9 / 10;
        },
        30000))
        << "no main menu\n" << story();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    ASSERT_TRUE(testX_Grab(display.name, dir.File("screen.ppm"), &menu));
    box = PanelBox(menu);

    // The menu's panel (512 x 384 of the 640 x 480 space) is as wide as it is
    // tall times four thirds, whatever the screen, and in the middle of it.
    const int w = box.right - box.left + 1, h = box.bottom - box.top + 1;
    EXPECT_NEAR(static_cast<double>(w) / h, 4.0 / 3.0, 0.03) << w << "x" << h << " at " << size.w << "x" << size.h;
    EXPECT_NEAR(w, menuW, 4 * scale) << size.w << "x" << size.h;
    EXPECT_NEAR(box.left, size.w - 1 - box.right, 3 * scale) << "not centred across";
    EXPECT_NEAR(box.top, size.h - 1 - box.bottom, 3 * scale) << "not centred down";

    // Single Player, drawn at (200, 300)-(440, 332) of the space (y upward):
    // the pointer put on it, then pressed, opens the next menu.
    const float offX = std::round((size.w - 640 * scale) / 2), offY = std::round((size.h - 480 * scale) / 2);
    const int bx = static_cast<int>(offX + 320 * scale), by = static_cast<int>(offY + (480 - 316) * scale);
    mouse.MoveTo(bx, by);
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    TestXScreen hover;
    ASSERT_TRUE(testX_Grab(display.name, dir.File("screen.ppm"), &hover));
    mouse.ClickAt(bx, by);
    TestXScreen next;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (!testX_Grab(display.name, dir.File("screen.ppm"), &next)) return false;
            return Differences(hover, next) > menuW * menuH / 20;
        },
        15000))
        << "the click on Single Player opened nothing\n" << story();
    EXPECT_EQ(testProgram_WaitExit(pid, 0), -1) << "the program ended\n" << story();
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("sanitizer", 0), 0u)
            << "a sanitizer report was written: " << testProgram_ReadFile(entry.path().string());
}

INSTANTIATE_TEST_SUITE_P(Sizes, WideScreen, testing::Values(Size{1280, 720}, Size{1920, 1080}, Size{1024, 768}),
                         [](const testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });
