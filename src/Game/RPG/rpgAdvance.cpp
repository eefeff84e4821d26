#include "Game/RPG/rpgAdvance.h"

#include <cstring>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Main/mainSequence.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Gameutil/gameString.h"
#include "base/stdDebug.h"

uint32_t rpgAdvance_bStartup = 0;
GamePlayer* rpgAdvance_pPlayer = nullptr;
RpgAdvanceSnapshot rpgAdvance_snap;

static_assert(sizeof rpgAdvance_snap.baseStats / sizeof(float) == ACTOR_NUMSTATS, "one snapshot value per stat");

namespace {

struct RankRow {
    const char* title;
    uint32_t experience;  // total experience the rank needs
    float poolGain;
    float healthGain;
};

// One column per creature kind: Corvane, ghoul, human; a fourth kind has no ranks.
constexpr int RANK_KINDS = 3;
const RankRow kRanks[RANK_KINDS][ACTOR_MAXRANKS] = {
    {{"UI_STATUS_FLEDGELING", 0, 0, 0},
     {"UI_STATUS_NEONATE", 5000, 20, 20},
     {"UI_STATUS_ANCILLAE", 10000, 20, 30},
     {"UI_STATUS_ELDER", 50000, 30, 50},
     {"UI_STATUS_METHUSELAH", 200000, 40, 100}},
    {{"UI_STATUS_GHOUL0", 0, 0, 0},
     {"UI_STATUS_GHOUL1", 5000, 10, 25},
     {"UI_STATUS_GHOUL2", 10000, 10, 40},
     {"UI_STATUS_GHOUL3", 50000, 15, 75},
     {"UI_STATUS_GHOUL4", 200000, 20, 150}},
    {{"UI_STATUS_HUMAN0", 0, 0, 0},
     {"UI_STATUS_HUMAN1", 5000, 20, 20},
     {"UI_STATUS_HUMAN2", 10000, 40, 40},
     {"UI_STATUS_HUMAN3", 50000, 60, 60},
     {"UI_STATUS_HUMAN4", 200000, 80, 80}},
};

const RankRow* Row(const GamePlayer* p, uint32_t rank)
{
    if (p->actorType >= RANK_KINDS || rank >= ACTOR_MAXRANKS) return nullptr;
    return &kRanks[p->actorType][rank];
}

}  // namespace

namespace {

bool g_bNetwork = false;
uint32_t g_turn = 0;

// The raised level's factor of a discipline's experience cost, in hundredths:
// 1.0, 1.4, 2.0, 4.0, 8.0. Costs are reckoned in whole hundredths so that
// 36 x 1.4 x 1.25 comes out at 63, where float arithmetic gives 62.99.
const uint64_t kLevelFactors[DISCIPLINE_NUMLEVELS] = {100, 140, 200, 400, 800};

bool ValidStat(int stat) { return stat >= 0 && stat < ACTOR_NUMSTATS; }

// In a network session a player raises only its own character.
bool MaySpend(const GamePlayer* p)
{
    if (!netSession.IsServer() && !netSession.IsClient()) return true;
    if (netSession.gameFlags & NETGAME_FLAG_STMODERATION) return true;
    return netSession.Local().pActor == p;
}

// The host of a session with storyteller moderation.
bool Moderated() { return netSession.IsServer() && (netSession.gameFlags & NETGAME_FLAG_STMODERATION); }

// The storyteller's raises are free: the host in storyteller mode first
// gives the player what the raise costs.
void GiveStorytellersRaise(GamePlayer* p, int32_t cost)
{
    if (Moderated() && netSession.bStorytellerMode && cost > 0) p->AwardExperience(cost);
}

void FreeCopies(RpgDisciplineInstance* p)
{
    while (p) {
        RpgDisciplineInstance* next = p->pNext;
        p->pCodex = nullptr;  // the original's; it is not the copy's to destroy
        rpgDiscipline_FreeInstance(p);
        p = next;
    }
}

void BeginTurn(GamePlayer* p)
{
    rpgAdvance_pPlayer = p;
    rpgAdvance_TakeSnapshot(p);
}

}  // namespace

int rpgAdvance_Startup()
{
    if (rpgAdvance_bStartup) return 0;
    rpgAdvance_bStartup = 1;
    return 1;
}

void rpgAdvance_Shutdown()
{
    // The player may be gone by now: only the copies are let go.
    FreeCopies(rpgAdvance_snap.pDisciplines);
    rpgAdvance_snap = RpgAdvanceSnapshot{};
    rpgAdvance_pPlayer = nullptr;
    g_bNetwork = false;
    g_turn = 0;
    rpgAdvance_bStartup = 0;
}

// ---------------------------------------------------------------------------
// Turns.

void rpgAdvance_Begin(GamePlayer* pPlayer)
{
    if (!STD_ASSERT(rpgAdvance_bStartup) || !STD_ASSERT(pPlayer) || rpgAdvance_pPlayer) return;
    g_bNetwork = false;
    g_turn = 0;
    if (rpgParty.InParty(pPlayer) && rpgParty.numMembers > 0 && rpgParty.aMembers[0]) pPlayer = rpgParty.aMembers[0];
    BeginTurn(pPlayer);
    if (cuiChar_IsLoaded()) cuiAdvancement_Open();
}

void rpgAdvance_BeginHost()
{
    if (!STD_ASSERT(rpgAdvance_bStartup) || !netSession.IsServer() || rpgAdvance_pPlayer) return;
    GameActor* a = netSession.Player(0).pActor;
    if (!a || !a->IsPlayer()) return;
    g_bNetwork = true;
    g_turn = 0;
    BeginTurn(static_cast<GamePlayer*>(a));
    if (cuiChar_IsLoaded()) cuiAdvancement_Open();
}

void rpgAdvance_End(int bFinish)
{
    if (!STD_ASSERT(rpgAdvance_bStartup)) return;
    if (rpgAdvance_pPlayer) {
        rpgAdvance_DropSnapshot(rpgAdvance_pPlayer);
        rpgAdvance_pPlayer = nullptr;
    }
    g_bNetwork = false;
    if (mainSequence.mode == MAINSEQUENCE_MODE_MENU) {
        // A network character advanced from the character screens: its file
        // keeps what was spent, and the selection shows it.
        if (netPlayer_pLocalPlayer && !netSession.Local().IsConnected())
            netPlayer_SaveCharacter(netPlayer_pLocalPlayer);
        cuiMpPlayerSelect_Refresh();
        return;
    }
    if (mainSequence.mode == MAINSEQUENCE_MODE_GAME && bFinish) mainSequence.FinishAdvance();
}

int rpgAdvance_Next()
{
    if (!STD_ASSERT(rpgAdvance_bStartup) || !rpgAdvance_pPlayer) return 0;
    rpgAdvance_DropSnapshot(rpgAdvance_pPlayer);
    GamePlayer* next = nullptr;
    if (!g_bNetwork) {
        ++g_turn;
        if (g_turn < rpgParty.numMembers && g_turn < MAX_PARTY_SIZE) next = rpgParty.aMembers[g_turn];
    } else {
        // A client's turn ended here on the host: it gets its new figures and
        // is told that its advancement is over.
        if (g_turn > 0) {
            netSession.SendPlayerStats(rpgAdvance_pPlayer);
            netSession.SendAdvance(rpgAdvance_pPlayer, 0);
        }
        for (uint32_t slot = g_turn + 1; slot < static_cast<uint32_t>(NETGAME_MAXPLAYERS) && !next; ++slot) {
            const NetPlayerSlot& np = netSession.Player(slot);
            if (np.state == NETPLAYER_STATE_INGAME && np.pActor && np.pActor->IsPlayer()) {
                next = static_cast<GamePlayer*>(np.pActor);
                g_turn = slot;
            }
        }
    }
    if (!next) {
        rpgAdvance_pPlayer = nullptr;
        rpgAdvance_End(1);
        return 0;
    }
    BeginTurn(next);
    cuiChar_Refresh(next);
    // The pane's rows showed the last player's disciplines.
    cuiDiscipline_Refresh(next);
    return 1;
}

void rpgAdvance_PlayerGone(GamePlayer* pPlayer)
{
    if (!rpgAdvance_bStartup || !pPlayer) return;
    // The copies share the player's scripts; the marks are on its own list,
    // which is still there.
    if (rpgAdvance_snap.pPlayer == pPlayer) rpgAdvance_DropSnapshot(pPlayer);
    if (rpgAdvance_pPlayer != pPlayer) return;
    rpgAdvance_pPlayer = nullptr;
    // The next turn is the one after the player's: members before it have
    // had theirs, and the player itself may still hold its slot.
    GamePlayer* next = nullptr;
    if (!g_bNetwork) {
        for (uint32_t i = g_turn; i < rpgParty.numMembers && i < MAX_PARTY_SIZE && !next; ++i)
            if (rpgParty.aMembers[i] && rpgParty.aMembers[i] != pPlayer) {
                next = rpgParty.aMembers[i];
                g_turn = i;
            }
    } else {
        for (uint32_t slot = g_turn + 1; slot < static_cast<uint32_t>(NETGAME_MAXPLAYERS) && !next; ++slot) {
            const NetPlayerSlot& np = netSession.Player(slot);
            if (np.state == NETPLAYER_STATE_INGAME && np.pActor && np.pActor != pPlayer && np.pActor->IsPlayer()) {
                next = static_cast<GamePlayer*>(np.pActor);
                g_turn = slot;
            }
        }
    }
    if (!next) {
        rpgAdvance_End(1);
        return;
    }
    BeginTurn(next);
    cuiChar_Refresh(next);
    cuiDiscipline_Refresh(next);
}

// ---------------------------------------------------------------------------
// The snapshot.

void rpgAdvance_TakeSnapshot(GamePlayer* pPlayer)
{
    if (!STD_ASSERT(rpgAdvance_bStartup) || !STD_ASSERT(pPlayer)) return;
    RpgAdvanceSnapshot& s = rpgAdvance_snap;
    FreeCopies(s.pDisciplines);
    s = RpgAdvanceSnapshot{};
    s.pPlayer = pPlayer;
    s.experience = pPlayer->experience;
    s.totalExperience = pPlayer->totalExperience;
    std::memcpy(s.baseStats, pPlayer->baseStats, sizeof s.baseStats);
    std::memcpy(s.stats, pPlayer->stats, sizeof s.stats);
    RpgDisciplineInstance** link = &s.pDisciplines;
    RpgDisciplineInstance* prev = nullptr;
    for (RpgDisciplineInstance* d = pPlayer->pDisciplines; d; d = d->pNext) {
        auto* c = new RpgDisciplineInstance(*d);
        c->pNext = nullptr;
        c->pPrev = prev;
        *link = c;
        link = &c->pNext;
        prev = c;
        d->reserved = 1;
    }
}

void rpgAdvance_DropSnapshot(GamePlayer* pPlayer)
{
    if (!STD_ASSERT(rpgAdvance_bStartup) || !STD_ASSERT(pPlayer) || !STD_ASSERT(pPlayer == rpgAdvance_snap.pPlayer))
        return;
    FreeCopies(rpgAdvance_snap.pDisciplines);
    for (RpgDisciplineInstance* d = pPlayer->pDisciplines; d; d = d->pNext) d->reserved = 0;
    rpgAdvance_snap = RpgAdvanceSnapshot{};
}

void rpgAdvance_Undo(GamePlayer* pPlayer)
{
    if (!STD_ASSERT(rpgAdvance_bStartup) || !STD_ASSERT(pPlayer) || !STD_ASSERT(pPlayer == rpgAdvance_snap.pPlayer))
        return;
    RpgAdvanceSnapshot& s = rpgAdvance_snap;
    cuiStatusBar_ClearOutput();
    std::memcpy(pPlayer->baseStats, s.baseStats, sizeof s.baseStats);
    std::memcpy(pPlayer->stats, s.stats, sizeof s.stats);
    pPlayer->experience = s.experience;
    pPlayer->totalExperience = s.totalExperience;
    pPlayer->SetCurrentDiscipline(nullptr);
    pPlayer->SetActionDiscipline(nullptr);
    // Instances gained in this turn take their scripts with them; the others
    // leave theirs to the copies that take their places.
    rpgDiscipline_FreeInstances(pPlayer->pDisciplines);
    pPlayer->pDisciplines = s.pDisciplines;
    for (RpgDisciplineInstance* d = pPlayer->pDisciplines; d; d = d->pNext) d->pOwner = pPlayer;
    s.pDisciplines = nullptr;
    rpgAdvance_TakeSnapshot(pPlayer);
    if (pPlayer == GetCurrentControl()) cuiStatusBar_SetDisciplines(pPlayer);
    cuiChar_Refresh(pPlayer);
    // The pane's rows showed the instances just freed.
    cuiDiscipline_Refresh(pPlayer);
    // A raise button's hint under the mouse told the cost of the raise after
    // the ones undone.
    cui_RefreshRollover();
}

// ---------------------------------------------------------------------------
// Costs.

int32_t rpgAdvance_GetStatCost(const GamePlayer* pPlayer, int stat)
{
    if (!STD_ASSERT(rpgAdvance_bStartup) || !STD_ASSERT(pPlayer) || !ValidStat(stat)) return -1;
    const float b = pPlayer->baseStats[stat];
    if (b >= pPlayer->statMax[stat]) return -1;
    if (const RpgClan* c = pPlayer->pClan) {
        if (c->statLimits[stat] != CLAN_NOCAP && b >= c->statLimits[stat]) return -1;
        if (stat == RPG_STAT_APPEARANCE && (c->flags3 & CLAN_FLAG3_NOAPPEARANCE)) return -1;
    }
    const float k = b < 50.0f ? 4.0f : b < 60.0f ? 5.0f : b < 70.0f ? 6.0f : b < 80.0f ? 8.0f : b < 90.0f ? 10.0f : 15.0f;
    const float cost = b * k;
    if (!(cost >= 0.0f) || cost > 2147483647.0f) return -1;
    return static_cast<int32_t>(cost);
}

int rpgAdvance_RaiseStat(GamePlayer* pPlayer, int stat)
{
    if (!STD_ASSERT(rpgAdvance_bStartup) || !STD_ASSERT(pPlayer) || !MaySpend(pPlayer)) return 0;
    // A moderating host's Shift takes a point back, free of cost.
    if (Moderated() && simControl_bShiftDown && ValidStat(stat)) {
        if (!(pPlayer->baseStats[stat] - 1.0f >= 1.0f)) return 0;
        pPlayer->SetBaseStat(stat, pPlayer->baseStats[stat] - 1.0f, 0);
        pPlayer->ApplyEffectType(3, static_cast<uint32_t>(stat));
        cuiChar_Refresh(pPlayer);
        return 1;
    }
    const int32_t cost = rpgAdvance_GetStatCost(pPlayer, stat);
    if (cost < 0) return 0;
    GiveStorytellersRaise(pPlayer, cost);
    if (pPlayer->experience < static_cast<uint32_t>(cost)) return 0;
    pPlayer->experience -= static_cast<uint32_t>(cost);
    pPlayer->SetBaseStat(stat, pPlayer->baseStats[stat] + 1.0f, 0);
    pPlayer->ApplyEffectType(3, static_cast<uint32_t>(stat));
    cuiChar_Refresh(pPlayer);
    return 1;
}

int32_t rpgAdvance_GetDisciplineCost(const GamePlayer* pPlayer, const char* pName)
{
    if (!STD_ASSERT(rpgAdvance_bStartup) || !STD_ASSERT(pPlayer)) return -1;
    const RpgDisciplineEntry* e = rpgDiscipline_FindEntry(pName);
    if (!e || !STD_ASSERT(e->pGroup)) return -1;
    if (!e->MeetsRequirements(pPlayer)) return -1;
    const RpgDisciplineInstance* d = pPlayer->FindDisciplineByEntry(e);
    if (!d || d->level >= DISCIPLINE_MAXLEVEL) return -1;
    const RpgClan* c = pPlayer->pClan;
    // The clan's factor in hundredths: 1.25 outside its groups.
    uint64_t factor = 125;
    if (c && !(c->flags3 & CLAN_FLAG3_OUTSIDERPRICE) && e->pGroup->IsClanGroup(c)) factor = 100;
    uint64_t cost;
    if (e == e->pGroup->pFirst && d->level == -1)
        cost = (uint64_t{e->experienceCost} + e->pGroup->openCost) * factor / 100;
    else
        cost = uint64_t{e->experienceCost} * kLevelFactors[d->level + 1] * factor / 10000;
    if (cost > 2147483647u) return -1;
    return static_cast<int32_t>(cost);
}

int rpgAdvance_RaiseDiscipline(GamePlayer* pPlayer, const char* pName)
{
    if (!STD_ASSERT(rpgAdvance_bStartup) || !STD_ASSERT(pPlayer) || !MaySpend(pPlayer)) return 0;
    const int32_t cost = rpgAdvance_GetDisciplineCost(pPlayer, pName);
    RpgDisciplineInstance* d = cost < 0 ? nullptr : pPlayer->FindDiscipline(pName);
    if (!d) return 0;
    GiveStorytellersRaise(pPlayer, cost);
    if (pPlayer->experience < static_cast<uint32_t>(cost)) return 0;
    pPlayer->experience -= static_cast<uint32_t>(cost);
    pPlayer->SetDisciplineLevel(pName, d->level + 1, 0);
    if (netSession.IsServer() || netSession.IsClient()) d->flags |= DISCINST_FLAG_CHANGED;
    if (pPlayer == GetCurrentControl()) cuiStatusBar_SetDisciplines(pPlayer);
    return 1;
}

// ---------------------------------------------------------------------------
// Ranks.

uint32_t GamePlayer::GetRank() const
{
    if (actorType >= RANK_KINDS) return 0;
    uint32_t rank = 0;
    for (uint32_t r = 1; r < ACTOR_MAXRANKS; ++r)
        if (kRanks[actorType][r].experience <= totalExperience) rank = r;
    return rank;
}

const char* GamePlayer::GetRankTitle(uint32_t rank) const
{
    if (!STD_ASSERT(rank < ACTOR_MAXRANKS)) return "";
    const RankRow* row = Row(this, rank);
    return row ? gameString_Get(row->title) : "";
}

float GamePlayer::GetRankPoolGain(uint32_t rank) const
{
    const RankRow* row = Row(this, rank);
    return row ? row->poolGain : 0.0f;
}

float GamePlayer::GetRankHealthGain(uint32_t rank) const
{
    const RankRow* row = Row(this, rank);
    return row ? row->healthGain : 0.0f;
}

void GamePlayer::GainRank(uint32_t rank)
{
    if (cuiStatusBar_HasOutput()) {
        char args[64] = "";
        gameString_AppendArgument(args, sizeof args, 'P', GetName());
        cuiStatusBar_PrintColor(0xffffff00, "%s", gameString_Format("RPG_NEWRANKGAINED", args));
    }
    cuiSound_Play(CUISOUND_NEWRANK);
    // A human's rank fills its mana, everyone else's its blood.
    const bool human = actorType == 2;
    const int pool = human ? RPG_STAT_MANAPOOL : RPG_STAT_BLOODPOOL;
    const int fill = human ? RPG_STAT_MANA : RPG_STAT_BLOOD;
    SetBaseStat(pool, baseStats[pool] + GetRankPoolGain(rank), 0);
    RecomputeStats();
    SetBaseStat(fill, stats[pool], 0);
    RecomputeStats();
    // The rank heals by its gain as any healing does: only the living, with
    // the frenzy it calms and the wound level it leaves.
    const float gain = GetRankHealthGain(rank);
    maxHealth += gain;
    Heal(gain);
    cuiChar_Refresh(this);
}
