#include "Game/Net/netMain.h"

#include <arpa/inet.h>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Game/AI/aiMain.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netPlayer.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "platform/platNet.h"

uint32_t netMain_bStartup = 0;
PlatNetSession* netMain_pDirectPlay = nullptr;
NetMainSession netMain_aSessions[NETMAIN_MAXSESSIONS];
uint32_t netMain_numSessions = 0;

const uint8_t netMain_aApplicationGuid[16] = {0x20, 0xF5, 0xF9, 0x77, 0x93, 0xC5, 0xD2, 0x11,
                                              0xAB, 0x13, 0x00, 0x10, 0x4B, 0x63, 0x3E, 0x1D};

namespace {
std::unique_ptr<PlatNetSession> netMain_pSession;
// The address of the current connection (host order), 0 when hosting.
uint32_t netMain_connectAddress = 0;

PlatNetGuid ApplicationGuid()
{
    PlatNetGuid g;
    std::memcpy(g.bytes, netMain_aApplicationGuid, 16);
    return g;
}

// Each session starts on a fresh transport.
PlatNetSession* NewTransport()
{
    netMain_pSession = std::make_unique<PlatNetSession>();
    netMain_pDirectPlay = netMain_pSession.get();
    return netMain_pDirectPlay;
}

void CopyText(char* out, size_t outSize, const char* in)
{
    std::snprintf(out, outSize, "%s", in ? in : "");
}

// The local record takes the transport's id and the character this machine
// plays. A host without a character (nobody chose one yet) still holds its
// session: the record is joined all the same.
void AttachLocal(uint32_t id, uint32_t role)
{
    NetPlayer& p = netGame.Local();
    if (!p.Attach(id, netPlayer_pLocalPlayer, 0)) {
        p.id = id;
        p.state = NETPLAYER_STATE_JOINED;
    }
    p.role = role;
}

int EnumInto(PlatNetSession* dp)
{
    netMain_numSessions = 0;
    std::vector<PlatNetSessionDesc> found;
    if (dp->EnumSessions(netMain_connectAddress, ApplicationGuid(), &found, NETMAIN_MAXSESSIONS) != PLATNET_OK) return 0;
    for (const PlatNetSessionDesc& d : found) {
        if (netMain_numSessions >= NETMAIN_MAXSESSIONS) break;  // further sessions are ignored
        NetMainSession& s = netMain_aSessions[netMain_numSessions++];
        CopyText(s.name, sizeof s.name, d.name);
        std::memcpy(s.instance, d.instance.bytes, 16);
    }
    return 1;
}
}  // namespace

// The transport's settings from the options file's "Network" section;
// what it does not name keeps its value.
static void ReadSettings()
{
    StdIni ini("Network");
    PlatNetSettings s = platNet_GetSettings();
    const int32_t port = ini.GetInt("Port", s.port);
    if (port >= 0 && port <= 65535) s.port = static_cast<uint16_t>(port);
    char text[64];
    ini.GetString("BindAddress", text, sizeof text, "");
    in_addr a{};
    if (text[0] && inet_pton(AF_INET, text, &a) == 1) s.bindAddress = ntohl(a.s_addr);
    const int32_t join = ini.GetInt("JoinTimeout", static_cast<int32_t>(s.enumTimeoutMs));
    const int32_t keep = ini.GetInt("KeepAlive", static_cast<int32_t>(s.keepAliveMs));
    const int32_t drop = ini.GetInt("DropTimeout", static_cast<int32_t>(s.dropTimeoutMs));
    if (join > 0) s.enumTimeoutMs = static_cast<uint32_t>(join);
    if (keep > 0) s.keepAliveMs = static_cast<uint32_t>(keep);
    if (drop > 0) s.dropTimeoutMs = static_cast<uint32_t>(drop);
    const int32_t handshake = ini.GetInt("HandshakeTimeout", static_cast<int32_t>(s.handshakeTimeoutMs));
    const int32_t admit = ini.GetInt("AdmitTimeout", static_cast<int32_t>(s.admitTimeoutMs));
    const int32_t perAddress = ini.GetInt("StreamsPerAddress", static_cast<int32_t>(s.maxStreamsPerAddress));
    const int32_t packets = ini.GetInt("PacketsPerFrame", static_cast<int32_t>(s.gate.packetsPerFrame));
    const int32_t bytes = ini.GetInt("BytesPerFrame", static_cast<int32_t>(s.gate.bytesPerFrame));
    if (handshake > 0) s.handshakeTimeoutMs = static_cast<uint32_t>(handshake);
    if (admit > 0) s.admitTimeoutMs = static_cast<uint32_t>(admit);
    if (perAddress > 0) s.maxStreamsPerAddress = static_cast<uint32_t>(perAddress);
    if (packets > 0) s.gate.packetsPerFrame = static_cast<uint32_t>(packets);
    if (bytes > 0) s.gate.bytesPerFrame = static_cast<uint32_t>(bytes);
    platNet_SetSettings(s);
}

int netMain_Startup(int bFlag)
{
    if (!bFlag) return 0;
    ReadSettings();
    netMain_bStartup = 1;
    return 1;
}

int netMain_EnumSessions()
{
    if (!netMain_pDirectPlay || !netMain_connectAddress) return 0;
    return EnumInto(netMain_pDirectPlay);
}

int netMain_Update()
{
    // No transport call happens outside a session.
    if (netGame.Local().IsConnected()) netGame.Update();
    // A hosting machine keeps advertising its game while it runs.
    netLobby.UpdateAdvert();
    return 1;
}

void netMain_CloseSession()
{
    if (netMain_pDirectPlay) netMain_pDirectPlay->Close();
}

void netMain_Shutdown()
{
    // The session object starts the next run as it started this one: no
    // character file chosen, nothing counted.
    netGame.Close();
    netGame = NetGame{};
    netMain_pSession.reset();
    netMain_pDirectPlay = nullptr;
    for (NetMainSession& s : netMain_aSessions) s = NetMainSession{};
    netMain_numSessions = 0;
    netMain_connectAddress = 0;
    netMessage_Reset();
    netMain_bStartup = 0;
}

// The host player's name and the flags are not the transport's to use: the
// host's player has no name of its own there, and the session's options are
// set by the game-creation screen.
int NetGame::Host(const char* pSessionName, const char*, const char* pPassword, uint32_t)
{
    if (!netMain_bStartup) netMain_Startup(1);
    // Nothing queued before a session begins is of that session.
    netMessage_ClearPackets();
    PlatNetSession* dp = NewTransport();
    if (!dp) return -2;
    netMain_connectAddress = 0;
    if (!platNet_IsAllowedAddress(platNet_GetSettings().bindAddress)) return -1;

    PlatNetSessionDesc desc;
    desc.application = ApplicationGuid();
    desc.maxPlayers = NETMAIN_MAXPLAYERS;
    CopyText(desc.name, sizeof desc.name, pSessionName);
    CopyText(desc.password, sizeof desc.password, pPassword);
    const PlatNetResult opened = dp->Host(desc);
    if (opened == PLATNET_REFUSED) return -1;
    if (opened != PLATNET_OK) return 0;
    PlatNetSessionDesc got;
    uint32_t id = 0;
    if (dp->GetSessionDesc(&got) != PLATNET_OK || dp->CreatePlayer(true, &id) != PLATNET_OK) {
        dp->Close();
        return 0;
    }
    std::memcpy(sessionGuid, got.instance.bytes, 16);
    SetSession(pSessionName, pPassword);
    bStorytellerMode = 1;

    AttachLocal(id, NETPLAYER_ROLE_SERVER);
    // A new session's world thinks: a storyteller's switch of an earlier one is gone.
    aiMain_STEnable();
    if (GameActor* a = Local().pActor) {
        // Everything the host's character carries gets a number of the host's.
        Local().ReassignGUIDs();
        a->SetTeam(0, 0);
        a->SetOriginalTeam(0, 0);
    }
    hostId = id;
    sessionState = NETGAME_SESSION_FORMING;
    return 1;
}

// The session GUID an advert named is not needed: an address hosts one
// session, on the one port, and the first session found there is joined.
int NetGame::Join(const char* pPlayerName, uint32_t address, const uint8_t*, const char* pName, const char* pPassword)
{
    if (!netMain_bStartup) netMain_Startup(1);
    STD_ASSERT(netMain_bStartup);
    netMessage_ClearPackets();
    GameActor* pLocal = netPlayer_pLocalPlayer;
    STD_ASSERT(netPlayer_pLocalPlayer);
    if (pLocal && gameActor_IsDead(pLocal)) pLocal->Revive(1.0f, 1.0f, 0, 0);

    PlatNetSession* dp = NewTransport();
    if (!dp) return -2;
    const uint32_t hostOrder = ntohl(address);
    if (hostOrder == 0 || !platNet_IsAllowedAddress(hostOrder)) return -1;
    netMain_connectAddress = hostOrder;

    if (!EnumInto(dp) || netMain_numSessions == 0) return -2;
    PlatNetSessionDesc desc;
    desc.application = ApplicationGuid();
    std::memcpy(desc.instance.bytes, netMain_aSessions[0].instance, 16);
    CopyText(desc.password, sizeof desc.password, pPassword);
    const PlatNetResult joined = dp->Join(hostOrder, desc);
    if (joined == PLATNET_INVALIDPASSWORD) return -4;
    if (joined == PLATNET_NONEWPLAYERS) return -5;
    if (joined != PLATNET_OK) return -2;
    uint32_t id = 0;
    if (dp->CreatePlayer(false, &id) != PLATNET_OK) {
        dp->Close();
        return -3;
    }
    AttachLocal(id, NETPLAYER_ROLE_CLIENT);
    CopyText(Local().name, sizeof Local().name, pName ? pName : pPlayerName);
    hostId = PLATNET_SERVERID;
    sessionState = NETGAME_SESSION_FORMING;
    SendJoinRequest(pPlayerName);
    return 0;
}
