#pragma once
// Particles: the templates of "game.kpd", read once at start-up, and the
// emitters cloned from them for things. An emitter follows its thing, joins
// the list of active emitters when its thing is drawn, drops out of it after
// 60 frames unseen, and finishes its live particles when its thing is gone.
// Fourteen kinds: point sprites (gas, fire, flame, liquid, sparks, spurt,
// magic, rain) and shapes (shock discs, pads, rings, blade trails, beams and
// emitters of things).

#include <cstdint>
#include <vector>

#include "Render/rasterLib.h"
#include "base/stdFile.h"
#include "math/mathMatrix.h"
#include "math/mathVector.h"

class GameThing;
struct GameWorld;
struct GameTemplate;
struct RenderMaterial;

constexpr uint32_t SIMPARTICLE_MAX_TEMPLATES = 256;
constexpr uint32_t SIMPARTICLE_MAX_ACTIVE = 128;
constexpr uint32_t SIMPARTICLE_UNSEEN_FRAMES = 60;
constexpr uint32_t SIMPARTICLE_NAME_LEN = 32;
constexpr uint32_t SIMPARTICLE_LINE_LEN = 512;
// Bounds of every count a template gives, so that no table sized by one is
// overrun and no file asks for a huge allocation.
constexpr uint32_t SIMPARTICLE_MAX_COUNT = 1000;
constexpr uint32_t SIMPARTICLE_MAX_GROUPS = 256;
constexpr uint32_t SIMPARTICLE_MAX_LIFESPAN = 600000;  // ms
constexpr uint32_t SIMPARTICLE_MAX_BEAM_SEGMENTS = 1024;
constexpr uint32_t SIMPARTICLE_SPRITE_BATCH = 500;
constexpr uint32_t SIMPARTICLE_QUAD_BATCH = 1000;
constexpr uint32_t SIMPARTICLE_FAN_BATCH = 64;
constexpr uint32_t SIMPARTICLE_TRAIL_MAX = 300;
constexpr uint32_t SIMPARTICLE_BEAM_BATCH = 64;
constexpr uint32_t RING_MAX_SEGMENTS = 64;

constexpr uint32_t EMITTER_FLAG_KIND = 0x1;        // meaning per kind
constexpr uint32_t EMITTER_FLAG_NODRAW = 0x10000;  // kept from being drawn

enum : uint32_t {
    EMITTER_TYPE_NONE = 0,
    EMITTER_TYPE_GAS = 1,
    EMITTER_TYPE_FIRE = 2,
    EMITTER_TYPE_LIQUID = 3,
    EMITTER_TYPE_FLAME = 4,
    EMITTER_TYPE_TRAIL = 5,
    EMITTER_TYPE_RAIN = 6,
    EMITTER_TYPE_SPARKS = 7,
    EMITTER_TYPE_SHOCK = 8,
    EMITTER_TYPE_BEAM = 9,
    EMITTER_TYPE_MAGIC = 10,
    EMITTER_TYPE_RING = 11,
    EMITTER_TYPE_PAD = 12,
    EMITTER_TYPE_SPURT = 13,
    EMITTER_TYPE_TEMPLATE = 14,
    EMITTER_NUM_TYPES = 15,
};

// Keywords of the template file, by index.
enum SimParticleKeyword : int {
    KPD_INVALID, KPD_END, KPD_SUBTYPE, KPD_MATERIAL, KPD_LIFESPAN, KPD_LIFESPANMIN, KPD_LIFESPANMAX, KPD_STARTSIZE,
    KPD_MINSTARTSIZE, KPD_MAXSTARTSIZE, KPD_ENDSIZE, KPD_MINENDSIZE, KPD_MAXENDSIZE, KPD_BIRTHRATE, KPD_MINBIRTHRATE,
    KPD_MAXBIRTHRATE, KPD_MAXPARTICLES, KPD_COUNT, KPD_SIZE, KPD_GROWTHRATE, KPD_MINGROWTH, KPD_MAXGROWTH,
    KPD_STARTCOLOR, KPD_STARTCOLORMIN, KPD_STARTCOLORMAX, KPD_ENDCOLOR, KPD_ENDCOLORMIN, KPD_ENDCOLORMAX, KPD_MINDIST,
    KPD_MAXDIST, KPD_TURBULENCE, KPD_GRAVITY, KPD_DRAG, KPD_VELOCITY, KPD_VELOCITYVAR, KPD_NUMGROUPS, KPD_MINGROUP,
    KPD_MAXGROUP, KPD_COHESION, KPD_GROUPCOHESION, KPD_ROTVEL, KPD_MINROTVEL, KPD_MAXROTVEL, KPD_SPEED, KPD_MINSPEED,
    KPD_MAXSPEED, KPD_RADIUS, KPD_MINRADIUS, KPD_MAXRADIUS, KPD_LENGTH, KPD_WIDTH, KPD_UPDATERATE, KPD_DELAY,
    KPD_TEXTURERATE, KPD_FREQUENCY, KPD_STARTHEIGHT, KPD_ENDHEIGHT, KPD_NUMSEGS, KPD_EMITSHAPE, KPD_EMITRADIUS,
    KPD_EMITHEIGHT, KPD_EMITWIDTH, KPD_EMITDIR, KPD_STARTPOS, KPD_ENDPOS, KPD_FLAGS, KPD_TEMPLATE, KPD_NUM_KEYWORDS
};

extern const char* const simParticle_aTypeNames[EMITTER_NUM_TYPES];
extern const char* const simParticle_aKeywords[KPD_NUM_KEYWORDS];

struct SimEmitter {
    explicit SimEmitter(uint32_t emitterType);
    virtual ~SimEmitter();
    // Emits and advances the particles; 0 once the emitter has finished.
    virtual int Update(float seconds) = 0;
    // A new emitter of the same kind and settings with its own empty particles.
    virtual SimEmitter* Clone() = 0;
    // Reads the template's keyword lines up to "end"; 0 refuses the template.
    virtual int Load(StdFileHandle file);
    // Hands the live particles to the raster driver; the primitives drawn.
    virtual int Draw(int unused) = 0;

    uint32_t GetType() const { return type; }
    int Step(float seconds);
    void Touch();
    void Release();
    void RandomEmitPoint(Vector3* pResult) const;
    void ResetParticles() { nextParticle = 0; }
    void CopyBase(const SimEmitter& other);
    // A clone's common part: this emitter's settings on the new one and an
    // empty record for each of maxparticles.
    template <class E>
    E* CloneInto(E* e) const
    {
        e->CopyBase(*this);
        e->particles.assign(maxParticles, typename decltype(e->particles)::value_type{});
        return e;
    }
    // The storage in use: trunc(maxparticles x LOD).
    uint32_t UsedParticles() const;
    // The same, within a storage of that many records.
    uint32_t UsedOf(size_t storage) const
    {
        const uint32_t used = UsedParticles();
        return storage < used ? static_cast<uint32_t>(storage) : used;
    }
    // The gas kinds' catch-up: a birth more than a lifespan ago moves up.
    void CatchUp(uint32_t now);
    uint32_t BirthInterval() const;  // birthrate divided by the level of detail

    // Keyword handling of the loader: whether the kind reads the keyword,
    // what it sets, and the check of the whole template after "end"
    // (false refuses it, with the reason in pWhy).
    virtual bool Reads(int keyword) const = 0;
    virtual void Keyword(int keyword, const char* pValue);
    virtual bool Finish(char* pWhy, size_t whySize);

    uint32_t type;
    uint32_t emitShape = 0;
    float emitHeight = 1.0f, emitWidth = 1.0f, emitRadius = 1.0f;
    Vector3 emitDir = {0.0f, 0.0f, 0.0f};
    uint32_t flags = 0;
    uint32_t count = 0;
    uint32_t maxParticles = 0;
    bool bMaxParticlesGiven = false;
    uint32_t nextParticle = 0;
    uint32_t birthRate = 100;
    float minBirthRate = 100.0f, maxBirthRate = 100.0f;
    uint32_t minInterval = 100, maxInterval = 100;  // sparks
    uint32_t birthJitter = 0;
    uint32_t nextBirth = 0;
    uint32_t lifespan = 1000;
    uint32_t lifeVariation = 0;
    float startSize = 10.0f, minStartSize = 10.0f, maxStartSize = 10.0f, endSize = 10.0f;
    float growthRate = 0.0f, minGrowth = 0.0f, maxGrowth = 0.0f;
    float sizeVariation = 0.0f;
    uint32_t startColor = 0, endColor = 0;
    uint32_t startColorMin = 0, startColorMax = 0, endColorMin = 0, endColorMax = 0;
    float minDist = 0.0f, maxDist = 0.0f;
    float minSpeed = 0.0f, maxSpeed = 0.0f;
    Vector3 velocity = {0.0f, 0.0f, 0.0f};
    float velocityVar = 0.0f;
    float turbulence = 0.0f, drag = 0.0f, gravity = 0.0f;
    uint32_t numGroups = 0, minGroup = 0, maxGroup = 0;
    float cohesion = 0.0f, groupCohesion = 0.0f;
    Vector3 rotVel = {0.0f, 0.0f, 0.0f};  // degrees per second about x, y, z
    float minRadius = 10.0f, maxRadius = 10.0f;
    float length = 0.0f, width = 0.0f;
    uint32_t updateRate = 0, delay = 0;
    float textureRate = 0.0f, frequency = 0.0f;
    float startHeight = 0.0f, endHeight = 0.0f;
    uint32_t numSegments = 0;
    float segmentSize = 0.0f;
    uint32_t subtype = 0;
    Vector3 startPos = {0.0f, 0.0f, 0.0f}, endPos = {0.0f, 0.0f, 0.0f};
    char thingTemplateName[SIMPARTICLE_NAME_LEN] = {};  // object: the things it makes
    char name[SIMPARTICLE_NAME_LEN] = {};
    char materialName[SIMPARTICLE_NAME_LEN] = {};
    RenderMaterial* pMaterial = nullptr;
    uint32_t lastDrawnFrame = 0;
    uint32_t lastUpdate = 0;
    uint32_t bActive = 0;
    uint32_t bDying = 0;
    Matrix34 matrix;
    Vector3 position = {0.0f, 0.0f, 0.0f};
    Vector3 movement = {0.0f, 0.0f, 0.0f};
    GameThing* pOwner = nullptr;
};

// Point particles. Alive while life is above 0 (gas, fire, flame, magic) or
// until the death time (liquid, sparks, spurt); rain drops never die.
struct SimGasParticle {
    Vector3 velocity, position;
    float size, life, decay;
    float emitX, emitY;  // fire and flame: the column they are pulled back to
};
struct SimDropParticle {  // liquid, sparks, spurt
    Vector3 position, velocity;
    uint32_t color;
    uint32_t deathTime;
    float size;
};
struct SimMagicParticle {
    Vector3 centre, axis;
    Angles3 angles, rates;
    float radius, growth;
    uint32_t startColor, endColor;
    float life;
};
struct SimRainDrop {
    Vector3 position;
    float driftX, driftY;
};
struct SimLiquidGroup {
    Vector3 offset, direction, velocity;
    uint32_t count;
};
struct SimSpurtSource {
    Vector3 point, direction;
    uint32_t nextBirth, expiry;
};
struct SimShapeParticle {  // shock, pad, ring
    float size;
    Matrix34 matrix;
    float life;  // the fade of a pad
    float decay;
};
struct SimTrailSegment {
    float life;
    Vector3 a, b;
};
struct SimBeamParticle {
    float width, life;
    std::vector<float> offsets;
    float textureOffset;
    uint32_t nextRoll;
    float roll;
    float length;
};

struct SimEmitterGas : SimEmitter {
    explicit SimEmitterGas(uint32_t t = EMITTER_TYPE_GAS);
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    void Keyword(int keyword, const char* pValue) override;
    bool Finish(char* pWhy, size_t whySize) override;
    void Emit();
    std::vector<SimGasParticle> particles;
};
struct SimEmitterFire : SimEmitterGas {
    explicit SimEmitterFire(uint32_t t = EMITTER_TYPE_FIRE);
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    bool Finish(char* pWhy, size_t whySize) override;
    void EmitFire();
};
struct SimEmitterFlame : SimEmitterFire {
    SimEmitterFlame();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    bool Finish(char* pWhy, size_t whySize) override;
};
struct SimEmitterLiquid : SimEmitter {
    SimEmitterLiquid();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    void Keyword(int keyword, const char* pValue) override;
    bool Finish(char* pWhy, size_t whySize) override;
    void NewGroup(SimLiquidGroup* g);
    std::vector<SimDropParticle> particles;
    std::vector<SimLiquidGroup> groups;
};
struct SimEmitterSparks : SimEmitter {
    SimEmitterSparks();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    void Keyword(int keyword, const char* pValue) override;
    bool Finish(char* pWhy, size_t whySize) override;
    std::vector<SimDropParticle> particles;
};
struct SimEmitterSpurt : SimEmitter {
    SimEmitterSpurt();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    void Keyword(int keyword, const char* pValue) override;
    bool Finish(char* pWhy, size_t whySize) override;
    void NewSource(SimSpurtSource* s, uint32_t expiry);
    std::vector<SimDropParticle> particles;
    std::vector<SimSpurtSource> sources;
};
struct SimEmitterMagic : SimEmitter {
    SimEmitterMagic();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    void Keyword(int keyword, const char* pValue) override;
    bool Finish(char* pWhy, size_t whySize) override;
    std::vector<SimMagicParticle> particles;
};
struct SimEmitterRain : SimEmitter {
    SimEmitterRain();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    bool Finish(char* pWhy, size_t whySize) override;
    std::vector<SimRainDrop> particles;
    Vector3 centre = {0.0f, 0.0f, 0.0f};
    uint32_t nextThin = 0;
};
struct SimEmitterShock : SimEmitter {
    explicit SimEmitterShock(uint32_t t = EMITTER_TYPE_SHOCK);
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    bool Finish(char* pWhy, size_t whySize) override;
    void EmitShock();
    void StepMatrix(float seconds, Matrix34* pStep) const;
    std::vector<SimShapeParticle> particles;
};
struct SimEmitterPad : SimEmitterShock {
    SimEmitterPad();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
};
struct SimEmitterRing : SimEmitterShock {
    SimEmitterRing();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    void Keyword(int keyword, const char* pValue) override;
    bool Finish(char* pWhy, size_t whySize) override;
    Vector3 aDirections[RING_MAX_SEGMENTS] = {};
    uint32_t numDirections = 0;
};
struct SimEmitterTrail : SimEmitter {
    SimEmitterTrail();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    bool Finish(char* pWhy, size_t whySize) override;
    bool Swinging() const;
    std::vector<SimTrailSegment> particles;
};
struct SimEmitterBeam : SimEmitter {
    SimEmitterBeam();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int unused) override;
    bool Reads(int keyword) const override;
    void Keyword(int keyword, const char* pValue) override;
    bool Finish(char* pWhy, size_t whySize) override;
    bool FarEnd(Vector3* pOut) const;
    float TextureHeight() const;
    std::vector<SimBeamParticle> particles;
    uint32_t beamsLeft = 0;
};
struct SimEmitterTemplate : SimEmitter {
    SimEmitterTemplate();
    int Update(float seconds) override;
    SimEmitter* Clone() override;
    int Draw(int) override { return 0; }
    bool Reads(int keyword) const override;
    void Keyword(int keyword, const char* pValue) override;
    bool Finish(char* pWhy, size_t whySize) override;
};

extern uint32_t simParticle_bStartup;
extern SimEmitter* simParticle_apActive[SIMPARTICLE_MAX_ACTIVE];

int simParticle_Startup();
void simParticle_Shutdown();
void simParticle_Close();
// Loads templates from a file of the Misc folders; the number kept.
uint32_t simParticle_LoadTemplates(const char* pFileName);
// The keyword index of the next keyword line (KPD_END at the end of the
// file), its value word in pValue.
int simParticle_ReadKeyword(StdFileHandle file, char* pValue, size_t valueSize);
SimEmitter* simParticle_CreateEmitter(GameThing* pThing, const char* pName);
SimEmitter* simParticle_FindTemplate(const char* pName);
uint32_t simParticle_GetNumTemplates();
SimEmitter* simParticle_GetTemplate(uint32_t index);
void simParticle_UpdateEmitters();
void simParticle_DrawEmitters();
uint32_t simParticle_GetNumActive();
// The emitters the last drawing pass drew.
extern uint32_t simParticle_numDrawn;
// The particle level of detail in use, held to 0..1.
float simParticle_LOD();
// Per channel of two ARGB colours: end + (start - end) x t, rounded, with t
// held to 0..1. The channels are taken apart once for a run of particles.
struct SimColorLerp {
    float e[4], d[4];
    SimColorLerp(uint32_t start, uint32_t end)
    {
        for (int k = 0; k < 4; ++k) {
            e[k] = static_cast<float>((end >> (8 * k)) & 0xFF);
            d[k] = static_cast<float>((start >> (8 * k)) & 0xFF) - e[k];
        }
    }
    uint32_t At(float t) const
    {
        t = t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
        return static_cast<uint32_t>(e[0] + d[0] * t + 0.5f) | static_cast<uint32_t>(e[1] + d[1] * t + 0.5f) << 8 |
               static_cast<uint32_t>(e[2] + d[2] * t + 0.5f) << 16 | static_cast<uint32_t>(e[3] + d[3] * t + 0.5f) << 24;
    }
};
inline uint32_t simParticle_LerpColor(uint32_t start, uint32_t end, float t) { return SimColorLerp(start, end).At(t); }

// A fraction in [0, 1] from the 15-bit random source.
float simParticle_Rand();
