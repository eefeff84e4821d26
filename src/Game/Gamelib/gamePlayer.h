#pragma once
// Players: the characters players lead. A player reads its character sheet
// (.npc) when its template names one, plays head motions and gains experience.

#include <cstddef>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameWeapon.h"

struct RenderBitmap;

constexpr int PLAYER_SHEETLINE = 1024;
constexpr uint32_t ACTOR_MAXRANKS = 5;
// One level a discipline group, by the group's place in its table.
constexpr uint32_t PLAYER_NUMGROUPS = 32;

extern char gamePlayer_szSheetLine[PLAYER_SHEETLINE + 1];

class GamePlayer : public GameActor {
public:
    GamePlayer();
    void Delete() override;

    int ApplyModifier(const GameTemplateModifier* pModifier);
    void SetStatMin(int index, float value);
    void SetStatMax(int index, float value);
    // Applies a character sheet given as text, line by line; a line refused
    // is told under the sheet's file name and its line number.
    void ReadSheetText(const char* text, size_t size, const char* pFile = nullptr);
    // Applies the line in gamePlayer_szSheetLine; 0 when it is refused.
    int ParseStats();
    // The same, giving why the line was refused, or null when it was taken.
    const char* ApplySheetLine();
    void AwardExperience(int32_t amount);
    int EquipWeapon(GameWeapon* pNewWeapon);
    // Ranks (rpgAdvance): 0..4 by total experience and creature kind; a new
    // rank raises the blood (a human's mana) pool, fills it, and adds health.
    uint32_t GetRank() const;
    const char* GetRankTitle(uint32_t rank) const;
    float GetRankPoolGain(uint32_t rank) const;
    float GetRankHealthGain(uint32_t rank) const;
    void GainRank(uint32_t rank);
    // Head motions on the head model: the idle (hurt when wounded) looped,
    // one motion once (with a duration in ms, stretched to it), one looped.
    void PlayHeadIdle();
    int32_t PlayHeadMotion(uint32_t id, uint32_t durationMs);
    void LoopHeadMotion(uint32_t id);
    // The head's one-off motion ends: its face goes back to the idle under it.
    void StopHeadMotion();

    char playerName[32] = {};
    int32_t word1 = -1;
    uint32_t experience = 0;
    uint32_t totalExperience = 0;
    RenderModelInstance* pHeadModel = nullptr;
    GameMotionSet* pHeadMotionSet = nullptr;
    RenderBitmap* pPortrait = nullptr;
    float statMin[ACTOR_NUMSTATS] = {};
    float statMax[ACTOR_NUMSTATS] = {};
    char sheetText[32] = {};
    // The party slot it holds, -1 when in no party; one that does not point
    // back to this player's slot is stale.
    int8_t partySlot = -1;
    uint8_t aGroupLevels[PLAYER_NUMGROUPS] = {};
    uint8_t bytes[2] = {};
};
