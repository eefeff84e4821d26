/*
 * Runs a prosody child process and hands it out through g_server. The first xmppTestServer_Get has
 * the script prepare a folder, reads the chosen ports from it and calls Start, which forks and
 * waits until both ports accept connections. The methods share pid: above 0 there is a child to
 * signal and reap, at 0 there is none, so a repeated Start or Stop does nothing.
 */
#include "support/xmppTestServer.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <netinet/in.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

std::unique_ptr<XmppTestServer> g_server;

bool Listening(uint16_t port)
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(0x7F000001u);
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(fd);
    return ok;
}

// Gives 0 when the file is missing or holds no number, which xmppTestServer_Get takes as a failed
// attempt.
uint16_t ReadPort(const std::string& path)
{
    std::ifstream in(path);
    unsigned port = 0;
    in >> port;
    return static_cast<uint16_t>(port);
}

// Exit handlers run in reverse order of registration, so this one still finds g_server alive. The
// error code keeps a failed removal from throwing.
void StopAtExit()
{
    if (!g_server) return;
    g_server->Stop();
    std::error_code ec;
    std::filesystem::remove_all(g_server->folder, ec);
}

}  // namespace

PlatOnlineSettings XmppTestServer::Settings() const
{
    PlatOnlineSettings s;
    s.host = "127.0.0.1";
    s.port = c2sPort;
    s.domain = "localhost";
    s.conference = "conference.localhost";
    s.webBase = "http://127.0.0.1:" + std::to_string(httpPort) + "/files/";
    return s;
}

bool XmppTestServer::IsRunning() const
{
    return pid > 0 && Listening(c2sPort);
}

bool XmppTestServer::Register(const char* pUser, const char* pPassword) const
{
    const std::string cmd = "prosodyctl --config '" + folder + "/prosody.cfg.lua' register '" + pUser +
                            "' localhost '" + pPassword + "' >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

void XmppTestServer::Stop()
{
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    int status = 0;
    // 50 polls 50 ms apart give the server about 2.5 seconds to end by itself before it is killed;
    // waitpid also reaps it.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    pid = 0;
}

bool XmppTestServer::Start()
{
    if (pid > 0) return true;
    const std::string config = folder + "/prosody.cfg.lua";
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        // The server ends with the test process, however that ends.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        execlp("prosody", "prosody", "--config", config.c_str(), static_cast<char*>(nullptr));
        // Reached only when prosody could not be run. _exit skips the exit handlers copied from
        // the test process; after a restart these include StopAtExit, which would delete the
        // folder.
        _exit(127);
    }
    pid = child;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
        if (Listening(c2sPort) && Listening(httpPort)) return true;
        int status = 0;
        // A child that has already ended stops the wait at once instead of after 10 seconds.
        if (waitpid(pid, &status, WNOHANG) == pid) {
            pid = 0;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Stop();
    return false;
}

XmppTestServer* xmppTestServer_Get()
{
    // A server that a test stopped is started again here; if that fails, g_server stays, so the
    // next call tries once more.
    if (g_server) return g_server->pid > 0 || g_server->Start() ? g_server.get() : nullptr;
    // The script takes free ports; another process may take one first, so a
    // server that does not come up is tried again on others.
    for (int attempt = 0; attempt < 3; ++attempt) {
        auto s = std::make_unique<XmppTestServer>();
        s->folder = std::string(CORVANE_BINARY_DIR) + "/xmpp-test/" + std::to_string(getpid());
        const std::string cmd = std::string(CORVANE_SOURCE_DIR) + "/scripts/xmpp-server.sh config '" + s->folder +
                                "' >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) continue;
        s->c2sPort = ReadPort(s->folder + "/c2s_port");
        s->httpPort = ReadPort(s->folder + "/http_port");
        if (!s->c2sPort || !s->httpPort) continue;
        g_server = std::move(s);
        if (g_server->Start()) {
            static bool bAtExit = false;
            if (!bAtExit) std::atexit(StopAtExit);
            bAtExit = true;
            return g_server.get();
        }
        // A failed Start leaves no child behind, so the object can be dropped.
        g_server.reset();
    }
    return nullptr;
}
