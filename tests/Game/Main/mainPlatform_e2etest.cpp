// The real program under a display, on the sample data tree: it opens its
// window, runs frames until it is told to close, saves its options and exits
// 0; a second copy started meanwhile exits 1 at once.
#include <gtest/gtest.h>

#include "support/testTempDir.h"

#include <chrono>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {

std::string BinDir()
{
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return ".";
    buf[n] = 0;
    std::string s = buf;
    return s.substr(0, s.rfind('/'));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

pid_t Spawn(const std::string& exe, const std::vector<std::string>& args, const std::vector<std::string>& env)
{
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(exe.c_str()));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    for (char** e = environ; *e; ++e) {
        bool replaced = false;
        for (const std::string& mine : env) {
            size_t eq = mine.find('=');
            if (strncmp(*e, mine.c_str(), eq + 1) == 0) replaced = true;
        }
        if (!replaced) envp.push_back(*e);
    }
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// Waits at most timeoutMs; -1 when the process is still running.
int WaitExit(pid_t pid, int timeoutMs)
{
    for (int waited = 0; waited <= timeoutMs; waited += 10) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// True once the process holds an flock (the single-instance lock), read from
// /proc/locks so that looking does not take the lock away from it.
bool HoldsFlock(pid_t pid)
{
    std::istringstream locks(ReadFile("/proc/locks"));
    std::string line;
    std::string want = " " + std::to_string(pid) + " ";
    while (std::getline(locks, line))
        if (line.find("FLOCK") != std::string::npos && line.find(want) != std::string::npos) return true;
    return false;
}

bool Maps(pid_t pid, const std::string& what)
{
    return ReadFile("/proc/" + std::to_string(pid) + "/maps").find(what) != std::string::npos;
}

}  // namespace

TEST(CorvaneProgram, RunsUntilClosedAndASecondCopyExitsAtOnce)
{
    if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
    // The sample data tree, copied so the options the run saves stay in the copy.
    TestTempDir dir;
    std::error_code ec;
    std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", dir.Path(),
                          std::filesystem::copy_options::recursive, ec);
    ASSERT_FALSE(ec) << ec.message();
    TestScopedCwd cwd(dir.Path());
    std::string exe = BinDir() + "/corvane";
    ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe;

    // The OpenGL driver when it is built, else the recording driver.
    std::vector<std::string> args = {"-window"};
    std::string driverLib = "libgfxcore.so";
    if (access((BinDir() + "/libgfxcore.so").c_str(), R_OK) != 0) {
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
        pid_t first = Spawn(exe, args, env);
        ASSERT_GT(first, 0);
        bool started = false;
        for (int i = 0; i < 3000 && !started; ++i) {
            started = HoldsFlock(first) && Maps(first, driverLib);
            if (!started) {
                if (WaitExit(first, 0) >= 0) break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        ASSERT_TRUE(started) << "the first copy did not start its renderer";

        pid_t second = Spawn(exe, args, env);
        ASSERT_GT(second, 0);
        EXPECT_EQ(WaitExit(second, 10000), 1);

        // Close it the way the desktop does: SDL turns the signal into a quit
        // request, which closes and destroys the window.
        std::this_thread::sleep_for(std::chrono::milliseconds(marginMs));
        EXPECT_EQ(WaitExit(first, 0), -1) << "the first copy ended by itself";
        kill(first, SIGTERM);
        int code = WaitExit(first, 20000);
        if (code == -1) {
            kill(first, SIGKILL);
            WaitExit(first, 5000);
        }
        EXPECT_EQ(code, 0);
        // Options are saved by the shutdown that follows an opened game.
        if (ReadFile(dir.File("lirenne.ini")).find("[gameOptions]") != std::string::npos) {
            opened = true;
            break;
        }
    }
    EXPECT_TRUE(opened) << "no frame ran: the game never opened";
}
