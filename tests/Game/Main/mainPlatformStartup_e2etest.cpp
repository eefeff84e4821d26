// The real program started as a new user would on set-ups that cannot run it,
// or can only in part: each start that cannot go on ends with code 1 and one
// line on the error stream that names the cause; a damaged options file and a
// missing data folder are said and do not stop the start.
#include <gtest/gtest.h>

#include "support/testProgram.h"
#include "support/testTempDir.h"

#include <chrono>
#include <cstdlib>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace {

// A display number with neither a server nor a lock of one.
int FreeDisplay(int from)
{
    for (int n = from; n < 250; ++n) {
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
        if (access(lock.c_str(), F_OK) != 0 && access(sock.c_str(), F_OK) != 0) return n;
    }
    return -1;
}

struct StartupFixture : testing::Test {
    TestTempDir dir;
    std::string data = dir.File("data");
    std::string exe = testProgram_BinDir() + "/corvane";

    void SetUp() override
    {
        if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        std::error_code ec;
        std::filesystem::copy(std::string(CORVANE_BINARY_DIR) + "/gamedata", data,
                              std::filesystem::copy_options::recursive, ec);
        ASSERT_FALSE(ec) << ec.message();
        ASSERT_EQ(access(exe.c_str(), X_OK), 0) << exe;
    }

    std::vector<std::string> Env(std::vector<std::string> more) const
    {
        std::vector<std::string> env = {
            "XDG_CONFIG_HOME=" + dir.Path(),
            "XDG_RUNTIME_DIR=" + dir.Path(),
            std::string("LSAN_OPTIONS=suppressions=") + CORVANE_SOURCE_DIR + "/tests/support/lsan.supp",
            "ALSOFT_DRIVERS=null",
        };
        // Later entries of the same name win.
        for (const std::string& m : more) {
            std::string name = m.substr(0, m.find('=') + 1);
            for (std::string& e : env)
                if (e.compare(0, name.size(), name) == 0) e = m;
            bool had = false;
            for (const std::string& e : env) had |= e == m;
            if (!had) env.push_back(m);
        }
        return env;
    }

    // The error stream's lines that come from the program itself.
    static std::vector<std::string> OwnLines(const std::string& text)
    {
        std::vector<std::string> lines;
        size_t at = 0;
        while (at < text.size()) {
            size_t end = text.find('\n', at);
            if (end == std::string::npos) end = text.size();
            std::string line = text.substr(at, end - at);
            if (line.rfind("corvane: ", 0) == 0) lines.push_back(line);
            at = end + 1;
        }
        return lines;
    }
};

}  // namespace

TEST_F(StartupFixture, EveryStartThatCannotGoOnSaysWhyInOneLineAndExitsWithOne)
{
    // A server without the OpenGL extension, as many containers and remote
    // displays are.
    pid_t xvfb = -1;
    int noGlx = FreeDisplay(200);
    if (noGlx > 0 && access("/usr/bin/Xvfb", X_OK) == 0) {
        xvfb = testProgram_Spawn("/usr/bin/Xvfb",
                                 {":" + std::to_string(noGlx), "-screen", "0", "800x600x24", "-nolisten", "tcp",
                                  "-extension", "GLX"},
                                 {}, dir.File("xvfb.err"));
        std::string sock = "/tmp/.X11-unix/X" + std::to_string(noGlx);
        for (int i = 0; i < 500 && access(sock.c_str(), F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        // The server on that number must be ours (its lock names our child):
        // another one started there meanwhile may well have the extension.
        std::string lock = testProgram_ReadFile("/tmp/.X" + std::to_string(noGlx) + "-lock");
        if (testProgram_WaitExit(xvfb, 0) != -1 || std::strtol(lock.c_str(), nullptr, 10) != xvfb) {
            testProgram_WaitOrKill(xvfb, 0);
            xvfb = -1;
        }
    }
    const int nobody = FreeDisplay(noGlx > 0 ? noGlx + 1 : 200);
    const std::string missingRuntime = dir.File("no-such-folder");
    const std::string uid = std::to_string(getuid());

    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> env;
        std::vector<std::string> lines;  // the program's own lines, each a prefix of the one printed
    };
    std::vector<Case> cases = {
        {"offscreen video driver", {"-window"}, {"SDL_VIDEODRIVER=offscreen"},
         {"corvane: no usable video device: the \"offscreen\" video driver shows nothing"}},
        {"no display at all", {"-window"}, {"SDL_VIDEODRIVER=", "DISPLAY=:" + std::to_string(nobody)},
         {"corvane: no usable video device: no display could be opened (DISPLAY \":" + std::to_string(nobody) +
          "\")"}},
        {"a screen size of 0", {"-window", "-size", "0", "480"}, {}, {"corvane: the screen size 0x480 is not usable"}},
        {"a driver that does not exist", {"-window", "-render", "nosuch.dll"}, {},
         {"corvane: the raster driver could not be loaded: "}},
        {"a runtime folder that does not exist",
         {"-window", "-size", "0", "0"},
         {"XDG_RUNTIME_DIR=" + missingRuntime},
         {"corvane: the lock file could not be made (" + missingRuntime + "/corvane-",
          "corvane: the screen size 0x0 is not usable"}},
    };
    if (xvfb > 0) {
        cases.push_back({"a display without GLX", {"-window"}, {"DISPLAY=:" + std::to_string(noGlx)},
                         {"corvane: the 640x480 window could not be made: "}});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestScopedCwd cwd(data);
        const std::string err = dir.File("run.err");
        pid_t pid = testProgram_Spawn(exe, c.args, Env(c.env), err);
        ASSERT_GT(pid, 0);
        int code = testProgram_WaitOrKill(pid, 20000);
        EXPECT_EQ(code, 1);
        const std::string text = testProgram_ReadFile(err);
        std::vector<std::string> lines = OwnLines(text);
        ASSERT_EQ(lines.size(), c.lines.size()) << text;
        for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(c.lines[i], 0), 0u) << lines[i];
        // The runtime folder that cannot be used is left for /tmp, named per user.
        if (c.lines.size() == 2) {
            EXPECT_NE(lines[0].find("using /tmp/corvane-" + uid + "-"), std::string::npos) << lines[0];
        }
    }
    if (xvfb > 0) {
        kill(xvfb, SIGTERM);
        testProgram_WaitExit(xvfb, 5000);
    }
}

TEST_F(StartupFixture, ADamagedOptionsFileAndAMissingDataFolderDoNotStopTheStart)
{
    if (access((testProgram_BinDir() + "/libgfxcore.so").c_str(), R_OK) != 0) GTEST_SKIP() << "needs the OpenGL driver";
    std::error_code ec;
    std::filesystem::remove_all(data + "/Materials", ec);
    const std::string ini = data + "/lirenne.ini";
    ASSERT_TRUE(dir.Write("data/lirenne.ini", "[render]\nscreenWidth=0\nscreenHeight=0\ndriver=missing.dll\n"));
    TestScopedCwd cwd(data);
    const std::string err = dir.File("run.err");
    pid_t pid = testProgram_Spawn(exe, {"-window"}, Env({}), err);
    ASSERT_GT(pid, 0);
    bool started = false;
    for (int i = 0; i < 3000 && !started; ++i) {
        started = testProgram_HoldsFlock(pid) && testProgram_Maps(pid, "libgfxcore.so");
        if (!started) {
            if (testProgram_WaitExit(pid, 0) >= 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    ASSERT_TRUE(started) << testProgram_ReadFile(err);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_EQ(testProgram_WaitExit(pid, 0), -1) << "the program ended by itself\n" << testProgram_ReadFile(err);
    kill(pid, SIGTERM);
    int code = testProgram_WaitOrKill(pid, 20000);
    EXPECT_EQ(code, 0);

    const std::string text = testProgram_ReadFile(err);
    EXPECT_NE(text.find("(driver \"missing.dll\" of lirenne.ini); trying \"gfxcore.dll\""), std::string::npos) << text;
    EXPECT_NE(text.find("corvane: missing or unreadable data file \"fade.kam\" (Materials)"), std::string::npos) << text;
    EXPECT_EQ(text.find("assertion failed"), std::string::npos) << text;
    // What is saved is what the run used: the next start finds a sound file.
    const std::string saved = testProgram_ReadFile(ini);
    EXPECT_NE(saved.find("screenWidth=640"), std::string::npos) << saved;
    EXPECT_NE(saved.find("driver=gfxcore.dll"), std::string::npos) << saved;
}
