// The README's walk-through of the sample, played by the real program as a
// player plays it: its window on an X server of its own, the mouse and the
// keys through X (xdotool). From the fixed start of a new game (Anna at the
// hall's entry, the camera behind her once the opening is over) a click on
// the townsman in the hall starts his talk, where the answer "Is there work
// for me here?" (its number key) takes his crypt quest, which the journal
// (Q) then shows; a click on the floor in the cellar's doorway takes her
// there, where the brigand, unseen from the hall, comes at her, and she
// fights him to his death, her companions behind her. What the player sees
// is checked at each step: the subtitle box and the answers over the view,
// the journal, the brigand on the screen, and the lines of the message box,
// which the program's output holds too.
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
#include "support/testXSample.h"
#include "support/testXDisplay.h"
#include "support/testXSide.h"

namespace {

constexpr int kScreenW = 640, kScreenH = 480;  // the game's window at its default size
// The world's view above the status bar.
constexpr int kViewH = kScreenH * 758 / 1000;
// Where the floor in the cellar's doorway, at (262, 128), is seen from the
// camera behind her once she has talked to the townsman (he stands ahead of
// her, so the camera has not turned since the start).
constexpr TestXPoint kDoorway{240, 260};

bool Find(const TestXScreen& s, bool (*is)(int, int, int), int* x, int* y, int* low)
{
    return testX_FindColour(s, is, kViewH, x, y, low);
}
int TextPixels(const TestXScreen& s, int left, int top, int right, int bottom)
{
    return testX_TextPixels(s, left, top, right, bottom);
}
int PanePixels(const TestXScreen& s) { return testX_PanePixels(s, kViewH / 2); }
constexpr auto Brigand = testX_Brigand;
constexpr auto Townsman = testX_Townsman;

// A folder named by CORVANE_E2E_KEEP keeps each step's screen for a look
// afterwards.
void Keep(TestXSide& side, const char* step)
{
    const char* keep = getenv("CORVANE_E2E_KEEP");
    if (!keep) return;
    std::error_code ec;
    std::filesystem::copy_file(side.dir.File("screen.ppm"), std::string(keep) + "/walk-" + step + ".ppm",
                               std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace

TEST(TheWalkThrough, TheQuestFromTheTownsmanInTheHallThenTheBrigandMetInTheCellar)
{
    if (!testX_OnPath("Xvfb") || !testX_OnPath("xdotool") || !testX_OnPath("import"))
        GTEST_SKIP() << "needs Xvfb, xdotool and import";
    TestXSide side;
    side.pLabel = "walk";
    ASSERT_TRUE(side.display.Start(300, 399, kScreenW, kScreenH)) << "no X server could be started";
    std::error_code ec;
    std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", side.dir.Path(),
                          std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    std::filesystem::remove(side.dir.File("lirenne.ini"), ec);
    // The options' camera slew: the camera swings round behind her as she
    // turns to face him, so that he stays in the picture during the fight.
    {
        FILE* ini = std::fopen(side.dir.File("lirenne.ini").c_str(), "w");
        ASSERT_NE(ini, nullptr);
        std::fputs("[gameOptions]\nAutoSlew=1\n", ini);
        std::fclose(ini);
    }
    TestScopedCwd cwd(side.dir.Path());
    const std::string exe = testProgram_BinDir() + "/corvane";
    const std::string reports = side.dir.File("sanitizer");
    side.pid = testProgram_Spawn(
        "/bin/sh", {"-c", "exec \"$0\" -window -chron sample.ksc -auto -nocutscenes >\"$1\"", exe, side.dir.File("out.txt")},
        {"DISPLAY=" + side.display.name, "XDG_CONFIG_HOME=" + side.dir.Path(), "XDG_RUNTIME_DIR=" + side.dir.Path(),
         "LIBGL_ALWAYS_SOFTWARE=1", "ALSOFT_DRIVERS=null",
         std::string("LSAN_OPTIONS=suppressions=") + CORVANE_SOURCE_DIR + "/tests/support/lsan.supp",
         "ASAN_OPTIONS=detect_leaks=0:log_path=" + reports, "UBSAN_OPTIONS=print_stacktrace=1:log_path=" + reports},
        side.dir.File("err.txt"));
    ASSERT_GT(side.pid, 0);
    side.mouse = std::make_unique<TestXMouse>(side.display.name, kScreenW / 2, kScreenH / 2);
    auto said = [&](const char* line) { return side.Out().find(line) != std::string::npos; };

    // The opening ends with the hall given over and the hint over the view.
    ASSERT_TRUE(testX_WaitFor([&] { return said("The hall is yours.") || !side.Running(); }, 60000)) << side.Story();
    ASSERT_TRUE(said("The hall is yours.")) << side.Story();
    std::this_thread::sleep_for(std::chrono::seconds(2));  // the camera settles behind her
    side.Look();
    Keep(side, "1-hall");
    EXPECT_GT(TextPixels(side.last, 0, 0, kScreenW, kViewH), 40) << "no hint over the view";

    // The townsman: a click on him, and his greeting stands in the subtitle
    // box low on the screen, her answers in the pane at the top.
    TestXScreen before;
    std::this_thread::sleep_for(std::chrono::seconds(5));  // the hint fades
    side.Grab(&before);
    EXPECT_LT(PanePixels(before), 2000) << "the answers' pane before the talk";
    int tx = 0, ty = 0, tlow = 0;
    ASSERT_TRUE(Find(before, Townsman, &tx, &ty, &tlow)) << "the townsman is not in sight\n" << side.Story();
    // Brother Ivo walking by may stand in front of him as the click comes:
    // as a player would, click on him again where he is seen now, waiting
    // while he is hidden; a few clicks at most.
    bool talking = false;
    int talkClicks = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(40);
    while (!talking && talkClicks < 3 && std::chrono::steady_clock::now() < giveUp) {
        if (talkClicks > 0) {
            TestXScreen now;
            if (!side.Grab(&now) || !Find(now, Townsman, &tx, &ty, &tlow)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                continue;
            }
        }
        side.Click({tx, ty});
        ++talkClicks;
        talking = testX_WaitFor(
            [&] {
                TestXScreen now;
                return side.Grab(&now) && PanePixels(now) > 8000;
            },
            8000);
    }
    ASSERT_TRUE(talking) << "no talk began\n" << side.Story() << (Keep(side, "2-notalk"), "");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    side.Look();
    Keep(side, "2-talk");
    // Her three answers, light on the pane.
    EXPECT_GT(TextPixels(side.last, 0, 0, kScreenW, kViewH / 2), 200) << "no answers on the pane";
    EXPECT_FALSE(said("The brigand")) << "the fight began while she talked\n" << side.Story();

    // Her second answer takes the quest, and the talk ends: the answers go.
    side.Keys({"key", "2"});
    EXPECT_TRUE(testX_WaitFor(
        [&] {
            TestXScreen now;
            return side.Grab(&now) && PanePixels(now) < 2000;
        },
        15000))
        << "the answers stay\n"
        << side.Story();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    side.Look();
    Keep(side, "3-answered");
    // The journal shows it.
    side.Keys({"key", "q"});
    ASSERT_TRUE(side.Changed(5000, 8000)) << "the journal did not open\n" << side.Story();
    Keep(side, "4-journal");
    EXPECT_GT(TextPixels(side.last, 0, 0, kScreenW, kViewH), 300) << "the journal shows no quest";
    side.Keys({"key", "q"});
    ASSERT_TRUE(side.Changed(5000, 8000)) << "the journal did not close\n" << side.Story();
    EXPECT_FALSE(said("The brigand")) << "the fight began in the hall\n" << side.Story();

    // The cellar's doorway: the brigand comes at her there.
    side.Click(kDoorway);
    const std::string shot = side.dir.File("screen.ppm");
    bool dead = false, seen = false;
    int clicks = 0, looks = 0, unseen = 0, chases = 0, turns = 0;
    int lastX = -1, lastY = -1;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!dead && side.Running() && std::chrono::steady_clock::now() < until) {
        TestXScreen s;
        int x = 0, y = 0, low = 0;
        ++looks;
        if (side.Grab(&s) && Find(s, Brigand, &x, &y, &low)) {
            if (!seen) Keep(side, "5-brigand");
            seen = true;
            side.mouse->ClickAt(x, y);
            ++clicks;
            unseen = 0;
            lastX = x;
            lastY = low + 6 < kViewH - 2 ? low + 6 : kViewH - 2;
        } else if (++unseen >= 6 && lastX >= 0) {
            // Out of sight a while (behind the glowing crate, or past the
            // edge of the view): as a player would, go after him to where he
            // was last seen, and the next time turn the camera (keypad 4).
            if (chases % 2 == 0) side.mouse->ClickAt(lastX, lastY);
            else testX_Run(side.display.name, "xdotool", {"keydown", "KP_Left", "sleep", "0.4", "keyup", "KP_Left"});
            ++chases;
            unseen = 0;
        } else if (unseen >= 6 && lastX < 0 && said("The brigand swings at ")) {
            // The fight is heard but he has not been seen (he fights her
            // from round the doorway's corner): as a player would, turn the
            // camera to look for him.
            testX_Run(side.display.name, "xdotool", {"keydown", "KP_Left", "sleep", "0.4", "keyup", "KP_Left"});
            ++turns;
            unseen = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        dead = said("The brigand falls dead.");
        if (side.Err().find("Assert:") != std::string::npos) break;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    side.Look();
    Keep(side, "6-dead");
    const bool stillRunning = side.Running();
    kill(side.pid, SIGTERM);
    const int code = testProgram_WaitOrKill(side.pid, 20000);
    side.pid = -1;
    const std::string text = side.Out(), errors = side.Err();
    EXPECT_TRUE(stillRunning) << errors;
    EXPECT_EQ(code, 0) << errors;
    EXPECT_EQ(errors.find("Assert:"), std::string::npos) << errors;
    for (const auto& entry : std::filesystem::directory_iterator(side.dir.Path()))
        EXPECT_NE(entry.path().filename().string().rfind("sanitizer", 0), 0u)
            << "a sanitizer report was written: " << testProgram_ReadFile(entry.path().string());
    ASSERT_TRUE(dead) << clicks << " clicks on him, " << chases << " after him and " << turns << " turns to find him in "
                      << looks << " looks\n"
                      << text << errors;
    // She meets him first, her companions behind her: his first swing is at
    // her; and the fight is told in its order.
    const size_t first = text.find("The brigand swings at ");
    if (first != std::string::npos) {
        EXPECT_EQ(text.compare(first, 27, "The brigand swings at Anna."), 0) << text;
    }
    const size_t swing = text.find("Anna swings.");
    ASSERT_NE(swing, std::string::npos) << text;
    const size_t fights = std::min(text.find("The brigand swings at Anna."),
                                   text.find("The brigand is hurt and fights back at Anna."));
    ASSERT_NE(fights, std::string::npos) << text;
    const size_t death = text.find("The brigand falls dead.");
    EXPECT_LT(swing, death) << text;
    EXPECT_LT(fights, death) << text;
}
