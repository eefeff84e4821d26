#include "Game/Net/netPlayer.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Net/netGame.h"
#include "Game/Net/netLobby.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiSTControlsPane.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderCamera.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdPath.h"
#include "base/stdString.h"
#include "platform/platFile.h"

GamePlayer* netPlayer_pLocalPlayer = nullptr;

bool netPlayer_IsKnownState(uint32_t state)
{
    return state == NETPLAYER_STATE_FREE || state == NETPLAYER_STATE_JOINED || state == NETPLAYER_STATE_READY ||
           state == NETPLAYER_STATE_INGAME || state == NETPLAYER_STATE_ENTERING;
}
char netPlayer_lastError[160] = "";

namespace {

// Flags that belong to one run of the game and are never stored with a
// character: a click activates it, a click starts nothing on it.
constexpr uint32_t UNSTORED_ACTOR_FLAGS = ACTOR_FLAG_ACTIVATE | ACTOR_FLAG_NOCLICK;

// The file being read, named in what a refused header says.
const char* g_pReading = nullptr;

int Refuse(const char* pName, const char* pWhat)
{
    if (!pName) pName = g_pReading;
    if (!pName || !*pName) pName = "(no name)";
    std::snprintf(netPlayer_lastError, sizeof netPlayer_lastError, "%s: %s", pName, pWhat);
    stdDebug_Printf(pName, 0, "character file refused: %s\n", pWhat);
    return 0;
}

// "Crypt\<name>.<ext>" for a plain name; false when it is not one or the
// path would not fit.
bool FilePath(char* out, size_t size, const char* pName, const char* pExtension)
{
    if (!pName || !stdPath_IsPlainName(pName, NETPLAYER_NAMELEN)) return false;
    char file[64];
    if (std::snprintf(file, sizeof file, "%s.%s", pName, pExtension) >= static_cast<int>(sizeof file)) return false;
    return stdPath_Join(out, size, NETPLAYER_FOLDER, file) != 0;
}

// A name of a header field: ends inside the field.
bool Terminated(const char* field, size_t size) { return std::memchr(field, 0, size) != nullptr; }

void FreeCamera(NetPlayer& p)
{
    delete p.pCamera;
    p.pCamera = nullptr;
    // Making a camera makes it the current one: the world's camera stays it.
    if (simCamera_pWorldCamera && simCamera_pWorldCamera->pRenderCamera)
        simCamera_pWorldCamera->pRenderCamera->SetCurrent();
}

}  // namespace

// --- the slot record -------------------------------------------------------------

int NetPlayer::Attach(uint32_t newId, GameActor* pPlayer, uint32_t guid)
{
    if (!pPlayer || !pPlayer->IsPlayer()) return 0;
    if (guid) pPlayer->SetGUID(guid);
    role = NETPLAYER_ROLE_CLIENT;
    state = NETPLAYER_STATE_JOINED;
    stdString_Copy(name, sizeof name, static_cast<GamePlayer*>(pPlayer)->playerName[0]
                                          ? static_cast<GamePlayer*>(pPlayer)->playerName
                                          : pPlayer->GetName());
    id = newId;
    pActor = pPlayer;
    if (!pCamera) {
        pCamera = new SimCamera;
        if (simCamera_pWorldCamera && simCamera_pWorldCamera->pRenderCamera)
            simCamera_pWorldCamera->pRenderCamera->SetCurrent();
    }
    netLobby.FillGameInfo();
    // The room's advert tells how many play.
    if (netLobby.pHostedGame && netLobby.mode == NETLOBBY_MODE_ONLINE) netLobby.UpdateOnlineAdvert();
    cuiSTControlsPane_RefreshCastList();
    return 1;
}

int NetPlayer::CreateActor(uint32_t newId, const char* pTemplate, const char* pPlayerName, uint32_t guid)
{
    GameTemplate* t = pTemplate ? gameutilTemplate_Find(pTemplate) : nullptr;
    GameThing* thing = t ? gameThing_CreateFromTemplate(t) : nullptr;
    if (!thing) return 0;
    if (!thing->IsPlayer() || !thing->pRenderModel) {
        thing->Delete();
        return 0;
    }
    GamePlayer* p = static_cast<GamePlayer*>(thing);
    stdString_Copy(p->playerName, sizeof p->playerName, pPlayerName ? pPlayerName : "");
    // A character made here is never finished as a scene's things are: it
    // takes up its bare hands itself, or it could not fight at all.
    if (!p->pWeapon) p->SetWeapon(nullptr);
    // Nor does it get its AI state from a finish: without one the host's
    // fighters take it for nobody to fight, and leave it alone.
    p->CreateAIState();
    if (!guid && !p->GetGUID()) p->AssignGUID();
    return Attach(newId, p, guid);
}

void NetPlayer::SetReady()
{
    if (!STD_ASSERT(netGame.IsServer())) return;
    state = NETPLAYER_STATE_READY;
}

void NetPlayer::ReassignGUIDs()
{
    if (!STD_ASSERT(pActor)) return;
    pActor->AssignGUID();
    // Things carry each other by pointer here, so a worn item stays worn
    // under its new number.
    for (GameItem* it = pActor->pInventory; it; it = it->pNextInInventory) it->AssignGUID();
    if (pActor->pHandItem) pActor->pHandItem->AssignGUID();
}

namespace {

// Host: a client's turn of advancement, from the host's word that it begins
// to the client's report of what it spent: the character as it stood then.
// A report is taken only inside such a turn, and only for what the rules
// would have charged for it.
struct AdvanceTurn {
    const GamePlayer* pPlayer = nullptr;
    uint32_t guid = 0;
    uint32_t experience = 0;
    uint32_t totalExperience = 0;
    float base[ACTOR_NUMSTATS] = {};
    std::vector<std::pair<const RpgDisciplineEntry*, int32_t>> levels;  // each discipline's level then
};
AdvanceTurn g_aTurns[NETGAME_MAXPLAYERS];

AdvanceTurn* FindTurn(const GamePlayer* p)
{
    for (AdvanceTurn& t : g_aTurns)
        if (p && t.pPlayer == p && t.guid == p->GetGUID()) return &t;
    return nullptr;
}

void OpenTurn(const GamePlayer* p)
{
    AdvanceTurn* t = FindTurn(p);
    for (AdvanceTurn& free : g_aTurns)
        if (!t && !free.pPlayer) t = &free;
    if (!t) return;
    t->pPlayer = p;
    t->guid = p->GetGUID();
    t->experience = p->experience;
    t->totalExperience = p->totalExperience;
    std::memcpy(t->base, p->baseStats, sizeof t->base);
    t->levels.clear();
    for (const RpgDisciplineInstance* d = p->pDisciplines; d; d = d->pNext)
        if (d->pEntry) t->levels.emplace_back(d->pEntry, d->level);
}

void CloseTurn(const GamePlayer* p)
{
    for (AdvanceTurn& t : g_aTurns)
        if (p && t.pPlayer == p) t = AdvanceTurn{};
}

// What the rules charge for raising a base stat from one value to another,
// a point at a time; -1 when a point of it cannot be bought.
int64_t RaiseCost(GamePlayer* p, int stat, float from, float to)
{
    if (!(to > from + 0.001f)) return 0;
    const float was = p->baseStats[stat];
    int64_t total = 0;
    for (float v = from; v + 0.001f < to && total >= 0; v += 1.0f) {
        p->baseStats[stat] = v;
        const int32_t cost = rpgAdvance_bStartup ? rpgAdvance_GetStatCost(p, stat) : -1;
        total = cost < 0 ? -1 : total + cost;
    }
    p->baseStats[stat] = was;
    return total;
}

// What the rules charge for the discipline levels raised since the turn
// began, a level at a time; -1 when a level of them cannot be bought.
int64_t DisciplineCost(GamePlayer* p, const AdvanceTurn& turn)
{
    int64_t total = 0;
    for (RpgDisciplineInstance* d = p->pDisciplines; d && total >= 0; d = d->pNext) {
        if (!d->pEntry) continue;
        int32_t from = -1;
        for (const auto& [entry, level] : turn.levels)
            if (entry == d->pEntry) from = level;
        const int32_t now = d->level;
        for (int32_t l = from; l < now && total >= 0; ++l) {
            d->level = l;
            const int32_t cost = rpgAdvance_bStartup ? rpgAdvance_GetDisciplineCost(p, d->pEntry->name) : -1;
            total = cost < 0 ? -1 : total + cost;
        }
        d->level = now;
    }
    return total;
}

}  // namespace

void NetPlayer::Drop()
{
    if (id) netGame.DestroyTransportPlayer(id);
    if (pActor && pActor->IsPlayer()) CloseTurn(static_cast<GamePlayer*>(pActor));
    if (pActor && rpgAdvance_pPlayer == pActor) {
        // The host's round of advancement goes on with the next player
        // waiting for a turn; with none it is over, and the panes show the
        // controlled actor again instead of a turn nobody can accept.
        if (pActor == netPlayer_pLocalPlayer || !netGame.IsServer()) {
            rpgAdvance_End(0);
        } else if (!rpgAdvance_Next()) {
            cuiAdvancement_Close(1);
            if (GameActor* a = GetCurrentControl()) cui_RefreshPanes(a);
        }
    }
    if (pActor) {
        if (pActor == netPlayer_pLocalPlayer) {
            pActor->RemoveFromWorld();
        } else {
            pActor->Destroy(1);
            pActor->Delete();
        }
        // The shop's and the talk's scripts, told below that they are over,
        // may look the player up: the slot no longer holds a character then.
        pActor = nullptr;
    }
    if (pCamera) FreeCamera(*this);
    if (pShop) pShop->End(0);
    if (pConversation) pConversation->Finish(1);
    *this = NetPlayer{};
    cuiSTControlsPane_RefreshCastList();
}

void NetPlayer::ResetLocalPlayer(GamePlayer* p)
{
    if (!p) return;
    p->ClearEffects(0);
    // The session's fades, shells and scaling end with it.
    if (p->pRenderModel) p->pRenderModel->Reset();
    p->Revive(1.0f, 1.0f, 1, 0);
    p->ResetDisciplineTimers();
    p->CancelAction(1, 1);
    p->actionMode = 0;
    p->busyUntil = 0;
    p->actionTarget = 0;
    // A pose the session left on the action track (a feed, a held blow)
    // would be saved with the character and shown by its next preview.
    if (p->pRenderModel && p->pRenderModel->pMixer) p->pRenderModel->pMixer->StopAction();
    p->RestartEffectTicks();
    if (GameItem* hand = p->pHandItem) {
        p->pHandItem = nullptr;
        hand->pHolder = nullptr;
        if (!p->PickUpItem(hand, 1)) p->SetHeldItem(hand);  // no room: it stays in hand
    }
    if (netGame.GetPlayerFilename()) netPlayer_SaveCharacter(p);
}

// --- what the player messages do ---------------------------------------------------

const int netPlayer_aHostStats[NETPLAYER_HOSTSTATS] = {
    RPG_STAT_BLOOD,        RPG_STAT_BLOODPOOL,    RPG_STAT_MANA,       RPG_STAT_MANAPOOL,
    RPG_STAT_HUMANITY,     RPG_STAT_FRENZY,       RPG_STAT_APPEARANCE, RPG_STAT_CHARISMA,
    RPG_STAT_DEXTERITY,    RPG_STAT_INTELLIGENCE, RPG_STAT_MANIPULATION, RPG_STAT_PERCEPTION,
    RPG_STAT_STAMINA,      RPG_STAT_STRENGTH,     RPG_STAT_WITS,       RPG_STAT_FAITH};
const int netPlayer_aClientStats[NETPLAYER_CLIENTSTATS] = {
    RPG_STAT_APPEARANCE, RPG_STAT_CHARISMA, RPG_STAT_DEXTERITY, RPG_STAT_INTELLIGENCE, RPG_STAT_MANIPULATION,
    RPG_STAT_PERCEPTION, RPG_STAT_STAMINA,  RPG_STAT_STRENGTH,  RPG_STAT_WITS};

namespace {

bool Finite(float f) { return std::isfinite(f); }


// A slot about another player, as a client may take it from the host.
bool OtherSlot(uint32_t slot) { return slot < NETGAME_MAXPLAYERS && slot != netGame.localSlot; }

}  // namespace

int NetGame::OnPlayerInfo(const NetPlayerInfo& m)
{
    if (!IsClient() || !OtherSlot(m.slot) || !netPlayer_IsKnownState(m.state) || m.kind > NETPLAYER_MAXKIND) return 0;
    NetPlayer& r = aPlayers[m.slot];
    r.state = m.state;
    if (!r.pActor) {
        if (!m.guid) return 1;
        // A GUID some other thing holds here is not taken from it.
        if (gameThing_FindByGUID(m.guid)) return 1;
        GameTemplate* t = gameutilTemplate_Find(m.templateName);
        if (!t) t = gameutilTemplate_Find(NETPLAYER_DEFAULT_TEMPLATE);
        GameThing* thing = t ? gameThing_CreateFromTemplate(t) : nullptr;
        if (!thing) return 1;
        if (!thing->IsPlayer()) {
            thing->Delete();
            return 1;
        }
        GamePlayer* p = static_cast<GamePlayer*>(thing);
        stdString_Copy(p->playerName, sizeof p->playerName, m.displayName);
        p->SetGUID(m.guid);
        // Bare hands, as on the host: the player's swings the host sends
        // are played with them.
        if (!p->pWeapon) p->SetWeapon(nullptr);
        r.pActor = p;
    }
    // Info about a character this client already has (a query answered)
    // still brings its side and kind to the host's.
    r.pActor->team = r.pActor->originalTeam = m.team;
    r.pActor->actorType = m.kind;
    return 1;
}

int NetGame::OnPlayerName(const NetPlayerName& m)
{
    if (!IsClient() || !OtherSlot(m.slot)) return 0;
    stdString_Copy(aPlayers[m.slot].name, sizeof aPlayers[m.slot].name, m.name);
    netLobby.FillGameInfo();
    return 1;
}

int NetGame::OnHostStats(const NetPlayerStats& m)
{
    GameActor* mine = Local().pActor;
    if (!IsClient() || !mine || !mine->IsPlayer() || !m.guid || m.guid != mine->GetGUID()) return 0;
    if (rpgAdvance_pPlayer) return 0;  // advancement holds the figures while it runs
    if (!Finite(m.health) || !Finite(m.maxHealth) || m.maxHealth <= 0.0f) return 0;
    for (float f : m.base)
        if (!Finite(f)) return 0;
    GamePlayer* p = static_cast<GamePlayer*>(mine);
    p->experience = m.experience;
    p->totalExperience = m.totalExperience;
    p->maxHealth = m.maxHealth;
    p->health = m.health < m.maxHealth ? m.health : m.maxHealth;
    for (int i = 0; i < NETPLAYER_HOSTSTATS; ++i) p->SetBaseStat(netPlayer_aHostStats[i], m.base[i], 1);
    p->SetBaseStat(RPG_STAT_GENERATION, static_cast<float>(m.generation), 1);
    p->RecomputeStats();
    return 1;
}

int NetGame::OnAdvance(const NetPlayerAdvance& m)
{
    if (!IsClient() || !m.guid) return 0;
    GameThing* t = gameThing_FindByGUID(m.guid);
    if (!t || !t->IsPlayer() || t != rpgParty.GetCurrentPlayer()) return 0;
    GamePlayer* p = static_cast<GamePlayer*>(t);
    p->experience = m.experience;
    // A value of 0 tells that the host finished this player's turn: it
    // starts nothing here.
    if (m.value) rpgAdvance_Begin(p);
    return 1;
}

int NetGame::OnHostDiscipline(const NetDisciplineEntry& m)
{
    GameActor* mine = Local().pActor;
    if (!IsClient() || !mine || !m.name[0]) return 0;
    if (mine->GetDisciplineLevel(m.name) == m.level) return 1;
    return mine->SetDisciplineLevel(m.name, m.level, 0) ? 1 : 0;
}

GamePlayer* NetGame::ClientCharacter(uint32_t senderSlot) const
{
    if (!IsServer() || senderSlot == 0 || senderSlot >= NETGAME_MAXPLAYERS || senderSlot == localSlot) return nullptr;
    const NetPlayer& r = aPlayers[senderSlot];
    if (!r.IsConnected() || !r.pActor || !r.pActor->IsPlayer()) return nullptr;
    return static_cast<GamePlayer*>(r.pActor);
}

int NetGame::OnClientStats(uint32_t senderSlot, const NetClientStats& m)
{
    GamePlayer* p = ClientCharacter(senderSlot);
    if (!p || !Finite(m.faith) || !Finite(m.maxHealth) || m.kind > NETPLAYER_MAXKIND) return 0;
    for (float f : m.base)
        if (!Finite(f)) return 0;
    // A report ends the turn the host opened for the character, and brings
    // what that turn could buy: the same total experience, no more to spend
    // than it had, and every point raised paid for at the rules' price.
    const AdvanceTurn* turn = FindTurn(p);
    if (!turn || m.totalExperience != turn->totalExperience || m.experience > turn->experience) return 0;
    int64_t cost = 0;
    for (int i = 0; i < NETPLAYER_CLIENTSTATS && cost >= 0; ++i) {
        const int stat = netPlayer_aClientStats[i];
        const int64_t c = RaiseCost(p, stat, turn->base[stat], m.base[i]);
        cost = c < 0 ? -1 : cost + c;
    }
    if (cost >= 0) {
        const int64_t c = RaiseCost(p, RPG_STAT_FAITH, turn->base[RPG_STAT_FAITH], m.faith);
        cost = c < 0 ? -1 : cost + c;
    }
    // The disciplines came first, in the same turn, and are paid from the same purse.
    if (cost >= 0) {
        const int64_t c = DisciplineCost(p, *turn);
        cost = c < 0 ? -1 : cost + c;
    }
    if (cost < 0 || cost > static_cast<int64_t>(turn->experience - m.experience)) return 0;
    CloseTurn(p);
    // The same bounds as a joining character's; each stat within the
    // character's own limits (SetBaseStat keeps them), and no more to spend
    // than it ever earned.
    for (int i = 0; i < NETPLAYER_CLIENTSTATS; ++i) p->SetBaseStat(netPlayer_aClientStats[i], m.base[i], 1);
    p->totalExperience = m.totalExperience;
    p->experience = m.experience < m.totalExperience ? m.experience : m.totalExperience;
    p->SetBaseStat(RPG_STAT_FAITH, m.faith, 1);
    float maxHealth = m.maxHealth < NETPLAYER_MINHEALTH ? NETPLAYER_MINHEALTH : m.maxHealth;
    if (maxHealth > NETPLAYER_MAXHEALTH) maxHealth = NETPLAYER_MAXHEALTH;
    p->maxHealth = maxHealth;
    if (p->health > maxHealth) p->health = maxHealth;
    p->actorType = m.kind;
    p->SetBaseStat(RPG_STAT_GENERATION, static_cast<float>(m.generation), 1);
    p->RecomputeStats();
    return 1;
}

int NetGame::OnClientDisciplines(uint32_t senderSlot, const NetDisciplineEntry* pEntries, uint32_t count)
{
    GamePlayer* p = ClientCharacter(senderSlot);
    if (!p || !pEntries) return -1;
    // Disciplines come with the join (its levels are the character's) or
    // inside a turn of advancement, whose report pays for them.
    if (aPlayers[senderSlot].state != NETPLAYER_STATE_JOINED && !FindTurn(p)) return -1;
    int n = 0;
    for (uint32_t i = 0; i < count && i < DISCIPLINES_PER_MESSAGE; ++i) {
        const NetDisciplineEntry& e = pEntries[i];
        if (std::strncmp(e.name, "end", 4) == 0) break;
        int32_t level = e.level < -1 ? -1 : e.level;
        if (level > DISCIPLINE_MAXLEVEL) level = DISCIPLINE_MAXLEVEL;
        // An unknown name is no discipline of the table: nothing is made.
        if (p->SetDisciplineLevel(e.name, level, 0)) ++n;
    }
    return n;
}

// --- the player messages on the wire -------------------------------------------------

namespace {

int ToIdOrAllClients(NetMessage& m, uint32_t id, int bGuaranteed)
{
    return id ? m.SendToId(id, bGuaranteed) : netGame.SendToAll(m, netGame.Local().id, bGuaranteed);
}

}  // namespace

void NetGame::SendPlayerInfo(uint32_t slot, uint32_t id)
{
    if (!IsServer() || slot >= NETGAME_MAXPLAYERS) return;
    const NetPlayer& r = aPlayers[slot];
    NetPlayerInfo m;
    m.slot = static_cast<uint8_t>(slot);
    m.state = static_cast<uint8_t>(r.state);
    if (GameActor* a = r.pActor) {
        stdString_Copy(m.templateName, sizeof m.templateName, a->templateName);
        stdString_Copy(m.displayName, sizeof m.displayName, a->GetName());
        m.guid = a->GetGUID();
        m.location = a->GetWorld() ? a->GetWorld()->locationNumber : 0;
        m.originalTeam = a->originalTeam;
        m.team = a->team;
        m.kind = a->actorType;
    }
    NetMessageWriter w(outMessage, NETMSG_PLAYER_INFO);
    NetPlayerInfo_Fields(w, m);
    ToIdOrAllClients(outMessage, id, 1);
}

void NetGame::SendPlayerName(uint32_t slot, uint32_t id)
{
    if (!IsServer() || slot >= NETGAME_MAXPLAYERS) return;
    const NetPlayer& r = aPlayers[slot];
    NetPlayerName m;
    m.slot = static_cast<uint8_t>(slot);
    stdString_Copy(m.name, sizeof m.name, r.pActor ? r.pActor->GetName() : r.name);
    NetMessageWriter w(outMessage, NETMSG_PLAYER_NAME);
    NetPlayerName_Fields(w, m);
    ToIdOrAllClients(outMessage, id, 1);
}

void NetGame::SendPlayerStats(GamePlayer* pPlayer)
{
    if (!STD_ASSERT(pPlayer) || !STD_ASSERT(IsServer())) return;
    const int slot = FindSlotByActor(pPlayer);
    if (slot <= 0) return;  // the host's own character is no client's
    NetPlayerStats m;
    m.guid = pPlayer->GetGUID();
    m.experience = pPlayer->experience;
    m.totalExperience = pPlayer->totalExperience;
    m.health = pPlayer->health;
    m.maxHealth = pPlayer->maxHealth;
    for (int i = 0; i < NETPLAYER_HOSTSTATS; ++i) m.base[i] = pPlayer->baseStats[netPlayer_aHostStats[i]];
    m.generation = static_cast<uint8_t>(pPlayer->baseStats[RPG_STAT_GENERATION]);
    NetMessageWriter w(outMessage, NETMSG_PLAYER_STATS);
    NetPlayerStats_Fields(w, m);
    SendToSlot(outMessage, static_cast<uint32_t>(slot), 0);
}

void NetGame::ReportPlayerStats()
{
    GameActor* a = Local().pActor;
    if (!IsClient() || !a || !a->IsPlayer()) return;
    const GamePlayer* p = static_cast<const GamePlayer*>(a);
    NetClientStats m;
    for (int i = 0; i < NETPLAYER_CLIENTSTATS; ++i) m.base[i] = p->baseStats[netPlayer_aClientStats[i]];
    m.experience = p->experience;
    m.totalExperience = p->totalExperience;
    m.faith = p->baseStats[RPG_STAT_FAITH];
    m.maxHealth = p->maxHealth;
    m.kind = p->actorType;
    m.generation = static_cast<uint8_t>(p->baseStats[RPG_STAT_GENERATION]);
    NetMessageWriter w(outMessage, NETMSG_PLAYER_STATS);
    NetClientStats_Fields(w, m);
    SendToHost(outMessage, 1);
}

void NetGame::SendAdvance(GamePlayer* pPlayer, uint32_t value)
{
    if (!STD_ASSERT(pPlayer) || !STD_ASSERT(IsServer())) return;
    const int slot = FindSlotByActor(pPlayer);
    if (slot <= 0) return;
    // A value of 0 ends the player's turn, any other begins one.
    if (value) OpenTurn(pPlayer);
    else CloseTurn(pPlayer);
    NetPlayerAdvance m{pPlayer->GetGUID(), pPlayer->experience, value};
    NetMessageWriter w(outMessage, NETMSG_PLAYER_ADVANCE);
    NetPlayerAdvance_Fields(w, m);
    SendToSlot(outMessage, static_cast<uint32_t>(slot), 1);
}

void NetGame::ReportDisciplines(int bOnlyChanged)
{
    GameActor* a = Local().pActor;
    if (!IsClient() || !a) return;
    uint32_t packed = 0;
    NetMessageWriter w(outMessage, NETMSG_DISCIPLINES);
    for (RpgDisciplineInstance* d = a->pDisciplines; d; d = d->pNext) {
        if (!d->pEntry) continue;
        if (bOnlyChanged) {
            if (!(d->flags & DISCINST_FLAG_CHANGED)) continue;
            d->flags &= ~DISCINST_FLAG_CHANGED;
        }
        NetDisciplineEntry e;
        stdString_Copy(e.name, sizeof e.name, d->pEntry->name);
        e.level = static_cast<int8_t>(d->level);
        NetDisciplineEntry_Fields(w, e);
        if (++packed == DISCIPLINES_PER_MESSAGE) {
            SendToHost(outMessage, 1);
            outMessage.Begin(NETMSG_DISCIPLINES);  // the writer goes on in the emptied message
            packed = 0;
        }
    }
    if (!packed) return;
    STD_ASSERT(packed < DISCIPLINES_PER_MESSAGE);
    NetDisciplineEntry end;
    stdString_Copy(end.name, sizeof end.name, "end");
    NetDisciplineEntry_Fields(w, end);
    SendToHost(outMessage, 1);
}

void NetGame::SendDisciplines(const char* pName, int32_t level, uint32_t slot)
{
    if (!IsServer() || !pName) return;
    NetDisciplineEntry e;
    stdString_Copy(e.name, sizeof e.name, pName);
    e.level = static_cast<int8_t>(level < -1 ? -1 : (level > DISCIPLINE_MAXLEVEL ? DISCIPLINE_MAXLEVEL : level));
    NetMessageWriter w(outMessage, NETMSG_DISCIPLINES);
    NetDisciplineEntry_Fields(w, e);
    SendToSlot(outMessage, slot, 1);
}

int NetGame::ReceivePlayerMessage(NetMessage& message)
{
    NetMessageReader r(message);
    switch (message.type) {
    case NETMSG_PLAYER_INFO: {
        NetPlayerInfo m;
        return NetPlayerInfo_Fields(r, m) ? OnPlayerInfo(m) : Refuse(message, "a player's news that does not read");
    }
    case NETMSG_PLAYER_NAME: {
        NetPlayerName m;
        return NetPlayerName_Fields(r, m) ? OnPlayerName(m) : Refuse(message, "a name that does not read");
    }
    case NETMSG_PLAYER_STATS:
        if (IsServer()) {
            NetClientStats m;
            if (!NetClientStats_Fields(r, m)) return Refuse(message, "a report that does not read");
            return OnClientStats(static_cast<uint32_t>(message.senderSlot), m) ? 1 : Refuse(message, "a report refused");
        } else {
            NetPlayerStats m;
            return NetPlayerStats_Fields(r, m) ? OnHostStats(m) : Refuse(message, "figures that do not read");
        }
    case NETMSG_PLAYER_ADVANCE: {
        NetPlayerAdvance m;
        return NetPlayerAdvance_Fields(r, m) ? OnAdvance(m) : Refuse(message, "an advancement that does not read");
    }
    case NETMSG_DISCIPLINES:
        if (IsServer()) {
            NetDisciplineEntry entries[DISCIPLINES_PER_MESSAGE];
            uint32_t n = 0;
            while (n < DISCIPLINES_PER_MESSAGE && r.Left() > 0 && NetDisciplineEntry_Fields(r, entries[n])) {
                if (std::strncmp(entries[n].name, "end", 4) == 0) break;
                ++n;
            }
            if (!r.Ok()) return Refuse(message, "disciplines that do not read");
            if (!ClientCharacter(static_cast<uint32_t>(message.senderSlot))) return Refuse(message, "disciplines of no client's character");
            return OnClientDisciplines(static_cast<uint32_t>(message.senderSlot), entries, n) >= 0
                       ? 1
                       : Refuse(message, "disciplines outside the join and the player's advancement");
        } else {
            NetDisciplineEntry e;
            return NetDisciplineEntry_Fields(r, e) ? OnHostDiscipline(e) : Refuse(message, "a discipline that does not read");
        }
    default: return 0;
    }
}

// --- character files -------------------------------------------------------------

int netPlayer_ReadHeader(NetPlayerFileHeader* pHeader, uint32_t file)
{
    if (!STD_ASSERT(pHeader) || !STD_ASSERT(file)) return 0;
    uint8_t raw[NETPLAYER_HEADER_SIZE];
    if (stdFile_Read(raw, 1, sizeof raw, file) != sizeof raw) return Refuse(nullptr, "the header is cut short");
    StdByteReader r(raw, sizeof raw);
    NetPlayerFileHeader h;
    r.Bytes(h.magic, 4);
    h.version = r.U32();
    r.Bytes(h.playerName, 32);
    r.Bytes(h.aFilename, 32);
    r.Bytes(h.clanText, 32);
    h.totalExperience = r.U32();
    if (std::memcmp(h.magic, "qem", 4) != 0) return Refuse(nullptr, "not a character file");
    if (h.version != NETPLAYER_FILE_VERSION && h.version != NETPLAYER_FILE_VERSION_OLD)
        return Refuse(nullptr, "a character file of another version");
    if (!Terminated(h.playerName, 32) || !Terminated(h.aFilename, 32) || !Terminated(h.clanText, 32))
        return Refuse(nullptr, "a name runs past its field");
    if (!stdPath_IsPlainName(h.aFilename, NETPLAYER_NAMELEN)) {
        // Told under the file read; the name it holds is part of the reason.
        char what[96];
        std::snprintf(what, sizeof what, "the file name \"%s\" it holds is no plain name", h.aFilename);
        return Refuse(nullptr, what);
    }
    *pHeader = h;
    return 1;
}

int netPlayer_WriteHeader(GamePlayer* pPlayer, uint32_t file)
{
    if (!STD_ASSERT(file) || !STD_ASSERT(pPlayer) || !STD_ASSERT(netGame.GetPlayerFilename())) return 0;
    StdByteWriter w;
    w.Bytes("qem", 4);
    w.U32(NETPLAYER_FILE_VERSION);
    w.FixedString(pPlayer->playerName, 32);
    w.FixedString(netGame.GetPlayerFilename(), 32);
    const RpgClan* c = pPlayer->pClan;
    w.FixedString(c ? (c->pText ? c->pText : c->name) : "", 32);
    w.U32(pPlayer->totalExperience);
    // Every name field keeps its last byte 0, whatever was cut to fit.
    for (size_t at : {size_t{39}, size_t{71}, size_t{103}}) w.Data()[at] = 0;
    return stdFile_Write(w.Data().data(), 1, w.Size(), file) == w.Size() ? 1 : 0;
}

int netPlayer_SaveCharacter(GamePlayer* pPlayer)
{
    if (!STD_ASSERT(pPlayer) || !STD_ASSERT(netGame.GetPlayerFilename())) return 0;
    const char* pName = netGame.GetPlayerFilename();
    char path[STDFILE_PATH_LEN], temp[STDFILE_PATH_LEN];
    if (!FilePath(path, sizeof path, pName, NETPLAYER_EXTENSION) || !FilePath(temp, sizeof temp, pName, "new"))
        return Refuse(pName, "a file name that is no plain name");
    const StdFileHandle f = stdFile_OpenPath(temp, "wb");
    if (!STD_ASSERT(f)) return Refuse(pName, "the file cannot be made (is there a \"Crypt\" folder?)");
    char written[STDFILE_PATH_LEN];
    stdFile_GetPath(f, written);
    const uint32_t keptActorFlags = pPlayer->actorFlags & UNSTORED_ACTOR_FLAGS;
    pPlayer->actorFlags &= ~UNSTORED_ACTOR_FLAGS;
    pPlayer->flags &= ~THING_FLAG_DESTROYED;
    int ok = netPlayer_WriteHeader(pPlayer, f) && gameSave_WriteThing(pPlayer, f) && mainSave_Sync(f);
    pPlayer->actorFlags |= keptActorFlags;
    stdFile_Close(f);
    // Only a file written whole takes the old one's place.
    char target[STDFILE_PATH_LEN];
    stdString_Copy(target, sizeof target, written);
    ok = ok && stdPath_ChangeExtension(target, sizeof target, NETPLAYER_EXTENSION) && platFile_Rename(written, target);
    if (!ok) {
        platFile_Delete(written);
        return Refuse(pName, "the character could not be written; the file before it is kept");
    }
    return 1;
}

GamePlayer* netPlayer_LoadCharacter(const char* pName)
{
    if (!STD_ASSERT(pName) || !pName[0]) return Refuse(nullptr, "no file name"), nullptr;
    char name[128];
    stdString_Copy(name, sizeof name, pName);
    if (!stdPath_IsPlainName(name, sizeof name - 4)) return Refuse(name, "a file name that is no plain name"), nullptr;
    if (!stdPath_GetExtension(name)) stdPath_AddExtension(name, sizeof name, NETPLAYER_EXTENSION);
    const StdFileHandle f = stdFile_Open(name, "rb", FILE_CATEGORY_CRYPT);
    if (!f) return Refuse(name, "no such character file"), nullptr;
    long size = -1;
    if (stdFile_Seek(f, 0, 2)) size = stdFile_Tell(f);
    NetPlayerFileHeader h;
    GameThing* t = nullptr;
    g_pReading = name;
    bool ok = size >= 0 && stdFile_Seek(f, 0, 0) && netPlayer_ReadHeader(&h, f);
    g_pReading = nullptr;
    if (ok) {
        GameSaveCursor in(f, size);
        // A file of the version before holds a record of the stream before.
        if (h.version == NETPLAYER_FILE_VERSION_OLD) in.SetVersion(4);
        const uint32_t wasRestoring = mainSave_bRestoring;
        mainSave_bRestoring = 1;  // the file's GUIDs stand: none are given while reading
        int skipped = 0;
        t = gameSave_RestoreThing(in, nullptr, nullptr, &skipped);
        mainSave_bRestoring = wasRestoring;
        const char* why = nullptr;
        if (!t) why = skipped ? "its template is not loaded here" : in.Error();
        else if (!t->IsPlayer()) why = "it holds no player";
        else if (stdFile_Tell(f) != size) why = "bytes follow the character";
        if (why) {
            if (t) t->Delete();
            t = nullptr;
            Refuse(name, why);
            ok = false;
        } else {
            // What its items carry, among its own things.
            gameSave_RelinkPending(in);
        }
    }
    stdFile_Close(f);
    if (!ok) return nullptr;
    GamePlayer* p = static_cast<GamePlayer*>(t);
    p->actorFlags &= ~ACTOR_FLAG_INPARTY;
    p->partySlot = -1;
    p->pScene = nullptr;
    // The stream keeps the experience left to spend; the header the total.
    p->totalExperience = h.totalExperience;
    p->RestoreVisuals();
    netPlayer_lastError[0] = 0;
    return p;
}

int netPlayer_ListCharacters(std::vector<NetPlayerFileEntry>& out)
{
    out.clear();
    const int n = stdFile_ListByExtension(NETPLAYER_FOLDER, NETPLAYER_EXTENSION);
    std::vector<std::string> names;
    for (int i = 0; i < n && i < static_cast<int>(STDFILE_MAX_LIST); ++i) names.emplace_back(stdFile_aListNames[i]);
    for (const std::string& listed : names) {
        char title[STDFILE_LIST_NAME_LEN + 1];
        stdString_Copy(title, sizeof title, stdPath_GetBaseName(listed.c_str()));
        stdPath_StripExtension(title);
        char path[STDFILE_PATH_LEN];
        if (!FilePath(path, sizeof path, title, NETPLAYER_EXTENSION)) continue;
        const StdFileHandle f = stdFile_OpenPath(path, "rb");
        if (!f) continue;
        NetPlayerFileEntry entry;
        g_pReading = path;
        const int good = netPlayer_ReadHeader(&entry.header, f);
        g_pReading = nullptr;
        stdFile_Close(f);
        if (!good) continue;
        // What the file says of itself does not name a path: the folder does.
        stdString_Copy(entry.header.aFilename, sizeof entry.header.aFilename, title);
        entry.fileName = title;
        out.push_back(entry);
    }
    netPlayer_lastError[0] = 0;
    return static_cast<int>(out.size());
}

int netPlayer_DeleteCharacter(const char* pName)
{
    char path[STDFILE_PATH_LEN], full[STDFILE_PATH_LEN];
    if (!FilePath(path, sizeof path, pName, NETPLAYER_EXTENSION)) return Refuse(pName, "a file name that is no plain name");
    const StdFileHandle f = stdFile_OpenPath(path, "rb");
    if (!f) return Refuse(pName, "no such character file");
    stdFile_GetPath(f, full);
    stdFile_Close(f);
    return platFile_Delete(full) ? 1 : Refuse(pName, "the file could not be deleted");
}

void netPlayer_Shutdown()
{
    for (AdvanceTurn& t : g_aTurns) t = AdvanceTurn{};
    netPlayer_pLocalPlayer = nullptr;
    netPlayer_lastError[0] = 0;
}
