#pragma once
// A prosody chat server on 127.0.0.1 for the online lobby's tests, made by
// scripts/xmpp-server.sh in a folder of its own under the build folder and
// run as this process's child, so it ends with the process even when a test
// dies. One server per process, started on first use and stopped at exit.
// Its accounts: alice and bob (password "secret"), and any the test adds.

#include <cstdint>
#include <string>

#include "platform/platOnline.h"

struct XmppTestServer {
    uint16_t c2sPort = 0;
    uint16_t httpPort = 0;
    std::string folder;  // its web files are in folder + "/www"
    int pid = 0;

    // The settings that reach it.
    PlatOnlineSettings Settings() const;
    bool IsRunning() const;
    // Adds an account.
    bool Register(const char* pUser, const char* pPassword) const;
    // Stops the server (later uses see it gone); Start brings it back on the
    // same ports.
    void Stop();
    bool Start();
};

// The process's server, started on first use; null when it could not start.
XmppTestServer* xmppTestServer_Get();
