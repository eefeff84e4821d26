/*
 * Turns rows of a text table into effects and keeps, on each actor, a linked list of instances of
 * them that change its stats, soaks, scales and state bits. Adding links an instance and refolds
 * the live ones of the same type and index into one value, which is written to the actor; removing
 * marks the instance dead and refolds without it. The per-frame update frees what was marked
 * earlier, ends what has run out and works the periodic types. The list therefore stays walkable
 * while scripts, damage or the AI remove effects midway. Instances point into the table, so they
 * must go before it does.
 */
#include "Game/RPG/rpgEffects.h"

#include "Game/Gamelib/gameSave.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>
#include <string>

#include "Game/AI/aiMain.h"
#include "Game/Codex/codexMain.h"
#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainSave.h"
#include "Game/Services/netServices.h"
#include "Game/Services/scriptServices.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgTable.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Render/renderBitmap.h"
#include "Gameutil/gameString.h"
#include "base/stdBytes.h"
#include "Render/renderModel.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdString.h"

uint32_t rpgEffects_bStartup = 0;
// The id the next new instance gets. It starts at 1 because AddEffect takes an id of 0 as a
// request for a fresh one.
uint32_t rpgEffects_nNextId = 1;

namespace {

// The actors (by GUID) that have held instances of the table's effects: the
// table ends their instances when it stops, so that none is left pointing
// at an effect that is gone.
std::unordered_set<uint32_t> g_holders;

// An actor without a GUID is passed over, since Shutdown could not look it up again; UpdateEffects
// notes it on a later pass.
void NoteHolder(const GameActor* a)
{
    if (a->GetGUID()) g_holders.insert(a->GetGUID());
}

// The map and the list hold the same effects: the map finds them by key, the list is what FreeAll
// deletes through. An effect must be in both or in neither.
std::unordered_map<std::string, RpgEffect*> g_table;
RpgEffect* g_pList = nullptr;

// A name as the table keys it: cut to 31 characters and lower-cased.
void KeyOf(const char* pName, char out[EFFECT_NAMELEN])
{
    stdString_Copy(out, EFFECT_NAMELEN, pName);
    stdString_ToLower(out);
}

// One row: name, icon, icon column, script class, type, index, rule, flags
// (hexadecimal), tick period, equip price, use price, the six level values.
// Returns the reason it was refused, or null when it is good.
const char* ParseRow(const char* line, RpgEffect* e, char icon[EFFECT_NAMELEN])
{
    // Each reader moves p past the word it took, so the order of these calls is the column order
    // of the file. The first bad column ends the row.
    const char* p = line;
    char name[EFFECT_NAMELEN];
    if (!rpgTable_Word(p, name, sizeof name)) return "name missing or longer than 31 characters";
    if (!rpgTable_Word(p, icon, EFFECT_NAMELEN)) return "icon name missing or longer than 31 characters";
    if (!rpgTable_U32(p, &e->iconColumn, 10)) return "bad icon column";
    if (!rpgTable_Word(p, e->scriptClass, sizeof e->scriptClass)) return "script class missing or longer than 31 characters";
    if (!rpgTable_U32(p, &e->type, 10)) return "bad type";
    if (!rpgTable_U32(p, &e->index, 10)) return "bad index";
    if (!rpgTable_U32(p, &e->rule, 10)) return "bad combine rule";
    if (!rpgTable_U32(p, &e->flags, 16)) return "bad flags";
    if (!rpgTable_U32(p, &e->tickPeriod, 10)) return "bad tick period";
    if (!rpgTable_F32(p, &e->equipPrice) || !rpgTable_F32(p, &e->usePrice)) return "bad price";
    for (float& v : e->levels)
        if (!rpgTable_F32(p, &v)) return "bad level value";
    // UpdateEffects and ApplyEffectType use the index on the base stat and soak arrays, so it is
    // held to their sizes here, by type: 1 to 3 are stats, 4 to 8 are soaks or damage kinds.
    if (e->type >= EFFECT_NUMTYPES) return "type out of range";
    if (e->rule >= EFFECT_NUMRULES) return "combine rule out of range";
    if (e->type >= 1 && e->type <= 3 && e->index >= static_cast<uint32_t>(ACTOR_NUMSTATS)) return "stat index out of range";
    if (e->type >= 4 && e->type <= 8 && e->index >= static_cast<uint32_t>(DAMAGE_NUMTYPES)) return "soak index out of range";
    if (e->tickPeriod > EFFECT_MAXPERIOD) return "tick period out of range";
    // A column past 1 does not refuse the row: a 5, for instance, becomes 0.
    if (e->iconColumn >= 2) e->iconColumn = 0;
    // Stored in the same form that rpgEffects_Find builds, so the duplicate test and later lookups
    // compare like with like.
    KeyOf(name, e->name);
    return nullptr;
}

// These types act when a tick falls due in UpdateEffects. ComputeEffectsValue gives them the
// neutral value, so they add nothing to a folded stat or soak.
bool IsPeriodic(uint32_t type) { return type == 2 || type == 5 || type == 8 || type == 10; }

// Every wound and every heal of a creature adds the frenzy effect; a frenzy
// that wounded or healed in turn would add another without end.
constexpr const char* EFFECT_FRENZY = "ef_increasefrenzy";
// 7 and 8 wound, 9 and 10 heal; the odd ones act once when added, the even ones on each tick.
bool DealsWoundOrHeal(uint32_t type) { return type >= 7 && type <= 10; }

// Mesmerism, fear, daze, domination, possession and majesty: modes of the AI.
bool IsAIModeType(uint32_t type) { return type == 23 || (type >= 25 && type <= 28) || type == 32; }

// Does not unlink the instance: the caller must have taken it off the actor's list or be about to
// move the head past it.
void FreeInstance(RpgEffectInstance* inst)
{
    if (inst->pScript && codexMain_bStartup) codexMain_DestroyScript(inst->pScript);
    delete inst;
}

// The effect's own script, owned by the actor; null for an effect without
// one or when it cannot be made. A saved instance keeps its GUID (0: a new one).
CodexScript* MakeEffectScript(const RpgEffect* e, GameActor* pOwner, uint32_t guid)
{
    if (!e->scriptClass[0] || stdString_CompareNoCase(e->scriptClass, "none") == 0 || !codexMain_bStartup)
        return nullptr;
    char what[EFFECT_NAMELEN + 16];
    // The fixed text takes 9 characters and the name at most 31, so the result fits with its
    // terminator.
    std::snprintf(what, sizeof what, "effect \"%s\"", e->name);
    const CodexNamer namer{"effects.ked", 0, what};
    CodexScript* s = codexMain_CreateScript(e->scriptClass, &namer);
    if (!s) return nullptr;
    s->pThing = pOwner;
    s->flags |= 0x1;
    // Set before the script is instantiated, so that it already carries its saved GUID when it
    // comes to life.
    if (guid) codexMain_SetGuid(s, guid);
    return codexMain_InstantiateScript(s) ? s : nullptr;
}

void WriteActorEffects(const GameActor* pActor, StdByteWriter& w)
{
    rpgEffects_SaveInstances(pActor, w);
}

// An actor record's effects section, gathered from the record whole: every
// length in it is bounded by what the record has left. What this gathers,
// the instances' reader reads without refusing.
bool GatherActorEffects(GameSaveCursor& in, std::vector<uint8_t>& bytes)
{
    // Appends n bytes of the record to the buffer and returns where they landed. The pointer holds
    // only until the next take, because growing the buffer may move it; read what is needed from
    // it first.
    auto take = [&](size_t n) -> const uint8_t* {
        if (static_cast<long>(n) > in.Left()) return in.Fail("its effects run past the record"), nullptr;
        const size_t at = bytes.size();
        bytes.resize(at + n);
        return in.Bytes(bytes.data() + at, n) ? bytes.data() + at : nullptr;
    };
    auto word = [](const uint8_t* p) { return StdByteReader(p, 4).U32(); };
    const uint8_t* p = take(4);
    if (!p) return false;
    const uint32_t count = word(p);
    // The name and eleven 4-byte words: expiry, tick, icon alpha, id, source, flags, level, value,
    // two parameters and the script mark. SaveInstances and LoadInstances must keep to the same
    // layout.
    constexpr size_t kRecord = EFFECT_NAMELEN + 11 * 4;
    // Dividing what is left, rather than multiplying the count, cannot overflow. With room for 10
    // records, a count of 1000 is refused before the loop starts.
    if (count > static_cast<uint64_t>(in.Left()) / kRecord) return in.Fail("its effects run past the record");
    for (uint32_t n = 0; n < count; ++n) {
        const uint8_t* rec = take(kRecord);
        if (!rec) return false;
        if (!word(rec + kRecord - 4)) continue;   // no script state follows
        // The script's class name and GUID, which come before the size of its state.
        if (!take(EFFECT_NAMELEN + 4)) return false;
        const uint8_t* size = take(4);
        if (!size) return false;
        const uint32_t stateSize = word(size);
        // The same limit LoadInstances sets, tested before the buffer grows by that much.
        if (stateSize > EFFECT_MAXSCRIPTSTATE) return in.Fail("an effect's script state is too long");
        if (!take(stateSize)) return false;
    }
    return true;
}

// Takes the whole section out of the record before anything is made, so a section cut short leaves
// the actor without new instances, and the cursor ends just past the section however the instances
// are then read.
int ReadActorEffects(GameActor* pActor, GameSaveCursor& in)
{
    std::vector<uint8_t> bytes;
    if (!GatherActorEffects(in, bytes)) return 0;
    StdByteReader r(bytes);
    if (!rpgEffects_LoadInstances(pActor, r)) return in.Fail("its effects");
    return 1;
}

// Walks the section with the bounds the reading uses, but throws the bytes away and touches no
// actor.
int CheckActorEffects(GameSaveCursor& in)
{
    std::vector<uint8_t> bytes;
    return GatherActorEffects(in, bytes) ? 1 : 0;
}

}  // namespace

// Empties the table first, so starting again does not meet its own names as duplicates. It returns
// 1 even when the file cannot be read; the table is then empty and AddEffect knows no name.
int rpgEffects_Startup()
{
    rpgEffects_FreeAll();
    gameSave_pWriteActorEffects = WriteActorEffects;
    gameSave_pReadActorEffects = ReadActorEffects;
    gameSave_pCheckActorEffects = CheckActorEffects;
    g_table.reserve(64);
    rpgEffects_nNextId = 1;
    rpgEffects_bStartup = 1;
    rpgEffects_LoadFile("effects.ked");
    return 1;
}

void rpgEffects_Shutdown()
{
    // The set is moved out because DestroyEffects erases the actor's GUID from g_holders, which
    // would break a loop running over that same set.
    const std::unordered_set<uint32_t> holders = std::move(g_holders);
    g_holders.clear();
    if (gameThing_bStartup)
        for (uint32_t guid : holders)
            if (GameThing* t = gameThing_FindByGUID(guid); t && t->IsActor()) static_cast<GameActor*>(t)->DestroyEffects();
    // Comes after the holders have let go of their instances, which point at the effects freed
    // here.
    rpgEffects_FreeAll();
    gameSave_pWriteActorEffects = nullptr;
    gameSave_pReadActorEffects = nullptr;
    gameSave_pCheckActorEffects = nullptr;
    rpgEffects_nNextId = 1;
    rpgEffects_bStartup = 0;
}

// Deletes the effects but leaves instances alone, so no actor may still hold one that will be used
// again. Shutdown sees to that first.
void rpgEffects_FreeAll()
{
    while (g_pList) {
        RpgEffect* next = g_pList->pNext;
        // The icon is the bitmaps' own once their module has shut down.
        if (g_pList->pIcon && renderBitmap_bStartup) g_pList->pIcon->Release();
        delete g_pList;
        g_pList = next;
    }
    g_table.clear();
}

int rpgEffects_Count() { return static_cast<int>(g_table.size()); }

RpgEffect* rpgEffects_First() { return g_pList; }

// Adds to what the table already holds and returns how many rows this text gave. When a name comes
// twice the first row stands and the later one is refused; a refused row does not stop those after
// it.
int rpgEffects_LoadText(const char* pText, size_t size)
{
    int kept = 0;
    rpgTable_ForEachLine(pText, size, EFFECT_LINELEN, "effects.ked", [&kept](char* p) -> const char* {
        RpgEffect* e = new RpgEffect;
        char icon[EFFECT_NAMELEN] = {};
        const char* why = ParseRow(p, e, icon);
        if (!why && g_table.count(e->name)) why = "name already defined";
        // A plain comparison is enough, because ParseRow has already lower-cased the name.
        if (!why && std::strcmp(e->name, EFFECT_FRENZY) == 0 && DealsWoundOrHeal(e->type))
            why = "ef_increasefrenzy follows every wound and heal, so it cannot wound or heal itself";
        if (why) {
            // Nothing refers to the effect yet, so a refused row can be dropped here without
            // undoing anything.
            delete e;
            return why;
        }
        if (std::strcmp(icon, "none") != 0 && renderBitmap_bStartup)
            e->pIcon = renderBitmap_Get(icon, 0);
        e->pText = gameString_Get(e->name);
        g_table.emplace(e->name, e);
        // Put at the head, so rpgEffects_First gives the row read last and the list runs back
        // toward the first.
        e->pNext = g_pList;
        g_pList = e;
        ++kept;
        return nullptr;
    });
    return kept;
}

// Returns the number of rows kept, so 0 can mean an unreadable file as well as one without a good
// row.
int rpgEffects_LoadFile(const char* pFileName)
{
    std::vector<uint8_t> bytes;
    if (!rpgTable_LoadMiscFile(pFileName, bytes)) return 0;
    return rpgEffects_LoadText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// The table keeps ownership of what it returns; the pointer holds until FreeAll.
RpgEffect* rpgEffects_Find(const char* pName)
{
    if (!STD_ASSERT(rpgEffects_bStartup) || !STD_ASSERT(pName)) return nullptr;
    char key[EFFECT_NAMELEN];
    KeyOf(pName, key);
    auto it = g_table.find(key);
    return it == g_table.end() ? nullptr : it->second;
}

// The value an actor has when no instance of the type counts. It is 1 for types such as the move,
// attack, alpha and model scales, where 0 would wipe out the thing scaled, and 0 for those that
// are added.
float rpgEffects_NeutralValue(uint32_t type)
{
    switch (type) {
        case 17: case 18: case 29: case 30: case 31: case 36: case 37: case 38: case 39: case 40: return 1.0f;
        default: return 0.0f;
    }
}

// With bExtend the time goes on top of the present end, otherwise the end is counted anew from
// now. At clock 5000, an instance ending at 9000 given 3000 ms ends at 12000 in the first case and
// at 8000, sooner than before, in the second. The second also gives a limit to an instance that
// had none.
int RpgEffectInstance::Expand(uint32_t ms, int bExtend)
{
    // An instance without a limit keeps none: extending "forever" by some
    // time is still forever.
    if (bExtend) {
        if (expiry) expiry += ms;
    } else {
        expiry = stdClock.gameTime + ms;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Instances on an actor.

uint32_t GameActor::AddEffect(const char* pName, uint32_t duration, int32_t level, float value, int bByValue,
                              uint32_t sourceGUID, uint32_t instFlags, int bFromHost, uint32_t id, int32_t intParam,
                              float floatParam)
{
    // Without the table (tools, tests of other modules) every name is unknown.
    if (!rpgEffects_bStartup || !STD_ASSERT(pName)) return 0;
    // A level is used to index the effect's values only when neither the host nor the caller
    // supplies the value, so only that path needs it in range.
    if (!bByValue && !bFromHost && !STD_ASSERT(level >= 0 && level < EFFECT_NUMLEVELS)) return 0;
    // A client does not add effects of its own accord; it takes the ones the host sends.
    if (netSession.IsClient() && !bFromHost) return 0;
    RpgEffect* e = rpgEffects_Find(pName);
    if (!e) return 0;
    if (bByValue || bFromHost) {
        if (!std::isfinite(value)) return 0;
    }
    // An actor held by one possessor is not taken by another.
    if (e->type == 28 && AIIsPossessed()) return 0;
    // A remover leaves no instance behind: it takes off effects of its own type and index up to
    // its strength, and returns 0 just as a failed add does. Callers cannot tell the two apart by
    // the id.
    if (e->flags & EFFECT_FLAG_REMOVER) {
        float v = (bByValue || bFromHost) ? value : e->levels[level];
        RemoveEffectsByType(e->type, e->index, v, 1);
        return 0;
    }
    RpgEffectInstance* inst = new RpgEffectInstance;
    inst->pEffect = e;
    // A duration of 0 means no limit, stored as an expiry of 0.
    inst->expiry = duration ? stdClock.gameTime + duration : 0;
    inst->source = sourceGUID;
    // These three bits are the bookkeeping of this code. A caller passing one in could make the
    // instance dead from the start or leave it out of the fold.
    inst->flags = instFlags & ~(EFFECTINST_FLAG_APPLIED | EFFECTINST_FLAG_COUNTED | EFFECTINST_FLAG_REMOVED);
    inst->intParam = intParam;
    inst->floatParam = floatParam;
    // A given id is kept, and the counter moves past it so that later ids do not repeat it: id 40
    // with the counter at 12 sets the counter to 41.
    if (id) {
        inst->id = id;
        if (id >= rpgEffects_nNextId) rpgEffects_nNextId = id + 1;
    } else {
        inst->id = rpgEffects_nNextId++;
    }
    if (bFromHost) {
        inst->level = level;
        inst->value = value;
    } else if (bByValue) {
        // Level -1 marks an instance whose value was given directly rather than taken from the
        // table.
        inst->level = -1;
        inst->value = value;
    } else {
        inst->level = level;
        inst->value = e->levels[level];
    }
    // The first tick falls due almost at once, not after a full period. A nextTick of 0 means the
    // instance has none.
    inst->nextTick = e->tickPeriod ? stdClock.gameTime + 1 : 0;
    inst->pScript = MakeEffectScript(e, this, 0);
    // Goes to the tail, because combine rules 1 and 2 depend on age order and the oldest counted
    // instance decides the rule for its group.
    RpgEffectInstance** link = &pEffects;
    while (*link) link = &(*link)->pNext;
    *link = inst;
    NoteHolder(this);
    const uint32_t t = e->type;
    // The storyteller moving an actor of the host's (not the party's own)
    // is not taken over by a power that would drive its mind.
    if (IsAIModeType(t) && netSession.IsServer() && this == GetCurrentControl() &&
        this != static_cast<const GameActor*>(rpgParty.GetCurrentPlayer())) {
        // Dead from birth: the clients are not told, nothing is applied and the next update frees
        // it, though the caller still receives its id.
        inst->flags |= EFFECTINST_FLAG_REMOVED;
        return inst->id;
    }

    // Must run before the APPLIED mark, since the fold skips marked instances. For type 1 with
    // base 3 and value 2 the base becomes 5; the mark then keeps a later type 1 effect from adding
    // the 2 again. For types 7 and 9 this call changes nothing, their wound or heal follows below.
    ApplyEffectType(e->type, e->index);
    if (t == 1 || t == 4 || t == 7 || t == 9) inst->flags |= EFFECTINST_FLAG_APPLIED;
    const uint32_t newId = inst->id;
    // The clients hear of the instance before what it does at once (a
    // damage that kills ends it again).
    if (netSession.IsServer()) netSession.SendEffectAdd(this, inst, duration);
    if (t == 7) {
        Damage(gameThing_FindByGUID(inst->source), DAMAGEKIND_EFFECT, e->index, inst->value, 0, 0);
    } else if (t == 9) {
        Heal(inst->value);
    }
    // The modes powers force are of an actor: the one who cast them.
    if (IsAIModeType(t)) AIEffectStarted(t, inst->source);
    // The script hears last, when the actor already shows what the effect does.
    if (inst->pScript) codexMessage_SendEffectStarted(inst->pScript, this, static_cast<int32_t>(newId), inst->source, static_cast<int32_t>(duration));
    return newId;
}

// A level outside the table is pulled to the nearest end, so -3 acts as 0 and one too high as the
// last; AddEffect's own check then holds.
uint32_t GameActor::AddEffectByLevel(const char* pName, uint32_t duration, int32_t level, uint32_t sourceGUID,
                                     uint32_t instFlags, int32_t intParam, float floatParam)
{
    if (level > EFFECT_NUMLEVELS - 1) level = EFFECT_NUMLEVELS - 1;
    if (level < 0) level = 0;
    return AddEffect(pName, duration, level, 0.0f, 0, sourceGUID, instFlags, 0, 0, intParam, floatParam);
}

uint32_t GameActor::AddEffectByValue(const char* pName, uint32_t duration, float value, uint32_t sourceGUID,
                                     uint32_t instFlags, int32_t intParam, float floatParam)
{
    return AddEffect(pName, duration, -1, value, 1, sourceGUID, instFlags, 0, 0, intParam, floatParam);
}

// Ends an instance without freeing it: the mark takes it out of searches and folds, and
// UpdateEffects deletes it later. Returns 1 when it is ended, also if it already was, and 0 for
// null or on a client acting without the host.
int GameActor::RemoveEffectInstance(RpgEffectInstance* inst, int bTellAI, int bFromHost)
{
    if (!inst) return 0;
    if (netSession.IsClient() && !bFromHost) return 0;
    if (!inst->IsLive()) return 1;
    // Marked before anyone is told, so a script or the AI that removes the same instance in
    // response returns at the check above, and the refold below leaves it out.
    inst->flags |= EFFECTINST_FLAG_REMOVED;
    if (netSession.IsServer()) netSession.SendEffectChange(this, inst, bTellAI);
    if (bTellAI && IsAIModeType(inst->pEffect->type)) AIEffectEnded(inst->pEffect->type, inst->source);
    if (inst->pScript) codexMessage_SendEffectEnded(inst->pScript, this, static_cast<int32_t>(inst->id), inst->source);
    // A one-shot that has been applied keeps its change.
    if (!(inst->flags & EFFECTINST_FLAG_APPLIED)) ApplyEffectType(inst->pEffect->type, inst->pEffect->index);
    return 1;
}

// An id that is unknown or already ended gives 0, because the search passes over dead instances.
int GameActor::RemoveEffect(uint32_t id, int bTellAI) { return RemoveEffectInstance(FindEffect(id), bTellAI, 0); }

int GameActor::CancelSelectedEffect() { return CancelEffect(cuiEffects_HitTest()); }

// For effects the player may dismiss. It wants a live instance, a cancellable effect and
// membership in this actor's own list.
int GameActor::CancelEffect(RpgEffectInstance* inst)
{
    if (!inst || !inst->IsLive() || !inst->pEffect || !(inst->pEffect->flags & EFFECT_FLAG_CANCELLABLE)) return 0;
    const RpgEffectInstance* mine = pEffects;
    while (mine && mine != inst) mine = mine->pNext;
    if (!mine) return 0;
    // A client only asks. The 1 means the request went out; the instance stays until the host
    // answers.
    if (netSession.IsClient()) {
        netSession.RequestEffectChange(inst);
        return 1;
    }
    return RemoveEffectInstance(inst, 1, 0);
}

int GameActor::RemoveEffectByName(const char* pName, int bTellAI)
{
    return RemoveEffectInstance(FindEffectByName(pName), bTellAI, 0);
}

// Ends those whose value is at most the limit: with a limit of 3, instances of 2 and 3 go and one
// of 5 stays. The walk can go on past a removed one because it remains linked.
void GameActor::RemoveEffectsByType(uint32_t type, uint32_t index, float limit, int bTellAI)
{
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext)
        if (i->IsLive() && i->pEffect->type == type && i->pEffect->index == index && i->value <= limit)
            RemoveEffectInstance(i, bTellAI, 0);
}

RpgEffectInstance* GameActor::FindEffect(uint32_t id) const
{
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext)
        if (i->IsLive() && i->id == id) return i;
    return nullptr;
}

// Gives the oldest live instance when the actor holds several of the same effect.
RpgEffectInstance* GameActor::FindEffectByName(const char* pName) const
{
    if (!pName || !rpgEffects_bStartup) return nullptr;
    RpgEffect* e = rpgEffects_Find(pName);
    if (!e) return nullptr;
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext)
        if (i->IsLive() && i->pEffect == e) return i;
    return nullptr;
}

RpgEffectInstance* GameActor::FindEffectByType(uint32_t type, uint32_t index) const
{
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext)
        if (i->IsLive() && i->pEffect->type == type && i->pEffect->index == index) return i;
    return nullptr;
}

// -2 means the actor does not hold it; -1 is taken by instances added by value.
int32_t GameActor::GetEffectLevel(uint32_t id) const
{
    const RpgEffectInstance* i = FindEffect(id);
    return i ? i->level : -2;
}

int32_t GameActor::GetEffectLevelByName(const char* pName) const
{
    const RpgEffectInstance* i = FindEffectByName(pName);
    return i ? i->level : -2;
}

// 0 can be a real value as well as a missing effect; GetEffectLevel tells them apart.
float GameActor::GetEffectValue(uint32_t id) const
{
    const RpgEffectInstance* i = FindEffect(id);
    return i ? i->value : 0.0f;
}

float GameActor::GetEffectValueByName(const char* pName) const
{
    const RpgEffectInstance* i = FindEffectByName(pName);
    return i ? i->value : 0.0f;
}

int GameActor::ExpandEffect(uint32_t id, uint32_t ms, int bExtend)
{
    RpgEffectInstance* i = FindEffect(id);
    return i ? i->Expand(ms, bExtend) : 0;
}

int GameActor::ExpandEffectByName(const char* pName, uint32_t ms, int bExtend)
{
    RpgEffectInstance* i = FindEffectByName(pName);
    return i ? i->Expand(ms, bExtend) : 0;
}

// Folds the live instances of one type and index into a single value, oldest first. One-shots
// already applied are left out, because their change is in the base value by now.
float GameActor::ComputeEffectsValue(uint32_t type, uint32_t index) const
{
    const float neutral = rpgEffects_NeutralValue(type);
    if (IsPeriodic(type)) return neutral;
    float result = neutral;
    int count = 0;
    uint32_t rule = 0;
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext) {
        if (!i->IsLive() || i->pEffect->type != type || i->pEffect->index != index) continue;
        // Set even on applied instances. ReapplyEffects reads it to see which ones a fold has
        // already covered.
        i->flags |= EFFECTINST_FLAG_COUNTED;
        if (i->flags & EFFECTINST_FLAG_APPLIED) continue;
        const float v = i->value;
        // Instances of one type may name different rules; that of the first one counted holds for
        // the whole group.
        if (count == 0) rule = i->pEffect->rule;
        // The result starts at the neutral value, and rules 3 to 6 keep that start. With neutral
        // 1, a minimum over 0.5 and 0.8 is 0.5, but a lone 1.5 gives 1; a product that starts from
        // neutral 0 stays 0. Rules 1 and 2 take the oldest and the newest value.
        switch (rule) {
            case 0: result = 0.0f; break;
            case 1: if (count == 0) result = v; break;
            case 2: result = v; break;
            case 3: result = std::fmin(result, v); break;
            case 4: result = std::fmax(result, v); break;
            case 5: result += v; break;
            case 6: result *= v; break;
            // For the average, the first value replaces the neutral start so that it does not
            // weigh in: 2, 4 and 9 sum to 15 and give 5.
            case 7: result = count == 0 ? v : result + v; break;
            default: break;
        }
        ++count;
    }
    if (rule == 7 && count) result /= static_cast<float>(count);
    // A sum or product that overflows falls back to neutral, so no infinity reaches the actor.
    if (!std::isfinite(result)) result = neutral;
    return result;
}

// Writes the folded value where the type belongs. Most types are set from scratch, so a repeated
// call does no harm, but types 1 and 4 add to the base and rely on the APPLIED mark to count once.
// Types without a case here act elsewhere or not at all.
void GameActor::ApplyEffectType(uint32_t type, uint32_t index)
{
    const float v = ComputeEffectsValue(type, index);
    const bool statType = type >= 1 && type <= 3;
    const bool soakType = type >= 4 && type <= 6;
    if (statType && !STD_ASSERT(index < static_cast<uint32_t>(ACTOR_NUMSTATS))) return;
    if (soakType && !STD_ASSERT(index < static_cast<uint32_t>(DAMAGE_NUMTYPES))) return;
    switch (type) {
        // The base changes for good, then the current stat is rebuilt from it. With base 4, a type
        // 1 value of 2 and type 3 effects adding 1, the base becomes 6 and the stat 7.
        case 1:
            SetBaseStat(static_cast<int>(index), baseStats[index] + v, 0);
            ApplyEffectType(3, index);
            break;
        case 3: SetStat(static_cast<int>(index), baseStats[index] + ComputeEffectsValue(3, index)); break;
        case 4:
            SetBaseSoak(static_cast<int>(index), baseSoaks[index] + v);
            ApplyEffectType(6, index);
            break;
        case 6: SetSoak(static_cast<int>(index), baseSoaks[index] + ComputeEffectsValue(6, index)); break;
        // Slowing to 0.8 or below also marks the actor as wounded, so 0.7 sets the bit and 0.9
        // clears it. The status is queued for sending only when the bit really changed.
        case 17: {
            moveScale = v;
            const uint32_t before = actorState & ACTOR_STATE_WOUNDED;
            if (v <= 0.8f) actorState |= ACTOR_STATE_WOUNDED;
            else actorState &= ~ACTOR_STATE_WOUNDED;
            if (netSession.IsServer() && before != (actorState & ACTOR_STATE_WOUNDED)) flags |= THING_FLAG_SENDSTATUS;
            break;
        }
        case 18: attackScale = v; break;
        // Clamped before the cast, because converting a float outside the byte's range is
        // undefined: -5 gives 0 and 300 gives 255.
        case 19: stealth = static_cast<uint8_t>(std::fmin(std::fmax(v, 0.0f), 255.0f)); break;
        case 20: perception = static_cast<uint8_t>(std::fmin(std::fmax(v, 0.0f), 255.0f)); break;
        case 29:
            // A folded 0 counts as no change and shows the model at full alpha; the scale below
            // treats 0 the same way.
            if (pRenderModel) pRenderModel->SetAlpha(v == 0.0f ? 1.0f : v, 0);
            break;
        case 30:
            if (pRenderModel) pRenderModel->SetScale(v == 0.0f ? 1.0f : v, -1.0f);
            break;
        case 33:
            if (v > 0.0f) actorState |= ACTOR_STATE_DISABLED;
            else actorState &= ~ACTOR_STATE_DISABLED;
            break;
        default: break;
    }
}

// Rebuilds the current stats from the base ones without touching the base. The order holds each
// index from 0 to 18 once. If the stats grow, the list must too: entries left out are filled with
// 0 and would refresh stat 0 again.
void GameActor::RecomputeStats()
{
    static const int kOrder[ACTOR_NUMSTATS] = {13, 6, 16, 15, 11, 1, 10, 8, 14, 9, 7, 4, 17, 18, 12, 3, 2, 0, 5};
    for (int i : kOrder) ApplyEffectType(3, static_cast<uint32_t>(i));
}

// One pass per update: free what was marked before, then end, blink and tick the rest. What ends
// during this pass is freed by the next one.
void GameActor::UpdateEffects()
{
    if (!rpgEffects_bStartup) return;
    // A saved actor's instances come back before its GUID does.
    if (pEffects) NoteHolder(this);
    // Removed instances go first: removal only marks them so that lists
    // walked while something is removed stay sound.
    for (RpgEffectInstance** link = &pEffects; *link;) {
        RpgEffectInstance* i = *link;
        if (i->IsLive()) {
            link = &i->pNext;
            continue;
        }
        *link = i->pNext;
        FreeInstance(i);
    }
    // Taken once, so every instance in the pass is judged by the same moment.
    const uint32_t now = stdClock.gameTime;
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext) {
        if (!i->IsLive()) continue;
        // A one-shot goes at the first update after it was applied, whatever its duration; its
        // change stays.
        if ((i->expiry && i->expiry <= now) || (i->flags & EFFECTINST_FLAG_APPLIED)) {
            RemoveEffectInstance(i, 1, 0);
            continue;
        }
        // The icon blinks through its last five seconds.
        i->iconAlpha = 200.0f;
        // The subtraction cannot wrap: an instance with a limit that gets here still ends later
        // than now.
        if (i->expiry && !(i->pEffect->flags & EFFECT_FLAG_NOBLINK) && i->expiry - now <= 5000) {
            // The blink runs in half-second cycles: down from 200 to 0 over 50 ms, dark until 250,
            // up again until 300, then full. At 25 and at 275 the alpha is 100. As the phase comes
            // from the clock, the icons blink together.
            const uint32_t t = now % 500;
            if (t <= 50) i->iconAlpha = 200.0f - 4.0f * static_cast<float>(t);
            else if (t <= 250) i->iconAlpha = 0.0f;
            else if (t < 300) i->iconAlpha = 4.0f * static_cast<float>(t - 250);
        }
        if (i->nextTick && i->nextTick <= now) {
            const RpgEffect* e = i->pEffect;
            // Counted from now, so ticks missed in a long frame are not made up. With a period of
            // 1000, a tick due at 5000 but handled at 5030 is next due at 6030.
            i->nextTick = now + e->tickPeriod;
            switch (e->type) {
                // Each tick moves the base itself, so three ticks of -1 lower it by 3, and the end
                // of the effect does not give that back.
                case 2:
                    SetBaseStat(static_cast<int>(e->index), baseStats[e->index] + i->value, 0);
                    ApplyEffectType(3, e->index);
                    break;
                case 5:
                    SetBaseSoak(static_cast<int>(e->index), baseSoaks[e->index] + i->value);
                    ApplyEffectType(6, e->index);
                    break;
                case 8: {
                    // The source may be gone: the damage then has none.
                    GameThing* src = gameThing_FindByGUID(i->source);
                    Damage(src, DAMAGEKIND_EFFECT, e->index, i->value, 0, 0);
                    break;
                }
                case 10: Heal(i->value); break;
                default: break;
            }
            // A tick may have killed the actor, which clears its effects.
        }
    }
}

// Ends the effects through the normal removal, so scripts, AI and clients hear of it. It passes
// bFromHost, so it works on a client as well. With bKeepSurvivors, instances flagged to survive
// are left.
void GameActor::ClearEffects(int bKeepSurvivors)
{
    // Only the effects there when the clearing began: taking one off may add
    // others (a frenzy its stat starts), and clearing those as well could go
    // on without end.
    RpgEffectInstance* last = pEffects;
    while (last && last->pNext) last = last->pNext;
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext) {
        if (i->IsLive() && !(bKeepSurvivors && (i->flags & EFFECTINST_FLAG_SURVIVES))) RemoveEffectInstance(i, 1, 1);
        if (i == last) break;
    }
}

// Frees the list at once, telling no one and leaving stats as they are. It must not be called
// while something is walking this list.
void GameActor::DestroyEffects()
{
    if (GetGUID()) g_holders.erase(GetGUID());
    // All are marked first, so anything that runs while the scripts are destroyed finds no live
    // effect on the actor.
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext)
        if (i->IsLive()) i->flags |= EFFECTINST_FLAG_REMOVED;
    while (pEffects) {
        RpgEffectInstance* next = pEffects->pNext;
        FreeInstance(pEffects);
        pEffects = next;
    }
}

// Ends what this actor put on others in the world, where the effect is flagged to end with its
// source. Without a GUID it does nothing, since a source of 0 would match instances that have
// none.
void GameActor::RemoveSourcedEffects(GameWorld* pWorld)
{
    if (netSession.IsClient() || !pWorld || !guid) return;
    for (GameThing* t = pWorld->pWorldThings; t; t = t->pNextInWorld) {
        if (!t->IsActor()) continue;
        GameActor* a = static_cast<GameActor*>(t);
        for (RpgEffectInstance* i = a->pEffects; i; i = i->pNext)
            if (i->IsLive() && i->source == guid && (i->pEffect->flags & EFFECT_FLAG_ENDSWITHSOURCE))
                a->RemoveEffectInstance(i, 1, 0);
    }
}

// Puts the listed instances into force again, as after a load. The COUNTED marks are cleared
// first; each fold then sets them on the instances it covers, so a group of type 3 effects is
// worked out once and not once per member.
void GameActor::ReapplyEffects()
{
    if (!rpgEffects_bStartup) return;
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext) i->flags &= ~EFFECTINST_FLAG_COUNTED;
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext) {
        if (!i->IsLive() || (i->flags & EFFECTINST_FLAG_COUNTED)) continue;
        const uint32_t t = i->pEffect->type;
        ApplyEffectType(t, i->pEffect->index);
        // Types 7 and 9 are marked without wounding or healing, so restoring an actor does not
        // hurt or cure it afresh.
        if (t == 1 || t == 4 || t == 7 || t == 9) i->flags |= EFFECTINST_FLAG_APPLIED;
    }
}

// A time of 1 is already past, so these tick at the next update; 0 stays 0, as it means no ticks.
void GameActor::RestartEffectTicks()
{
    for (RpgEffectInstance* i = pEffects; i; i = i->pNext)
        if (i->nextTick) i->nextTick = 1;
}

// ---------------------------------------------------------------------------
// Saved games.

void rpgEffects_Save(StdByteWriter& w)
{
    STD_ASSERT(rpgEffects_bStartup);
    // Only the id counter is kept here; the instances travel in the actors' own records.
    w.U32(EFFECT_SAVE_TAG);
    w.U32(rpgEffects_nNextId);
}

// On a wrong tag, a short stream or a counter of 0 it returns 0 and leaves the present counter
// alone.
int rpgEffects_Load(StdByteReader& r)
{
    if (!STD_ASSERT(rpgEffects_bStartup)) return 0;
    const uint32_t tag = r.U32();
    const uint32_t next = r.U32();
    if (!r.Ok() || tag != EFFECT_SAVE_TAG || next == 0) return 0;
    rpgEffects_nNextId = next;
    return 1;
}

namespace {

// Times are kept relative to the game clock so that a record restored into a
// game whose clock starts elsewhere keeps the time each instance had left.
uint32_t ToSaved(uint32_t t, uint32_t now) { return t == 0 ? 0 : (t > now ? t - now : 1); }

}  // namespace

void rpgEffects_SaveInstances(const GameActor* pActor, StdByteWriter& w)
{
    const uint32_t now = stdClock.gameTime;
    uint32_t count = 0;
    // This test and the one in the writing loop must stay the same, or the count would not match
    // the records that follow.
    for (const RpgEffectInstance* i = pActor->pEffects; i; i = i->pNext)
        if (i->IsLive() && !(i->pEffect->flags & EFFECT_FLAG_NOTSAVED)) ++count;
    w.U32(count);
    for (const RpgEffectInstance* i = pActor->pEffects; i; i = i->pNext) {
        if (!i->IsLive() || (i->pEffect->flags & EFFECT_FLAG_NOTSAVED)) continue;
        w.FixedString(i->pEffect->name, EFFECT_NAMELEN);
        // Stored as time left: with the clock at 9000 an end at 12000 is saved as 3000. One
        // already past is saved as 1, because 0 would come back as no limit.
        w.U32(ToSaved(i->expiry, now));
        w.U32(ToSaved(i->nextTick, now));
        w.F32(i->iconAlpha);
        w.U32(i->id);
        w.U32(i->source);
        w.U32(i->flags);
        w.I32(i->level);
        w.F32(i->value);
        w.I32(i->intParam);
        w.F32(i->floatParam);
        // The script is kept by its class and GUID, and its Java fields by
        // what its save event writes, in a block of its own length.
        w.U32(i->pScript ? 1 : 0);
        if (i->pScript) {
            w.FixedString(i->pScript->pClass ? i->pScript->pClass->name : "", EFFECT_NAMELEN);
            w.U32(i->pScript->guid);
            std::vector<uint8_t> state;
            if (i->pScript->pObject) {
                // The save event writes to this shared stream. The outer one is put back
                // afterwards so that a save going on around this one continues where it was.
                std::vector<uint8_t>* const pOuter = script_pSaveStream;
                script_pSaveStream = &state;
                codexMessage_SendSave(i->pScript, 0);
                script_pSaveStream = pOuter;
            }
            // The reader refuses a longer one, and the game with it: the
            // script starts afresh instead.
            if (state.size() > EFFECT_MAXSCRIPTSTATE) {
                stdDebug_Printf(i->pScript->pClass ? i->pScript->pClass->name : nullptr, 0,
                                "the effect script saved %zu bytes, more than %u: its state is not kept\n",
                                state.size(), EFFECT_MAXSCRIPTSTATE);
                state.clear();
            }
            w.U32(static_cast<uint32_t>(state.size()));
            if (!state.empty()) w.Bytes(state.data(), state.size());
        }
    }
}

// Appends the saved instances to the actor's list. A damaged stream stops the reading and returns
// 0, with those already linked kept; a record with odd values or an effect the table lacks is
// passed over and reading goes on.
int rpgEffects_LoadInstances(GameActor* pActor, StdByteReader& r)
{
    if (!STD_ASSERT(rpgEffects_bStartup) || !STD_ASSERT(pActor)) return 0;
    const uint32_t now = stdClock.gameTime;
    const uint32_t count = r.U32();
    constexpr size_t kRecord = EFFECT_NAMELEN + 11 * 4;
    // The count is checked against the bytes present, so a false one is refused before the loop.
    if (!r.Ok() || !r.CanHold(count, kRecord)) return 0;
    RpgEffectInstance** link = &pActor->pEffects;
    while (*link) link = &(*link)->pNext;
    int ok = 1;
    for (uint32_t n = 0; n < count && ok; ++n) {
        char name[EFFECT_NAMELEN];
        r.FixedString(name, sizeof name, EFFECT_NAMELEN);
        RpgEffectInstance tmp;
        const uint32_t expiry = r.U32();
        const uint32_t tick = r.U32();
        tmp.iconAlpha = r.F32();
        tmp.id = r.U32();
        tmp.source = r.U32();
        tmp.flags = r.U32();
        tmp.level = r.I32();
        tmp.value = r.F32();
        tmp.intParam = r.I32();
        tmp.floatParam = r.F32();
        const uint32_t hasScript = r.U32();
        // The script state follows whether or not the effect is still known:
        // it is skipped as a whole so that the stream stays in step.
        uint32_t scriptGUID = 0;
        std::vector<uint8_t> state;
        if (hasScript) {
            // The saved class name is skipped: the script is made from the class the table gives
            // the effect now.
            r.Skip(EFFECT_NAMELEN);
            scriptGUID = r.U32();
            const uint32_t stateSize = r.U32();
            if (!r.Ok() || stateSize > EFFECT_MAXSCRIPTSTATE || !r.CanHold(stateSize, 1)) {
                ok = 0;
            } else {
                state.resize(stateSize);
                if (stateSize) r.Bytes(state.data(), stateSize);
            }
        }
        if (!r.Ok()) ok = 0;
        if (!ok) break;
        // The record has been read to its end by now, so dropping it leaves the stream at the next
        // one. An id of 0 or a removed mark cannot come from a live instance, and values that are
        // not finite would spoil the fold.
        if (expiry > EFFECT_MAXPERIOD * 366u || tick > EFFECT_MAXPERIOD || tmp.id == 0 ||
            tmp.level < -1 || tmp.level >= EFFECT_NUMLEVELS || !std::isfinite(tmp.value) ||
            !std::isfinite(tmp.floatParam) || !std::isfinite(tmp.iconAlpha) || (tmp.flags & EFFECTINST_FLAG_REMOVED)) {
            stdDebug_Printf(mainSave_ReadingName(), 0, "saved effect %u (%s) out of range, dropped\n", n, name);
            continue;
        }
        RpgEffect* e = rpgEffects_Find(name);
        if (!e) continue;
        RpgEffectInstance* inst = new RpgEffectInstance(tmp);
        inst->pEffect = e;
        // Back to clock time: 3000 left, restored at clock 50000, ends at 53000.
        inst->expiry = expiry ? now + expiry : 0;
        inst->nextTick = tick ? now + tick : 0;
        inst->iconAlpha = std::fmin(std::fmax(inst->iconAlpha, 0.0f), 200.0f);
        // The mark belongs to the session that saved it; left set, ReapplyEffects would take the
        // instance as already folded.
        inst->flags &= ~EFFECTINST_FLAG_COUNTED;
        inst->pNext = nullptr;
        inst->pScript = MakeEffectScript(e, pActor, hasScript ? scriptGUID : 0);
        if (inst->pScript && inst->pScript->pObject && hasScript) {
            // The script reads back what its save event wrote; a script that
            // reads less or more cannot take the stream out of step.
            StdByteReader block(state);
            // The script reads from a reader over its own bytes, and the shared pointer is
            // restored afterwards in case another restore is under way.
            StdByteReader* const pOuter = script_pRestoreStream;
            script_pRestoreStream = &block;
            codexMessage_SendRestore(inst->pScript, 0);
            script_pRestoreStream = pOuter;
        }
        // Keeps new ids clear of restored ones even when the saved counter was lower.
        if (inst->id >= rpgEffects_nNextId) rpgEffects_nNextId = inst->id + 1;
        *link = inst;
        link = &inst->pNext;
    }
    // Runs after a stopped read too, so the instances that did get linked are in force.
    pActor->ReapplyEffects();
    return ok;
}

// For a script that goes away by other means: clearing the pointer keeps FreeInstance from
// destroying it again. The effect itself carries on, without events to a script.
void rpgEffects_ForgetScript(GameThing* pOwner, const CodexScript* pScript)
{
    if (!pOwner || !pOwner->IsActor()) return;
    for (RpgEffectInstance* i = static_cast<GameActor*>(pOwner)->pEffects; i; i = i->pNext)
        if (i->pScript == pScript) i->pScript = nullptr;
}
