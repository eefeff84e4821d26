// The real program, its window on an X server of its own and with its own
// config folder, plays the sample chronicle's fight as a player would, with
// the mouse through X (XTest, by xdotool): from the fixed start of a new game
// (Anna at the hall's entry, the camera behind her once the opening is over)
// a click on the floor in the cellar's doorway walks her where the
// brigand, hidden from the hall behind the doorway's wall, sees her; then it looks at the screen, finds him by his green
// clothes, and clicks on him until he is dead. The program's output (the
// scripts' lines) must tell the road in order: her swing, his health falling
// as her blow lands, his fighting her, and his death; no assertion may fire
// and no sanitizer report may be written. Whatever the dice give, it clicks
// on him again until the fight is over.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/testProgram.h"
#include "support/testTempDir.h"
#include "support/testXDisplay.h"
#include "support/testXSample.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;  // the game's window at its default size
// The world's view above the status bar.
constexpr int kViewH = kScreenH * 758 / 1000;
// Where the floor in the cellar's doorway, in his sight, is seen from the
// camera at the start.
constexpr int kDoorwayX = 235, kDoorwayY = 245;

// Where to click on the brigand's green clothes above the status bar, if
// enough of him shows, and the lowest of them (near his feet). A click low
// on him that misses because he moved lands on the floor by him, not on the
// stairs down to the crypt, which are a click away behind him in the
// cellar's far corner; the middle of what shows of him may fall on the crate
// that hides the rest, and a click on it opens the hall's stores.
bool FindBrigand(const TestXScreen& s, int* x, int* y, int* low)
{
    return testX_FindColour(s, testX_Brigand, kViewH, x, y, low);
}

// The share, in thousandths, of the world's view that differs between two
// looks at the screen.
int ViewChange(const TestXScreen& a, const TestXScreen& b)
{
    if (a.w != b.w || a.h != b.h || a.w == 0) return 1000;
    long changed = 0;
    const int bottom = a.h < kViewH ? a.h : kViewH;
    for (int j = 0; j < bottom; ++j)
        for (int i = 0; i < a.w; ++i) {
            const unsigned char* p = a.At(i, j);
            const unsigned char* q = b.At(i, j);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 24) ++changed;
        }
    return static_cast<int>(changed * 1000 / (static_cast<long>(bottom) * a.w));
}

// Waits until the world's view stands still: two looks half a second apart
// that differ in under one pixel in a hundred (townsfolk stroll in the hall,
// so not none), at most the time given. The camera swings round behind her
// once the opening is over, and on a slow machine it takes longer: a click
// on the doorway before it stands finds whatever the moving camera shows
// there (the crate that opens the hall's stores).
bool WaitForStillView(const std::string& display, const std::string& shot, int seconds)
{
    TestXScreen before;
    bool have = false;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < until) {
        TestXScreen now;
        if (testX_Grab(display, shot, &now)) {
            if (have && ViewChange(now, before) < 10) return true;
            before = std::move(now);
            have = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    return false;
}

size_t Find(const std::string& text, const std::string& what, size_t from = 0)
{
    return text.find(what, from);
}

}  // namespace

TEST(TheFight, ALeftClickOnTheBrigandThroughXFightsHimToHisDeath)
{
    if (!testX_OnPath("Xvfb") || !testX_OnPath("xdotool") || !testX_OnPath("import")) GTEST_SKIP() << "needs Xvfb, xdotool and import";
    TestXDisplay display;
    ASSERT_TRUE(display.Start(300, 399, kScreenW, kScreenH)) << "no X server could be started";

    TestTempDir dir;
    std::error_code ec;
    std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", dir.Path(),
                          std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    std::filesystem::remove(dir.File("lirenne.ini"), ec);
    // The player has chosen the options' camera slew: the camera swings
    // round behind her as she turns to face him, so that he stays in the
    // picture wherever the fight takes her.
    {
        FILE* ini = std::fopen(dir.File("lirenne.ini").c_str(), "w");
        ASSERT_NE(ini, nullptr);
        std::fputs("[gameOptions]\nAutoSlew=1\n", ini);
        std::fclose(ini);
    }
    TestScopedCwd cwd(dir.Path());
    const std::string exe = testProgram_BinDir() + "/corvane";
    const std::string out = dir.File("out.txt"), err = dir.File("err.txt");
    const std::string reports = dir.File("sanitizer");
    pid_t pid = testProgram_Spawn(
        "/bin/sh", {"-c", "exec \"$0\" -window -chron sample.ksc -auto -nocutscenes >\"$1\"", exe, out},
        {"DISPLAY=" + display.name, "XDG_CONFIG_HOME=" + dir.Path(), "XDG_RUNTIME_DIR=" + dir.Path(),
         "LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_DRIVERS=null",
         std::string("LSAN_OPTIONS=suppressions=") + CORVANE_SOURCE_DIR + "/tests/support/lsan.supp",
         "ASAN_OPTIONS=detect_leaks=0:log_path=" + reports, "UBSAN_OPTIONS=print_stacktrace=1:log_path=" + reports},
        err);
    ASSERT_GT(pid, 0);

    auto running = [&] { return testProgram_WaitExit(pid, 0) < 0; };
    // The opening's two shots and its flight through the hall come first.
    bool ready = false;
    for (int i = 0; i < 1200 && !ready && running(); ++i) {
        ready = Find(testProgram_ReadFile(out), "The hall is yours.") != std::string::npos;
        if (!ready) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(ready) << testProgram_ReadFile(out) << testProgram_ReadFile(err);
    const std::string shot = dir.File("screen.ppm");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    ASSERT_TRUE(WaitForStillView(display.name, shot, 60)) << "the camera never came to rest behind her";

    TestXMouse mouse(display.name, kScreenW / 2, kScreenH / 2);
    mouse.ClickAt(kDoorwayX, kDoorwayY);
    // Look, and click on him whenever he shows standing. Badly hurt he runs;
    // when he has been out of sight for a while she goes after him, to the
    // floor at his feet where he was last seen, or the camera turns.
    bool dead = false;
    int clicks = 0, looks = 0, unseen = 0, chases = 0;
    int lastX = -1, lastY = -1;
    TestXScreen lastSeen;
    std::string log = "looks:";  // what the test did, and when, for a failure's message
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    while (!dead && running() && std::chrono::steady_clock::now() < until) {
        TestXScreen s;
        int x = 0, y = 0, low = 0;
        ++looks;
        if (testX_Grab(display.name, shot, &s) && FindBrigand(s, &x, &y, &low)) {
            // A click lands where he was when the screen was read; on a slow
            // machine he may have gone on by then, or the camera swung round
            // behind her as she turned, and a click there can find the
            // stairs down to the crypt. So he is clicked only where a second
            // look finds him, and the picture about him, still (fighting,
            // not running, the camera at rest), and otherwise looked at
            // again.
            TestXScreen again;
            int x2 = 0, y2 = 0, low2 = 0;
            const bool still = testX_Grab(display.name, shot, &again) && FindBrigand(again, &x2, &y2, &low2) &&
                               std::abs(x2 - x) <= 12 && std::abs(y2 - y) <= 12 && ViewChange(s, again) < 30;
            unseen = 0;
            if (!still) continue;
            mouse.ClickAt(x2, y2);
            ++clicks;
            log += " click@" + std::to_string(looks);
            lastX = x2;
            lastY = low2 + 6 < kViewH - 2 ? low2 + 6 : kViewH - 2;
            lastSeen = std::move(again);
        } else if (++unseen >= 6) {
            // Out of sight a while (behind the doorway's wall, a companion or
            // past the edge of the view): she goes after him once, to the
            // floor at his feet where he was last seen; after that the
            // camera turns (keypad 4) to look for him, as the walk-through
            // does. The place on the screen is only where he was while the
            // camera stood as it did then: clicked again after she moved or
            // the camera turned, it would send her anywhere, down the stair
            // to the crypt. Never seen yet, he may be at her side round the
            // doorway's corner, fighting her out of the picture.
            // The floor there is clicked only while the picture is still
            // the one he was last seen in, but for him and the others who
            // move: the camera stands as it stood then.
            if (lastX >= 0 && ViewChange(s, lastSeen) < 100) {
                mouse.ClickAt(lastX, lastY);
                log += " chase@" + std::to_string(looks);
            } else {
                testX_Run(display.name, "xdotool", {"keydown", "KP_Left", "sleep", "0.4", "keyup", "KP_Left"});
                log += " turn@" + std::to_string(looks);
            }
            lastX = -1;
            ++chases;
            unseen = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        dead = Find(testProgram_ReadFile(out), "The brigand falls dead.") != std::string::npos;
        if (testProgram_ReadFile(err).find("Assert:") != std::string::npos) break;
    }
    // The death motion plays out.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const bool stillRunning = running();
    kill(pid, SIGTERM);
    const int code = testProgram_WaitOrKill(pid, 20000);
    const std::string text = testProgram_ReadFile(out), errors = testProgram_ReadFile(err);
    EXPECT_TRUE(stillRunning) << errors;
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(errors.find("Assert:"), std::string::npos) << errors;
    // The title screen the start draws and the loading screen the level's load
    // draws are in the sample and read whole.
    for (const char* layout : {"TitleScreen.kui", "LoadScreen.kui"})
        EXPECT_EQ(errors.find(layout), std::string::npos) << errors;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("sanitizer", 0), 0u)
            << "a sanitizer report was written: " << testProgram_ReadFile(entry.path().string());
    ASSERT_TRUE(dead) << clicks << " clicks on him and " << chases << " after him in " << looks << " looks\n"
                      << log << "\n" << text << errors;

    // The road in its order: she swings (her attack started and she came into
    // reach), her blow lands and his health falls (told once the blow is
    // over, after its hit), he fights her (his AI has her as its target: he swings
    // at her, or her blow finds him fighting her), he dies. Brother Ivo and
    // the hound strike him too, so his wounds and his death may come from them
    // as well, and a heavy blow of theirs turns him on them until a heavy one
    // of hers turns him back.
    const size_t swing = Find(text, "Anna swings.");
    ASSERT_NE(swing, std::string::npos) << clicks << " clicks on him and " << chases << " after him in " << looks
                                        << " looks\n" << log << "\n" << text;
    const size_t lands = Find(text, "Anna's blow lands:", swing);
    ASSERT_NE(lands, std::string::npos) << text;
    const size_t hurt = Find(text, "The brigand is hurt", swing);
    ASSERT_NE(hurt, std::string::npos) << text;
    EXPECT_LT(swing, hurt) << text;
    const size_t fights = std::min(Find(text, "The brigand swings at Anna."),
                                   Find(text, "The brigand is hurt and fights back at Anna."));
    ASSERT_NE(fights, std::string::npos) << text;
    const size_t death = Find(text, "The brigand falls dead.");
    EXPECT_LT(fights, death) << text;
    EXPECT_LT(lands, death) << text;
}
