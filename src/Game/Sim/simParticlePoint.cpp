// The point-particle kinds: gas and its fire and flame, liquid groups, spark
// bursts, spurting sources, orbiting magic and the box of rain around the
// camera. All draw camera-facing sprites (rain also streaks) through one
// shared buffer, flushed to the driver when full.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Game/Gamelib/gameThing.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simParticle.h"
#include "Game/Sim/simParticleKind.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "math/mathMisc.h"

namespace {

// Works with the ends in either order, and equal ends give that value; a random draw is used up in
// both cases. With a = 2, b = 6 and a draw of 0.25 the result is 3.
float Between(float a, float b) { return a + simParticle_Rand() * (b - a); }

// One sprite buffer serves the emitters of this file, so a Draw must empty it before it returns.
// Sprites left over would go out later with the next emitter's material.
RasterSprite g_sprites[SIMPARTICLE_SPRITE_BATCH];
uint32_t g_numSprites = 0;
RasterQuad g_quads[SIMPARTICLE_QUAD_BATCH];
// The next group of every liquid emitter, shared by all of them.
uint32_t g_liquidGroup = 0;

void FlushSprites(RenderMaterial* m)
{
    // The list goes out in one call under a single material. An empty list makes no driver call,
    // so a Draw with nothing alive can flush without a test of its own.
    if (g_numSprites) funcDraw_SpriteList(m, g_sprites, g_numSprites, 0);
    g_numSprites = 0;
}

void AddSprite(RenderMaterial* m, const Vector3& p, uint32_t color, float size)
{
    // The slot is written before the test for a full buffer, which works because a full buffer is
    // flushed at once: on entry g_numSprites is below SIMPARTICLE_SPRITE_BATCH. Code that appends
    // by hand has to keep the same order.
    g_sprites[g_numSprites++] = RasterSprite{p.x, p.y, p.z, size, color, 0.0f};
    if (g_numSprites == SIMPARTICLE_SPRITE_BATCH) FlushSprites(m);
}

// "birthrate" of the kinds whose births come a random gap apart: both ends
// of the gap, as floats, no longer than the longest life (the gap is counted
// in whole milliseconds). A bad value is refused as "birthrate".
void ReadBirthRange(SimEmitter* e, const char* v)
{
    float f = 0.0f;
    // %f also reads "inf" and "nan", hence the test for a finite value. The refusal below calls
    // the base class's Keyword by its qualified name: a plain virtual call would come back to the
    // kind's own Keyword, which calls this function again, without end.
    if (std::sscanf(v, "%f", &f) == 1 && std::isfinite(f) && f >= 0.0f &&
        f <= static_cast<float>(SIMPARTICLE_MAX_LIFESPAN))
        e->minBirthRate = e->maxBirthRate = f;
    else e->SimEmitter::Keyword(KPD_BIRTHRATE, "-1");
}

// Births of an emitter whose storage is smaller than what one update would
// make: the earliest would be overwritten in the same update, so they are
// skipped.
void SkipOverwritten(SimEmitter* e, uint32_t now, uint32_t used, uint32_t interval)
{
    // interval is a divisor here and must not be 0, and nextBirth must not lie after now, or the
    // unsigned difference becomes huge. With used = 10, interval = 5 and 100 ms to make up, due is
    // 20, so nextBirth moves on by 9 * 5 = 45 ms and 55 ms are left for the caller's loop.
    const uint32_t due = (now - e->nextBirth) / interval;
    if (due > used + 1) e->nextBirth += (due - used - 1) * interval;
}

// The drops of liquid, sparks and spurt: alive until their death time, they
// fall by gravity; the number alive.
uint32_t StepDrops(std::vector<SimDropParticle>& ps, uint32_t used, float gravity, float dt, uint32_t now)
{
    // A positive gravity lowers z: gravity 80 with dt 0.05 changes the vertical speed by -4. The
    // speed is changed before the position, so a drop moves with its new speed in the same step.
    const float fall = -gravity * dt;
    uint32_t alive = 0;
    for (uint32_t i = 0; i < used; ++i) {
        SimDropParticle& p = ps[i];
        // The unsigned difference is read as signed, so the test still holds when the 32-bit
        // millisecond clock wraps, as long as the two times are less than 2^31 ms apart. A plain
        // deathTime <= now would fail there. The birth loops compare their times in the same way.
        if (static_cast<int32_t>(p.deathTime - now) <= 0) continue;
        ++alive;
        p.velocity.z += fall;
        simParticle_Madd(&p.position, p.velocity, dt);
    }
    return alive;
}

// Sprites of the live drops in one colour, or each in its own (null).
int DrawDrops(const std::vector<SimDropParticle>& ps, uint32_t used, RenderMaterial* m, const uint32_t* pColor)
{
    const uint32_t now = stdClock.gameTime;
    int n = 0;
    for (uint32_t i = 0; i < used; ++i) {
        const SimDropParticle& p = ps[i];
        // The death time is tested again here against the clock at drawing time, so a drop that
        // has expired is left out whatever the last update did with it. Its slot stays in the
        // array until a birth reuses it.
        if (static_cast<int32_t>(p.deathTime - now) <= 0) continue;
        AddSprite(m, p.position, pColor ? *pColor : p.color, p.size);
        ++n;
    }
    FlushSprites(m);
    return n;
}

}  // namespace

void simParticle_ResetKinds()
{
    // Sprites still in the buffer are dropped, not drawn. The quad buffer needs no reset, since
    // the rain counts its quads in a local variable.
    g_numSprites = 0;
    g_liquidGroup = 0;
}

// ---- gas -----------------------------------------------------------------------------

SimEmitterGas::SimEmitterGas(uint32_t t) : SimEmitter(t)
{
    // These defaults also reach fire and flame, whose constructors run this one first and then
    // change a few of them.
    startColor = 0xFFFFFFFFu;
    endColor = 0;
    sizeVariation = 0.25f;
    velocityVar = 0.5f;
    lifeVariation = 1000;
    birthJitter = 20;
}

bool SimEmitterGas::Reads(int k) const
{
    // Fire and flame build their keyword lists on this one, so a keyword added here is taken by
    // them too unless they leave it out.
    return simParticle_IsOneOf(k, {KPD_MATERIAL, KPD_LIFESPAN, KPD_STARTSIZE, KPD_BIRTHRATE, KPD_GROWTHRATE, KPD_STARTCOLOR,
                       KPD_ENDCOLOR, KPD_MINDIST, KPD_MAXDIST, KPD_TURBULENCE, KPD_GRAVITY, KPD_DRAG, KPD_MINSPEED,
                       KPD_MAXSPEED, KPD_EMITSHAPE, KPD_EMITRADIUS, KPD_EMITHEIGHT, KPD_EMITWIDTH, KPD_EMITDIR});
}

void SimEmitterGas::Keyword(int k, const char* v)
{
    SimEmitter::Keyword(k, v);
    // A lone minspeed gives one fixed speed. A maxspeed therefore has to come after the minspeed:
    // 50 for the maximum followed by 20 for the minimum leaves both at 20.
    if (k == KPD_MINSPEED) maxSpeed = minSpeed;
}

bool SimEmitterGas::Finish(char* pWhy, size_t n)
{
    // This test has to come before the default count, which divides by birthRate. A lifespan of
    // 1000 with a birthrate of 50 gives 20 * 2 = 40 particles; a lifespan of 50 with a birthrate
    // of 100 gives 2.
    if (birthRate == 0) return simParticle_Refuse(pWhy, n, "a birthrate of 0 never advances");
    if (!bMaxParticlesGiven) maxParticles = simParticle_DefaultCount(lifespan, birthRate, 1, true);
    return true;
}

SimEmitter* SimEmitterGas::Clone()
{
    return CloneInto(new SimEmitterGas(type));
}

void SimEmitterGas::Emit()
{
    // Makes the births that fell due since the last call, each as if it had happened at its own
    // time: nextBirth steps toward now, and a late particle is aged and moved by the time it
    // missed. Storage is a ring, so a birth takes the slot at nextParticle whether or not the
    // particle there is still alive.
    const uint32_t now = stdClock.gameTime;
    if (bDying || static_cast<int32_t>(nextBirth - now) >= 0) return;
    const bool fire = type == EMITTER_TYPE_FIRE || type == EMITTER_TYPE_FLAME;
    // Fire and flame give no births while their owner is absent or outside a world; plain gas has
    // no such condition.
    if (fire && !(pOwner && pOwner->pWorld)) return;
    CatchUp(now);
    const uint32_t used = UsedOf(particles.size());
    const uint32_t interval = BirthInterval();
    // With no room the birth clock is set to now, which keeps the loop from indexing an empty
    // array and leaves no backlog for the time when there is room.
    if (!used) {
        nextBirth = now;
        return;
    }
    SkipOverwritten(this, now, used, interval);
    const float sinceLast = static_cast<float>(now - lastUpdate);
    while (static_cast<int32_t>(nextBirth - now) < 0) {
        const uint32_t ageMs = now - nextBirth;
        const float age = static_cast<float>(ageMs) / 1000.0f;
        Vector3 point;
        RandomEmitPoint(&point);
        // The emitter may have moved since the last update, so the birth point is drawn back along
        // that movement. With 50 ms since the update and a birth 25 ms ago, back is 0.5 and half
        // the movement is taken off. This spreads the births along the path; without it they would
        // clump at the present place. No elapsed time gives 0 instead of a division by zero.
        float back = sinceLast > 0.0f ? std::min(static_cast<float>(ageMs) / sinceLast, 1.0f) : 0.0f;
        simParticle_Madd(&point, movement, -back);
        // nextParticle may have been left by an update that had more slots in use, so it is
        // brought into range before it is used as an index.
        if (nextParticle >= used) nextParticle = 0;
        SimGasParticle& p = particles[nextParticle];
        // The variation makes a particle larger: for draws from 0 to 1, a startSize of 10 with a
        // sizeVariation of 0.25 gives 10 to 12.5.
        p.size = startSize * (1.0f + simParticle_Rand() * sizeVariation);
        uint32_t lifeMs;
        if (type == EMITTER_TYPE_FLAME) {
            // A flame takes its velocity from the emitter's, turned by its matrix, and scales each
            // axis by its own draw. With a velocityVar of 0.5 and draws from 0 to 1 the factors
            // run from 0.75 to 1.25. The other types choose a random direction instead.
            p.velocity = simParticle_Rotate(matrix, velocity);
            for (int i = 0; i < 3; ++i)
                p.velocity[i] *= 1.0f - velocityVar / 2.0f + simParticle_Rand() * velocityVar;
            p.position = point;
            lifeMs = lifespan + simParticle_GenModulo(lifeVariation);
        } else {
            Vector3 d;
            mathVector_RandomUnit3(&d);
            const float dist = minDist + (fire ? mathMisc_RandomFraction() : simParticle_Rand()) * (maxDist - minDist);
            p.position = point;
            // The same direction d places the particle and drives it, so with a positive distance
            // and speed it moves straight away from the emit point.
            simParticle_Madd(&p.position, d, dist);
            const float speed = minSpeed + simParticle_Rand() * (maxSpeed - minSpeed);
            p.velocity = {d.x * speed, d.y * speed, d.z * speed};
            lifeMs = fire ? lifespan + simParticle_GenModulo(lifeVariation)
                          : lifespan + static_cast<uint32_t>(simParticle_Rand() * static_cast<float>(lifeVariation));
        }
        // Fire's Update pulls particles back toward this x and y. They are taken from the emit
        // point, before the offset along d.
        p.emitX = point.x;
        p.emitY = point.y;
        // decay is the life lost per second and life runs from 1 down to 0. A lifetime of 2000 ms
        // gives a decay of 0.5, and a particle born 0.5 s ago starts at 0.75. The floor of 1 ms
        // keeps a lifetime of 0 from dividing by zero.
        p.decay = 1000.0f / static_cast<float>(std::max<uint32_t>(lifeMs, 1));
        p.life = 1.0f - p.decay * age;
        simParticle_Madd(&p.position, p.velocity, age);
        // The jitter is whole milliseconds from 0 to birthJitter - 1, so the default of 20 adds 0
        // to 19. It lengthens the gap and does not shorten it.
        nextBirth += interval + simParticle_GenModulo(birthJitter);
        nextParticle = nextParticle + 1 >= used ? 0 : nextParticle + 1;
    }
}

int SimEmitterGas::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_GAS);
    // Births come first, so new particles take part in the motion below from this same update.
    Emit();
    // One acceleration step is worked out per update and shared by the particles. The random
    // direction of the turbulence is thus the same for the whole cloud, which is shoved as one
    // body. A negative gravity makes the gas rise.
    Vector3 a = {0.0f, 0.0f, gravity != 0.0f ? -gravity * dt : 0.0f};
    if (turbulence != 0.0f) {
        Vector3 t;
        mathVector_RandomUnit3(&t);
        simParticle_Madd(&a, t, turbulence * dt);
    }
    const float growth = growthRate * dt;
    // Without drag the factor is 1, which leaves the velocity as it is.
    const float dragFactor = drag != 0.0f ? std::max(0.0f, 1.0f - 0.001f * drag * dt) : 1.0f;
    const uint32_t used = UsedOf(particles.size());
    SimGasParticle* ps = particles.data();
    uint32_t alive = 0;
    for (uint32_t i = 0; i < used; ++i) {
        SimGasParticle& p = ps[i];
        if (!(p.life > 0.0f)) continue;
        // Counted before life is reduced, so a particle that runs out in this update still counts
        // as alive. A dying emitter therefore reports its end, with 0, at the earliest in the
        // following update.
        ++alive;
        p.velocity.x = (p.velocity.x + a.x) * dragFactor;
        p.velocity.y = (p.velocity.y + a.y) * dragFactor;
        p.velocity.z = (p.velocity.z + a.z) * dragFactor;
        p.position.x += p.velocity.x * dt;
        p.position.y += p.velocity.y * dt;
        p.position.z += p.velocity.z * dt;
        // A negative growthRate shrinks the particle; its size stops at 0 and does not turn
        // negative.
        const float size = p.size + growth;
        p.size = size > 0.0f ? size : 0.0f;
        p.life -= p.decay * dt;
    }
    return !(bDying && !alive);
}

int SimEmitterGas::Draw(int)
{
    const uint32_t used = UsedOf(particles.size());
    const SimGasParticle* ps = particles.data();
    const SimColorLerp color(startColor, endColor);
    int n = 0;
    for (uint32_t i = 0; i < used; ++i) {
        const SimGasParticle& p = ps[i];
        if (!(p.life > 0.0f)) continue;
        float size = p.size;
        // Fire shrinks in step with its remaining life. A flame ignores the particle's own size
        // and goes from startSize at birth to endSize at death: with 10 and 2, half the life left
        // gives 2 + 8 * 0.5 = 6.
        if (type == EMITTER_TYPE_FIRE) size = p.size * p.life;
        else if (type == EMITTER_TYPE_FLAME) size = endSize + (startSize - endSize) * p.life;
        g_sprites[g_numSprites++] =
            RasterSprite{p.position.x, p.position.y, p.position.z, size, color.At(p.life), 0.0f};
        if (g_numSprites == SIMPARTICLE_SPRITE_BATCH) FlushSprites(pMaterial);
        ++n;
    }
    FlushSprites(pMaterial);
    return type == EMITTER_TYPE_GAS ? n : 2 * n;
}

// ---- fire and flame ------------------------------------------------------------------

SimEmitterFire::SimEmitterFire(uint32_t t) : SimEmitterGas(t)
{
    // A negative gravity is an upward push in Update, so fire climbs unless the keyword says
    // otherwise.
    gravity = -80.0f;
    drag = 200.0f;
}

bool SimEmitterFire::Reads(int k) const
{
    // Growth is left out because neither Update nor Draw of fire applies growthRate.
    return (SimEmitterGas::Reads(k) && k != KPD_GROWTHRATE) || k == KPD_MAXPARTICLES;
}

bool SimEmitterFire::Finish(char* pWhy, size_t n) { return SimEmitterGas::Finish(pWhy, n); }

SimEmitter* SimEmitterFire::Clone()
{
    // The type is handed on because Emit, Update and Draw branch on it; a copy with another type
    // would be born, moved and sized differently.
    return CloneInto(new SimEmitterFire(type));
}

void SimEmitterFire::EmitFire() { Emit(); }

int SimEmitterFire::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_FIRE || GetType() == EMITTER_TYPE_FLAME);
    EmitFire();
    const bool flame = type == EMITTER_TYPE_FLAME;
    Vector3 a = {0.0f, 0.0f, gravity != 0.0f ? -gravity * dt : 0.0f};
    if (turbulence != 0.0f) {
        Vector3 t;
        mathVector_RandomUnit3(&t);
        // For a flame the turbulence takes the place of gravity instead of adding to it. With a
        // turbulence of 0 the gravity stays in force.
        if (flame) a = {0.0f, 0.0f, 0.0f};
        simParticle_Madd(&a, t, turbulence * dt);
    }
    // The drag constant is ten times that of plain gas: a drag of 200 with dt 0.05 leaves 0.9 of
    // the speed here and 0.99 there. The floor at 0 keeps a long step from reversing the motion.
    const float dragFactor = std::max(0.0f, 1.0f - 0.01f * drag * dt);
    const uint32_t used = UsedOf(particles.size());
    uint32_t alive = 0;
    for (uint32_t i = 0; i < used; ++i) {
        SimGasParticle& p = particles[i];
        if (!(p.life > 0.0f)) continue;
        ++alive;
        mathVector_Add3(&p.velocity, a);
        if (drag != 0.0f) p.velocity = {p.velocity.x * dragFactor, p.velocity.y * dragFactor, p.velocity.z * dragFactor};
        simParticle_Madd(&p.position, p.velocity, dt);
        if (!flame) {
            // Pulled back toward the column the particle rose from.
            p.velocity.x -= (p.position.x - p.emitX) * dt;
            p.velocity.y -= (p.position.y - p.emitY) * dt;
        }
        p.life -= p.decay * dt;
    }
    return !(bDying && !alive);
}

int SimEmitterFire::Draw(int u) { return SimEmitterGas::Draw(u); }

// With a variation of 0 the random part of the lifetime is 0, so flame particles live exactly
// their lifespan unless it is changed.
SimEmitterFlame::SimEmitterFlame() : SimEmitterFire(EMITTER_TYPE_FLAME) { lifeVariation = 0; }

bool SimEmitterFlame::Reads(int k) const { return SimEmitterFire::Reads(k) || k == KPD_ENDSIZE || k == KPD_VELOCITY; }

bool SimEmitterFlame::Finish(char* pWhy, size_t n)
{
    if (birthRate == 0) return simParticle_Refuse(pWhy, n, "a birthrate of 0 never advances");
    // Unlike gas, a flame whose lifespan is no longer than its birthrate gets a default storage of
    // 0, not 2.
    if (!bMaxParticlesGiven) maxParticles = simParticle_DefaultCount(lifespan, birthRate, 1, false);
    return true;
}

SimEmitter* SimEmitterFlame::Clone()
{
    return CloneInto(new SimEmitterFlame());
}

int SimEmitterFlame::Update(float dt) { return SimEmitterFire::Update(dt); }

int SimEmitterFlame::Draw(int u) { return SimEmitterGas::Draw(u); }

// ---- liquid ----------------------------------------------------------------------------

SimEmitterLiquid::SimEmitterLiquid() : SimEmitter(EMITTER_TYPE_LIQUID)
{
    // Both colours are set to opaque white, but Draw uses startColor alone.
    startColor = endColor = 0xFFFFFFFFu;
    sizeVariation = 0.0f;
    startSize = 10.0f;
}

bool SimEmitterLiquid::Reads(int k) const
{
    return simParticle_IsOneOf(k, {KPD_MATERIAL, KPD_LIFESPAN, KPD_STARTSIZE, KPD_BIRTHRATE, KPD_STARTCOLOR, KPD_ENDCOLOR,
                       KPD_MINDIST, KPD_MAXDIST, KPD_GRAVITY, KPD_NUMGROUPS, KPD_MINGROUP, KPD_MAXGROUP,
                       KPD_COHESION, KPD_GROUPCOHESION, KPD_SPEED, KPD_MINSPEED, KPD_MAXSPEED});
}

void SimEmitterLiquid::Keyword(int k, const char* v)
{
    SimEmitter::Keyword(k, v);
    // As with gas, a maxspeed has to follow the minspeed or it is overwritten.
    if (k == KPD_MINSPEED) maxSpeed = minSpeed;
}

bool SimEmitterLiquid::Finish(char* pWhy, size_t n)
{
    if (birthRate == 0) return simParticle_Refuse(pWhy, n, "a birthrate of 0 never advances");
    // The groups are picked by a modulo of their number, so there must be at least one.
    if (numGroups == 0) return simParticle_Refuse(pWhy, n, "a liquid needs numgroups above 0");
    if (!bMaxParticlesGiven) maxParticles = simParticle_DefaultCount(lifespan, birthRate, 1, true);
    return true;
}

SimEmitter* SimEmitterLiquid::Clone()
{
    return CloneInto(new SimEmitterLiquid());
}

void SimEmitterLiquid::NewGroup(SimLiquidGroup* g)
{
    // The aim is a blend of a random direction and the y axis of the owner, or of the emitter when
    // it has no owner. A cohesion of 1 removes the random part and the group flies exactly along
    // the facing; lower values widen the cone.
    Vector3 d = {mathMisc_RandomFraction() * 2.0f - 1.0f, mathMisc_RandomFraction() * 2.0f - 1.0f,
                 mathMisc_RandomFraction() * 2.0f - 1.0f};
    mathVector_Normalize3(&d);
    const Vector3& facing = pOwner ? pOwner->matrix.y : matrix.y;
    Vector3 dir = {(1.0f - cohesion) * d.x + facing.x, (1.0f - cohesion) * d.y + facing.y,
                   (1.0f - cohesion) * d.z + facing.z};
    mathVector_Normalize3(&dir);
    g->direction = dir;
    // The distance is drawn anew for each axis, so the offset lies exactly along dir just when
    // minDist and maxDist are equal.
    for (int i = 0; i < 3; ++i) g->offset[i] = (minDist + mathMisc_RandomFraction() * (maxDist - minDist)) * dir[i];
    const float speed = minSpeed + simParticle_Rand() * (maxSpeed - minSpeed);
    g->velocity = {dir.x * speed, dir.y * speed, dir.z * speed};
    const uint32_t spread = maxGroup > minGroup ? maxGroup - minGroup : 0;
    // count is the number of drops the group may still give before it is aimed afresh. With 5 and
    // 10 as limits and a draw of 0.5 it is 5 + 2 = 7. A maximum at or below the minimum counts as
    // no spread, which avoids an unsigned wrap.
    g->count = minGroup + static_cast<uint32_t>(mathMisc_RandomFraction() * static_cast<float>(spread));
}

int SimEmitterLiquid::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_LIQUID);
    const uint32_t now = stdClock.gameTime;
    // The groups are made at the first update and not in the constructor, because numGroups comes
    // from keywords and the aim needs the owner's matrix.
    if (groups.empty() && numGroups) {
        groups.resize(numGroups);
        for (SimLiquidGroup& g : groups) NewGroup(&g);
    }
    const uint32_t used = UsedOf(particles.size());
    if (!bDying && pOwner && !groups.empty() && static_cast<int32_t>(nextBirth - now) < 0) {
        CatchUp(now);
        if (!used) nextBirth = now;
        while (static_cast<int32_t>(nextBirth - now) < 0) {
            // The index is shared, and another liquid may have more groups than this one, hence
            // the modulo: an index of 5 left by an emitter with 8 groups means group 2 for one
            // with 3.
            SimLiquidGroup& g = groups[g_liquidGroup % groups.size()];
            if (g.count == 0) NewGroup(&g);
            // groupCohesion is the chance that a birth time yields a drop: 0.25 gives about one in
            // four. A miss still advances the clock and the group index, but leaves the group's
            // count as it was.
            if (mathMisc_RandomFraction() < groupCohesion) {
                if (nextParticle >= used) nextParticle = 0;
                SimDropParticle& p = particles[nextParticle];
                p.velocity = g.velocity;
                p.position = pOwner->matrix.pos;
                mathVector_Add3(&p.position, g.offset);
                // Here the variation goes both ways: a startSize of 10 with 0.25 gives 7.5 to 12.5
                // for draws from 0 to 1.
                p.size = startSize * (1.0f + (2.0f * simParticle_Rand() - 1.0f) * sizeVariation);
                p.color = startColor;
                // Counted from the drop's own birth time, not from now, with 0 to 999 ms added so
                // that drops born together do not vanish together.
                p.deathTime = nextBirth + simParticle_GenModulo(1000) + lifespan;
                nextParticle = nextParticle + 1 >= used ? 0 : nextParticle + 1;
                // NewGroup can return a count of 0 when minGroup is 0. The test keeps the unsigned
                // count from wrapping to a huge number, which would hold the group to one aim
                // almost without end.
                if (g.count) --g.count;
            }
            nextBirth += BirthInterval() + simParticle_GenModulo(20);
            g_liquidGroup = (g_liquidGroup + 1) % groups.size();
        }
    }
    return !(bDying && !StepDrops(particles, used, gravity, dt, now));
}

int SimEmitterLiquid::Draw(int)
{
    const uint32_t used = UsedOf(particles.size());
    // Drops are drawn in the emitter's present startColor, not in the colour stored at birth, so
    // changing it recolours drops already in the air.
    return DrawDrops(particles, used, pMaterial, &startColor);
}

// ---- sparks ----------------------------------------------------------------------------

SimEmitterSparks::SimEmitterSparks() : SimEmitter(EMITTER_TYPE_SPARKS)
{
    startColor = 0xF0FFFFFFu;
    endColor = 0x40FFFFFFu;
    // Sparks take their colour from this pair, so it follows startColor and must be set after it.
    startColorMin = startColorMax = startColor;
    gravity = -80.0f;
}

bool SimEmitterSparks::Reads(int k) const
{
    return simParticle_IsOneOf(k, {KPD_MATERIAL, KPD_LIFESPAN, KPD_STARTSIZE, KPD_MINSTARTSIZE, KPD_MAXSTARTSIZE, KPD_BIRTHRATE,
                       KPD_MINBIRTHRATE, KPD_MAXBIRTHRATE, KPD_MAXPARTICLES, KPD_COUNT, KPD_STARTCOLORMIN,
                       KPD_STARTCOLORMAX, KPD_GRAVITY, KPD_VELOCITY, KPD_VELOCITYVAR, KPD_MINSPEED, KPD_MAXSPEED,
                       KPD_EMITSHAPE, KPD_EMITRADIUS, KPD_EMITHEIGHT, KPD_EMITWIDTH, KPD_EMITDIR});
}

void SimEmitterSparks::Keyword(int k, const char* v)
{
    // The birth keywords set the spark's own whole-millisecond intervals.
    uint32_t ms = 0;
    switch (k) {
    case KPD_STARTSIZE:
        SimEmitter::Keyword(k, v);
        minStartSize = maxStartSize = startSize;
        return;
    case KPD_BIRTHRATE:
    case KPD_MINBIRTHRATE:
    case KPD_MAXBIRTHRATE: {
        // The base class parses the number into birthRate, which is borrowed for that and then put
        // back. A plain birthrate sets both ends of the interval, the other two keywords one end
        // each. Finish works out the default storage from birthRate, not from these intervals.
        const uint32_t keepRate = birthRate;
        SimEmitter::Keyword(KPD_BIRTHRATE, v);
        ms = birthRate;
        birthRate = keepRate;
        if (k != KPD_MAXBIRTHRATE) minInterval = ms;
        if (k != KPD_MINBIRTHRATE) maxInterval = ms;
        return;
    }
    default: SimEmitter::Keyword(k, v);
    }
}

bool SimEmitterSparks::Finish(char* pWhy, size_t n)
{
    // One end of 0 is accepted, because Update raises an interval of 0 to 1 ms.
    if (minInterval == 0 && maxInterval == 0) return simParticle_Refuse(pWhy, n, "a birthrate of 0 never advances");
    if (!bMaxParticlesGiven) maxParticles = simParticle_DefaultCount(lifespan, birthRate, 1, true);
    return true;
}

SimEmitter* SimEmitterSparks::Clone()
{
    return CloneInto(new SimEmitterSparks());
}

int SimEmitterSparks::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_SPARKS);
    const uint32_t now = stdClock.gameTime;
    const uint32_t used = UsedOf(particles.size());
    if (!bDying && static_cast<int32_t>(nextBirth - now) < 0) {
        CatchUp(now);
        if (!used) nextBirth = now;
        const float sinceLast = static_cast<float>(now - lastUpdate);
        while (static_cast<int32_t>(nextBirth - now) < 0) {
            const uint32_t ageMs = now - nextBirth;
            const float age = static_cast<float>(ageMs) / 1000.0f;
            Vector3 point;
            RandomEmitPoint(&point);
            const float back = sinceLast > 0.0f ? std::min(static_cast<float>(ageMs) / sinceLast, 1.0f) : 0.0f;
            simParticle_Madd(&point, movement, -back);
            // A birth throws 1 to count sparks: with a count of 8 and a draw of 0.5 there are 5.
            // The cap at used keeps a burst from overwriting its own first sparks.
            const uint32_t burst = std::min<uint32_t>(1 + static_cast<uint32_t>(simParticle_Rand() * static_cast<float>(count)), used);
            for (uint32_t b = 0; b < burst; ++b) {
                if (nextParticle >= used) nextParticle = 0;
                SimDropParticle& p = particles[nextParticle];
                Vector3 u;
                mathVector_RandomUnit3(&u);
                p.velocity = velocity;
                // The random part points anywhere and is at most velocityVar long for draws up to
                // 1. Unlike a flame's, the base velocity is not turned by the emitter's matrix.
                simParticle_Madd(&p.velocity, u, simParticle_Rand() * velocityVar);
                p.color = simParticle_LerpColor(startColorMax, startColorMin, simParticle_Rand());
                p.size = Between(minStartSize, maxStartSize);
                // Counted from now, so a spark made late still has its full lifespan ahead,
                // although its position below is moved on by the time it missed.
                p.deathTime = now + lifespan;
                p.position = point;
                simParticle_Madd(&p.position, p.velocity, age);
                nextParticle = nextParticle + 1 >= used ? 0 : nextParticle + 1;
            }
            // Limits of 50 and 100 give 50 to 99 ms. When the maximum is not above the minimum,
            // the minimum alone is used, so the unsigned difference cannot wrap. The floor of 1 ms
            // keeps the loop moving.
            const uint32_t interval =
                maxInterval > minInterval ? minInterval + simParticle_GenModulo(maxInterval - minInterval) : minInterval;
            nextBirth += std::max<uint32_t>(interval, 1);
        }
    }
    return !(bDying && !StepDrops(particles, used, gravity, dt, now));
}

int SimEmitterSparks::Draw(int)
{
    const uint32_t used = UsedOf(particles.size());
    // The null asks for each spark's own colour, since colours are drawn at random at birth.
    return DrawDrops(particles, used, pMaterial, nullptr);
}

// ---- spurt -----------------------------------------------------------------------------

SimEmitterSpurt::SimEmitterSpurt() : SimEmitter(EMITTER_TYPE_SPURT)
{
    startColor = endColor = 0xFFFFFFFFu;
    startSize = 10.0f;
}

bool SimEmitterSpurt::Reads(int k) const
{
    return simParticle_IsOneOf(k, {KPD_MATERIAL, KPD_LIFESPAN, KPD_STARTSIZE, KPD_MINSTARTSIZE, KPD_MAXSTARTSIZE, KPD_BIRTHRATE,
                       KPD_MINBIRTHRATE, KPD_MAXBIRTHRATE, KPD_MAXPARTICLES, KPD_STARTCOLOR, KPD_GRAVITY,
                       KPD_VELOCITY, KPD_VELOCITYVAR, KPD_NUMGROUPS, KPD_MINGROUP, KPD_MAXGROUP, KPD_SPEED,
                       KPD_MINSPEED, KPD_MAXSPEED, KPD_EMITSHAPE, KPD_EMITRADIUS, KPD_EMITHEIGHT, KPD_EMITWIDTH,
                       KPD_EMITDIR});
}

void SimEmitterSpurt::Keyword(int k, const char* v)
{
    // Births here use a pair of float limits, which the base class's handling of this keyword is
    // bypassed for; the separate minimum and maximum keywords go to the base class.
    if (k == KPD_BIRTHRATE) {
        ReadBirthRange(this, v);
        return;
    }
    SimEmitter::Keyword(k, v);
    if (k == KPD_STARTSIZE) minStartSize = maxStartSize = startSize;
}

bool SimEmitterSpurt::Finish(char* pWhy, size_t n)
{
    if (numGroups == 0) return simParticle_Refuse(pWhy, n, "a spurt needs numgroups above 0");
    // It is enough that one limit reaches 1 ms, as shorter gaps are raised to 1 in Update. Written
    // as a negation, the test also turns down a NaN.
    if (!(minBirthRate >= 1.0f) && !(maxBirthRate >= 1.0f)) return simParticle_Refuse(pWhy, n, "a birthrate of 0 never advances");
    if (!bMaxParticlesGiven) maxParticles = simParticle_DefaultCount(lifespan, birthRate, numGroups, true);
    return true;
}

SimEmitter* SimEmitterSpurt::Clone()
{
    return CloneInto(new SimEmitterSpurt());
}

void SimEmitterSpurt::NewSource(SimSpurtSource* s, uint32_t expiry)
{
    Vector3 world;
    // The point is chosen in the world and kept in the emitter's own space. Update turns it back
    // with the matrix of the moment, so a source moves and turns with its emitter. The inversion
    // holds for a matrix without scale.
    RandomEmitPoint(&world);
    Matrix34 inverse;
    mathMatrix_InvertRigid(&inverse, matrix);
    mathMatrix_TransformPoints(inverse, &world, &s->point, 1);
    Vector3 u;
    mathVector_RandomUnit3(&u);
    // Just the direction of the sum is kept; speed comes from minSpeed and maxSpeed. The length of
    // velocity still matters as the weight against velocityVar: (0, 0, 10) with 5 along x gives
    // about (0.45, 0, 0.89).
    s->direction = velocity;
    simParticle_Madd(&s->direction, u, velocityVar);
    mathVector_Normalize3(&s->direction);
    s->expiry = expiry;
}

int SimEmitterSpurt::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_SPURT);
    const uint32_t now = stdClock.gameTime;
    if (sources.empty() && numGroups) {
        sources.resize(numGroups);
        for (SimSpurtSource& s : sources) {
            NewSource(&s, now + maxGroup);
            // Set here and not in NewSource, so a source that is replaced later keeps its birth
            // rhythm and does not start over.
            s.nextBirth = nextBirth;
        }
    }
    const uint32_t used = UsedOf(particles.size());
    if (!bDying && pOwner) {
        for (SimSpurtSource& s : sources) {
            if (static_cast<int32_t>(s.expiry - now) <= 0) {
                // For a spurt minGroup and maxGroup are milliseconds that a source lasts, not drop
                // counts as for a liquid. With 200 and 500 and a draw of 0.5 the next source lasts
                // 350 ms.
                const uint32_t spread = maxGroup > minGroup ? maxGroup - minGroup : 0;
                NewSource(&s, now + minGroup + static_cast<uint32_t>(simParticle_Rand() * static_cast<float>(spread)));
            }
            // Drops from before this point would be dead on arrival, since they die a lifespan
            // after their birth. A source 2000 ms behind with a lifespan of 500 is thus moved to
            // 500 ms behind.
            if (static_cast<int32_t>(now - s.nextBirth) > static_cast<int32_t>(lifespan)) s.nextBirth = now - lifespan;
            if (!used) s.nextBirth = now;
            while (static_cast<int32_t>(s.nextBirth - now) < 0) {
                // The sources share one ring of drops, so a busy source can overwrite drops of
                // another.
                if (nextParticle >= used) nextParticle = 0;
                SimDropParticle& p = particles[nextParticle];
                mathMatrix_TransformPoints(matrix, &s.point, &p.position, 1);
                const float speed = minSpeed + simParticle_Rand() * (maxSpeed - minSpeed);
                const Vector3 d = simParticle_Rotate(matrix, s.direction);
                p.velocity = {d.x * speed, d.y * speed, d.z * speed};
                p.deathTime = s.nextBirth + lifespan;
                p.size = Between(minStartSize, maxStartSize);
                p.color = startColor;
                nextParticle = nextParticle + 1 >= used ? 0 : nextParticle + 1;
                const float gap = minBirthRate + simParticle_Rand() * (maxBirthRate - minBirthRate);
                // The cast drops the fraction, so a gap of 0.7 would become 0 and the loop would
                // not end; the floor of 1 ms prevents that.
                s.nextBirth += std::max<uint32_t>(1, static_cast<uint32_t>(gap));
            }
        }
    }
    return !(bDying && !StepDrops(particles, used, gravity, dt, now));
}

int SimEmitterSpurt::Draw(int)
{
    const uint32_t used = UsedOf(particles.size());
    return DrawDrops(particles, used, pMaterial, &startColor);
}

// ---- magic -----------------------------------------------------------------------------

SimEmitterMagic::SimEmitterMagic() : SimEmitter(EMITTER_TYPE_MAGIC)
{
    startColor = endColor = startColorMin = startColorMax = endColorMin = endColorMax = 0xFFFFFFFFu;
    minBirthRate = maxBirthRate = 100.0f;
    startSize = endSize = 10.0f;
    gravity = -80.0f;
    birthJitter = 20;
    lifeVariation = 1000;
    sizeVariation = 0.25f;
    // A fixed default, so Finish has no storage to work out for this kind.
    maxParticles = 50;
}

bool SimEmitterMagic::Reads(int k) const
{
    return simParticle_IsOneOf(k, {KPD_MATERIAL, KPD_LIFESPAN, KPD_STARTSIZE, KPD_ENDSIZE, KPD_BIRTHRATE, KPD_MAXPARTICLES,
                       KPD_MINGROWTH, KPD_MAXGROWTH, KPD_STARTCOLOR, KPD_ENDCOLOR, KPD_VELOCITY, KPD_MINSPEED,
                       KPD_MAXSPEED, KPD_MINRADIUS, KPD_MAXRADIUS, KPD_FLAGS});
}

void SimEmitterMagic::Keyword(int k, const char* v)
{
    if (k == KPD_BIRTHRATE) {
        ReadBirthRange(this, v);
        return;
    }
    SimEmitter::Keyword(k, v);
    // A first keyword sets its partner as well, so a single value gives a fixed size, growth,
    // speed or radius. The partner's own keyword has to come later to have effect: an endsize
    // before the startsize is lost.
    switch (k) {
    case KPD_STARTSIZE: endSize = startSize; break;
    case KPD_MINGROWTH: maxGrowth = minGrowth; break;
    case KPD_STARTCOLOR: startColorMin = startColorMax = startColor; break;
    case KPD_ENDCOLOR: endColorMin = endColorMax = endColor; break;
    case KPD_MINSPEED: maxSpeed = minSpeed; break;
    case KPD_MINRADIUS: maxRadius = minRadius; break;
    default: break;
    }
}

bool SimEmitterMagic::Finish(char* pWhy, size_t n)
{
    if (!(minBirthRate >= 1.0f) && !(maxBirthRate >= 1.0f)) return simParticle_Refuse(pWhy, n, "a birthrate of 0 never advances");
    return true;
}

SimEmitter* SimEmitterMagic::Clone()
{
    return CloneInto(new SimEmitterMagic());
}

int SimEmitterMagic::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_MAGIC);
    const uint32_t now = stdClock.gameTime;
    const uint32_t used = UsedOf(particles.size());
    if (!bDying && static_cast<int32_t>(nextBirth - now) < 0) {
        CatchUp(now);
        if (!used) nextBirth = now;
        while (static_cast<int32_t>(nextBirth - now) < 0) {
            const float age = static_cast<float>(now - nextBirth) / 1000.0f;
            if (nextParticle >= used) nextParticle = 0;
            SimMagicParticle& p = particles[nextParticle];
            // The orbit's centre starts at the emitter and is carried along velocity for the time
            // the birth is late. Angle, radius and life start fresh, without that correction.
            p.centre = position;
            simParticle_Madd(&p.centre, velocity, age);
            p.axis = matrix.x;
            // Angles are in degrees, and just the third one turns: a random start spreads the
            // particles round the orbit, and the third rate is the speed in degrees per second.
            p.angles = {0.0f, 0.0f, 360.0f * simParticle_Rand()};
            p.rates = {0.0f, 0.0f, minSpeed + simParticle_Rand() * (maxSpeed - minSpeed)};
            p.radius = Between(minRadius, maxRadius);
            p.growth = Between(minGrowth, maxGrowth);
            p.startColor = simParticle_LerpColor(startColorMax, startColorMin, simParticle_Rand());
            p.endColor = simParticle_LerpColor(endColorMax, endColorMin, simParticle_Rand());
            p.life = 1.0f;
            const float gap = minBirthRate + simParticle_Rand() * (maxBirthRate - minBirthRate);
            nextBirth += std::max<uint32_t>(1, static_cast<uint32_t>(gap));
            nextParticle = nextParticle + 1 >= used ? 0 : nextParticle + 1;
        }
    }
    // Life falls by the same amount for the live particles: a lifespan of 2000 with dt 0.05 takes
    // 0.025, so a particle lasts 40 updates of that length. The floor of 1 avoids a division by
    // zero.
    const float fade = dt * 1000.0f / static_cast<float>(std::max<uint32_t>(lifespan, 1));
    uint32_t alive = 0;
    for (uint32_t i = 0; i < used; ++i) {
        SimMagicParticle& p = particles[i];
        if (!(p.life > 0.0f)) continue;
        ++alive;
        simParticle_Madd(&p.centre, velocity, dt);
        for (int k = 0; k < 3; ++k) p.angles[k] += p.rates[k] * dt;
        p.radius += p.growth * dt;
        p.life -= fade;
    }
    return !(bDying && !alive);
}

int SimEmitterMagic::Draw(int)
{
    const uint32_t used = UsedOf(particles.size());
    int n = 0;
    for (uint32_t i = 0; i < used; ++i) {
        const SimMagicParticle& p = particles[i];
        if (!(p.life > 0.0f)) continue;
        Vector3 point;
        // The place on the orbit is not stored but found anew at each draw: the axis kept from
        // birth is turned by the present angles, stretched to the radius and moved to the centre.
        mathVector_RotateByAngles(&point, p.axis, p.angles);
        point = {point.x * p.radius + p.centre.x, point.y * p.radius + p.centre.y, point.z * p.radius + p.centre.z};
        AddSprite(pMaterial, point, simParticle_LerpColor(p.startColor, p.endColor, p.life),
                  endSize + (startSize - endSize) * p.life);
        ++n;
    }
    FlushSprites(pMaterial);
    return n;
}

// ---- rain ------------------------------------------------------------------------------

SimEmitterRain::SimEmitterRain() : SimEmitter(EMITTER_TYPE_RAIN)
{
    velocity = {0.0f, 0.0f, -100.0f};
    maxParticles = 490;
    birthRate = 100;
    // For rain startSize is the side of the box that the drops fill, not the size of a drop; width
    // and length give that.
    startSize = 10000.0f;
}

bool SimEmitterRain::Reads(int k) const
{
    return simParticle_IsOneOf(k, {KPD_MATERIAL, KPD_STARTSIZE, KPD_BIRTHRATE, KPD_MAXPARTICLES, KPD_STARTCOLOR, KPD_TURBULENCE,
                       KPD_VELOCITY, KPD_VELOCITYVAR, KPD_LENGTH, KPD_WIDTH});
}

bool SimEmitterRain::Finish(char* pWhy, size_t n)
{
    // The side is the divisor of the wrap in Update, and a side of 0 would turn the positions into
    // NaN.
    if (!(startSize > 0.0f)) return simParticle_Refuse(pWhy, n, "the rain box needs a startsize above 0");
    if (birthRate == 0) return simParticle_Refuse(pWhy, n, "a birthrate of 0 never advances");
    return true;
}

SimEmitter* SimEmitterRain::Clone()
{
    SimEmitterRain* e = new SimEmitterRain();
    e->CopyBase(*this);
    e->particles.resize(maxParticles);
    for (SimRainDrop& d : e->particles) {
        // The drops are made once, here, and are reused for as long as the rain lasts. They are
        // scattered around the origin; the wrap in the first Update folds them into the box around
        // the camera.
        d.position = {(2.0f * simParticle_Rand() - 1.0f) * startSize, (2.0f * simParticle_Rand() - 1.0f) * startSize,
                      (2.0f * simParticle_Rand() - 1.0f) * startSize};
        d.driftX = d.driftY = 0.0f;
    }
    return e;
}

int SimEmitterRain::Update(float dt)
{
    STD_ASSERT(GetType() == EMITTER_TYPE_RAIN);
    const uint32_t now = stdClock.gameTime;
    const RenderCamera* cam = simCamera_GetRenderCamera();
    // The simulation's camera is preferred and the renderer's is the fallback. With neither, the
    // box stays where it last was.
    if (!cam) cam = renderMain_pCurrentCamera;
    if (cam) centre = cam->matrix.pos;
    if (!bDying) {
        lastDrawnFrame = renderMain_frameNum;
    } else {
        // A nextThin of 0 marks that thinning has not begun. A dying rain loses one drop per
        // birthRate milliseconds, so it fades out: 490 drops at 100 ms take about 49 seconds. A
        // late update takes several at once; 250 ms past nextThin removes 3.
        if (nextThin == 0) nextThin = now + birthRate;
        while (maxParticles && static_cast<int32_t>(now - nextThin) >= 0) {
            --maxParticles;
            nextThin += birthRate;
        }
        if (!maxParticles) return 0;
    }
    const float side = startSize, half = startSize * 0.5f;
    const uint32_t used = UsedOf(particles.size());
    for (uint32_t i = 0; i < used; ++i) {
        SimRainDrop& d = particles[i];
        if (turbulence != 0.0f) {
            d.driftX += (2.0f * simParticle_Rand() - 1.0f) * turbulence * dt;
            d.driftY += (2.0f * simParticle_Rand() - 1.0f) * turbulence * dt;
            // velocityVar is here the greatest sideways speed. A drift that passes it starts again
            // from 0 instead of being held at the limit, so a velocityVar of 0 leaves no drift at
            // all.
            if (std::fabs(d.driftX) > velocityVar) d.driftX = 0.0f;
            if (std::fabs(d.driftY) > velocityVar) d.driftY = 0.0f;
            d.position.x += d.driftX * dt;
            d.position.y += d.driftY * dt;
        }
        simParticle_Madd(&d.position, velocity, dt);
        for (int k = 0; k < 3; ++k) {
            // Brings a drop that left the box back in at the opposite side, however far the camera
            // jumped. fmod keeps the sign of its first argument, hence the correction for
            // negatives. With the centre at 0 and a side of 100, 60 becomes -40 and -60 becomes
            // 40.
            float rel = std::fmod(d.position[k] - centre[k] + half, side);
            if (rel < 0.0f) rel += side;
            d.position[k] = centre[k] + rel - half;
        }
    }
    return 1;
}

int SimEmitterRain::Draw(int)
{
    const uint32_t used = UsedOf(particles.size());
    // Without a length there is no streak to stretch, so the drop is a sprite with width as its
    // size.
    if (length == 0.0f) {
        for (uint32_t i = 0; i < used; ++i) AddSprite(pMaterial, particles[i].position, startColor, width);
        FlushSprites(pMaterial);
        return static_cast<int>(used);
    }
    const RenderCamera* cam = renderMain_pCurrentCamera;
    const Vector3 c = cam ? cam->matrix.x : Vector3{1.0f, 0.0f, 0.0f};
    uint32_t n = 0;
    for (uint32_t i = 0; i < used; ++i) {
        const Vector3& p = particles[i].position;
        Vector3 A = p, B, D = p;
        // length is a time in seconds: a velocity of -100 with a length of 0.1 gives a streak of
        // 10 units. The streak follows the common velocity and leaves out the drop's own drift.
        simParticle_Madd(&A, velocity, length);
        B = A;
        simParticle_Madd(&B, c, width);
        simParticle_Madd(&D, c, width);
        // The corners run round the edge of the quad and uv follows the same order; a swap in one
        // of the two lists would twist the shape or the picture.
        const Vector3 corners[4] = {A, B, D, p};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        RasterQuad& q = g_quads[n++];
        for (int k = 0; k < 4; ++k)
            q.aCorners[k] = RasterListVertex{corners[k].x, corners[k].y, corners[k].z, uv[k][0], uv[k][1], startColor};
        if (n == SIMPARTICLE_QUAD_BATCH) {
            funcDraw_QuadList(g_quads, n, pMaterial, 0);
            n = 0;
        }
    }
    // Sends the last, partly filled batch; without it up to SIMPARTICLE_QUAD_BATCH - 1 streaks
    // would be missing.
    if (n) funcDraw_QuadList(g_quads, n, pMaterial, 0);
    return static_cast<int>(used);
}
