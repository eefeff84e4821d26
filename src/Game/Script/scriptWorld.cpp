// The natives of a thing's particle emitter, of the chronicle's worlds and
// their sectors, and of the scripts' sphere queries.

#include <cmath>
#include <new>

#include "Game/Codex/codexMain.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Script/scriptNative.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simParticle.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderWorld.h"
#include "base/stdDebug.h"

using namespace scriptNative;

namespace {

constexpr size_t NAME_SIZE = 32;
constexpr uint32_t NUM_QUERIES = 128;
constexpr uint32_t NUM_THING_TYPES = 11;

// ---- emitter natives ----

SimEmitter* EmitterOf(JNIEnv* env, jobject o)
{
    GameThing* t = script_ThingOf(env, o);
    return t ? t->pEmitter : nullptr;
}

// The field of a member id: the emitter type's own ids first, then those of
// every type; null for an id the emitter does not know.
uint32_t* IntMember(SimEmitter* e, jint id)
{
    if (e->type == EMITTER_TYPE_LIQUID) {
        switch (id) {
        case 60: return &e->numGroups;
        case 61: return &e->minGroup;
        case 62: return &e->maxGroup;
        default: break;
        }
    }
    switch (id) {
    case 1: return &e->birthRate;
    case 2: return &e->lifespan;
    default: return nullptr;
    }
}

float* FloatMember(SimEmitter* e, jint id)
{
    switch (e->type) {
    case EMITTER_TYPE_GAS:
        switch (id) {
        case 520: return &e->drag;
        case 521: return &e->gravity;
        case 522: return &e->turbulence;
        case 523: return &e->growthRate;
        default: break;
        }
        break;
    case EMITTER_TYPE_FIRE:
        if (id == 540) return &e->turbulence;
        break;
    case EMITTER_TYPE_LIQUID:
        switch (id) {
        case 562: return &e->gravity;
        case 563: return &e->cohesion;
        case 564: return &e->length;  // a tuning value no keyword sets
        case 565: return &e->velocityVar;
        case 566: return &e->groupCohesion;
        default: break;
        }
        break;
    default: break;
    }
    switch (id) {
    case 500: return &e->startSize;
    case 501: return &e->minDist;
    case 502: return &e->maxDist;
    default: return nullptr;
    }
}

jint JNICALL Emitter_GetEmitterType(JNIEnv* env, jobject o)
{
    SimEmitter* e = EmitterOf(env, o);
    return e ? static_cast<jint>(e->type) : 0;
}
jstring JNICALL Emitter_GetEmitterName(JNIEnv* env, jobject o)
{
    SimEmitter* e = EmitterOf(env, o);
    return codexMain_NewString(env, e ? e->name : "***ERR:EmitterName***");
}
jint JNICALL Emitter_GetEmitterIntMember(JNIEnv* env, jobject o, jint id)
{
    SimEmitter* e = EmitterOf(env, o);
    uint32_t* m = e ? IntMember(e, id) : nullptr;
    return m ? static_cast<jint>(*m) : -1;
}
jfloat JNICALL Emitter_GetEmitterFloatMember(JNIEnv* env, jobject o, jint id)
{
    SimEmitter* e = EmitterOf(env, o);
    float* m = e ? FloatMember(e, id) : nullptr;
    return m ? *m : -1.0f;
}
// No vector member can be read back.
jfloatArray JNICALL Emitter_GetEmitterVectorMember(JNIEnv* env, jobject, jint)
{
    const float v[3] = {-1.0f, -1.0f, -1.0f};
    return script_NewVector(env, v);
}
jboolean JNICALL Emitter_SetEmitterIntMember(JNIEnv* env, jobject o, jint id, jint value)
{
    SimEmitter* e = EmitterOf(env, o);
    uint32_t* m = e ? IntMember(e, id) : nullptr;
    if (!m) return JNI_FALSE;
    // A lifespan is a length of time, never negative.
    const int64_t v = id == 2 ? std::abs(static_cast<int64_t>(value)) : static_cast<int64_t>(value);
    // The bounds the template file is held to: the groups are made from
    // numgroups at the next step, and a birth rate or lifespan past them
    // catches up that many births in one frame.
    if ((m == &e->birthRate && (v <= 0 || v > SIMPARTICLE_MAX_LIFESPAN)) ||
        (m == &e->lifespan && v > SIMPARTICLE_MAX_LIFESPAN) ||
        (m == &e->numGroups && (v <= 0 || v > SIMPARTICLE_MAX_GROUPS)))
        return JNI_FALSE;
    *m = static_cast<uint32_t>(v);
    return JNI_TRUE;
}
jboolean JNICALL Emitter_SetEmitterFloatMember(JNIEnv* env, jobject o, jint id, jfloat value)
{
    SimEmitter* e = EmitterOf(env, o);
    if (!e) return JNI_FALSE;
    // Two liquid ids are taken and change nothing.
    if (e->type == EMITTER_TYPE_LIQUID && (id == 560 || id == 561)) return JNI_TRUE;
    float* m = FloatMember(e, id);
    if (!m) return JNI_FALSE;
    // Held as the template file holds them: a value that is no number or
    // infinite, stepped into every particle, left them all at no place for
    // good, and a rain box of no size wraps its drops to nowhere.
    if (!std::isfinite(value) || (m == &e->startSize && e->type == EMITTER_TYPE_RAIN && !(value > 0.0f)))
        return JNI_FALSE;
    *m = value;
    return JNI_TRUE;
}
uint32_t ColorByte(float c)
{
    // A component that is no number counts as 0, like one below the scale.
    const float r = std::nearbyint(c);
    return !(r > 0.0f) ? 0u : (r >= 255.0f ? 255u : static_cast<uint32_t>(r));
}
jboolean JNICALL Emitter_SetEmitterVectorMember(JNIEnv* env, jobject o, jint id, jfloatArray a)
{
    SimEmitter* e = EmitterOf(env, o);
    float v[3];
    if (!e || (id != 1000 && id != 1001) || !script_GetVector(env, a, v)) return JNI_FALSE;
    // Red, green and blue on a 0-255 scale; the top byte stays as the template had it.
    uint32_t& color = id == 1000 ? e->startColor : e->endColor;
    color = (color & 0xFF000000u) | ColorByte(v[0]) << 16 | ColorByte(v[1]) << 8 | ColorByte(v[2]);
    return JNI_TRUE;
}

// ---- world natives ----

GameWorld* WorldOf(JNIEnv* env, jobject o) { return script_WorldOf(env, o); }

jstring JNICALL World_GetName(JNIEnv* env, jobject o)
{
    GameWorld* w = WorldOf(env, o);
    return codexMain_NewString(env, w ? w->name : "");
}
jint JNICALL World_GetFlags(JNIEnv* env, jobject o)
{
    GameWorld* w = WorldOf(env, o);
    return w ? static_cast<jint>(w->state) : -1;
}
jint JNICALL World_SetFlags(JNIEnv* env, jobject o, jint bits)
{
    GameWorld* w = WorldOf(env, o);
    return w ? SetBits(w->state, bits) : -1;
}
jint JNICALL World_ClearFlags(JNIEnv* env, jobject o, jint bits)
{
    GameWorld* w = WorldOf(env, o);
    return w ? ClearBits(w->state, bits) : -1;
}
jint JNICALL World_GetNumSectors(JNIEnv* env, jobject o)
{
    GameWorld* w = WorldOf(env, o);
    return w ? static_cast<jint>(w->numSectors) : -1;
}
jint JNICALL World_GetSector(JNIEnv* env, jobject o, jint n)
{
    GameWorld* w = WorldOf(env, o);
    if (!w) return -1;
    // Compared unsigned: a negative index names no sector.
    if (static_cast<uint32_t>(n) >= w->numSectors) return 0;
    return static_cast<jint>(w->aSectors[n].id);
}
jint JNICALL World_GetNumMaterials(JNIEnv* env, jobject o)
{
    GameWorld* w = WorldOf(env, o);
    return w ? static_cast<jint>(w->numMaterials) : -1;
}
jint JNICALL World_GetFirstThing(JNIEnv* env, jobject o)
{
    GameWorld* w = WorldOf(env, o);
    return w ? GuidOrZero(w->pWorldThings) : 0;
}
// The placement of a new thing: the matrix of the two arrays and the sector
// of the world that holds the point.
GameSector* Placement(JNIEnv* env, GameWorld* w, jfloatArray pos, jfloatArray angles, Matrix34* pOut)
{
    Vector3 p, a;
    if (!GetVec(env, pos, &p) || !GetVec(env, angles, &a)) return nullptr;
    mathMatrix_FromAnglesPos(pOut, {a.x, a.y, a.z}, p);
    return w->FindSectorOfPoint(p);
}
jint JNICALL World_CreateThing(JNIEnv* env, jobject o, jstring name, jfloatArray pos, jfloatArray angles)
{
    GameWorld* w = WorldOf(env, o);
    if (!w) return 0;
    char n[NAME_SIZE];
    script_CopyString(env, name, n, sizeof n);
    GameTemplate* tpl = n[0] ? gameutilTemplate_Find(n) : nullptr;
    Matrix34 m;
    GameSector* s = tpl ? Placement(env, w, pos, angles, &m) : nullptr;
    if (!s) return 0;
    return GuidOrZero(gameThing_CreateAt(tpl, w, s, m));
}
jint JNICALL World_CreateTreasure(JNIEnv* env, jobject o, jint treasureClass, jfloatArray pos, jfloatArray angles,
                                  jboolean first)
{
    GameWorld* w = WorldOf(env, o);
    // The class indexes the treasure table: one outside it makes nothing.
    if (!w || treasureClass < 0 || treasureClass > 255) return 0;
    Matrix34 m;
    GameSector* s = Placement(env, w, pos, angles, &m);
    if (!s) return 0;
    GameThing* item = rpgTreasure_CreateTreasure(static_cast<uint32_t>(treasureClass), first ? 1 : 0, 0, 0);
    if (!item) return 0;
    // An item that cannot be placed is not left behind.
    if (!item->PlaceInWorld(w, s, m)) {
        item->Destroy(1);
        return 0;
    }
    return static_cast<jint>(item->GetGUID());
}
jint JNICALL World_GetLastEmitterRenderCount(JNIEnv*, jobject) { return static_cast<jint>(simParticle_numDrawn); }

// ---- sector natives ----

GameSector* SectorOf(JNIEnv* env, jobject o)
{
    if (!o) return nullptr;
    return gameChronicle.GetSectorById(static_cast<uint32_t>(GuidOf(env, o, codexSector_class.guid)));
}

jint JNICALL Sector_FindAtPos(JNIEnv* env, jobject, jfloatArray pos, jint hint)
{
    GameSector* s = gameChronicle.GetSectorById(static_cast<uint32_t>(hint));
    Vector3 p;
    // The hint names the world to search: without one there is nothing to
    // find. A script's bad hint is refused, not asserted: an assertion in the
    // running game takes the display down.
    if (!s || !GetVec(env, pos, &p)) return 0;
    if (s->ContainsPoint(p)) return static_cast<jint>(s->id);
    GameSector* found = s->pWorld ? s->pWorld->FindSectorOfPoint(p) : nullptr;
    return static_cast<jint>(found ? found->id : s->id);
}
jint JNICALL Sector_GetFlags(JNIEnv* env, jobject o)
{
    GameSector* s = SectorOf(env, o);
    return s ? static_cast<jint>(s->flags) : -1;
}
jint JNICALL Sector_SetFlags(JNIEnv* env, jobject o, jint bits)
{
    GameSector* s = SectorOf(env, o);
    return s ? SetBits(s->flags, bits) : -1;
}
jint JNICALL Sector_ClearFlags(JNIEnv* env, jobject o, jint bits)
{
    GameSector* s = SectorOf(env, o);
    return s ? ClearBits(s->flags, bits) : -1;
}
jint JNICALL Sector_GetNumVertices(JNIEnv* env, jobject o)
{
    GameSector* s = SectorOf(env, o);
    return s ? static_cast<jint>(s->numVertices) : -1;
}
jint JNICALL Sector_GetNumSurfaces(JNIEnv* env, jobject o)
{
    GameSector* s = SectorOf(env, o);
    return s ? static_cast<jint>(s->numSurfaces) : -1;
}
jint JNICALL Sector_GetNumPortals(JNIEnv* env, jobject o)
{
    GameSector* s = SectorOf(env, o);
    return s ? static_cast<jint>(s->numPortals) : -1;
}
jint JNICALL Sector_GetNumRegions(JNIEnv* env, jobject o)
{
    GameSector* s = SectorOf(env, o);
    return s ? static_cast<jint>(s->numRegions) : -1;
}
jint JNICALL Sector_GetFirstThing(JNIEnv* env, jobject o)
{
    GameSector* s = SectorOf(env, o);
    return s ? GuidOrZero(s->pThings) : -1;
}
jboolean SetPortals(JNIEnv* env, jobject o, bool bClosed)
{
    GameSector* s = SectorOf(env, o);
    if (!s) return JNI_FALSE;
    for (uint32_t i = 0; i < s->numPortals; ++i) {
        if (bClosed) s->aPortals[i].flags |= 0x1u;
        else s->aPortals[i].flags &= ~0x1u;
    }
    return JNI_TRUE;
}
jboolean JNICALL Sector_EnablePortals(JNIEnv* env, jobject o) { return SetPortals(env, o, false); }
jboolean JNICALL Sector_DisablePortals(JNIEnv* env, jobject o) { return SetPortals(env, o, true); }

// ---- collision natives ----

// A script may keep a query for as long as it likes, across frames and
// location changes, while the things it found are deleted: the hits are kept
// as the things' GUIDs, never as the things, and the search's own list is
// emptied as soon as it has been read.
struct ScriptQuery {
    SimCollision search;
    uint32_t aGuids[SIMCOLLISION_MAX_HITS] = {};
    uint32_t numResults = 0;
};
ScriptQuery* g_apQueries[NUM_QUERIES] = {};

ScriptQuery* QueryOf(JNIEnv* env, jobject o)
{
    if (!o) return nullptr;
    const uint32_t slot = static_cast<uint32_t>(GuidOf(env, o, codexCollision_class.guid));
    return slot < NUM_QUERIES ? g_apQueries[slot] : nullptr;
}

jint JNICALL Collision_Create(JNIEnv*, jobject)
{
    for (uint32_t i = 0; i < NUM_QUERIES; ++i) {
        if (g_apQueries[i]) continue;
        // A new query starts empty, so one read before any search finds nothing.
        auto* q = new (std::nothrow) ScriptQuery();
        if (!q) return -1;
        q->search.Reset();
        g_apQueries[i] = q;
        return static_cast<jint>(i);
    }
    return -1;
}
void JNICALL Collision_Free(JNIEnv* env, jobject o)
{
    if (!o) return;
    const uint32_t slot = static_cast<uint32_t>(GuidOf(env, o, codexCollision_class.guid));
    if (slot >= NUM_QUERIES) return;
    delete g_apQueries[slot];
    g_apQueries[slot] = nullptr;
}
void JNICALL Collision_IgnoreAll(JNIEnv* env, jobject o)
{
    if (ScriptQuery* q = QueryOf(env, o)) q->search.kindMask = 0xFFFFFFFFu;
}
void JNICALL Collision_AcceptType(JNIEnv* env, jobject o, jint kind)
{
    ScriptQuery* q = QueryOf(env, o);
    if (q && kind >= 0 && static_cast<uint32_t>(kind) < NUM_THING_TYPES) q->search.kindMask &= ~(1u << kind);
}
jint JNICALL Collision_GetNumResults(JNIEnv* env, jobject o)
{
    ScriptQuery* q = QueryOf(env, o);
    return q ? static_cast<jint>(q->numResults) : 0;
}
jint JNICALL Collision_GetResult(JNIEnv* env, jobject o, jint n)
{
    ScriptQuery* q = QueryOf(env, o);
    if (!q || n < 0 || static_cast<uint32_t>(n) >= q->numResults) return 0;
    return static_cast<jint>(q->aGuids[n]);
}
jint JNICALL Collision_ThingsInSphere(JNIEnv* env, jobject o, jfloatArray centre, jfloat radius, jint thing)
{
    ScriptQuery* q = QueryOf(env, o);
    GameThing* t = q ? gameThing_FindByGUID(static_cast<uint32_t>(thing)) : nullptr;
    Vector3 c;
    if (!t || !t->GetWorld() || !GetVec(env, centre, &c)) return -1;
    GameSector* s = t->GetWorld()->FindSectorOfPoint(c);
    if (!s) return -1;
    const float r = radius > 0.0f && radius <= 5000.0f ? radius : 256.0f;
    SimCollision& search = q->search;
    search.ThingsInSphere(c, r, s);
    q->numResults = 0;
    for (uint32_t i = 0; i < search.numHits && i < SIMCOLLISION_MAX_HITS; ++i) {
        const SimCollisionHit& h = search.aHits[i];
        q->aGuids[q->numResults++] = h.flags & SIMCOLLISION_HIT_THING && h.pThing ? h.pThing->GetGUID() : 0;
    }
    search.numHits = 0;
    search.pIgnore = nullptr;
    search.pCurSector = nullptr;
    return static_cast<jint>(q->numResults);
}

}  // namespace

jboolean JNICALL script_EnableEmitter(JNIEnv* env, jobject o)
{
    SimEmitter* e = EmitterOf(env, o);
    if (!e) return JNI_FALSE;
    e->flags &= ~EMITTER_FLAG_NODRAW;
    return JNI_TRUE;
}
jboolean JNICALL script_DisableEmitter(JNIEnv* env, jobject o)
{
    SimEmitter* e = EmitterOf(env, o);
    if (!e) return JNI_FALSE;
    e->flags |= EMITTER_FLAG_NODRAW;
    return JNI_TRUE;
}

void script_FreeQueries()
{
    for (ScriptQuery*& q : g_apQueries) {
        delete q;
        q = nullptr;
    }
}

const JNINativeMethod script_aEmitterNatives[8] = {
#include "scriptNatives/script_aEmitterNatives.inc"
};
const JNINativeMethod script_aWorldNatives[11] = {
#include "scriptNatives/script_aWorldNatives.inc"
};
const JNINativeMethod script_aSectorNatives[11] = {
#include "scriptNatives/script_aSectorNatives.inc"
};
const JNINativeMethod script_aCollisionNatives[7] = {
#include "scriptNatives/script_aCollisionNatives.inc"
};
