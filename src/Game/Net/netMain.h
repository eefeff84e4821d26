#pragma once
// The transport of the network session: hosting, finding and joining a
// session at an address, and the per-frame hook. NetGame::Host and
// NetGame::Join live here, beside the transport they set up.

#include <cstdint>

class PlatNetSession;

constexpr uint16_t NETMAIN_PORT = 27960;
constexpr uint32_t NETMAIN_MAXSESSIONS = 32;
// The host and up to eight more players.
constexpr uint32_t NETMAIN_MAXPLAYERS = 9;

// A session found at the joined address.
struct NetMainSession {
    char name[128] = {};
    uint8_t instance[16] = {};
};

extern uint32_t netMain_bStartup;
// The transport of the current (or last) session; made anew by each Host
// and Join, null before the first.
extern PlatNetSession* netMain_pDirectPlay;
extern NetMainSession netMain_aSessions[NETMAIN_MAXSESSIONS];
extern uint32_t netMain_numSessions;

// The application's identifier: only its sessions are found and joined.
extern const uint8_t netMain_aApplicationGuid[16];

// 0 when bFlag is 0, else started; Host and Join start it themselves.
int netMain_Startup(int bFlag);
// Lists the sessions at the address of the current connection; 1 when the
// transport could ask.
int netMain_EnumSessions();
// Runs the session once while the local player's slot is connected; 1.
int netMain_Update();
// Closes the transport's session (the object stays for the next one).
void netMain_CloseSession();
// Releases the transport and forgets every session found.
void netMain_Shutdown();
