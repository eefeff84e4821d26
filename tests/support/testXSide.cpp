#include "support/testXSide.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

// A port the system gave and took back at once: free at this moment.
int testX_FreePort(int type)
{
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(fd);
    return port;
}

// Pixels that differ between two screens, the cursor's corner left out.
int testX_Differences(const TestXScreen& a, const TestXScreen& b, const TestXMouse& mouse)
{
    if (a.w != b.w || a.h != b.h || a.rgb.size() != b.rgb.size()) return a.w * a.h;
    int n = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            if (x >= mouse.X() - 4 && x < mouse.X() + 40 && y >= mouse.Y() - 4 && y < mouse.Y() + 40) continue;
            const unsigned char *p = a.At(x, y), *q = b.At(x, y);
            if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 48) ++n;
        }
    return n;
}

// The topmost row of light (text) pixels in a box, -1 when none.
int testX_FirstTextRow(const TestXScreen& s, int left, int top, int right, int bottom)
{
    for (int y = top; y < bottom && y < s.h; ++y) {
        int n = 0;
        for (int x = left; x < right && x < s.w; ++x) {
            const unsigned char* p = s.At(x, y);
            if (p[0] > 170 && p[1] > 170 && p[2] > 150) ++n;
        }
        if (n >= 3) return y;
    }
    return -1;
}

bool testX_WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}
