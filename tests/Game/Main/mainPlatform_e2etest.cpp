// The real program under a display, on the sample data tree: it opens its
// window, runs frames until it is told to close, saves its options and exits
// 0; a second copy started meanwhile exits 1 at once. It is told to close
// as the desktop tells it, or by the interrupt key at the terminal.
#include <gtest/gtest.h>

#include "support/testProgram.h"
#include "support/sampleData.h"
#include "support/testTempDir.h"

#include <chrono>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace {

// Runs the game until it has opened, then sends it the signal: it closes as
// its window's close does, saving its options, and exits 0. With
// bSecondCopy a second copy is started while the first runs.
void RunUntilSignalled(int sig, bool bSecondCopy)
{
    // The sample data tree, copied so the options the run saves stay in the copy.
    TestTempDir dir;
    const std::string copyError = sampleData_CopyTree(dir.Path());
    ASSERT_TRUE(copyError.empty()) << copyError;
    std::error_code ec;
    TestScopedCwd cwd(dir.Path());
    std::string exe = testProgram_BinDir() + "/corvane";
    ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe;

    // The OpenGL driver when it is built, else the recording driver.
    std::vector<std::string> args = {"-window"};
    std::string driverLib = "libgfxcore.so";
    if (access((testProgram_BinDir() + "/libgfxcore.so").c_str(), R_OK) != 0) {
        args.push_back("-render");
        args.push_back("recorddriver.dll");
        driverLib = "librecorddriver.so";
    }
    const std::vector<std::string> env = {
        "XDG_CONFIG_HOME=" + dir.Path(),
        "XDG_RUNTIME_DIR=" + dir.Path(),
        std::string("LSAN_OPTIONS=suppressions=") + CORVANE_SOURCE_DIR + "/tests/support/lsan.supp",
        // No sound card is needed, and probing for one can take seconds.
        "ALSOFT_DRIVERS=null",
    };

    // The game opens on its first frame, and nothing outside the process shows
    // when that has happened; a close that comes earlier ends the run before
    // the game opened, and no options are saved. So the close comes after a
    // margin, and a run that was closed too early is tried again with a longer
    // one: a slow start-up on a loaded machine is not a failure, a game that
    // never opens is.
    bool opened = false;
    for (int marginMs : {3000, 8000, 20000}) {
        std::filesystem::remove(dir.File("lirenne.ini"), ec);
        pid_t first = testProgram_Spawn(exe, args, env);
        ASSERT_GT(first, 0);
        bool started = false;
        for (int i = 0; i < 3000 && !started; ++i) {
            started = testProgram_HoldsFlock(first) && testProgram_Maps(first, driverLib);
            if (!started) {
                if (testProgram_WaitExit(first, 0) >= 0) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ASSERT_TRUE(started) << "the first copy did not start its renderer";

        if (bSecondCopy) {
            pid_t second = testProgram_Spawn(exe, args, env, dir.File("second.err"));
            ASSERT_GT(second, 0);
            EXPECT_EQ(testProgram_WaitExit(second, 10000), 1);
            EXPECT_NE(testProgram_ReadFile(dir.File("second.err")).find("corvane: another copy is running on this display"),
                      std::string::npos)
                << testProgram_ReadFile(dir.File("second.err"));
        }

        // SDL turns the signal into a quit request, which closes and destroys
        // the window.
        std::this_thread::sleep_for(std::chrono::milliseconds(marginMs));
        EXPECT_EQ(testProgram_WaitExit(first, 0), -1) << "the first copy ended by itself";
        kill(first, sig);
        int code = testProgram_WaitOrKill(first, 20000);
        EXPECT_EQ(code, 0);
        // Options are saved by the shutdown that follows an opened game.
        if (testProgram_ReadFile(dir.File("lirenne.ini")).find("[gameOptions]") != std::string::npos) {
            opened = true;
            break;
        }
    }
    EXPECT_TRUE(opened) << "no frame ran: the game never opened";
}

}  // namespace

TEST(CorvaneProgram, RunsUntilClosedAndASecondCopyExitsAtOnce)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    RunUntilSignalled(SIGTERM, true);
}

TEST(CorvaneProgram, TheInterruptKeyAtTheTerminalClosesItAsTheDesktopDoes)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    RunUntilSignalled(SIGINT, false);
}
