/*
 * Reads particle templates from text blocks, clones them into emitters for things and runs those
 * emitters through a fixed table of active slots. Startup loads the templates, CreateEmitter
 * clones one by name, Touch puts the clone into a slot, and UpdateEmitters then steps it until it
 * finishes or goes unseen. The slot table does not settle ownership: an emitter with a pOwner
 * stays with its thing, while one without is deleted here. Loading shares the file name, the line
 * number and the first bad keyword through file-level variables, so only one load can run at a
 * time.
 */
#include "Game/Sim/simParticle.h"
#include "Game/Sim/simParticleKind.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Game/Gamelib/gameThing.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdHashtable.h"
#include "base/stdString.h"
#include "math/mathMisc.h"
#include "math/mathTrig.h"

// Indexed by EMITTER_TYPE_*, so the order must follow that enum. The loader compares these as
// case-sensitive prefixes of a header line's first word.
const char* const simParticle_aTypeNames[EMITTER_NUM_TYPES] = {
    "none", "gas", "fire", "liquid", "flame", "trail", "rain", "sparks",
    "shock", "beam", "magic", "ring", "pad", "spurt", "object",
};

// Indexed by SimParticleKeyword: simParticle_ReadKeyword returns the position found here as the
// enum value, so both lists must change together.
const char* const simParticle_aKeywords[KPD_NUM_KEYWORDS] = {
    "invalid", "end", "subtype", "material", "lifespan", "lifespanmin", "lifespanmax", "startsize", "minstartsize",
    "maxstartsize", "endsize", "minendsize", "maxendsize", "birthrate", "minbirthrate", "maxbirthrate",
    "maxparticles", "count", "size", "growthrate", "mingrowth", "maxgrowth", "startcolor", "startcolormin",
    "startcolormax", "endcolor", "endcolormin", "endcolormax", "mindist", "maxdist", "turbulence", "gravity",
    "drag", "velocity", "velocityvar", "numgroups", "mingroup", "maxgroup", "cohesion", "groupcohesion", "rotvel",
    "minrotvel", "maxrotvel", "speed", "minspeed", "maxspeed", "radius", "minradius", "maxradius", "length",
    "width", "updaterate", "delay", "texturerate", "frequency", "startheight", "endheight", "numsegs",
    "emitshape", "emitradius", "emitheight", "emitwidth", "emitdir", "startpos", "endpos", "flags", "template",
};

uint32_t simParticle_bStartup = 0;
// Slots may have gaps, because leaving one does not move the others down; each loop over the table
// has to skip nulls.
SimEmitter* simParticle_apActive[SIMPARTICLE_MAX_ACTIVE] = {};
uint32_t simParticle_numDrawn = 0;

namespace {

// Finds templates by lower-case name. It points at the same objects as g_templates, and it is
// through g_templates that they are deleted.
StdHashtable* g_pHashtable = nullptr;
std::vector<SimEmitter*> g_templates;
// File and line for the loader's refusal messages; the line is advanced both by LoadTemplates for
// header lines and by ReadKeyword inside a block.
const char* g_pLoadFile = "";
int g_loadLine = 0;
// A value the loader could not take: the keyword, kept until Finish refuses.
const char* g_pBadKeyword = nullptr;

// Returns null for EMITTER_TYPE_NONE and for numbers outside the enum; the loader skips the header
// line in that case.
SimEmitter* NewKind(uint32_t type)
{
    switch (type) {
    case EMITTER_TYPE_GAS: return new SimEmitterGas();
    case EMITTER_TYPE_FIRE: return new SimEmitterFire();
    case EMITTER_TYPE_LIQUID: return new SimEmitterLiquid();
    case EMITTER_TYPE_FLAME: return new SimEmitterFlame();
    case EMITTER_TYPE_TRAIL: return new SimEmitterTrail();
    case EMITTER_TYPE_RAIN: return new SimEmitterRain();
    case EMITTER_TYPE_SPARKS: return new SimEmitterSparks();
    case EMITTER_TYPE_SHOCK: return new SimEmitterShock();
    case EMITTER_TYPE_BEAM: return new SimEmitterBeam();
    case EMITTER_TYPE_MAGIC: return new SimEmitterMagic();
    case EMITTER_TYPE_RING: return new SimEmitterRing();
    case EMITTER_TYPE_PAD: return new SimEmitterPad();
    case EMITTER_TYPE_SPURT: return new SimEmitterSpurt();
    case EMITTER_TYPE_TEMPLATE: return new SimEmitterTemplate();
    default: return nullptr;
    }
}

// The first two blank-separated tokens of a line.
int Tokens(const char* pLine, char* a, size_t aSize, char* b, size_t bSize)
{
    // Both outputs start empty, so a keyword without a value yields "" and the number readers
    // below refuse it.
    a[0] = b[0] = 0;
    char* out[2] = {a, b};
    const size_t sizes[2] = {aSize, bSize};
    int n = 0;
    const char* p = pLine;
    while (n < 2) {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n') ++p;
        if (!*p) break;
        size_t k = 0;
        while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') {
            // A token too long for its buffer is cut to fit but still scanned to its end, so its
            // tail is not taken for the second token.
            if (k + 1 < sizes[n]) out[n][k++] = *p;
            ++p;
        }
        out[n][k] = 0;
        ++n;
    }
    return n;
}

bool ReadCount(const char* s, uint32_t* pOut)
{
    // strtoll sets errno on overflow but does not clear it on success, so an old error would
    // otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    long long v = std::strtoll(s, &end, 10);
    // The whole token must be a decimal number: "12" passes, while "", "12ms" and "-1" fail. The
    // upper limit keeps the value valid when it is later cast to a signed 32-bit integer, as
    // CatchUp does.
    if (end == s || *end || errno || v < 0 || v > 0x7fffffffLL) return false;
    *pOut = static_cast<uint32_t>(v);
    return true;
}

bool ReadFloat(const char* s, float* pOut)
{
    char* end = nullptr;
    float v = std::strtof(s, &end);
    // Overflow gives infinity and the word "nan" parses as a number, so both need the finite
    // check. Unlike ReadCount, text after the number is ignored.
    if (end == s || !std::isfinite(v)) return false;
    *pOut = v;
    return true;
}

bool ReadHex(const char* s, uint32_t* pOut)
{
    unsigned v = 0;
    // Takes the digits with or without a leading 0x and stops at the first character that is not a
    // hex digit.
    if (std::sscanf(s, "%x", &v) != 1) return false;
    *pOut = v;
    return true;
}

bool ReadVector(const char* s, Vector3* pOut)
{
    float x, y, z;
    // The vector must be written without blanks. "(1,2,3)" arrives whole, but "(1, 2, 3)" is split
    // by Tokens into "(1," and is refused.
    if (std::sscanf(s, "(%f,%f,%f)", &x, &y, &z) != 3) return false;
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return false;
    *pOut = {x, y, z};
    return true;
}

void Bad(int keyword)
{
    // Keeps the first bad keyword only, so the message names the earliest error in the block.
    if (!g_pBadKeyword) g_pBadKeyword = simParticle_aKeywords[keyword];
}

void Lower(char* s)
{
    // The cast matters: tolower is undefined for negative values, which a plain char above 127 may
    // have.
    for (; *s; ++s) *s = static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
}

// Empties the slot without deleting the emitter; the caller decides that by looking at pOwner.
void Deactivate(uint32_t slot)
{
    if (SimEmitter* e = simParticle_apActive[slot]) e->bActive = 0;
    simParticle_apActive[slot] = nullptr;
}

// Puts the emitter into the first free slot. False means all slots are taken; an emitter already
// active counts as success and keeps its slot.
bool Enter(SimEmitter* e)
{
    if (e->bActive) return true;
    for (SimEmitter*& slot : simParticle_apActive) {
        if (slot) continue;
        // The emitter may have been out of the list for a long time while its thing moved.
        // Restamping time and position keeps the next Step from seeing that gap as one huge
        // movement.
        e->lastUpdate = stdClock.gameTime;
        if (e->pOwner) e->position = e->pOwner->matrix.pos;
        slot = e;
        e->bActive = 1;
        return true;
    }
    return false;
}

bool Drawable(const SimEmitter* e)
{
    return !(renderOptions.renderFlags & RENDER_FLAG_NOPARTICLES) && !(e->flags & EMITTER_FLAG_NODRAW);
}

}  // namespace

// ---- helpers shared by the kinds ----------------------------------------------------

float simParticle_LOD()
{
    float lod = renderOptions.particleLOD;
    // Written as a negated comparison so that NaN also ends up as 0.
    if (!(lod > 0.0f)) return 0.0f;
    return lod < 1.0f ? lod : 1.0f;
}

float simParticle_Rand() { return static_cast<float>(mathMisc_Rand()) / static_cast<float>(MATHMISC_RAND_MAX); }

// ---- the emitter base -------------------------------------------------------------------

SimEmitter::SimEmitter(uint32_t emitterType) : type(emitterType) { mathMatrix_Identity(&matrix); }

// Each emitter holds its own material reference, which is why CopyBase fetches the material again
// and does not copy the pointer.
SimEmitter::~SimEmitter()
{
    if (pMaterial) pMaterial->Release();
    pMaterial = nullptr;
}

void SimEmitter::CopyBase(const SimEmitter& o)
{
    // Everything but the references the copy takes for itself.
    RenderMaterial* keep = pMaterial;
    const uint32_t t = type;
    // The settings are copied field by field. A new setting in SimEmitter must be added here as
    // well, or clones will silently keep its default.
    emitShape = o.emitShape, emitHeight = o.emitHeight, emitWidth = o.emitWidth, emitRadius = o.emitRadius;
    emitDir = o.emitDir, flags = o.flags, count = o.count, maxParticles = o.maxParticles;
    bMaxParticlesGiven = o.bMaxParticlesGiven, nextParticle = o.nextParticle, birthRate = o.birthRate;
    minBirthRate = o.minBirthRate, maxBirthRate = o.maxBirthRate, minInterval = o.minInterval;
    maxInterval = o.maxInterval, birthJitter = o.birthJitter, nextBirth = o.nextBirth, lifespan = o.lifespan;
    lifeVariation = o.lifeVariation, startSize = o.startSize, minStartSize = o.minStartSize;
    maxStartSize = o.maxStartSize, endSize = o.endSize, growthRate = o.growthRate, minGrowth = o.minGrowth;
    maxGrowth = o.maxGrowth, sizeVariation = o.sizeVariation, startColor = o.startColor, endColor = o.endColor;
    startColorMin = o.startColorMin, startColorMax = o.startColorMax, endColorMin = o.endColorMin;
    endColorMax = o.endColorMax, minDist = o.minDist, maxDist = o.maxDist, minSpeed = o.minSpeed;
    maxSpeed = o.maxSpeed, velocity = o.velocity, velocityVar = o.velocityVar, turbulence = o.turbulence;
    drag = o.drag, gravity = o.gravity, numGroups = o.numGroups, minGroup = o.minGroup, maxGroup = o.maxGroup;
    cohesion = o.cohesion, groupCohesion = o.groupCohesion, rotVel = o.rotVel, minRadius = o.minRadius;
    maxRadius = o.maxRadius, length = o.length, width = o.width, updateRate = o.updateRate, delay = o.delay;
    textureRate = o.textureRate, frequency = o.frequency, startHeight = o.startHeight, endHeight = o.endHeight;
    numSegments = o.numSegments, segmentSize = o.segmentSize, subtype = o.subtype, startPos = o.startPos;
    endPos = o.endPos;
    std::memcpy(thingTemplateName, o.thingTemplateName, sizeof thingTemplateName);
    std::memcpy(name, o.name, sizeof name);
    std::memcpy(materialName, o.materialName, sizeof materialName);
    matrix = o.matrix, position = o.position;
    type = t;
    pMaterial = keep;
    if (!pMaterial && materialName[0]) pMaterial = renderMaterial_Get(materialName, 0);
    // Run state starts afresh: the clone is in no slot, has no thing and has not been drawn,
    // whatever the source was doing.
    lastDrawnFrame = lastUpdate = 0;
    bActive = bDying = 0;
    movement = {0.0f, 0.0f, 0.0f};
    pOwner = nullptr;
    ResetParticles();
}

uint32_t SimEmitter::UsedParticles() const
{
    // Rounds down: 5 particles at a detail level of 0.5 give 2, and level 0 gives none.
    return static_cast<uint32_t>(static_cast<float>(maxParticles) * simParticle_LOD());
}

uint32_t SimEmitter::BirthInterval() const
{
    // The floor of 0.1 avoids a division by zero and limits the stretch to tenfold. A birthrate of
    // 100 ms at level 0.5 becomes 200 ms; a birthrate of 0 still gives 1 ms.
    const float lod = std::max(simParticle_LOD(), 0.1f);
    return std::max<uint32_t>(1, static_cast<uint32_t>(static_cast<float>(birthRate) / lod));
}

void SimEmitter::CatchUp(uint32_t now)
{
    // The signed difference leaves a birth in the future alone and survives the clock wrapping.
    // With now 5000, nextBirth 1000 and lifespan 1000, the birth moves to 4000, skipping particles
    // that would already be dead.
    if (static_cast<int32_t>(now - nextBirth) > static_cast<int32_t>(lifespan)) nextBirth = now - lifespan;
}

// Stores one value in its field. It cannot report failure directly: a bad value goes to Bad, and
// Load refuses the template after reading the whole block. Kinds override this for keywords they
// treat differently.
void SimEmitter::Keyword(int k, const char* v)
{
    bool ok = true;
    switch (k) {
    case KPD_MATERIAL: stdString_Copy(materialName, sizeof materialName, v); break;
    case KPD_LIFESPAN: ok = ReadCount(v, &lifespan) && lifespan <= SIMPARTICLE_MAX_LIFESPAN; break;
    case KPD_STARTSIZE: ok = ReadFloat(v, &startSize); break;
    case KPD_MINSTARTSIZE: ok = ReadFloat(v, &minStartSize); break;
    case KPD_MAXSTARTSIZE: ok = ReadFloat(v, &maxStartSize); break;
    case KPD_ENDSIZE: ok = ReadFloat(v, &endSize); break;
    case KPD_BIRTHRATE: ok = ReadCount(v, &birthRate) && birthRate <= SIMPARTICLE_MAX_LIFESPAN; break;
    // The gap between two births, counted in whole milliseconds when it is
    // drawn: one past the longest life would convert out of range.
    case KPD_MINBIRTHRATE:
        ok = ReadFloat(v, &minBirthRate) && minBirthRate >= 0.0f &&
             minBirthRate <= static_cast<float>(SIMPARTICLE_MAX_LIFESPAN);
        break;
    case KPD_MAXBIRTHRATE:
        ok = ReadFloat(v, &maxBirthRate) && maxBirthRate >= 0.0f &&
             maxBirthRate <= static_cast<float>(SIMPARTICLE_MAX_LIFESPAN);
        break;
    case KPD_MAXPARTICLES:
        ok = ReadCount(v, &maxParticles) && maxParticles <= RENDER_MAX_PARTICLES;
        // Records that the keyword was written, which the number cannot tell because 0 is also the
        // default.
        bMaxParticlesGiven = true;
        break;
    case KPD_COUNT: ok = ReadCount(v, &count) && count <= SIMPARTICLE_MAX_COUNT; break;
    // "size" sets segmentSize, not one of the start or end sizes.
    case KPD_SIZE: ok = ReadFloat(v, &segmentSize); break;
    case KPD_GROWTHRATE: ok = ReadFloat(v, &growthRate); break;
    case KPD_MINGROWTH: ok = ReadFloat(v, &minGrowth); break;
    case KPD_MAXGROWTH: ok = ReadFloat(v, &maxGrowth); break;
    case KPD_STARTCOLOR: ok = ReadHex(v, &startColor); break;
    case KPD_STARTCOLORMIN: ok = ReadHex(v, &startColorMin); break;
    case KPD_STARTCOLORMAX: ok = ReadHex(v, &startColorMax); break;
    case KPD_ENDCOLOR: ok = ReadHex(v, &endColor); break;
    case KPD_ENDCOLORMAX: ok = ReadHex(v, &endColorMax); break;
    case KPD_MINDIST: ok = ReadFloat(v, &minDist); break;
    case KPD_MAXDIST: ok = ReadFloat(v, &maxDist); break;
    case KPD_TURBULENCE: ok = ReadFloat(v, &turbulence); break;
    case KPD_GRAVITY: ok = ReadFloat(v, &gravity); break;
    case KPD_DRAG: ok = ReadFloat(v, &drag); break;
    case KPD_VELOCITY: ok = ReadVector(v, &velocity); break;
    case KPD_VELOCITYVAR: ok = ReadFloat(v, &velocityVar); break;
    case KPD_NUMGROUPS: ok = ReadCount(v, &numGroups) && numGroups <= SIMPARTICLE_MAX_GROUPS; break;
    case KPD_MINGROUP: ok = ReadCount(v, &minGroup); break;
    case KPD_MAXGROUP: ok = ReadCount(v, &maxGroup); break;
    case KPD_COHESION: ok = ReadFloat(v, &cohesion); break;
    case KPD_GROUPCOHESION: ok = ReadFloat(v, &groupCohesion); break;
    case KPD_ROTVEL: {
        // Written x, z, y.
        Vector3 r;
        ok = ReadVector(v, &r);
        // "(10,20,30)" becomes x 10, y 30, z 20.
        if (ok) rotVel = {r.x, r.z, r.y};
        break;
    }
    case KPD_SPEED:
        ok = ReadFloat(v, &minSpeed);
        // Sets both ends of the range, so order matters where a kind reads all three keywords:
        // "speed 50" then "maxspeed 80" gives 50 to 80, the reverse gives 50 to 50.
        maxSpeed = minSpeed;
        break;
    case KPD_MINSPEED: ok = ReadFloat(v, &minSpeed); break;
    case KPD_MAXSPEED: ok = ReadFloat(v, &maxSpeed); break;
    case KPD_MINRADIUS: ok = ReadFloat(v, &minRadius); break;
    case KPD_MAXRADIUS: ok = ReadFloat(v, &maxRadius); break;
    case KPD_LENGTH: ok = ReadFloat(v, &length); break;
    case KPD_WIDTH: ok = ReadFloat(v, &width); break;
    case KPD_UPDATERATE: ok = ReadCount(v, &updateRate); break;
    case KPD_DELAY: ok = ReadCount(v, &delay) && delay <= SIMPARTICLE_MAX_LIFESPAN; break;
    case KPD_TEXTURERATE: ok = ReadFloat(v, &textureRate); break;
    case KPD_FREQUENCY: ok = ReadFloat(v, &frequency); break;
    case KPD_STARTHEIGHT: ok = ReadFloat(v, &startHeight); break;
    case KPD_ENDHEIGHT: ok = ReadFloat(v, &endHeight); break;
    case KPD_NUMSEGS: ok = ReadCount(v, &numSegments); break;
    // The limit matches the shapes RandomEmitPoint handles; raise it only together with a new case
    // there.
    case KPD_EMITSHAPE: ok = ReadCount(v, &emitShape) && emitShape <= 7; break;
    case KPD_EMITRADIUS: ok = ReadFloat(v, &emitRadius); break;
    case KPD_EMITHEIGHT: ok = ReadFloat(v, &emitHeight); break;
    case KPD_EMITWIDTH: ok = ReadFloat(v, &emitWidth); break;
    case KPD_EMITDIR: ok = ReadVector(v, &emitDir); break;
    case KPD_STARTPOS: ok = ReadVector(v, &startPos); break;
    case KPD_ENDPOS: ok = ReadVector(v, &endPos); break;
    case KPD_FLAGS: ok = ReadHex(v, &flags); break;
    case KPD_TEMPLATE: stdString_Copy(thingTemplateName, sizeof thingTemplateName, v); break;
    // The comparison is case-sensitive, and any word other than "sinus" selects 0 without an
    // error.
    case KPD_SUBTYPE: subtype = std::strcmp(v, "sinus") == 0 ? 1 : 0; break;
    default: break;
    }
    if (!ok) Bad(k);
}

// The base accepts every template. A kind that returns false may leave the reason empty, and Load
// then supplies a general one.
bool SimEmitter::Finish(char*, size_t) { return true; }

// Runs with the file just past the template's header line. An empty reason buffer stands for
// success through all the checks that follow.
int SimEmitter::Load(StdFileHandle file)
{
    char value[SIMPARTICLE_LINE_LEN];
    for (;;) {
        // The block is read to its end even after a bad value, so the next template starts at the
        // right line. The end of the file also counts as "end".
        int k = simParticle_ReadKeyword(file, value, sizeof value);
        if (k == KPD_END) break;
        if (k != KPD_INVALID && Reads(k)) Keyword(k, value);
    }
    char why[160] = {};
    // Bad values are checked before Finish, so Finish does not have to judge a template whose
    // values were already rejected.
    if (g_pBadKeyword) {
        std::snprintf(why, sizeof why, "the value of \"%s\" is missing, malformed or out of range", g_pBadKeyword);
        g_pBadKeyword = nullptr;
    } else if (!Finish(why, sizeof why)) {
        if (!why[0]) stdString_Copy(why, sizeof why, "its counts do not fit together");
    } else if (materialName[0]) {
        pMaterial = renderMaterial_Get(materialName, 0);
        // The name is compared as well as the pointer, so a material returned under a different
        // name is refused too. The reference is given up when LoadTemplates deletes the emitter.
        if (!pMaterial || stdString_CompareNoCase(pMaterial->name, materialName) != 0)
            std::snprintf(why, sizeof why, "the material \"%s\" does not exist", materialName);
    }
    if (why[0]) {
        stdDebug_Printf(g_pLoadFile, g_loadLine, "particle template \"%s\" refused: %s\n", name, why);
        return 0;
    }
    return 1;
}

// Follows the thing, then runs the kind's Update and passes on its result, where 0 means finished.
int SimEmitter::Step(float seconds)
{
    if (pOwner) {
        // Movement must be taken before position is overwritten: a thing going from x 10 to x 14
        // gives a movement of 4 for this step.
        mathVector_Subtract3(&movement, pOwner->matrix.pos, position);
        position = pOwner->matrix.pos;
        matrix = pOwner->matrix;
    } else {
        // Without a thing the emitter stays at its last place and matrix.
        movement = {0.0f, 0.0f, 0.0f};
    }
    int r = Update(seconds);
    // Stamped after Update, so that Update can still read the time of the previous step.
    lastUpdate = stdClock.gameTime;
    return r;
}

// To be called when the thing is drawn. It renews the unseen-frames limit and enters the active
// list; if the list is full, the next call simply tries again.
void SimEmitter::Touch()
{
    lastDrawnFrame = renderMain_frameNum;
    Enter(this);
}

// The thing gives up its emitter and must not use the pointer afterwards. An inactive emitter is
// deleted at once; an active one loses its owner and is deleted by UpdateEmitters when its Update
// returns 0.
void SimEmitter::Release()
{
    if (bActive) {
        bDying = 1;
        nextBirth = stdClock.gameTime;
        pOwner = nullptr;
        return;
    }
    delete this;
}

// Picks a random point in the emitter's own space according to emitShape, then carries it into the
// world with the matrix. Shape 0 is the emitter's position itself and needs no transform.
void SimEmitter::RandomEmitPoint(Vector3* pResult) const
{
    if (!STD_ASSERT(pResult)) return;
    Vector3 p;
    const float R = emitRadius, H = emitHeight, W = emitWidth;
    // Evenly spread over -r to r.
    auto sym = [](float r) { return (2.0f * simParticle_Rand() - 1.0f) * r; };
    switch (emitShape) {
    case 0: *pResult = matrix.pos; return;
    // A point on the line from the origin to emitDir: (0,0,10) with a draw of 0.25 gives
    // (0,0,2.5).
    case 1: {
        const float r = simParticle_Rand();
        p = {emitDir.x * r, emitDir.y * r, emitDir.z * r};
        break;
    }
    case 2:
    case 5: {
        float a, b;
        int tries = 0;
        // Draws from the enclosing square until the point falls inside the circle, which spreads
        // points evenly over the disc. After 64 misses the last point is used as it is, so the
        // loop is bounded.
        do {
            a = sym(R);
            b = sym(R);
        } while (a * a + b * b > R * R && ++tries < 64);
        // Shape 5 turns the disc into a solid cylinder rising from 0 to emitHeight.
        p = {a, b, emitShape == 5 ? simParticle_Rand() * H : 0.0f};
        break;
    }
    case 3: {
        const float r = simParticle_Rand(), r2 = simParticle_Rand();
        // Width and height are half extents here: with emitWidth 4 and a draw of 0.75, x is 2,
        // within -4 to 4.
        p = {2.0f * W * (r - 0.5f), 2.0f * H * (r2 - 0.5f), 0.0f};
        break;
    }
    // A solid ball, by the same rejection method as the disc.
    case 4: {
        float a, b, c;
        int tries = 0;
        do {
            a = sym(R);
            b = sym(R);
            c = sym(R);
        } while (a * a + b * b + c * c > R * R && ++tries < 64);
        p = {a, b, c};
        break;
    }
    case 6: {
        const float r = simParticle_Rand(), r2 = simParticle_Rand(), r3 = simParticle_Rand();
        // A box centred on the emitter, with emitRadius serving as the half extent in z.
        p = {2.0f * W * (r - 0.5f), 2.0f * H * (r2 - 0.5f), 2.0f * R * (r3 - 0.5f)};
        break;
    }
    case 7: {
        const float r = simParticle_Rand(), r2 = simParticle_Rand();
        float s, c;
        mathTrig_SinCos(360.0f * r, &s, &c);
        // Only the wall of a cylinder: the distance from the axis is always emitRadius, and the
        // height runs from 0 to emitHeight.
        p = {R * s, R * c, r2 * H};
        break;
    }
    default: return;
    }
    mathMatrix_TransformPoints(matrix, &p, pResult, 1);
}

// ---- the module -------------------------------------------------------------------------

int simParticle_Startup()
{
    if (simParticle_bStartup) return 0;
    g_pHashtable = stdHashtable_Create(128, "simParticle");
    STD_ASSERT(g_pHashtable);
    g_templates.clear();
    // Must be set before loading, because LoadTemplates asserts on it.
    simParticle_bStartup = 1;
    simParticle_LoadTemplates("game.kpd");
    for (SimEmitter*& slot : simParticle_apActive) slot = nullptr;
    return 1;
}

void simParticle_Shutdown()
{
    for (SimEmitter*& slot : simParticle_apActive) {
        // Emitters without a thing have no other holder and are deleted here. The others are only
        // marked inactive, so that a later Release by their thing deletes them directly.
        if (slot && !slot->pOwner) delete slot;
        else if (slot) slot->bActive = 0;
        slot = nullptr;
    }
    // The table goes before the templates it points to.
    if (g_pHashtable) stdHashtable_Destroy(g_pHashtable);
    g_pHashtable = nullptr;
    for (SimEmitter* t : g_templates) delete t;
    g_templates.clear();
    g_pBadKeyword = nullptr;
    g_pLoadFile = "";
    g_loadLine = 0;
    simParticle_ResetKinds();
    simParticle_numDrawn = 0;
    simParticle_bStartup = 0;
}

// Empties the active list but keeps the templates, so new emitters can be created straight away.
// Emitters that still have a thing survive and can enter again through Touch.
void simParticle_Close()
{
    for (uint32_t i = 0; i < SIMPARTICLE_MAX_ACTIVE; ++i) {
        SimEmitter* e = simParticle_apActive[i];
        if (!e) continue;
        Deactivate(i);
        if (!e->pOwner) delete e;
    }
}

int simParticle_ReadKeyword(StdFileHandle file, char* pValue, size_t valueSize)
{
    char line[SIMPARTICLE_LINE_LEN];
    char word[SIMPARTICLE_LINE_LEN];
    if (valueSize) pValue[0] = 0;
    while (stdFile_Gets(line, sizeof line, file)) {
        ++g_loadLine;
        // A semicolon marks a comment only in the first column.
        if (line[0] == ';') continue;
        if (Tokens(line, word, sizeof word, pValue, valueSize) == 0) continue;
        for (int k = 0; k < KPD_NUM_KEYWORDS; ++k)
            if (stdString_CompareNoCase(word, simParticle_aKeywords[k]) == 0) return k;
        // An unknown word is not an error; Load passes over KPD_INVALID.
        return KPD_INVALID;
    }
    return KPD_END;
}

uint32_t simParticle_LoadTemplates(const char* pFileName)
{
    if (!STD_ASSERT(simParticle_bStartup)) return 0;
    StdFileHandle fh = stdFile_Open(pFileName, "rb", FILE_CATEGORY_MISC);
    // A file that cannot be opened leaves the templates as they are. The result is the total held,
    // not the number this file added.
    if (!fh) return static_cast<uint32_t>(g_templates.size());
    g_pLoadFile = pFileName;
    g_loadLine = 0;
    char line[SIMPARTICLE_LINE_LEN], typeWord[SIMPARTICLE_LINE_LEN], nameWord[SIMPARTICLE_LINE_LEN];
    while (g_templates.size() < SIMPARTICLE_MAX_TEMPLATES && stdFile_Gets(line, sizeof line, fh)) {
        ++g_loadLine;
        if (line[0] == ';') continue;
        if (Tokens(line, typeWord, sizeof typeWord, nameWord, sizeof nameWord) < 2) continue;
        uint32_t type = EMITTER_TYPE_NONE;
        for (uint32_t t = 0; t < EMITTER_NUM_TYPES; ++t) {
            // A prefix is enough, so "fire2" selects "fire". Lines that match no type are dropped,
            // which also disposes of the body of a skipped block, since no keyword begins with a
            // type name.
            if (std::strncmp(typeWord, simParticle_aTypeNames[t], std::strlen(simParticle_aTypeNames[t])) == 0) {
                type = t;
                break;
            }
        }
        if (type == EMITTER_TYPE_NONE) continue;
        char key[SIMPARTICLE_NAME_LEN];
        stdString_Copy(key, sizeof key, nameWord);
        Lower(key);
        // The first template of a name wins; later ones are ignored.
        if (simParticle_FindTemplate(key)) continue;
        SimEmitter* e = NewKind(type);
        if (!e) continue;
        // The name is set before Load because the refusal message prints it.
        std::memcpy(e->name, key, sizeof key);
        g_pBadKeyword = nullptr;
        if (!e->Load(fh)) {
            delete e;
            continue;
        }
        g_templates.push_back(e);
        stdHashtable_Insert(g_pHashtable, e->name, e);
    }
    stdFile_Close(fh);
    g_pLoadFile = "";
    return static_cast<uint32_t>(g_templates.size());
}

SimEmitter* simParticle_FindTemplate(const char* pName)
{
    if (!g_pHashtable || !pName) return nullptr;
    // The name goes through the same copy and lower-casing as at load time, so lookups ignore
    // case.
    char key[SIMPARTICLE_NAME_LEN];
    stdString_Copy(key, sizeof key, pName);
    Lower(key);
    return static_cast<SimEmitter*>(stdHashtable_Find(g_pHashtable, key));
}

uint32_t simParticle_GetNumTemplates() { return static_cast<uint32_t>(g_templates.size()); }

// The template still belongs to the module and is deleted at shutdown; callers should clone it,
// not release it.
SimEmitter* simParticle_GetTemplate(uint32_t index) { return index < g_templates.size() ? g_templates[index] : nullptr; }

// Returns a clone the caller hands back with Release, or null for an unknown name. The thing must
// release it before it goes away, since Step reads pOwner every time.
SimEmitter* simParticle_CreateEmitter(GameThing* pThing, const char* pName)
{
    SimEmitter* t = simParticle_FindTemplate(pName);
    if (!t) return nullptr;
    SimEmitter* e = t->Clone();
    if (!e) return nullptr;
    e->pOwner = pThing;
    if (pThing) {
        e->matrix = pThing->matrix;
        e->position = pThing->matrix.pos;
    }
    if (e->type == EMITTER_TYPE_RAIN) {
        // Rain enters the list at once, without waiting for Touch. The frame is stamped first,
        // because the 0 left by cloning would count as long unseen and drop it at the next update.
        e->lastDrawnFrame = renderMain_frameNum;
        Enter(e);
    }
    return e;
}

void simParticle_UpdateEmitters()
{
    const float seconds = stdClock.gameDeltaSec;
    for (uint32_t i = 0; i < SIMPARTICLE_MAX_ACTIVE; ++i) {
        SimEmitter* e = simParticle_apActive[i];
        if (!e) continue;
        // Last drawn at frame 100, an emitter is kept through frame 160 and dropped at 161. Dying
        // emitters are exempt, as they have no thing left to touch them. A dropped emitter is not
        // deleted and keeps its particles.
        if (!e->bDying && e->lastDrawnFrame + SIMPARTICLE_UNSEEN_FRAMES < renderMain_frameNum) {
            Deactivate(i);
            continue;
        }
        if (!e->Step(seconds)) {
            Deactivate(i);
            // An emitter whose thing is gone is ours to delete; the thing's
            // own emitter stays with it and comes back when it is drawn.
            if (!e->pOwner) delete e;
            continue;
        }
        if (Drawable(e)) e->Draw(0);
    }
}

void simParticle_DrawEmitters()
{
    // Counts the emitters handed to Draw in this pass, whatever number of primitives each one
    // reports.
    simParticle_numDrawn = 0;
    for (SimEmitter* e : simParticle_apActive)
        if (e && Drawable(e)) {
            e->Draw(0);
            ++simParticle_numDrawn;
        }
}

uint32_t simParticle_GetNumActive()
{
    uint32_t n = 0;
    // The comparison adds 1 for each filled slot; the table has to be scanned whole because of its
    // gaps.
    for (SimEmitter* e : simParticle_apActive) n += e != nullptr;
    return n;
}
