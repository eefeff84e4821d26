#include "Game/RPG/rpgAdvance.h"

#include "Game/Gamelib/gamePlayer.h"
#include "Gameutil/gameString.h"
#include "base/stdDebug.h"

uint32_t rpgAdvance_bStartup = 0;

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

int rpgAdvance_Startup()
{
    rpgAdvance_bStartup = 1;
    return 1;
}

void rpgAdvance_Shutdown()
{
    rpgAdvance_bStartup = 0;
}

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
    // A human's rank fills its mana, everyone else's its blood.
    const bool human = actorType == 2;
    const int pool = human ? RPG_STAT_MANAPOOL : RPG_STAT_BLOODPOOL;
    const int fill = human ? RPG_STAT_MANA : RPG_STAT_BLOOD;
    SetBaseStat(pool, baseStats[pool] + GetRankPoolGain(rank), 0);
    RecomputeStats();
    SetBaseStat(fill, stats[pool], 0);
    RecomputeStats();
    const float gain = GetRankHealthGain(rank);
    maxHealth += gain;
    SetHealth(health + gain, 0);
}
