// The real program on the sample data tree: the sample chronicle's script
// hears its first scene begin, prints its greeting to the program's output,
// and plays the opening cutscene to its end, where the player takes over.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/testProgram.h"
#include "support/testTempDir.h"

TEST(SampleChronicle, ItsScriptGreetsThePartyAndPlaysTheOpeningWhenTheFirstSceneBegins)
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
    pid_t pid = testProgram_Spawn("/bin/sh", {"-c", "exec \"$0\" -window -chron sample.ksc -auto -nocutscenes >\"$1\"", exe, out},
                                  {"XDG_CONFIG_HOME=" + dir.Path(), "XDG_RUNTIME_DIR=" + dir.Path(),
                                   std::string("LSAN_OPTIONS=suppressions=") + CORVANE_SOURCE_DIR +
                                       "/tests/support/lsan.supp",
                                   "ALSOFT_DRIVERS=null"},
                                  dir.File("err.txt"));
    ASSERT_GT(pid, 0);
    // The two shots and the line take 3.5 seconds of game time, the flight
    // through the hall two more.
    bool greeted = false, ended = false;
    for (int i = 0; i < 800 && !ended; ++i) {
        const std::string text = testProgram_ReadFile(out);
        greeted = text.find("Welcome to the hall.") != std::string::npos;
        ended = text.find("The hall is yours.") != std::string::npos;
        if (!ended) {
            if (testProgram_WaitExit(pid, 0) >= 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    kill(pid, SIGTERM);
    EXPECT_EQ(testProgram_WaitOrKill(pid, 20000), 0) << testProgram_ReadFile(dir.File("err.txt"));
    const std::string text = testProgram_ReadFile(out);
    EXPECT_TRUE(greeted) << text << testProgram_ReadFile(dir.File("err.txt"));
    // The line of the voice table is shown between the shots and the end.
    const size_t line = text.find("The hall has waited for you, wanderer.");
    EXPECT_NE(line, std::string::npos) << text;
    EXPECT_TRUE(ended) << text << testProgram_ReadFile(dir.File("err.txt"));
    if (line != std::string::npos && ended) {
        EXPECT_LT(line, text.find("The hall is yours."));
    }
}
