// Joining: the client's request with its character, the host's checks in
// their order and the character it builds from what passed them, the answer
// on both sides, and the transport's own news of players and the session.

#include "Game/Net/netJoin.h"

#include <cmath>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/Net/netMain.h"
#include "Game/Net/netPlayer.h"
#include "Game/RPG/rpgClan.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "base/stdString.h"
#include "platform/platNet.h"

const int netJoin_aStats[NETJOIN_NUMSTATS] = {
    RPG_STAT_APPEARANCE, RPG_STAT_BLOODPOOL,    RPG_STAT_BLOOD,        RPG_STAT_BLOODRATING, RPG_STAT_CHARISMA,
    RPG_STAT_DEXTERITY,  RPG_STAT_FAITH,        RPG_STAT_FRENZY,       RPG_STAT_FRENZYRATING, RPG_STAT_GENERATION,
    RPG_STAT_HUMANITY,   RPG_STAT_INTELLIGENCE, RPG_STAT_MANAPOOL,     RPG_STAT_MANA,        RPG_STAT_MANIPULATION,
    RPG_STAT_PERCEPTION, RPG_STAT_STAMINA,      RPG_STAT_STRENGTH,     RPG_STAT_WITS};

const char* netJoin_ResultKey(uint8_t result)
{
    switch (result) {
    case NETJOIN_ACCEPTED: return "UI_NET_YOUJOINEDGAME";
    case NETJOIN_FULL: return "UI_NET_JOINFULL";
    case NETJOIN_BANNED: return "UI_NET_JOINBANNED";
    case NETJOIN_REJECTED: return "UI_NET_JOINREJECTED";
    case NETJOIN_CLOSED: return "UI_NET_JOINCLOSED";
    case NETJOIN_DUPLICATE: return "UI_NET_JOINDUPLICATE";
    case NETJOIN_BADDATA: return "UI_NET_BADDATA";
    case NETJOIN_BADTEMPLATE: return "UI_NET_BADTEMPLATE";
    default: return "UI_NET_JOINFAILED";
    }
}

namespace {

// The transport's system messages: three words, the type, the kind of
// player and the player's id.
constexpr uint32_t SYSTEM_MESSAGE_SIZE = 12;

// Flags of a moment of play on the client's machine, which a character
// arriving on the host does not bring: dead or in a party is for the host's
// world to say, and a held, talking, stunned or selected state, a weapon
// put in its hand or figures waiting to be sent belong to no character yet.
constexpr uint32_t UNBROUGHT_ACTOR_FLAGS = ACTOR_FLAG_DEAD | ACTOR_FLAG_INPARTY;
constexpr uint32_t UNBROUGHT_ACTOR_STATE = ACTOR_STATE_BEHEADED | ACTOR_STATE_WEAPONOVERRIDE | ACTOR_STATE_BLOCKED |
                                           ACTOR_STATE_TALKING | ACTOR_STATE_BUSY | ACTOR_STATE_FORCEDFRENZY |
                                           ACTOR_STATE_SELECTED | ACTOR_STATE_VITALSCHANGED;
// Flags whose stat reactions are held while a joining character is built.
constexpr uint32_t JOIN_HELD_ACTOR_FLAGS = ACTOR_FLAG_NOBLOODDEATH | ACTOR_FLAG_HUMANITYENDSGAME;

// The stats set without marking the actor for its figures to be sent.
bool UnsyncedStat(int stat)
{
    return stat == RPG_STAT_BLOODPOOL || stat == RPG_STAT_BLOOD || stat == RPG_STAT_FRENZY ||
           stat == RPG_STAT_MANAPOOL || stat == RPG_STAT_MANA;
}

// Effects of the kind that change a stat.
constexpr uint32_t EFFECT_TYPE_STAT = 3;

bool AllFinite(const NetJoinRequest& m)
{
    for (float f : m.base)
        if (!std::isfinite(f)) return false;
    return std::isfinite(m.maxHealth) && std::isfinite(m.health);
}

// A name of one of the slots' records (connected ones, the host's included).
bool NameInUse(const char* pName)
{
    for (const NetPlayer& p : netGame.aPlayers)
        if (p.IsConnected() && std::strncmp(p.name, pName, NETPLAYER_NAMELEN) == 0) return true;
    return false;
}

// A player's line on the host: the status bar, and the lobby's chat when it is up.
void PrintPlayerLine(const char* pName, const char* pKey)
{
    if (cuiStatusBar_pOutput) UiTextBox::Printf(cuiStatusBar_pOutput, "%s %s", pName, gameString_Get(pKey));
    if (netLobby.IsOpen()) UiTextBox::Printf(netLobby.pChatOutput, "%s %s", pName, gameString_Get(pKey));
}

// A text in the lobby's message box when the lobby is up.
void PrintToLobby(const char* pKey)
{
    if (netLobby.IsOpen()) UiTextBox::Printf(netLobby.pSystemOutput, "%s", gameString_Get(pKey));
}

// The game is gone from under the player (the host or the connection to it
// lost): it is left through the lobby, whose chat, seen again once the lobby
// is back, says the connection was lost rather than that the player left;
// with no lobby holding the game, it is ended here.
void LeaveThroughLobby()
{
    if (netLobby.LeaveGame("UI_NET_DISCONNECTED")) return;
    netGame.Close();
    mainSequence.RequestMainMenu(0);
}

}  // namespace

void NetGame::SendJoinRequest(const char* pPlayerName)
{
    GameActor* a = Local().pActor ? Local().pActor : netPlayer_pLocalPlayer;
    if (!STD_ASSERT(a) || !IsClient()) return;
    NetJoinRequest m;
    stdString_Copy(m.templateName, sizeof m.templateName, a->templateName);
    stdString_Copy(m.playerName, sizeof m.playerName, pPlayerName ? pPlayerName : "");
    stdString_Copy(m.clanName, sizeof m.clanName, a->pClan ? a->pClan->name : "");
    stdString_Copy(m.chronicleName, sizeof m.chronicleName, gameChronicle.name);
    m.actorFlags = a->actorFlags;
    m.actorState = a->actorState;
    for (int i = 0; i < NETJOIN_NUMSTATS; ++i) {
        STD_ASSERT(netJoin_aStats[i] < ACTOR_NUMSTATS);
        m.base[i] = a->baseStats[netJoin_aStats[i]];
    }
    m.maxHealth = a->maxHealth;
    m.health = a->health;
    m.cash = a->GetCash();
    if (a->IsPlayer()) {
        const GamePlayer* p = static_cast<const GamePlayer*>(a);
        m.experience = p->experience;
        m.totalExperience = p->totalExperience;
    }
    m.kind = a->actorType;
    NetMessageWriter w(outMessage, NETMSG_JOIN_REQUEST);
    NetJoinRequest_Fields(w, m);
    SendToHost(outMessage, 1);
}

int NetGame::AnswerJoin(uint32_t id, uint8_t result, uint8_t slot, uint32_t guid)
{
    NetJoinResult r{result, slot, guid};
    NetMessageWriter w(outMessage, NETMSG_JOIN_RESULT);
    NetJoinResult_Fields(w, r);
    outMessage.SendToId(id, 1);
    return result == NETJOIN_ACCEPTED ? 1 : 0;
}

int NetGame::HandleJoinRequest(NetMessage& message)
{
    if (!IsServer()) return 0;
    const uint32_t id = message.senderId;
    // One connection, one slot: a player who holds one (the host's own
    // included) asks for no second under another name.
    if (!id || FindSlotById(id) >= 0) return Refuse(message, "a join request from a player who has a slot");
    if (gameFlags & NETGAME_FLAG_LOCKED) return AnswerJoin(id, NETJOIN_CLOSED, 0, 0);
    NetJoinRequest m;
    NetMessageReader r(message);
    if (!NetJoinRequest_Fields(r, m) || !AllFinite(m)) {
        Refuse(message, "a join request that does not read");
        return AnswerJoin(id, NETJOIN_BADDATA, 0, 0);
    }
    if (std::strncmp(m.chronicleName, gameChronicle.name, NETMESSAGE_NAMESIZE) != 0)
        return AnswerJoin(id, NETJOIN_BADDATA, 0, 0);
    if (NameInUse(m.playerName)) {
        PrintPlayerLine(m.playerName, "UI_NET_DUPLICATENAME");
        return AnswerJoin(id, NETJOIN_DUPLICATE, 0, 0);
    }
    uint32_t slot = 0;
    for (uint32_t s = 1; s < NETGAME_MAXPLAYERS && !slot; ++s)
        if (!aPlayers[s].IsConnected()) slot = s;
    if (!slot) return AnswerJoin(id, NETJOIN_FULL, 0, 0);
    if (!gameutilTemplate_Find(m.templateName)) return AnswerJoin(id, NETJOIN_BADTEMPLATE, 0, 0);
    NetPlayer& record = aPlayers[slot];
    if (!record.CreateActor(id, m.templateName, m.playerName, 0)) {
        record = NetPlayer{};  // the slot stays free
        return AnswerJoin(id, NETJOIN_BADDATA, 0, 0);
    }
    BuildJoiningCharacter(slot, m);
    return AcceptJoin(slot);
}

void NetGame::BuildJoiningCharacter(uint32_t slot, const NetJoinRequest& m)
{
    GameActor* a = aPlayers[slot].pActor;
    if (!STD_ASSERT(a) || !STD_ASSERT(a->IsPlayer())) return;
    GamePlayer* p = static_cast<GamePlayer*>(a);
    // Coming into the game is neither a death nor the end of the host's game:
    // while its stats are set, a human whose blood its client left at 0 does
    // not die and a conscience without humanity does not end the game. Once
    // they are in, the character has the flags its client sent.
    const uint32_t sentFlags = m.actorFlags & ~UNBROUGHT_ACTOR_FLAGS;
    p->actorFlags = (sentFlags | ACTOR_FLAG_NOBLOODDEATH) & ~ACTOR_FLAG_HUMANITYENDSGAME;
    p->actorState = m.actorState & ~UNBROUGHT_ACTOR_STATE;
    for (int i = 0; i < NETJOIN_NUMSTATS; ++i) {
        const int stat = netJoin_aStats[i];
        p->SetBaseStat(stat, m.base[i], UnsyncedStat(stat) ? 1 : 0);
        if (stat == RPG_STAT_BLOODPOOL || stat == RPG_STAT_MANAPOOL)
            p->ApplyEffectType(EFFECT_TYPE_STAT, static_cast<uint32_t>(stat));
    }
    float maxHealth = m.maxHealth < NETPLAYER_MINHEALTH ? NETPLAYER_MINHEALTH : m.maxHealth;
    if (maxHealth > NETPLAYER_MAXHEALTH) maxHealth = NETPLAYER_MAXHEALTH;
    p->maxHealth = maxHealth;
    // Health as the client had it, within what the character can hold.
    p->health = m.health < 0.0f ? 0.0f : (m.health > maxHealth ? maxHealth : m.health);
    p->SetCash(m.cash);
    p->totalExperience = m.totalExperience;
    p->experience = m.experience < m.totalExperience ? m.experience : m.totalExperience;
    p->actorType = m.kind > NETPLAYER_MAXKIND ? NETPLAYER_MAXKIND : m.kind;
    const uint8_t team = gameFlags & NETGAME_FLAG_COMBATIVE ? 0 : static_cast<uint8_t>(slot);
    p->SetTeam(team, 0);
    p->SetOriginalTeam(team, 0);
    RpgClan* pClan = m.clanName[0] ? rpgClan_Find(m.clanName) : nullptr;
    if (!pClan) pClan = rpgClan_Find("olvenor");
    // A modder's clan table may lack the stand-in clan: the character then
    // comes in with the clan its template gives it, and the line names the
    // table the modder is to mend.
    if (pClan)
        p->SetClan(pClan);
    else
        stdDebug_Printf("game.kcd", 0,
                        "%s joins with its template's clan: the clans hold neither \"%.*s\" nor \"olvenor\"\n",
                        p->GetName(), static_cast<int>(sizeof m.clanName), m.clanName);
    p->ClearEffects(0);
    if (p->actorType == 0 || p->actorType == 1) {
        p->AddEffectByLevel("ef_decreasefrenzy", 0, 0, 0, 0, 0, 0.0f);
    } else if (p->actorType == 2) {
        p->AddEffectByLevel("ef_increasemanaot", 0, 0, 0, 0, 0, 0.0f);
        p->AddEffectByLevel("ef_increasebloodot", 0, 0, 0, 0, 0, 0.0f);
    }
    p->RecomputeStats();
    p->actorFlags = (p->actorFlags & ~JOIN_HELD_ACTOR_FLAGS) | (sentFlags & JOIN_HELD_ACTOR_FLAGS);
    // The scripts hear of the new player when it first enters a location.
    p->actorState |= ACTOR_STATE_JOINED;
}

int NetGame::AcceptJoin(uint32_t slot)
{
    NetPlayer& joined = aPlayers[slot];
    GameActor* a = joined.pActor;
    if (!STD_ASSERT(a)) return 0;
    const uint32_t id = joined.id;
    // In the game now: the transport's time-out for joining stops.
    if (netMain_pDirectPlay) netMain_pDirectPlay->AdmitPlayer(id);
    AnswerJoin(id, NETJOIN_ACCEPTED, static_cast<uint8_t>(slot), a->GetGUID());
    PrintPlayerLine(a->GetName(), "UI_NET_HASJOINED");
    for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s) {
        if (s == slot || !aPlayers[s].IsConnected() || !aPlayers[s].pActor) continue;
        SendPlayerInfo(s, id);
        SendInventoryOwners(s, id);
        SendEquipment(aPlayers[s].pActor, id);
    }
    SendQuestList(id);
    SendPlayerInfo(slot, 0);
    SendPlayerTable(0);
    // Until the online lobby exists: its listing of the game is updated.
    return 1;
}

int NetGame::HandleJoinResult(NetMessage& message)
{
    // Only a client waiting for its answer takes one: until then its record
    // sits in slot 0, which is the host's once it has joined.
    if (!IsClient() || localSlot != 0) return Refuse(message, "a join result nobody waits for");
    NetJoinResult m;
    NetMessageReader r(message);
    if (!NetJoinResult_Fields(r, m)) return Refuse(message, "a join result that does not read");
    if (m.result != NETJOIN_ACCEPTED) {
        stdDebug_Printf(nullptr, 0, "join refused: %s\n", netJoin_ResultKey(m.result));
        // The game's view, whose message box would show it, gives way to the
        // lobby's at once and is cleared: the chat box keeps the reason.
        if (netLobby.IsOpen())
            UiTextBox::Printf(netLobby.pChatOutput ? netLobby.pChatOutput : netLobby.pSystemOutput, "%s",
                              gameString_Get(netJoin_ResultKey(m.result)));
        gameChronicle.Reset();
        if (netLobby.IsOpen()) netLobby.state = NETLOBBY_STATE_LOBBY;
        Close();
        // The information box showed the session being joined.
        if (netLobby.IsOpen()) netLobby.FillGameInfo();
        return 1;
    }
    GameActor* mine = Local().pActor;
    if (m.slot == 0 || m.slot >= NETGAME_MAXPLAYERS || !m.guid || !mine)
        return Refuse(message, "an acceptance without a slot or a character");
    if (netLobby.IsOpen())
        UiTextBox::Printf(netLobby.pChatOutput, "%s %s", gameString_Get("UI_NET_YOUJOINEDGAME"), sessionName);
    SetLocalSlot(m.slot);
    if (netLobby.IsOpen()) netLobby.state = NETLOBBY_STATE_JOINED;
    aPlayers[0].id = PLATNET_SERVERID;
    Local().state = NETPLAYER_STATE_JOINED;
    Local().role = NETPLAYER_ROLE_CLIENT;
    if (netLobby.IsOpen()) netLobby.FillPlayerList();
    mine->SetGUID(m.guid);
    ReportDisciplines(0);
    mine->ClearEffects(0);
    // What the character carries gets numbers of its own, and the host makes
    // each again under a number of its own, which comes back to replace ours.
    for (GameItem* it = mine->pInventory; it; it = it->pNextInInventory) {
        it->AssignGUID();
        RequestItemOwner(it);
    }
    if (GameItem* held = mine->pHandItem) {
        held->AssignGUID();
        RequestItemOwner(held);
    }
    return 1;
}

int NetGame::OnSystemMessage(NetMessage& message)
{
    // Only the transport speaks for itself: a peer's message of this type is
    // no word of a player gone.
    if (message.senderId != PLATNET_SYSTEMID) return Refuse(message, "a system message from a player");
    NetMessageReader r(message);
    uint32_t type = 0, kind = 0, id = 0;
    if (message.size < SYSTEM_MESSAGE_SIZE || !r.U32(type) || !r.U32(kind) || !r.U32(id))
        return Refuse(message, "a system message cut short");
    if (IsServer()) return type == PLATNET_SYS_DESTROYPLAYER ? PlayerLeft(id) : 0;
    if (!IsClient()) return 0;
    if (type == PLATNET_SYS_DESTROYPLAYER) {
        const int slot = FindSlotById(id);
        if (slot < 0 && id != hostId) return 0;
        if (slot <= 0 || static_cast<uint32_t>(slot) == localSlot) {
            PrintToLobby("UI_NET_DISCONNECTED");
            if (!netLobby.LeaveGame("UI_NET_DISCONNECTED")) mainSequence.RequestMainMenu(0);
            return 1;
        }
        return FreeSlot(static_cast<uint32_t>(slot));
    }
    if (type == PLATNET_SYS_SESSIONLOST) {
        PrintToLobby("UI_NET_DISCONNECTED");
        LeaveThroughLobby();
        return 1;
    }
    return 0;
}
