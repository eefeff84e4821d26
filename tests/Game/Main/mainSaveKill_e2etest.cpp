// The real program killed while it saves: started on the sample chronicle
// with "-auto", it saves into slot 0 at its first scene start; it is killed
// with SIGKILL at a random moment of that save, a hundred times over, and
// after each kill the slot must restore whole in the game running here.
//
// Four copies of the data tree take turns, so four programs start at once,
// each on a display of its own (a program runs its frames only while its
// window is the active one); the moment a save begins is seen through inotify (its folder "SP0.new"
// appears), and the kill falls anywhere from then to a little past the time a
// whole save took.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgParty.h"
#include "Render/renderOptions.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "base/stdPlatform.h"
#include "platform/platTime.h"
#include "platform/platWindow.h"
#include "support/sampleData.h"
#include "support/testProgram.h"
#include "support/testSandbox.h"
#include "support/testTempDir.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int LANES = 4;
constexpr int ROUNDS = 25;  // per lane: a hundred kills
constexpr int SAVE_WAIT_MS = 90000;

// One copy of the tree a program runs in, with its own options and lock.
struct Lane {
    std::string dir;
    std::string saves;
    std::string display;
    pid_t xvfb = -1;
};

// A private X server on the first free display from 300 on: ":n", or empty.
std::string StartXvfb(pid_t* pPid)
{
    for (int n = 300; n < 400; ++n) {
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (std::filesystem::exists(lock)) continue;
        const std::string display = ":" + std::to_string(n);
        const pid_t pid =
            testProgram_Spawn("/usr/bin/Xvfb", {display, "-screen", "0", "800x600x24", "-nolisten", "tcp"}, {},
                              "/dev/null");
        if (pid <= 0) return "";
        const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
        for (int i = 0; i < 100; ++i) {
            if (std::filesystem::exists(socket)) {
                *pPid = pid;
                return display;
            }
            if (testProgram_WaitExit(pid, 0) >= 0) break;  // the display was taken meanwhile
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGTERM);
        testProgram_WaitOrKill(pid, 5000);
    }
    return "";
}

// What one run of the program saw: when its save began and ended (ms from
// the start of the save), and whether it was killed or the wait ran out.
struct ProgramRun {
    bool bBegan = false;
    bool bEnded = false;
    int64_t saveMs = 0;
    int status = -1;
};

// Starts the program in the lane and, once its save begins, kills it after
// killAfterMs (or, with killAfterMs < 0, lets the save end first).
ProgramRun RunAndKill(const Lane& lane, int64_t killAfterMs)
{
    ProgramRun run;
    const int fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, lane.saves.c_str(), IN_CREATE | IN_MOVED_TO) < 0) {
        if (fd >= 0) close(fd);
        return run;
    }
    const std::string exe = testProgram_BinDir() + "/corvane";
    // The shell only sets the folder and sends the output to a file.
    const pid_t pid = testProgram_Spawn(
        "/bin/sh", {"-c", "cd \"$1\" && exec \"$0\" -window -chron sample.ksc -auto -nocutscenes -nosound >out.txt",
                    exe, lane.dir},
        {"DISPLAY=" + lane.display, "XDG_CONFIG_HOME=" + lane.dir + "/cfg", "XDG_RUNTIME_DIR=" + lane.dir + "/run", "ALSOFT_DRIVERS=null",
         "ASAN_OPTIONS=detect_leaks=0"},
        lane.dir + "/err.txt");
    if (pid <= 0) {
        close(fd);
        return run;
    }
    const auto start = Clock::now();
    Clock::time_point began{};
    auto elapsedMs = [](Clock::time_point from) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - from).count();
    };
    while (elapsedMs(start) < SAVE_WAIT_MS) {
        if (run.bBegan && killAfterMs >= 0 && elapsedMs(began) >= killAfterMs) break;
        pollfd p{fd, POLLIN, 0};
        poll(&p, 1, 1);
        alignas(inotify_event) char buf[4096];
        const ssize_t n = read(fd, buf, sizeof buf);
        for (ssize_t at = 0; n > 0 && at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            const char* name = e->len ? e->name : "";
            if (!run.bBegan && std::strcmp(name, "SP0.new") == 0 && (e->mask & IN_CREATE)) {
                run.bBegan = true;
                began = Clock::now();
            } else if (run.bBegan && std::strcmp(name, "SP0") == 0 && (e->mask & IN_MOVED_TO)) {
                run.bEnded = true;
                run.saveMs = elapsedMs(began);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
        if (run.bEnded && killAfterMs < 0) break;
        if (testProgram_WaitExit(pid, 0) >= 0) {
            close(fd);
            return run;  // it ended on its own: a fault the caller reports
        }
    }
    kill(pid, SIGKILL);
    run.status = testProgram_WaitOrKill(pid, 20000);
    close(fd);
    return run;
}

class KilledSaves : public testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        const std::string copyError = sampleData_CopyTree(dir.Path());
        ASSERT_TRUE(copyError.empty()) << copyError;
        for (int i = 0; i < LANES; ++i) {
            Lane l;
            l.dir = dir.File("lane" + std::to_string(i));
            l.saves = l.dir + "/SaveGames";
            ASSERT_TRUE(sampleData_CopyTree(l.dir).empty());
            std::filesystem::create_directories(l.saves);
            std::filesystem::create_directories(l.dir + "/cfg");
            std::filesystem::create_directories(l.dir + "/run");
            chmod((l.dir + "/run").c_str(), 0700);
            l.display = StartXvfb(&l.xvfb);
            lanes.push_back(l);
            ASSERT_FALSE(l.display.empty()) << "no display for lane " << i;
        }
        // The game that checks each slot runs here, as the run command starts it.
        cwd = std::make_unique<TestScopedCwd>(dir.Path());
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        stdDebug_nAssertions = 0;
        ASSERT_TRUE(platWindow_RegisterClass(MAINPLATFORM_CLASS_NAME, mainPlatform_WindowProc));
        mainPlatform_ResetStartup();
        mainPlatform_ParseCommandLine("-chron sample.ksc -auto -window -nocutscenes -nosound");
        mainPlatform_SetDefaultChronicle();
        renderOptions.screenWidth = renderOptions.savedScreenWidth = 320;
        renderOptions.screenHeight = renderOptions.savedScreenHeight = 240;
        mainPlatform_hWnd = platWindow_Create(MAINPLATFORM_CLASS_NAME, 0, 0, 320, 240);
        ASSERT_NE(mainPlatform_hWnd, nullptr);
        stdPlatform_SetMainWindow(mainPlatform_hWnd);
        mainSequence = MainSequence{};
        mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
        ASSERT_EQ(mainSequence.Startup(), 1);
        bStarted = true;
        for (int i = 0; i < 200 && !mainSequence.bSceneActive; ++i) mainSequence.Frame(0);
        ASSERT_EQ(mainSequence.bSceneActive, 1u);
    }
    void TearDown() override
    {
        for (Lane& l : lanes)
            if (l.xvfb > 0) {
                kill(l.xvfb, SIGTERM);
                testProgram_WaitOrKill(l.xvfb, 5000);
            }
        if (!bStarted) return;
        mainSequence.Shutdown();
        platWindow_Shutdown();
        mainPlatform_hWnd = nullptr;
        mainPlatform_bChronicleArg = 0;
        StdIni::SetFilePath(testSandbox_IniPath());
        platTime_SetSource(nullptr);
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }

    TestTempDir dir;
    std::vector<Lane> lanes;
    std::unique_ptr<TestScopedCwd> cwd;
    bool bStarted = false;
};

TEST_F(KilledSaves, TheProgramKilledWhileItAutosavesLeavesTheOldSaveOrTheNewOneWhole)
{
    // First each program saves whole: the slot every kill starts from, and
    // how long a save takes here.
    std::array<ProgramRun, LANES> first;
    {
        std::vector<std::thread> runs;
        for (int i = 0; i < LANES; ++i) runs.emplace_back([&, i] { first[i] = RunAndKill(lanes[i], -1); });
        for (std::thread& t : runs) t.join();
    }
    int64_t longest = 1;
    for (int i = 0; i < LANES; ++i) {
        ASSERT_TRUE(first[i].bEnded) << "lane " << i << " never saved (status " << first[i].status
                                     << "): " << testProgram_ReadFile(lanes[i].dir + "/err.txt")
                                     << testProgram_ReadFile(lanes[i].dir + "/out.txt");
        longest = std::max(longest, first[i].saveMs);
    }

    uint32_t seed = 20261219;
    int midSave = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        std::array<ProgramRun, LANES> runs{};
        std::array<int64_t, LANES> after{};
        for (int i = 0; i < LANES; ++i) {
            seed = seed * 1103515245u + 12345u;
            after[i] = static_cast<int64_t>((seed >> 8) % static_cast<uint32_t>(longest * 3 / 2 + 2));
        }
        std::vector<std::thread> threads;
        for (int i = 0; i < LANES; ++i) threads.emplace_back([&, i] { runs[i] = RunAndKill(lanes[i], after[i]); });
        for (std::thread& t : threads) t.join();
        for (int i = 0; i < LANES; ++i) {
            ASSERT_TRUE(runs[i].bBegan) << "round " << round << " lane " << i << ": no save began: "
                                        << testProgram_ReadFile(lanes[i].dir + "/err.txt");
            ASSERT_EQ(runs[i].status, 128 + SIGKILL) << "round " << round << " lane " << i;
            midSave += runs[i].bEnded ? 0 : 1;
            // The slot restores whole, and the game it holds stands in the
            // first room with the party under control.
            const std::string slot = "lane" + std::to_string(i) + "/SaveGames/SP0";
            ASSERT_EQ(mainSequence.RestoreFrom(slot.c_str(), 1), 1)
                << "round " << round << " lane " << i << " killed " << after[i] << " ms into the save: "
                << mainSave_lastError;
            ASSERT_EQ(gameChronicle.curLocation, 0u);
            ASSERT_NE(rpgParty.pCurrent, nullptr);
        }
    }
    // How many kills fell before the save's end, for the log: the dice decide.
    std::printf("%d of %d kills fell inside a save\n", midSave, LANES * ROUNDS);
}

}  // namespace
