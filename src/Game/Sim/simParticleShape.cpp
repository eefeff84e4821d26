// The shaped kinds: shock discs, pads under their thing, banded rings, the
// ribbon of a swinging blade, beams toward the owner's track and emitters of
// things. Each draws through one shared buffer of fans or strip pairs.
#include <algorithm>
#include <cmath>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Sim/simParticle.h"
#include "Game/Sim/simParticleKind.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderMaterial.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathTrig.h"

namespace {

// Scratch shared by the emitters here: each Draw fills it from index 0 and hands it to the
// renderer before returning, so nothing in it carries over to the next call.
RasterFan g_fans[SIMPARTICLE_FAN_BATCH];
// Besides trails, this holds a ring's numDirections + 1 pairs and a beam batch of
// SIMPARTICLE_BEAM_BATCH pairs, so SIMPARTICLE_TRAIL_MAX must not drop below either.
RasterStripPair g_pairs[SIMPARTICLE_TRAIL_MAX];
constexpr uint32_t SPAWN_LIMIT = 64;  // things one object emitter makes in one update

// Compares clock times through their signed difference, so the order survives the 32-bit counter
// wrapping: 0xFFFFFFF0 against 0x10 gives -32 and counts as earlier. It holds while the two lie
// less than half the counter's range apart.
bool Before(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

void FanFrom(const Matrix34& m, float size, uint32_t color, RasterFan* f)
{
    const Vector3* axes[4] = {&m.x, &m.y, &m.z, &m.pos};
    // Flattens the matrix to twelve floats in the order x, y, z, pos, so the position ends up in
    // elements 9 to 11.
    for (int a = 0; a < 4; ++a)
        for (int k = 0; k < 3; ++k) f->matrix[a * 3 + k] = (*axes[a])[k];
    f->size = size;
    simParticle_ColorFloats(color, f->color);
}

// One pair of a strip: its two ends with their texture coordinates (u, v at
// the bottom; u, v at the top) and colours.
void SetPair(RasterStripPair* p, const Vector3& bottom, const Vector3& top, float uBottom, float uTop, float vBottom,
             float vTop, uint32_t colorBottom, uint32_t colorTop)
{
    for (int k = 0; k < 3; ++k) {
        p->bottom[k] = bottom[k];
        p->top[k] = top[k];
    }
    p->uBottom = uBottom;
    p->uTop = uTop;
    p->vBottom = vBottom;
    p->vTop = vTop;
    simParticle_ColorFloats(colorBottom, p->colorBottom);
    simParticle_ColorFloats(colorTop, p->colorTop);
}

float SecondsOf(uint32_t ms) { return static_cast<float>(ms) / 1000.0f; }

}  // namespace

// ---- shock -----------------------------------------------------------------------------

SimEmitterShock::SimEmitterShock(uint32_t t) : SimEmitter(t)
{
    growthRate = 10.0f;
    // A definition that gives no count still makes one disc.
    count = 1;
}

bool SimEmitterShock::Reads(int k) const
{
    return simParticle_IsOneOf(k, {KPD_MATERIAL, KPD_LIFESPAN, KPD_STARTSIZE, KPD_ENDSIZE, KPD_BIRTHRATE,
                                   KPD_MAXPARTICLES, KPD_COUNT, KPD_GROWTHRATE, KPD_STARTCOLOR, KPD_ENDCOLOR,
                                   KPD_VELOCITY, KPD_ROTVEL});
}

bool SimEmitterShock::Finish(char* pWhy, size_t n)
{
    // EmitShock advances nextBirth by birthRate, so with zero its loop would spend the whole count
    // in a single update.
    if (birthRate == 0) return simParticle_Refuse(pWhy, n, "a birthrate of 0 never advances");
    if (!bMaxParticlesGiven) maxParticles = 20;
    if (maxParticles == 0) return simParticle_Refuse(pWhy, n, "maxparticles of 0 holds no disc");
    return true;
}

SimEmitter* SimEmitterShock::Clone()
{
    return CloneInto(new SimEmitterShock(type));
}

// Builds the motion of one update from per-second rates: a velocity of 50 over a dt of 0.02 moves
// the disc by 1 unit. Every disc of the emitter gets the same step.
void SimEmitterShock::StepMatrix(float dt, Matrix34* pStep) const
{
    mathMatrix_FromAngles(pStep, Angles3{rotVel.x * dt, rotVel.y * dt, rotVel.z * dt});
    pStep->pos = {velocity.x * dt, velocity.y * dt, velocity.z * dt};
}

void SimEmitterShock::EmitShock()
{
    const uint32_t now = stdClock.gameTime;
    // The check for an empty pool has to come before the loop, which would otherwise index slot 0
    // of nothing.
    if (bDying || Before(now, nextBirth) || count == 0 || !pOwner || particles.empty()) return;
    CatchUp(now);
    // One disc per count: an update that catches up several intervals
    // makes the rest of the count, never more.
    while (!Before(now, nextBirth) && count > 0) {
        // Slots are handed out in a circle whether or not they are free. With 20 slots the 21st
        // disc takes over slot 0, even if the disc there is still fading.
        if (nextParticle >= particles.size()) nextParticle = 0;
        SimShapeParticle& p = particles[nextParticle];
        // With the flag set the disc keeps a matrix relative to the emitter, and
        // SimEmitterRing::Draw combines it with the emitter's current one, so the ring follows it.
        // Without the flag it starts from where the emitter is now.
        p.matrix = (flags & EMITTER_FLAG_KIND) ? mathMatrix_identity : matrix;
        p.matrix.pos.z += 1.0f;
        // Life runs from 1 to 0 and decay is the share lost per second: a lifespan of 500 ms gives
        // 2. The floor of 0.001 s keeps a lifespan of 0 from dividing by zero.
        p.decay = 1.0f / std::max(SecondsOf(lifespan), 0.001f);
        p.size = startSize;
        p.life = 1.0f;
        // Stepping from the old birth time, not from now, keeps the rhythm even and lets the loop
        // make up intervals that a long update skipped.
        nextBirth += birthRate;
        nextParticle = nextParticle + 1 >= particles.size() ? 0 : nextParticle + 1;
        --count;
    }
}

// Births come first, so a new disc is aged and moved in the same update. The result is 1 while a
// disc is left alive and 0 otherwise; the ring runs this too, but the pad has its own version.
int SimEmitterShock::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_SHOCK || GetType() == EMITTER_TYPE_RING);
    EmitShock();
    Matrix34 step;
    StepMatrix(dt, &step);
    const float growth = growthRate * dt;
    uint32_t alive = 0;
    for (SimShapeParticle& p : particles) {
        // A life of exactly 0 marks a free slot here and in Draw, which is why the clamp below
        // writes 0 and never leaves a negative value.
        if (p.life == 0.0f) continue;
        p.life -= p.decay * dt;
        if (p.life < 0.0f) {
            p.life = 0.0f;
            continue;
        }
        mathMatrix_PostMultiply(&p.matrix, step);
        p.size += growth;
        ++alive;
    }
    return alive != 0;
}

int SimEmitterShock::Draw(int)
{
    uint32_t n = 0;
    for (const SimShapeParticle& p : particles) {
        // Discs beyond the batch size are left out of this frame; they still age in Update and
        // appear once earlier slots fall free.
        if (p.life == 0.0f || n == SIMPARTICLE_FAN_BATCH) continue;
        FanFrom(p.matrix, p.size, simParticle_LerpColor(startColor, endColor, p.life), &g_fans[n++]);
    }
    if (n) funcDraw_FanList(g_fans, n, pMaterial, 0);
    return static_cast<int>(n);
}

// ---- pad -------------------------------------------------------------------------------

SimEmitterPad::SimEmitterPad() : SimEmitterShock(EMITTER_TYPE_PAD) {}

SimEmitter* SimEmitterPad::Clone()
{
    return CloneInto(new SimEmitterPad());
}

// Unlike a shock, the pad makes its whole count in one update without looking at birthRate, then
// holds its discs at full life until the emitter is dying.
int SimEmitterPad::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_PAD);
    // All the discs at once, fading in from nothing.
    while (count > 0 && !bDying && !particles.empty()) {
        // A count above the pool size wraps and overwrites: 25 discs in 20 slots remake the first
        // five.
        if (nextParticle >= particles.size()) nextParticle = 0;
        SimShapeParticle& p = particles[nextParticle];
        p.matrix = matrix;
        p.matrix.pos.z += 1.0f;
        p.decay = 1.0f / std::max(SecondsOf(lifespan), 0.001f);
        p.size = startSize;
        // Life begins at 0 here, so it cannot mark an unused slot as it does for shocks; the loop
        // below tests decay, which is above 0 for every disc made.
        p.life = 0.0f;
        nextParticle = nextParticle + 1 >= particles.size() ? 0 : nextParticle + 1;
        --count;
    }
    Matrix34 step;
    StepMatrix(dt, &step);
    // Only the rotation builds up from update to update. The position is taken afresh from the
    // emitter below, so the pad stays under its thing.
    step.pos = {0.0f, 0.0f, 0.0f};
    uint32_t shown = 0;
    for (SimShapeParticle& p : particles) {
        if (p.decay == 0.0f) continue;  // never made
        if (bDying) {
            p.life = std::max(0.0f, p.life - p.decay * dt);
            if (p.life == 0.0f) continue;
        } else {
            // Life climbs to 1 and stays there while the emitter lives; the dying branch lets it
            // fall at the same rate, and a disc at 0 no longer counts as shown.
            p.life = std::min(1.0f, p.life + p.decay * dt);
        }
        mathMatrix_PostMultiply(&p.matrix, step);
        p.matrix.pos = {position.x, position.y, position.z + 1.0f};
        // Size follows life from endSize at 0 to startSize at 1: with a start of 40 and an end of
        // 10, half life gives 25. A dying pad runs back toward endSize.
        p.size = endSize + (startSize - endSize) * p.life;
        ++shown;
    }
    return shown != 0;
}

// ---- ring ------------------------------------------------------------------------------

SimEmitterRing::SimEmitterRing() : SimEmitterShock(EMITTER_TYPE_RING) {}

bool SimEmitterRing::Reads(int k) const
{
    return simParticle_IsOneOf(k, {KPD_MATERIAL, KPD_LIFESPAN, KPD_STARTSIZE, KPD_BIRTHRATE, KPD_MAXPARTICLES,
                                   KPD_COUNT, KPD_GROWTHRATE, KPD_STARTCOLOR, KPD_STARTCOLORMAX, KPD_ENDCOLOR,
                                   KPD_ENDCOLORMAX, KPD_VELOCITY, KPD_ROTVEL, KPD_TEXTURERATE, KPD_STARTHEIGHT,
                                   KPD_ENDHEIGHT, KPD_NUMSEGS, KPD_FLAGS});
}

void SimEmitterRing::Keyword(int k, const char* v)
{
    SimEmitter::Keyword(k, v);
    // The max colours tint the ring's top edge. Copying them here gives both edges one colour when
    // no max is named, but it also means a max keyword must come after its plain colour or it is
    // overwritten.
    if (k == KPD_STARTCOLOR) startColorMax = startColor;
    if (k == KPD_ENDCOLOR) endColorMax = endColor;
}

bool SimEmitterRing::Finish(char* pWhy, size_t n)
{
    // The upper bound keeps the directions within aDirections.
    if (numSegments == 0 || numSegments >= RING_MAX_SEGMENTS)
        return simParticle_Refuse(pWhy, n, "a ring needs numsegs from 1 to 63");
    return SimEmitterShock::Finish(pWhy, n);
}

SimEmitter* SimEmitterRing::Clone()
{
    SimEmitterRing* e = CloneInto(new SimEmitterRing());
    STD_ASSERT(numSegments < RING_MAX_SEGMENTS);
    STD_ASSERT(numSegments > 0);
    const uint32_t segs = std::min(numSegments, RING_MAX_SEGMENTS - 1);
    // Level of detail thins the ring: 32 segments at 0.5 leave 16 directions, 22.5 degrees apart.
    // A low level can leave none, and Draw then returns at once.
    e->numDirections = std::min(segs, static_cast<uint32_t>(simParticle_LOD() * static_cast<float>(segs)));
    // The directions go once round whatever the level of detail leaves.
    for (uint32_t i = 0; i < e->numDirections; ++i)
        mathVector_RotateZ(&e->aDirections[i], Vector3{1.0f, 0.0f, 0.0f},
                           static_cast<float>(i) * 360.0f / static_cast<float>(e->numDirections));
    return e;
}

int SimEmitterRing::Update(float dt)
{
    // The shock's answer is dropped: a ring reports 1 whether or not a disc is still alive.
    SimEmitterShock::Update(dt);
    return 1;
}

int SimEmitterRing::Draw(int)
{
    const uint32_t n = numDirections;
    if (n == 0) return 0;
    for (const SimShapeParticle& p : particles) {
        if (p.life == 0.0f) continue;
        Matrix34 frame = p.matrix;
        if (flags & EMITTER_FLAG_KIND) mathMatrix_Multiply(&frame, matrix, p.matrix);
        const float height = endHeight + (startHeight - endHeight) * p.life;
        // The height is rotated by the frame but not moved by it, so the band's wall tilts with
        // the ring. Adding it to each bottom point gives the top.
        const Vector3 up = simParticle_Rotate(frame, Vector3{0.0f, 0.0f, height});
        const uint32_t bottomColor = simParticle_LerpColor(startColor, endColor, p.life);
        const uint32_t topColor = simParticle_LerpColor(startColorMax, endColorMax, p.life);
        // One pair more than there are directions closes the band. The last reuses direction 0 but
        // takes u = textureRate, so the texture runs on instead of jumping back: 4 directions at a
        // rate of 2 give u of 0, 0.5, 1, 1.5 and 2.
        for (uint32_t i = 0; i <= n; ++i) {
            const Vector3& d = aDirections[i == n ? 0 : i];
            const Vector3 bottom = simParticle_Apply(frame, Vector3{d.x * p.size, d.y * p.size, d.z * p.size});
            Vector3 top = bottom;
            mathVector_Add3(&top, up);
            const float u = i == n ? textureRate : static_cast<float>(i) * textureRate / static_cast<float>(n);
            SetPair(&g_pairs[i], bottom, top, u, u, 0.0f, 1.0f, bottomColor, topColor);
        }
        funcDraw_QuadStrip(g_pairs, n + 1, pMaterial, 0);
    }
    return 0;
}

// ---- trail -----------------------------------------------------------------------------

SimEmitterTrail::SimEmitterTrail() : SimEmitter(EMITTER_TYPE_TRAIL)
{
    startPos = {10.0f, 0.0f, 0.0f};
    endPos = {-10.0f, 0.0f, 0.0f};
}

bool SimEmitterTrail::Reads(int k) const
{
    return simParticle_IsOneOf(k, {KPD_MATERIAL, KPD_LIFESPAN, KPD_BIRTHRATE, KPD_STARTCOLOR, KPD_ENDCOLOR,
                                   KPD_STARTPOS, KPD_ENDPOS, KPD_FLAGS});
}

bool SimEmitterTrail::Finish(char* pWhy, size_t n)
{
    if (birthRate == 0) return simParticle_Refuse(pWhy, n, "a birthrate of 0 gives no trail length");
    // Draw puts one pair in g_pairs for each living segment, so this cap is what keeps a long
    // lifespan with a short birthrate inside the buffer.
    maxParticles = std::min(simParticle_DefaultCount(lifespan, birthRate, 1, true), SIMPARTICLE_TRAIL_MAX);
    return true;
}

SimEmitter* SimEmitterTrail::Clone()
{
    return CloneInto(new SimEmitterTrail());
}

// True only while the thing this emitter's owner is attached to is an actor in an unfinished
// swing, with a weapon whose current mode asks for a trail.
bool SimEmitterTrail::Swinging() const
{
    const GameThing* carrier = pOwner ? pOwner->pAttachedTo : nullptr;
    if (!carrier || !carrier->IsActor()) return false;
    const GameActor* a = static_cast<const GameActor*>(carrier);
    if (a->actionMode != ACTION_SWING || a->busyUntil <= stdClock.gameTime || !a->pWeapon) return false;
    return (a->pWeapon->CurMode().flags & WEAPON_MODE_SWINGTRAIL) != 0;
}

int SimEmitterTrail::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_TRAIL);
    const uint32_t now = stdClock.gameTime;
    // The flag makes the ribbon continuous; without it segments are laid only during a swing.
    // Older ones go on fading either way.
    if (!bDying && pOwner && !Before(now, nextBirth) && !particles.empty() &&
        ((flags & EMITTER_FLAG_KIND) || Swinging())) {
        if (nextParticle >= particles.size()) nextParticle = 0;
        SimTrailSegment& s = particles[nextParticle];
        // Both ends are fixed through the emitter's matrix at birth and not touched again, so the
        // segment stays behind as the blade moves on.
        s.a = simParticle_Apply(matrix, startPos);
        s.b = simParticle_Apply(matrix, endPos);
        s.life = 1.0f;
        // Counting from now means at most one segment per update, with no catching up. The gap
        // shrinks with the level of detail: a birthrate of 50 at 0.5 waits 25 ms.
        nextBirth = now + static_cast<uint32_t>(static_cast<float>(birthRate) * simParticle_LOD());
        nextParticle = nextParticle + 1 >= particles.size() ? 0 : nextParticle + 1;
    }
    // Share of life lost in this update: a dt of 0.05 with a lifespan of 500 ms takes 0.1. A
    // lifespan of 0 takes all of it, so a segment ends in the update that made it.
    const float fall = lifespan ? dt / SecondsOf(lifespan) : 1.0f;
    uint32_t alive = 0;
    for (SimTrailSegment& s : particles) {
        if (!(s.life > 0.0f)) continue;
        s.life = std::max(0.0f, s.life - fall);
        ++alive;
    }
    return !(bDying && !alive);
}

int SimEmitterTrail::Draw(int)
{
    const uint32_t total = static_cast<uint32_t>(particles.size());
    uint32_t n = 0;
    for (uint32_t k = 0; k < total; ++k) {
        // nextParticle points at the oldest slot, so starting there joins the ribbon from oldest
        // to newest: with 5 slots and the cursor at 2 the order is 2, 3, 4, 0, 1.
        const SimTrailSegment& s = particles[(nextParticle + k) % total];
        if (!(s.life > 0.0f)) continue;
        const uint32_t c = simParticle_LerpColor(startColor, endColor, s.life);
        // Across the ribbon u runs over the blade from start to end, along it v
        // is the age.
        SetPair(&g_pairs[n++], s.a, s.b, 0.0f, 1.0f, s.life, s.life, c, c);
    }
    return n ? funcDraw_QuadStrip(g_pairs, n, pMaterial, 0) : 0;
}

// ---- beam ------------------------------------------------------------------------------

SimEmitterBeam::SimEmitterBeam() : SimEmitter(EMITTER_TYPE_BEAM) {}

bool SimEmitterBeam::Reads(int k) const
{
    return simParticle_IsOneOf(k, {KPD_SUBTYPE, KPD_MATERIAL, KPD_LIFESPAN, KPD_STARTSIZE, KPD_ENDSIZE, KPD_BIRTHRATE,
                                   KPD_COUNT, KPD_SIZE, KPD_STARTCOLOR, KPD_ENDCOLOR, KPD_TURBULENCE,
                                   KPD_UPDATERATE, KPD_DELAY, KPD_TEXTURERATE, KPD_FREQUENCY});
}

void SimEmitterBeam::Keyword(int k, const char* v) { SimEmitter::Keyword(k, v); }

bool SimEmitterBeam::Finish(char* pWhy, size_t n)
{
    // Written as a negated test so that NaN is refused as well; Update divides the beam's length
    // by this size.
    if (!(segmentSize > 0.0f)) return simParticle_Refuse(pWhy, n, "a beam needs a segment size above 0");
    if (birthRate == 0) return simParticle_Refuse(pWhy, n, "a birthrate of 0 never advances");
    maxParticles = simParticle_DefaultCount(lifespan, birthRate, 1, true);
    return true;
}

SimEmitter* SimEmitterBeam::Clone()
{
    SimEmitterBeam* e = new SimEmitterBeam();
    e->CopyBase(*this);
    e->particles.resize(maxParticles);
    // Life 0 marks the slot as free for both Update and Draw until a beam is born in it.
    for (SimBeamParticle& b : e->particles) b.life = b.width = 0.0f;
    e->nextBirth = stdClock.gameTime + delay;
    // A count of 0 means no limit: Update checks and lowers beamsLeft only when count is set.
    e->beamsLeft = count;
    return e;
}

bool SimEmitterBeam::FarEnd(Vector3* pOut) const
{
    // The far end is the second stop of the owner's track; a track of one
    // stop has none.
    if (!pOwner || !pOwner->aFrames || pOwner->numFrames < 2) return false;
    const float* p = pOwner->aFrames[1].position;
    *pOut = {p[0], p[1], p[2]};
    // pOut is written before this check, so callers may use it only when the result is true.
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

float SimEmitterBeam::TextureHeight() const
{
    const RenderBitmap* b = pMaterial ? pMaterial->CurrentBitmap() : nullptr;
    // The fallback of 1 keeps the v division in Draw and the wrap in Update away from a height of
    // zero.
    return b && b->height ? static_cast<float>(b->height) : 1.0f;
}

int SimEmitterBeam::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_BEAM);
    const uint32_t now = stdClock.gameTime;
    Vector3 far;
    if (FarEnd(&far) && !bDying && !(count && !beamsLeft) && Before(nextBirth, now) && !particles.empty()) {
        CatchUp(now);
        if (nextParticle >= particles.size()) nextParticle = 0;
        SimBeamParticle& b = particles[nextParticle];
        b.width = startSize;
        b.textureOffset = 0.0f;
        // Makes the loop below roll the offsets in this same update, as long as the game time is
        // below half the counter's range.
        b.nextRoll = 0;
        b.life = 1.0f;
        b.length = mathVector_Distance3(position, far);
        const float segs = std::ceil(b.length / segmentSize);
        // The comparison is made in float because converting a value too large for uint32_t is
        // undefined. A length of 250 with segments of 100 gives ceil(2.5) = 3.
        uint32_t numSegs = segs > static_cast<float>(SIMPARTICLE_MAX_BEAM_SEGMENTS) ? SIMPARTICLE_MAX_BEAM_SEGMENTS
                                                                                      : static_cast<uint32_t>(segs);
        // These are points along the beam, not gaps between them, and a strip needs at least two.
        b.offsets.assign(std::max<uint32_t>(numSegs, 2), 0.0f);
        if (count) --beamsLeft;
        nextBirth = now + birthRate;
        nextParticle = nextParticle + 1 >= particles.size() ? 0 : nextParticle + 1;
    }
    const float fall = lifespan ? dt / SecondsOf(lifespan) : 1.0f;
    const float texHeight = TextureHeight();
    uint32_t alive = 0;
    for (SimBeamParticle& b : particles) {
        if (!(b.life > 0.0f)) continue;
        ++alive;
        if (pOwner && !Before(now, b.nextRoll)) {
            b.nextRoll = now + updateRate;
            const size_t n = b.offsets.size();
            // Subtype 1 lays a sine wave under a tent that is 0 at the start and 1 at the middle:
            // on a beam 200 long, d = 50 gives 0.5 and d = 100 gives 1. The random phase shifts
            // the wave at each roll.
            if (subtype == 1) {
                const float phase = simParticle_Rand() * 2.0f * turbulence;
                const float half = b.length / 2.0f;
                for (size_t i = 0; i < n; ++i) {
                    const float d = static_cast<float>(i) * segmentSize;
                    const float shape = half > 0.0f ? 1.0f - std::fabs(d - half) / half : 0.0f;
                    {
                        float sn, cs;
                        mathTrig_SinCos((phase + d) * frequency, &sn, &cs);
                        b.offsets[i] = shape * turbulence * sn;
                    }
                }
            } else {
                for (size_t i = 0; i < n; ++i)
                    b.offsets[i] = (i == 0 || i + 1 == n) ? 0.0f : simParticle_Rand() * 2.0f * turbulence - turbulence;
            }
            b.roll = 360.0f * simParticle_Rand();
            // Width is refreshed only on a roll, so it changes in steps of updateRate rather than
            // smoothly with life.
            b.width = endSize + (startSize - endSize) * b.life;
        }
        b.textureOffset -= textureRate * dt;
        if (b.textureOffset < 0.0f) {
            // fmod keeps the sign, hence the second step: -70 with a height of 64 becomes -6 and
            // then 58.
            b.textureOffset = std::fmod(b.textureOffset, texHeight);
            if (b.textureOffset < 0.0f) b.textureOffset += texHeight;
        }
        // Life falls whether or not the owner is there, so a dying beam ends.
        b.life -= fall;
    }
    return !(bDying && !alive);
}

int SimEmitterBeam::Draw(int)
{
    Vector3 far;
    if (!FarEnd(&far)) return 0;
    const RenderCamera* cam = renderMain_pCurrentCamera;
    const float texHeight = TextureHeight();
    int total = 0;
    for (const SimBeamParticle& b : particles) {
        // A pair needs width to be seen and a strip needs two points.
        if (!(b.life > 0.0f) || !(b.width > 0.0f) || b.offsets.size() < 2) continue;
        Vector3 dir;
        mathVector_Subtract3(&dir, far, position);
        if (mathVector_Normalize3(&dir) <= 0.0f) continue;
        // Across the beam, facing the camera; the offsets swing about the
        // beam by the roll angle.
        Vector3 toCam = cam ? cam->matrix.pos : Vector3{0.0f, 0.0f, 1000.0f};
        mathVector_Subtract3(&toCam, position);
        Vector3 side;
        mathVector_Cross3(&side, dir, toCam);
        // The cross product vanishes when the camera lies on the beam's line. The z axis is tried
        // next, and x serves for a beam that is vertical too.
        if (mathVector_Normalize3(&side) <= 0.0f) {
            Vector3 z = {0.0f, 0.0f, 1.0f};
            mathVector_Cross3(&side, dir, z);
            if (mathVector_Normalize3(&side) <= 0.0f) side = {1.0f, 0.0f, 0.0f};
        }
        Vector3 normal;
        mathVector_Cross3(&normal, side, dir);
        float s, c;
        mathTrig_SinCos(b.roll, &s, &c);
        // side and normal span the plane across the beam, so a roll of 0 swings the offsets along
        // side and a quarter turn swings them along normal.
        const Vector3 swing = {side.x * c + normal.x * s, side.y * c + normal.y * s, side.z * c + normal.z * s};
        const uint32_t color = simParticle_LerpColor(startColor, endColor, b.life);
        const size_t n = b.offsets.size();
        uint32_t inBatch = 0;
        for (size_t i = 0; i < n; ++i) {
            // The last point is put at the full length, so a beam of 250 in segments of 100 has
            // points at 0, 100 and 250.
            const float d = i + 1 == n ? b.length : std::min(static_cast<float>(i) * segmentSize, b.length);
            Vector3 centre = position;
            simParticle_Madd(&centre, dir, d);
            simParticle_Madd(&centre, swing, b.offsets[i]);
            Vector3 lo = centre, hi = centre;
            simParticle_Madd(&lo, side, -b.width / 2.0f);
            simParticle_Madd(&hi, side, b.width / 2.0f);
            const float v = (d + b.textureOffset) / texHeight;
            // Across the beam u runs from 0 to 1; along it v, a texel a unit.
            SetPair(&g_pairs[inBatch++], lo, hi, 0.0f, 1.0f, v, v, color, color);
            // A full batch is flushed only if points remain, and its last pair opens the next one
            // so the strips join without a gap. The final batch therefore always holds at least
            // two pairs.
            if (inBatch == SIMPARTICLE_BEAM_BATCH && i + 1 < n) {
                total += funcDraw_QuadStrip(g_pairs, inBatch, pMaterial, 0);
                g_pairs[0] = g_pairs[inBatch - 1];  // the next batch goes on from here
                inBatch = 1;
            }
        }
        if (inBatch >= 2) total += funcDraw_QuadStrip(g_pairs, inBatch, pMaterial, 0);
    }
    return total;
}

// ---- object ----------------------------------------------------------------------------

SimEmitterTemplate::SimEmitterTemplate() : SimEmitter(EMITTER_TYPE_TEMPLATE) { birthRate = 100; }

bool SimEmitterTemplate::Reads(int k) const
{
    return simParticle_IsOneOf(k, {KPD_LIFESPAN, KPD_BIRTHRATE, KPD_EMITSHAPE, KPD_EMITRADIUS, KPD_EMITHEIGHT,
                                   KPD_EMITWIDTH, KPD_EMITDIR, KPD_TEMPLATE});
}

void SimEmitterTemplate::Keyword(int k, const char* v) { SimEmitter::Keyword(k, v); }

bool SimEmitterTemplate::Finish(char* pWhy, size_t n)
{
    if (birthRate == 0) return simParticle_Refuse(pWhy, n, "a birthrate of 0 never advances");
    maxParticles = simParticle_DefaultCount(lifespan, birthRate, 1, false);
    return true;
}

SimEmitter* SimEmitterTemplate::Clone()
{
    SimEmitterTemplate* e = new SimEmitterTemplate();
    // No particle pool is sized here: what this emitter makes are things in the world, not
    // particles of its own.
    e->CopyBase(*this);
    return e;
}

int SimEmitterTemplate::Update(float)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_TEMPLATE);
    if (!pOwner) return 0;
    GameWorld* world = pOwner->pWorld;
    // Without a world or sector there is nowhere to put things, but the emitter reports itself
    // alive and tries again next update.
    if (!world || !pOwner->pSector) return 1;
    GameTemplate* t = thingTemplateName[0] ? gameutilTemplate_Find(thingTemplateName) : nullptr;
    const uint32_t now = stdClock.gameTime;
    if (!t || bDying || Before(now, nextBirth)) return 1;
    // A lifespan of 0 keeps one birth interval to catch up.
    if (static_cast<int32_t>(now - nextBirth) > static_cast<int32_t>(std::max(lifespan, birthRate)))
        nextBirth = now - std::max(lifespan, birthRate);
    for (uint32_t made = 0; Before(nextBirth, now) && made < SPAWN_LIMIT; ++made) {
        Vector3 point;
        RandomEmitPoint(&point);
        GameSector* sector = world->FindSectorOfPoint(point);
        // Leaving the loop here or on a failed creation does not advance nextBirth; the line after
        // the loop then moves it to now, so the failed births do not pile up.
        if (!sector) break;
        Matrix34 m = pOwner->matrix;
        m.pos = point;
        GameThing* thing = gameThing_CreateAt(t, world, sector, m);
        if (!thing) break;
        // Expiry counts from now, so things made up late in one update all end together. With a
        // lifespan of 0 the thing keeps the expiry it was created with.
        if (lifespan) thing->expireTime = now + lifespan;
        nextBirth += birthRate + simParticle_GenModulo(birthJitter);
    }
    // Births still owed after SPAWN_LIMIT or an early break are dropped here instead of being
    // carried into the next update.
    if (Before(nextBirth, now)) nextBirth = now;
    return 1;
}
