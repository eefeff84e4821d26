#include "support/testXDisplay.h"

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "support/testProgram.h"

namespace {

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// The process an X server's lock file names (the server writes its own), or
// -1 for none.
pid_t LockOwner(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return -1;
    long pid = -1;
    if (std::fscanf(f, "%ld", &pid) != 1) pid = -1;
    std::fclose(f);
    return static_cast<pid_t>(pid);
}

}  // namespace

bool testX_OnPath(const char* tool)
{
    const char* path = getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t at = 0;
    while (at <= p.size()) {
        size_t end = p.find(':', at);
        if (end == std::string::npos) end = p.size();
        if (Exists(p.substr(at, end - at) + "/" + tool)) return true;
        at = end + 1;
    }
    return false;
}

bool TestXDisplay::Start(int first, int last, int w, int h)
{
    for (int n = first; n <= last; ++n) {
        const std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
        if (Exists("/tmp/.X" + std::to_string(n) + "-lock") || Exists(sock)) continue;
        const std::string screen = std::to_string(w) + "x" + std::to_string(h) + "x24";
        pid_ = testProgram_Spawn("/bin/sh", {"-c", "exec Xvfb \"$0\" -screen 0 \"$1\" -nolisten tcp >/dev/null 2>&1",
                                             ":" + std::to_string(n), screen},
                                 {});
        if (pid_ <= 0) return false;
        // Two tests that found the number free at once both start a server
        // on it, and the socket the loser sees is the winner's: the number
        // is ours only once the server's lock file names our server.
        const std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        bool ours = false;
        for (int i = 0; i < 100 && !ours; ++i) {
            if (testProgram_WaitExit(pid_, 0) >= 0) break;
            // A lock file is written whole before it is put in place: one
            // that names another server means the number is taken.
            const pid_t owner = LockOwner(lock);
            if (owner > 0 && owner != pid_) break;
            ours = owner == pid_ && Exists(sock);
            if (!ours) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (ours && testProgram_WaitExit(pid_, 0) < 0) {
            name = ":" + std::to_string(n);
            return true;
        }
        // Another server took the number first.
        testProgram_WaitOrKill(pid_, 0);
        pid_ = -1;
    }
    return false;
}

TestXDisplay::~TestXDisplay()
{
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        testProgram_WaitOrKill(pid_, 5000);
    }
}

int testX_Run(const std::string& display, const std::string& tool, const std::vector<std::string>& args)
{
    std::vector<std::string> a = {tool};
    a.insert(a.end(), args.begin(), args.end());
    pid_t p = testProgram_Spawn("/usr/bin/env", a, {"DISPLAY=" + display});
    if (p <= 0) return -1;
    return testProgram_WaitOrKill(p, 10000);
}

bool testX_Grab(const std::string& display, const std::string& path, TestXScreen* s)
{
    if (testX_Run(display, "import", {"-window", "root", "-depth", "8", "ppm:" + path}) != 0) return false;
    const std::string data = testProgram_ReadFile(path);
    int w = 0, h = 0, max = 0, used = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &w, &h, &max, &used) != 3 || max != 255 || w <= 0 || h <= 0)
        return false;
    const size_t start = static_cast<size_t>(used) + 1;
    if (data.size() < start + static_cast<size_t>(w) * h * 3) return false;
    s->w = w;
    s->h = h;
    s->rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(start), data.end());
    return true;
}

void TestXMouse::MoveTo(int x, int y)
{
    // Where the pointer goes, not how far: in a window the game's cursor is
    // the pointer, so it lands where it is put.
    testX_Run(display_, "xdotool", {"mousemove", std::to_string(x), std::to_string(y)});
    x_ = x;
    y_ = y;
}

void TestXMouse::ClickAt(int x, int y)
{
    MoveTo(x, y);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a frame or two sees the cursor there
    testX_Run(display_, "xdotool", {"click", "1"});
}
