#include "Game/Net/netGame.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameTeleport.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netMain.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiSubtitle.h"
#include "Gameutil/gameString.h"
#include "UI/uiCursor.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdPath.h"
#include "base/stdString.h"
#include "platform/platNet.h"
#include "platform/platTime.h"

NetGame netGame;
NetSession& netSession = netGame;

namespace {

// Wipes a secret so that nothing of it is left in memory.
void Wipe(char* p, size_t n)
{
    volatile char* v = p;
    for (size_t i = 0; i < n; ++i) v[i] = 0;
}

// The scripts hear that a slot's player left, and the teleporters it opened
// go: what the host does before a slot is dropped.
void AnnounceDeparture(NetPlayer& p)
{
    GameActor* a = p.pActor;
    codexMessage_SendDisconnected(a ? a->GetWorld() : nullptr, a);
    if (a && a->IsPlayer()) gameTeleport_RemovePlayerTeleports(static_cast<GamePlayer*>(a));
}

}  // namespace

int NetGame::SetPlayerFilename(const char* pName)
{
    if (!pName || !pName[0]) {
        playerFilename[0] = 0;
        return 1;
    }
    if (!stdPath_IsPlainName(pName, sizeof playerFilename)) return 0;
    stdString_Copy(playerFilename, sizeof playerFilename, pName);
    return 1;
}

void NetGame::SetSession(const char* pName, const char* pPassword)
{
    stdString_Copy(sessionName, sizeof sessionName, pName ? pName : "");
    Wipe(password, sizeof password);
    if (pPassword) stdString_Copy(password, sizeof password, pPassword);
}

int NetGame::Close()
{
    if (!Local().IsConnected()) return 0;
    uiCursor_Show();
    cuiSubtitle_SetDuration(0);
    // Whoever closes a session leaves it of its own accord, and says so
    // before its streams close: the host's clients end their game at its
    // word, and a client's host lets its slot go, neither taking it for a
    // lost connection. The clients see the session end in a last player
    // table.
    if (IsServer()) {
        SendPlayerLeft(localSlot, Local().id);
    } else if (IsClient() && localSlot != 0) {
        NetMessage& m = outMessage;
        m.Begin(NETMSG_PLAYER_LEFT);
        m.WriteU8(static_cast<uint8_t>(localSlot));
        SendToHost(m, 1);
    }
    sessionState = NETGAME_SESSION_NONE;
    SendPlayerTable(0);
    // That table must go before the streams close, and nothing else may
    // wait behind it: what was queued before is of a session that ends.
    if (netMain_pDirectPlay) netMain_pDirectPlay->CancelMessages();
    FlushPackets();
    const bool bHost = IsServer();
    Local().Drop();
    for (NetPlayer& p : aPlayers) {
        if (bHost && p.IsConnected()) AnnounceDeparture(p);
        p.Drop();
    }
    netMain_CloseSession();
    STD_ASSERT(!aPlayers[0].IsConnected());
    // The (now free) local record is slot 0 again.
    localSlot = 0;
    if (GameActor* st = GetStoryteller()) {
        // Control must not be left on a thing that is gone.
        if (GetCurrentControl() == st) SetCurrentControl(nullptr);
        st->Destroy(1);
        st->Delete();
    }
    storytellerGuid = 0;
    bMovingControl = 0;
    if (netPlayer_pLocalPlayer) NetPlayer::ResetLocalPlayer(netPlayer_pLocalPlayer);
    hostId = 0;
    gameFlags = 0;
    sessionName[0] = 0;
    Wipe(password, sizeof password);
    // A pause or loading screen shown for the session goes with it.
    if (pPauseScreen) static_cast<UiMenu*>(pPauseScreen)->Destroy();
    pPauseScreen = nullptr;
    bStorytellerMode = 0;
    pRememberedControl = nullptr;
    sessionState = NETGAME_SESSION_NONE;
    std::memset(sessionGuid, 0, sizeof sessionGuid);
    netMessage_ClearPackets();
    return 1;
}

void NetGame::FlushPackets()
{
    if (IsClient()) {
        netMessage_aPackets[0].Flush(hostId);
    } else if (IsServer()) {
        for (int s = 1; s < NETGAME_MAXPLAYERS; ++s)
            if (aPlayers[s].IsConnected()) netMessage_aPackets[s].Flush(aPlayers[s].id);
    }
}

int NetGame::Update()
{
    DispatchFn dispatch = nullptr;
    if (IsClient()) dispatch = &NetGame::DispatchClient;
    else if (IsServer()) dispatch = &NetGame::DispatchServer;
    else return 0;
    FlushPackets();
    // Each connection's budget for this frame: what a peer sends beyond it
    // waits for the next, so no peer can hold the frame.
    if (netMain_pDirectPlay) netMain_pDirectPlay->BeginFrame();
    // Messages the handlers send wait in their packets for the next frame.
    int count = 0;
    while (netMessage_receivePacket.Receive()) {
        uint32_t offset = 0;
        while (netMessage_receivePacket.Unpack(&inMessage, &offset)) {
            (this->*dispatch)(inMessage);
            ++count;
            // A handler may close the session (a refused join, the host
            // gone): what follows it, in this packet or the next, is of a
            // session that has ended.
            if (!Local().IsConnected()) return count;
        }
    }
    return count;
}

// The handlers of each type join these tables as they are built; until
// then every message is counted and dropped.
int NetGame::DispatchServer(NetMessage& message)
{
    if (message.type < 1 || message.type > NETMSG_MAXTYPE_SERVER) return 0;
    switch (message.type) {
    case NETMSG_PLAYER_LEFT: return OnPlayerLeft(message);
    case NETMSG_PING: return OnPing(message);
    case NETMSG_PLAYER_STATS:
    case NETMSG_DISCIPLINES: return ReceivePlayerMessage(message);
    // Joining.
    case NETMSG_SYSTEM: return OnSystemMessage(message);
    case NETMSG_JOIN_REQUEST: return HandleJoinRequest(message);
    // Location changes.
    case NETMSG_CLIENT_READY:
    case NETMSG_LOCATION_REQUEST:
    case NETMSG_REVIVE_REQUEST: return ReceiveLocationMessage(message);
    // Things.
    case NETMSG_THING_QUERY: return OnThingQuery(message);
    case NETMSG_THING_CREATE_REQUEST: return Refuse(message, "a client may not make things");
    // Actors.
    case NETMSG_ACTION_REQUEST: return OnActionRequest(message);
    case NETMSG_EFFECT_CHANGE: return OnEffectCancel(message);
    case NETMSG_READ_TEXT_CLOSED: return OnReadTextClosed(message);
    case NETMSG_DROPCASH_REQUEST: return OnDropCashRequest(message);
    // Combat.
    case NETMSG_ACTOR_EQUIPMENT: return OnEquipment(message);
    case NETMSG_DISCIPLINE_REQUEST: return OnDisciplineRequest(message);
    // Items.
    case NETMSG_ITEM_OWNER_REQUEST: return OnItemOwnerRequest(message);
    case NETMSG_INV_ADD: return OnInventoryAdd(message);
    case NETMSG_INV_REMOVE: return OnInventoryRemove(message);
    case NETMSG_INV_WEAR: return OnInventoryWear(message);
    case NETMSG_INV_CONTAINER: return OnContainerMove(message);
    case NETMSG_ITEM_USE: return OnItemUse(message);
    // Chat.
    case NETMSG_CHAT_REQUEST: return HandleChatRequest(message);
    case NETMSG_CHAT: return HandleChat(message);
    // Sequences: texts, the vault and quests.
    // Sequences: cameras, conversations and shops.
    case NETMSG_CAMERA_PATH: return OnCameraPath(message);
    case NETMSG_CONV_EVENT: return OnConversationEvent(message);
    case NETMSG_SHOP_TRADE: return OnShopTrade(message);
    default: return 0;
    }
}

int NetGame::DispatchClient(NetMessage& message)
{
    if (message.type < 1 || message.type > NETMSG_MAXTYPE) return 0;
    switch (message.type) {
    case NETMSG_PLAYER_LEFT: return OnPlayerLeft(message);
    case NETMSG_PLAYER_TABLE: return OnPlayerTable(message);
    case NETMSG_PING: return OnPing(message);
    case NETMSG_PLAYER_INFO:
    case NETMSG_PLAYER_NAME:
    case NETMSG_PLAYER_STATS:
    case NETMSG_PLAYER_ADVANCE:
    case NETMSG_DISCIPLINES: return ReceivePlayerMessage(message);
    // Joining.
    case NETMSG_SYSTEM: return OnSystemMessage(message);
    case NETMSG_JOIN_RESULT: return HandleJoinResult(message);
    // Location changes.
    case NETMSG_PLAYER_ENTER:
    case NETMSG_LOCATION_CHANGE:
    case NETMSG_SCENE_STATE:
    case NETMSG_PAUSE: return ReceiveLocationMessage(message);
    // Things.
    case NETMSG_THING_CREATE: return OnThingCreate(message);
    case NETMSG_THING_DESTROY: return OnThingDestroy(message);
    case NETMSG_THING_STATUS: return OnThingStatus(message);
    case NETMSG_THING_POSITION: return OnThingPosition(message);
    case NETMSG_WALKER_MOVE: return OnWalkerMove(message);
    case NETMSG_TRACK_START: return OnTrackStart(message);
    case NETMSG_TRACK_UPDATE: return OnTrackUpdate(message);
    case NETMSG_THING_PATH: return OnThingPath(message);
    case NETMSG_ACTOR_VITALS: return OnActorVitals(message);
    case NETMSG_MOTION: return OnMotion(message);
    case NETMSG_ANIMATION: return OnAnimation(message);
    case NETMSG_ATTACH: return OnAttach(message);
    // Actors.
    case NETMSG_ACTION: return OnAction(message);
    case NETMSG_EFFECT_ADD: return OnEffectAdd(message);
    case NETMSG_EFFECT_CHANGE: return OnEffectChange(message);
    case NETMSG_ACTOR_REVIVE: return OnRevive(message);
    case NETMSG_READ_TEXT: return OnReadText(message);
    case NETMSG_FOLEY: return OnFoley(message);
    case NETMSG_THING_SOUND: return OnThingSound(message);
    case NETMSG_THING_TEXT: return OnThingText(message);
    // Combat.
    case NETMSG_ATTACK: return OnAttack(message);
    case NETMSG_MISSILE: return OnMissile(message);
    case NETMSG_DAMAGE: return OnDamage(message);
    case NETMSG_ACTOR_HEALTH: return OnActorHealth(message);
    case NETMSG_ACTOR_EQUIPMENT: return OnEquipment(message);
    // Items.
    case NETMSG_ITEM_PICKUP: return OnItemPickup(message);
    case NETMSG_ITEM_DROP: return OnItemDrop(message);
    case NETMSG_ITEM_OWNER: return OnItemOwner(message);
    case NETMSG_INV_ADD: return OnInventoryAdd(message);
    case NETMSG_INV_REMOVE: return OnInventoryRemove(message);
    case NETMSG_INV_WEAR: return OnInventoryWear(message);
    case NETMSG_INV_CONTAINER: return OnContainerMove(message);
    case NETMSG_ITEM_USE: return OnItemUse(message);
    // Chat.
    case NETMSG_CHAT: return HandleChat(message);
    // Sequences: texts, the vault and quests.
    case NETMSG_FLOAT_TEXT:
    case NETMSG_PRINT_KLS:
    case NETMSG_PRINT:
    case NETMSG_PRINT_FORMAT_KLS:
    case NETMSG_VAULT:
    case NETMSG_QUEST_ADD:
    case NETMSG_QUEST_FLAGS:
    case NETMSG_QUEST_LIST: return ReceiveSequenceMessage(message);
    // Sequences: cameras, conversations and shops.
    case NETMSG_CAMERA_SHOT: return OnCameraShot(message);
    case NETMSG_CAMERA_END: return OnCameraEnd(message);
    case NETMSG_CAMERA_PATH: return OnCameraPath(message);
    case NETMSG_CONV_START: return OnConversationStart(message);
    case NETMSG_CONV_VOICE: return OnConversationVoice(message);
    case NETMSG_SHOP_OPEN: return OnShopOpen(message);
    case NETMSG_SHOP_TRADE: return OnShopTrade(message);
    default: return 0;
    }
}

int NetGame::Refuse(const NetMessage& message, const char* pWhy)
{
    return Refuse(message.type, message.senderId, pWhy);
}

int NetGame::Refuse(uint32_t type, uint32_t senderId, const char* pWhy)
{
    Refuse();
    // A peer that sends what is refused, again and again, gets a line a
    // second with the count, not a line a message.
    uint32_t count = 1;
    if (netMain_pDirectPlay && !netMain_pDirectPlay->CountRefusal(senderId, platTime_GetMilliseconds(), &count))
        return 0;
    if (count > 1)
        stdDebug_Printf(nullptr, 0, "message %u from %u dropped: %s (%u refused since the last line)\n", type, senderId,
                        pWhy, count);
    else
        stdDebug_Printf(nullptr, 0, "message %u from %u dropped: %s\n", type, senderId, pWhy);
    return 0;
}

void NetGame::Start()
{
    if (!STD_ASSERT(Local().IsConnected())) return;
    if (IsServer()) {
        mainSequence.RestartAtReviveLocation();
        return;
    }
    rpgParty.AddLocalNetPlayer();
    RequestFirstLocation();
}

void NetGame::SetLocalSlot(uint32_t slot)
{
    if (!STD_ASSERT(slot < NETGAME_MAXPLAYERS) || !STD_ASSERT(!aPlayers[slot].IsConnected())) return;
    if (slot == localSlot) return;
    aPlayers[slot] = aPlayers[localSlot];
    aPlayers[localSlot] = NetPlayer{};
    localSlot = slot;
}

int NetGame::FreeSlot(uint32_t slot)
{
    if (slot >= NETGAME_MAXPLAYERS) return 0;
    NetPlayer& p = aPlayers[slot];
    if (IsServer()) AnnounceDeparture(p);
    const GameWorld* left = IsServer() && p.pActor ? p.pActor->GetWorld() : nullptr;
    p.Drop();
    SaveLocationLeft(left);
    // What waited for the player who went is nobody's: the next one to take
    // the slot must not receive it.
    netMessage_aPackets[slot].Clear();
    netLobby.FillGameInfo();
    if (netLobby.pHostedGame && netLobby.mode == NETLOBBY_MODE_ONLINE) netLobby.UpdateOnlineAdvert();
    return 1;
}

int NetGame::GetNumConnected() const
{
    int n = 0;
    for (const NetPlayer& p : aPlayers) n += p.IsConnected() ? 1 : 0;
    return n;
}

int NetGame::FindSlotById(uint32_t id) const
{
    if (!id) return -1;
    for (int i = 0; i < NETGAME_MAXPLAYERS; ++i)
        if (aPlayers[i].IsConnected() && aPlayers[i].id == id) return i;
    return -1;
}

int NetGame::PlayerLeft(uint32_t id)
{
    if (!IsServer()) return 0;
    const int slot = FindSlotById(id);
    if (slot < 0 || static_cast<uint32_t>(slot) == localSlot) return 0;
    return DepartSlot(static_cast<uint32_t>(slot), "UI_NET_HASDISCONNECTED");
}

int NetGame::DepartSlot(uint32_t slot, const char* pKey)
{
    SendPlayerLeft(slot, aPlayers[slot].id);
    if (cuiStatusBar_pOutput) UiTextBox::Printf(cuiStatusBar_pOutput, "%s %s", aPlayers[slot].name, gameString_Get(pKey));
    // A host still in the lobby's screens reads who went where it read who came.
    if (netLobby.IsOpen()) UiTextBox::Printf(netLobby.pChatOutput, "%s %s", aPlayers[slot].name, gameString_Get(pKey));
    return FreeSlot(slot);
}

void NetGame::DestroyTransportPlayer(uint32_t id)
{
    if (netMain_pDirectPlay) netMain_pDirectPlay->DestroyPlayer(id);
}

// --- the player table, departures and the ping ------------------------------------

namespace {

// Where the host's news of the session goes: to one transport id, or with 0
// to every connected client.
int ToIdOrAll(NetMessage& m, uint32_t id, int bGuaranteed)
{
    return id ? m.SendToId(id, bGuaranteed) : netGame.SendToAll(m, netGame.Local().id, bGuaranteed);
}

struct TableSlot {
    uint8_t role = 0;
    uint8_t state = 0;
    uint32_t reserved = 0;
};

}  // namespace

int NetGame::SendPlayerTable(uint32_t id)
{
    if (!IsServer()) return 0;
    NetMessage& m = outMessage;
    m.Begin(NETMSG_PLAYER_TABLE);
    m.WriteU8(static_cast<uint8_t>(sessionState));
    for (const NetPlayer& p : aPlayers) {
        m.WriteU8(static_cast<uint8_t>(p.role));
        m.WriteU8(static_cast<uint8_t>(p.state));
        if (p.IsConnected()) m.WriteU32(0);  // reserved: always 0 from the host
    }
    ToIdOrAll(m, id, 1);
    for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s)
        if (aPlayers[s].IsConnected()) SendPlayerName(s, id);
    return 1;
}

void NetGame::SendPlayerLeft(uint32_t slot, uint32_t exceptId)
{
    if (!IsServer()) return;
    NetMessage& m = outMessage;
    m.Begin(NETMSG_PLAYER_LEFT);
    m.WriteU32(slot);
    // Every client holds the slot's record, those still in the lobby too:
    // each must let it go, or a new player in that slot is never made there.
    SendToAll(m, exceptId, 1);
}

void NetGame::SendPing()
{
    if (!IsClient()) return;
    NetMessage& m = outMessage;
    m.Begin(NETMSG_PING);
    m.WriteU32(stdClock.lastTime);
    SendToHost(m, 0);
}

void NetGame::RequestFirstLocation()
{
    if (!IsClient()) return;
    NetMessage& m = outMessage;
    m.Begin(NETMSG_LOCATION_REQUEST);
    SendToHost(m, 1);
}

int NetGame::OnPlayerTable(NetMessage& message)
{
    if (!IsClient()) return 0;
    NetMessageReader r(message);
    uint8_t state = 0;
    TableSlot slots[NETGAME_MAXPLAYERS];
    r.U8(state);
    for (TableSlot& t : slots) {
        r.U8(t.role);
        r.U8(t.state);
        if (t.state != NETPLAYER_STATE_FREE) r.U32(t.reserved);
    }
    // A table is taken whole or not at all.
    if (!r.Ok() || state > NETGAME_SESSION_INPROGRESS) return Refuse(message, "a player table that does not read");
    for (const TableSlot& t : slots)
        if (t.role > NETPLAYER_ROLE_SERVER || !netPlayer_IsKnownState(t.state))
            return Refuse(message, "a player table with an unknown role or state");
    sessionState = state;
    for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s) {
        // The local record stays this side's: a table neither frees it nor
        // changes its role.
        if (s == localSlot) {
            if (slots[s].state != NETPLAYER_STATE_FREE) aPlayers[s].state = slots[s].state;
            continue;
        }
        aPlayers[s].role = slots[s].role;
        aPlayers[s].state = slots[s].state;
        aPlayers[s].reserved = slots[s].reserved;
    }
    netLobby.FillGameInfo();
    return 1;
}

int NetGame::OnPlayerLeft(NetMessage& message)
{
    NetMessageReader r(message);
    uint8_t slot = 0;
    if (!r.U8(slot)) return Refuse(message, "a departure without its slot");
    if (IsServer()) {
        // A client can only announce itself.
        if (slot >= NETGAME_MAXPLAYERS || slot == localSlot || !aPlayers[slot].IsConnected() ||
            aPlayers[slot].id != message.senderId)
            return Refuse(message, "a departure of another player's slot");
        // The player leaves of its own accord: everyone hears that it left,
        // and its stream closing after this is no lost connection.
        return DepartSlot(slot, "UI_NET_HASLEFT");
    }
    if (!IsClient() || slot >= NETGAME_MAXPLAYERS || slot == localSlot) return 0;
    if (cuiStatusBar_pOutput)
        UiTextBox::Printf(cuiStatusBar_pOutput, "%s %s", aPlayers[slot].name, gameString_Get("UI_NET_HASLEFT"));
    if (netLobby.IsOpen())
        UiTextBox::Printf(netLobby.pChatOutput, "%s %s", aPlayers[slot].name, gameString_Get("UI_NET_HASLEFT"));
    if (slot == 0) {
        // The host is gone: so is the game. The chat has said so; it does
        // not go on to say that the player left.
        if (!netLobby.LeaveGame(nullptr)) mainSequence.RequestMainMenu(0);
        return 1;
    }
    return FreeSlot(slot);
}

int NetGame::OnPing(NetMessage& message)
{
    NetMessageReader r(message);
    uint32_t stamp = 0;
    if (!r.U32(stamp)) return Refuse(message, "a ping without its time");
    if (IsServer()) {
        NetMessage echo = message;
        echo.SetCursorToEnd();
        return echo.SendToId(message.senderId, 0);
    }
    if (!IsClient()) return 0;
    if (cuiStatusBar_pOutput)
        UiTextBox::Printf(cuiStatusBar_pOutput, "Ping reply, %d msec", static_cast<int>(platTime_GetMilliseconds() - stamp));
    return 1;
}


void NetGame::AwardExperience(int32_t amount, GameThing* pThing)
{
    std::vector<GamePlayer*> players;
    for (const NetPlayer& p : aPlayers) {
        if (p.state != NETPLAYER_STATE_INGAME || !p.pActor || !p.pActor->IsPlayer()) continue;
        if (pThing && (p.pActor->GetWorld() != pThing->GetWorld() || gameActor_IsDead(p.pActor))) continue;
        players.push_back(static_cast<GamePlayer*>(p.pActor));
    }
    if (players.empty() || amount <= 0) return;
    const int32_t share = amount / static_cast<int32_t>(players.size());
    if (share <= 0) return;
    for (GamePlayer* p : players)
        if (STD_ASSERT(p)) p->AwardExperience(share);
}
GameActor* netGame_FindActor(uint32_t guid)
{
    GameThing* t = guid ? gameThing_FindByGUID(guid) : nullptr;
    return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr;
}

uint32_t netGame_GuidOf(const GameThing* pThing) { return pThing ? pThing->GetGUID() : 0; }

bool netGame_Finite(const float* pValues, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(pValues[i])) return false;
    return true;
}

GameActor* NetGame::CheckSenderActor(uint32_t senderSlot, uint32_t actorGuid) const
{
    if (senderSlot >= NETGAME_MAXPLAYERS || senderSlot == localSlot) return nullptr;
    const NetPlayer& sender = aPlayers[senderSlot];
    if (!sender.IsConnected() || !sender.pActor || !actorGuid) return nullptr;
    // A player drives its own character only: not another player's, not
    // the host's, not one whose GUID merely happens to resolve.
    GameThing* t = gameThing_FindByGUID(actorGuid);
    if (!t || t != sender.pActor || !t->IsActor() || t->IsDestroyed() || !t->GetWorld()) return nullptr;
    // Nor one the host has taken over.
    if (t == GetCurrentControl()) return nullptr;
    return static_cast<GameActor*>(t);
}

GameItem* NetGame::CheckHeldItem(const GameActor* pActor, uint32_t itemGuid) const
{
    if (!pActor || !itemGuid) return nullptr;
    GameThing* t = gameThing_FindByGUID(itemGuid);
    if (!t || !t->IsItem() || t->IsDestroyed()) return nullptr;
    GameItem* it = static_cast<GameItem*>(t);
    return it->pOwner == pActor || it->pHolder == pActor ? it : nullptr;
}

GameThing* NetGame::CheckTarget(const GameActor* pActor, uint32_t targetGuid) const
{
    if (!pActor || !targetGuid) return nullptr;
    GameThing* t = gameThing_FindByGUID(targetGuid);
    if (!t || t->IsDestroyed() || !t->GetWorld() || t->GetWorld() != pActor->GetWorld()) return nullptr;
    return t;
}

bool NetGame::HoldsPlayerInWorld(const GameWorld* pWorld) const
{
    for (const NetPlayer& p : aPlayers)
        if (p.state == NETPLAYER_STATE_INGAME && p.pActor && p.pActor->GetWorld() == pWorld) return true;
    return false;
}

// A location is kept on disk as it was left, and unloading it later writes
// nothing: a location only clients went to would otherwise come back new,
// with what they did there undone.
void NetGame::SaveLocationLeft(const GameWorld* pWorld)
{
    if (!IsServer() || !pWorld) return;
    const int32_t location = gameChronicle.FindLocationByWorld(pWorld);
    if (location < 0 || static_cast<uint32_t>(location) == gameChronicle.curLocation) return;
    gameChronicle.SaveLocation(static_cast<uint32_t>(location), 0);
}


