// The real program on the sample data tree: the sample chronicle's script
// hears its first scene begin and prints its greeting to the program's output.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/testProgram.h"
#include "support/testTempDir.h"

TEST(SampleChronicle, ItsScriptGreetsThePartyWhenTheFirstSceneBegins)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    TestTempDir dir;
    std::error_code ec;
    std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", dir.Path(),
                          std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    TestScopedCwd cwd(dir.Path());
    const std::string exe = testProgram_BinDir() + "/corvane";
    const std::string out = dir.File("out.txt");
    // The shell only sends the program's output to a file.
    pid_t pid = testProgram_Spawn("/bin/sh", {"-c", "exec \"$0\" -window -chron sample.ksc >\"$1\"", exe, out},
                                  {"XDG_CONFIG_HOME=" + dir.Path(), "XDG_RUNTIME_DIR=" + dir.Path(),
                                   std::string("LSAN_OPTIONS=suppressions=") + CORVANE_SOURCE_DIR +
                                       "/tests/support/lsan.supp",
                                   "ALSOFT_DRIVERS=null"},
                                  dir.File("err.txt"));
    ASSERT_GT(pid, 0);
    bool greeted = false;
    for (int i = 0; i < 600 && !greeted; ++i) {
        greeted = testProgram_ReadFile(out).find("Welcome to the hall.") != std::string::npos;
        if (!greeted) {
            if (testProgram_WaitExit(pid, 0) >= 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(testProgram_WaitOrKill(pid, 20000), 0) << testProgram_ReadFile(dir.File("err.txt"));
    EXPECT_TRUE(greeted) << testProgram_ReadFile(out) << testProgram_ReadFile(dir.File("err.txt"));
}
