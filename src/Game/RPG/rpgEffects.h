#pragma once
// The effect table ("effects.ked") and the effect instances actors carry.
// Every value an effect drives is recomputed on demand from the actor's live
// instances of one effect type and index by the effect's combine rule.

#include <cstddef>
#include <cstdint>
#include <vector>

class GameActor;
class GameThing;
class StdByteReader;
class StdByteWriter;
struct RenderBitmap;
struct CodexScript;

constexpr int EFFECT_NUMLEVELS = 6;
constexpr uint32_t EFFECT_NUMTYPES = 41;  // types 0..40
constexpr uint32_t EFFECT_NUMRULES = 8;   // combine rules 0..7
constexpr size_t EFFECT_NAMELEN = 32;
constexpr size_t EFFECT_LINELEN = 511;
constexpr uint32_t EFFECT_SAVE_TAG = 17;
// The longest tick period and time a table row or a saved record may give:
// a day of game time.
constexpr uint32_t EFFECT_MAXPERIOD = 24u * 3600u * 1000u;
// The largest script state one saved instance may carry.
constexpr uint32_t EFFECT_MAXSCRIPTSTATE = 1u << 20;

// Effect flags (the table's eighth field).
constexpr uint32_t EFFECT_FLAG_NOBLINK = 0x1;
constexpr uint32_t EFFECT_FLAG_REMOVER = 0x4;
constexpr uint32_t EFFECT_FLAG_ENDSWITHSOURCE = 0x10;
constexpr uint32_t EFFECT_FLAG_PLAYERONLY = 0x40;
constexpr uint32_t EFFECT_FLAG_NOTSENT = 0x80;
constexpr uint32_t EFFECT_FLAG_NOTSAVED = 0x100;
constexpr uint32_t EFFECT_FLAG_CANCELLABLE = 0x200;

// Instance flags.
constexpr uint32_t EFFECTINST_FLAG_SURVIVES = 0x1;
constexpr uint32_t EFFECTINST_FLAG_APPLIED = 0x800000;
constexpr uint32_t EFFECTINST_FLAG_COUNTED = 0x1000000;
constexpr uint32_t EFFECTINST_FLAG_REMOVED = 0x2000000;

struct RpgEffect {
    uint32_t type = 0;
    uint32_t index = 0;
    uint32_t rule = 0;
    uint32_t flags = 0;
    char name[EFFECT_NAMELEN] = {};
    const char* pText = nullptr;
    char scriptClass[EFFECT_NAMELEN] = {};
    RenderBitmap* pIcon = nullptr;
    uint32_t iconColumn = 0;
    uint32_t tickPeriod = 0;
    float levels[EFFECT_NUMLEVELS] = {};
    float equipPrice = 0.0f;
    float usePrice = 0.0f;
    RpgEffect* pNext = nullptr;
};

struct RpgEffectInstance {
    RpgEffect* pEffect = nullptr;
    CodexScript* pScript = nullptr;
    uint32_t expiry = 0;    // game time ms; 0 = no limit
    uint32_t nextTick = 0;  // game time ms; 0 = none
    float iconAlpha = 200.0f;
    uint32_t id = 0;
    uint32_t source = 0;  // GUID
    uint32_t flags = 0;
    int32_t level = 0;
    float value = 0.0f;
    int32_t intParam = 0;
    float floatParam = 0.0f;
    RpgEffectInstance* pNext = nullptr;

    bool IsLive() const { return !(flags & EFFECTINST_FLAG_REMOVED); }
    int32_t GetLevel() const { return level; }
    float GetValue() const { return value; }
    int Expand(uint32_t ms, int bExtend);
};

int rpgEffects_Startup();
void rpgEffects_Shutdown();
extern uint32_t rpgEffects_bStartup;
extern uint32_t rpgEffects_nNextId;

// Reads a table from memory: the number of effects kept. Rows that do not
// parse, repeat a name or hold a value out of range are refused with their
// line number on the error stream.
int rpgEffects_LoadText(const char* pText, size_t size);
int rpgEffects_LoadFile(const char* pFileName);
void rpgEffects_FreeAll();
RpgEffect* rpgEffects_Find(const char* pName);
int rpgEffects_Count();
// The most recently read effect; the list runs on through pNext.
RpgEffect* rpgEffects_First();

// Saved-game section: the tag and the next instance id.
void rpgEffects_Save(StdByteWriter& w);
int rpgEffects_Load(StdByteReader& r);

// The instances of one actor as they travel in its saved record.
void rpgEffects_SaveInstances(const GameActor* pActor, StdByteWriter& w);
// Reads them back and reapplies them: 0 when the record is cut short or out
// of bounds (what was read before stays).
int rpgEffects_LoadInstances(GameActor* pActor, StdByteReader& r);

// The neutral value of an effect type's combination.
float rpgEffects_NeutralValue(uint32_t type);

// The script host is going and frees every script: an effect instance of
// the actor that holds this one lets go of it.
void rpgEffects_ForgetScript(GameThing* pOwner, const CodexScript* pScript);
