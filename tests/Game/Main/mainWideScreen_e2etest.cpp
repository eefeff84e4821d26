// The real program in windows of today's sizes, on an X server of its own,
// driven by the pointer as a player drives it (xdotool moves the X pointer
// to a point, not by an amount): the main menu keeps its proportions,
// scaled evenly and centred on the screen, and a click where a button is
// drawn presses that button. At 4:3 the menu fills the screen as before.
// In the game, the status bar keeps its proportions and its place in the
// centred space, black beside it, and a click where the townsman is drawn
// starts his talk.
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
#include "support/testXSample.h"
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

TEST_P(WideScreen, InTheGameAClickWhereTheTownsmanIsDrawnTalksToHimAndTheStatusBarKeepsItsProportions)
{
    if (!testX_OnPath("Xvfb") || !testX_OnPath("xdotool") || !testX_OnPath("import")) GTEST_SKIP() << "needs Xvfb, xdotool and import";
    const Size size = GetParam();
    TestXSide side;
    side.pLabel = "wide";
    ASSERT_TRUE(side.display.Start(400, 499, size.w, size.h)) << "no X server could be started";
    std::error_code ec;
    std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", side.dir.Path(),
                          std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    std::filesystem::remove(side.dir.File("lirenne.ini"), ec);
    const std::string exe = testProgram_BinDir() + "/corvane";
    const std::string reports = side.dir.File("sanitizer");
    side.pid = testProgram_Spawn(
        "/bin/sh",
        {"-c", "cd \"$1\" && exec \"$0\" -window -size \"$2\" \"$3\" -chron sample.ksc -auto -nocutscenes >out.txt 2>err.txt",
         exe, side.dir.Path(), std::to_string(size.w), std::to_string(size.h)},
        {"DISPLAY=" + side.display.name, "XDG_CONFIG_HOME=" + side.dir.Path(), "XDG_RUNTIME_DIR=" + side.dir.Path(),
         "LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0:log_path=" + reports,
         "UBSAN_OPTIONS=print_stacktrace=1:log_path=" + reports});
    ASSERT_GT(side.pid, 0);
    struct Stopper {
        pid_t pid;
        ~Stopper()
        {
            kill(pid, SIGTERM);
            testProgram_WaitOrKill(pid, 20000);
        }
    } stopper{side.pid};
    side.mouse = std::make_unique<TestXMouse>(side.display.name, size.w / 2, size.h / 8);
    side.mouse->MoveTo(size.w / 2, size.h / 8);
    auto said = [&](const char* line) { return side.Out().find(line) != std::string::npos; };
    auto keep = [&](const char* step) {
        const char* folder = getenv("CORVANE_E2E_KEEP");
        if (!folder) return;
        std::filesystem::copy_file(side.dir.File("screen.ppm"),
                                   std::string(folder) + "/wide-" + std::to_string(size.w) + "-" + step + ".ppm",
                                   std::filesystem::copy_options::overwrite_existing, ec);
    };

    ASSERT_TRUE(testX_WaitFor([&] { return said("The hall is yours.") || !side.Running(); }, 60000)) << side.Story();
    ASSERT_TRUE(said("The hall is yours.")) << side.Story();
    std::this_thread::sleep_for(std::chrono::seconds(7));  // the camera settles behind her, the hint fades
    // The pointer put over the view, high and in the middle, clear of the
    // people and of the screen's edges (where the cursor turns the view).
    side.mouse->MoveTo(size.w / 2, size.h / 8);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    TestXScreen hall;
    ASSERT_TRUE(side.Grab(&hall));
    keep("1-hall");

    // The interface's 640 x 480 space, scaled evenly and centred; the view
    // ends where the status bar begins.
    const float scale = std::min(size.w / 640.0f, size.h / 480.0f);
    const int offX = static_cast<int>(std::round((size.w - 640 * scale) / 2));
    const int offY = static_cast<int>(std::round((size.h - 480 * scale) / 2));
    const int viewBottom = offY + static_cast<int>(480 * 0.7583333f * scale);
    const int barBottom = offY + static_cast<int>(480 * scale) - 1;
    auto ui = [&](int px, int off) { return (px - off) / scale; };

    // The bar: lit across a row near its foot from one side of the space to
    // the other, and black beside it, where nothing is drawn.
    Box bar;
    for (int x = 0; x < size.w; ++x)
        if (Lit(hall.At(x, barBottom - 2))) {
            if (bar.left < 0) bar.left = x;
            bar.right = x;
        }
    // Its health bars, bright green, and where they stand in it.
    Box green;
    for (int y = viewBottom; y <= barBottom; ++y)
        for (int x = 0; x < size.w; ++x) {
            const unsigned char* p = hall.At(x, y);
            if (p[1] > 180 && p[0] < 100 && p[2] < 100) {
                if (green.left < 0 || x < green.left) green.left = x;
                if (x > green.right) green.right = x;
                if (green.top < 0) green.top = y;
                green.bottom = y;
            }
        }
    // Measured in the space, the bar and its health bars stand where they
    // do at 4:3 (the 1024 x 768 case): from side to side of the space, the
    // bars at (512, 384)-(640, 416), to within two pixels of the scaling.
    const float px2 = 2.0f / scale;
    EXPECT_NEAR(ui(bar.left, offX), 0.0f, px2) << "the bar's left side";
    EXPECT_NEAR(ui(bar.right + 1, offX), 640.0f, px2) << "the bar's right side";
    EXPECT_NEAR(bar.left, size.w - 1 - bar.right, 2) << "the bar is not centred";
    EXPECT_NEAR(ui(green.left, offX), 512.0f, px2);
    EXPECT_NEAR(ui(green.right + 1, offX), 640.0f, px2);
    EXPECT_NEAR(ui(green.top, offY), 384.0f, px2);
    EXPECT_NEAR(ui(green.bottom + 1, offY), 416.0f, px2);
    const int gw = green.right - green.left + 1, gh = green.bottom - green.top + 1;
    EXPECT_NEAR(static_cast<double>(gw) / gh, 128.0 / 32.0, 0.15) << gw << "x" << gh << " at " << size.w << "x" << size.h;
    // Beside the bar (at 4:3 there is no such place) the screen is black, not
    // what an earlier frame left there.
    int litBeside = 0;
    std::string where;
    for (int y = viewBottom + 2; y <= barBottom; ++y)
        for (int x = 0; x < offX - 2; ++x)
            for (int at : {x, size.w - 1 - x})
                if (Lit(hall.At(at, y)) && ++litBeside < 5) where += " (" + std::to_string(at) + ", " + std::to_string(y) + ")";
    EXPECT_EQ(litBeside, 0) << "beside the bar:" << where;

    // The townsman, found by his purple in the view and clicked where he is
    // drawn: his talk begins, her answers on its pane at the top of the
    // screen. Brother Ivo walking by may stand in front of him as the click
    // comes: as a player would, click on him again where he is seen now.
    const int area = static_cast<int>(scale * scale);
    EXPECT_LT(testX_PanePixels(hall, viewBottom / 2), 2000 * area) << "the answers' pane before the talk";
    bool talking = false;
    std::string tries;
    for (int i = 0; i < 3 && !talking; ++i) {
        TestXScreen now;
        int tx = 0, ty = 0, tlow = 0;
        if (!side.Grab(&now) || !testX_FindColour(now, testX_Townsman, viewBottom, &tx, &ty, &tlow)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            continue;
        }
        side.Click({tx, ty});
        tries += " (" + std::to_string(tx) + ", " + std::to_string(ty) + ")";
        talking = testX_WaitFor([&] { return side.Grab(&now) && testX_PanePixels(now, viewBottom / 2) > 8000 * area; }, 8000);
    }
    ASSERT_TRUE(talking) << "no talk began, clicked at" << tries << "\n" << side.Story() << (keep("2-notalk"), "");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    side.Look();
    keep("2-talk");
    EXPECT_GT(testX_TextPixels(side.last, 0, 0, size.w, viewBottom / 2), 200 * area) << "no answers on the pane";
    EXPECT_FALSE(said("The brigand")) << "the fight began while she talked\n" << side.Story();
    EXPECT_TRUE(side.Running()) << side.Story();
    for (const auto& entry : std::filesystem::directory_iterator(side.dir.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("sanitizer", 0), 0u)
            << "a sanitizer report was written: " << testProgram_ReadFile(entry.path().string());
}

INSTANTIATE_TEST_SUITE_P(Sizes, WideScreen, testing::Values(Size{1280, 720}, Size{1920, 1080}, Size{1024, 768}),
                         [](const testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });
