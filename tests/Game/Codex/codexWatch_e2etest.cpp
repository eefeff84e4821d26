// The real program with a mod whose chronicle script never returns from
// its first event: the watch names it and takes the frame back, and the
// program still ends when it is told to.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/testProgram.h"
#include "support/testTempDir.h"

TEST(ScriptWatch, AChronicleScriptThatNeverReturnsIsTakenBackAndTheProgramStillEndsOnASignal)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    TestTempDir dir;
    std::error_code ec;
    std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", dir.Path(),
                          std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    TestScopedCwd cwd(dir.Path());
    // The mod's folder: its class of the chronicle script's name comes first
    // in the class path and spins for good when the first scene begins.
    const std::string mod = dir.File("mod");
    std::filesystem::create_directories(mod + "/codex", ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_TRUE(dir.Write("mod/codex/SampleHall.java",
                          "public class SampleHall extends Codex {\n"
                          "    public static volatile long spins;\n"
                          "    public SampleHall() {}\n"
                          "    public void beginscene(int player, int unused) { for (;;) ++spins; }\n"
                          "}\n"));
    pid_t javac = testProgram_Spawn(CORVANE_JAVAC, {"--release", "17", "-cp", dir.File("codex/system"), "-d",
                                                    mod + "/codex", mod + "/codex/SampleHall.java"},
                                    {}, dir.File("javac.txt"));
    ASSERT_GT(javac, 0);
    ASSERT_EQ(testProgram_WaitOrKill(javac, 120000), 0) << testProgram_ReadFile(dir.File("javac.txt"));
    // A short limit, as a player may set it.
    ASSERT_TRUE(dir.Write("lirenne.ini", "[scripts]\nwatchdog=500\n"));
    const std::string exe = testProgram_BinDir() + "/corvane";
    pid_t pid = testProgram_Spawn(exe, {"-window", "-chron", "sample.ksc", "-auto", "-user", mod},
                                  {"XDG_CONFIG_HOME=" + dir.Path(), "XDG_RUNTIME_DIR=" + dir.Path(),
                                   std::string("LSAN_OPTIONS=suppressions=") + CORVANE_SOURCE_DIR +
                                       "/tests/support/lsan.supp",
                                   "ALSOFT_DRIVERS=null"},
                                  dir.File("err.txt"));
    ASSERT_GT(pid, 0);
    bool stopped = false;
    for (int i = 0; i < 1200 && !stopped; ++i) {
        stopped = testProgram_ReadFile(dir.File("err.txt")).find("it is stopped") != std::string::npos;
        if (!stopped) {
            if (testProgram_WaitExit(pid, 0) >= 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    const std::string err = testProgram_ReadFile(dir.File("err.txt"));
    EXPECT_NE(err.find("SampleHall(0): the script's beginscene has run for "), std::string::npos) << err;
    EXPECT_TRUE(stopped) << err;
    kill(pid, SIGTERM);
    EXPECT_EQ(testProgram_WaitOrKill(pid, 20000), 0) << testProgram_ReadFile(dir.File("err.txt"));
}
