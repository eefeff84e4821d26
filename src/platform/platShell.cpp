#include "platform/platShell.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace {
bool g_bLaunch = true;
std::string g_last;
std::vector<pid_t> g_started;  // browsers' launchers not yet reaped
}  // namespace

int platShell_OpenUrl(const char* pUrl)
{
    if (!pUrl || (std::strncmp(pUrl, "http://", 7) != 0 && std::strncmp(pUrl, "https://", 8) != 0)) return 0;
    // One argument: no character of the address can add another.
    for (const char* p = pUrl; *p; ++p)
        if (static_cast<unsigned char>(*p) <= 0x20) return 0;
    g_last = pUrl;
    if (!g_bLaunch) return 1;
    for (size_t i = 0; i < g_started.size();) {
        if (waitpid(g_started[i], nullptr, WNOHANG) != 0) g_started.erase(g_started.begin() + static_cast<long>(i));
        else ++i;
    }
    pid_t pid = 0;
    char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(pUrl), nullptr};
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return 0;
    // xdg-open hands the page to the browser and ends; it is not waited for
    // here, and is reaped by a later call.
    g_started.push_back(pid);
    return 1;
}

void platShell_SetLaunch(bool bOn)
{
    g_bLaunch = bOn;
}

const std::string& platShell_LastUrl()
{
    return g_last;
}
