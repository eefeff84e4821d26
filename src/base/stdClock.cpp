/*
 * Keeps two running times that advance together from one millisecond counter. A tick measures the
 * gap since the last one, and each channel turns that same gap into its own step through its scale
 * and pause state. Helpers work on a channel view made of references, so one set of code serves
 * both halves of the clock. Start must come before the first tick, because it takes the reading
 * that the first gap is measured from. The clock can also be flattened to a byte record and
 * restored from it.
 */
#include "base/stdClock.h"

#include "platform/platTime.h"

#include <cstring>

StdClock stdClock;

namespace {

// References into a StdClock, so a copy passed by value still writes to the clock itself. It is
// filled by position: the lists in RealChannel and GameChannel must keep this member order, since
// swapping two fields of equal type would still compile.
struct Channel {
    uint32_t& frames;
    uint32_t& time;
    float& seconds;
    uint32_t& delta;
    float& deltaSec;
    float& rate;
    float& scale;
    int32_t& paused;
};

Channel RealChannel(StdClock& c)
{
    return {c.realFrames, c.realTime, c.realSeconds, c.realDelta, c.realDeltaSec, c.realRate, c.realScale, c.realPaused};
}

Channel GameChannel(StdClock& c)
{
    return {c.gameFrames, c.gameTime, c.gameSeconds, c.gameDelta, c.gameDeltaSec, c.gameRate, c.gameScale, c.gamePaused};
}

// Leaves scale and pause alone, so a reset keeps them; Start sets those itself.
void ClearChannel(Channel ch)
{
    ch.frames = 0;
    ch.time = 0;
    ch.seconds = 0.0f;
    ch.delta = 0;
    ch.deltaSec = 0.0f;
    ch.rate = 0.1f;
}

// The scaled step, clamped while still a floating-point value: converting a
// product outside the integer range (a huge gap after a restored save, a
// large scale) would be undefined, and a NaN would give garbage.
uint32_t ScaledDelta(float scale, uint32_t elapsed)
{
    // With scale 0.5 a gap of 33 gives 16.5 and is cut to 16; with scale 2 a gap of 700 gives 1400
    // and is held at 1000.
    double d = static_cast<double>(scale) * static_cast<double>(elapsed);
    if (d >= static_cast<double>(STDCLOCK_MAX_DELTA)) return STDCLOCK_MAX_DELTA;
    // Written as a negated test so that a NaN lands here too. A scale of 0 also ends here and
    // still moves 1 ms per tick; only the pause stops a channel.
    if (!(d >= 1.0)) return STDCLOCK_MIN_DELTA;
    return static_cast<uint32_t>(d);
}

void StepChannel(Channel ch, uint32_t elapsed)
{
    // Zero and negative values run. While paused, the totals and frame count hold and the step is
    // zero, so code that multiplies by the delta stands still.
    if (ch.paused > 0) {
        ch.delta = 0;
        ch.deltaSec = 0.0f;
        ch.rate = 0.0f;
        return;
    }
    ch.frames += 1;
    uint32_t d = ScaledDelta(ch.scale, elapsed);
    ch.delta = d;
    ch.time += d;
    // Derived from the integer total rather than summed from steps, so rounding errors do not pile
    // up.
    ch.seconds = static_cast<float>(ch.time) * 0.001f;
    ch.deltaSec = static_cast<float>(d) * 0.001f;
    // The step is at least 1 ms, so this never divides by zero; 16 ms gives about 62.5.
    ch.rate = 1.0f / ch.deltaSec;
}

float StoreScale(float& field, float scale)
{
    float previous = field;
    field = scale > 0.0f ? scale : 0.0f;  // a NaN fails the test too
    return previous;
}

// Null outputs are skipped. 3725250 ms splits into 1 h, 2 min, 5 s and 250 ms; hours do not wrap
// at 24.
void SplitHMS(uint32_t t, uint32_t* pHours, uint32_t* pMinutes, uint32_t* pSeconds, uint32_t* pMilliseconds)
{
    if (pMilliseconds) *pMilliseconds = t % 1000;
    if (pSeconds) *pSeconds = (t / 1000) % 60;
    if (pMinutes) *pMinutes = (t / 60000) % 60;
    if (pHours) *pHours = (t / 60000) / 60;
}

// Advances the caller's pointer, so successive calls lay values end to end. Nothing checks the
// room left.
void PutU32(uint8_t*& p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
    p += 4;
}

uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

float BitsFloat(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}

}  // namespace

void StdClock::Start()
{
    ClearChannel(RealChannel(*this));
    ClearChannel(GameChannel(*this));
    realScale = 1.0f;
    gameScale = 1.0f;
    realPaused = 0;
    gamePaused = 0;
    tickCount = 0;
    elapsed = 0;
    bStarted = 1;
    lastTime = platTime_GetMilliseconds();
}

uint32_t StdClock::Tick()
{
    tickCount += 1;
    uint32_t now = platTime_GetMilliseconds();
    elapsed = now - lastTime;  // unsigned: crosses the counter's wrap
    // Two ticks can fall within one millisecond; waiting for the counter to move guarantees a gap
    // of at least 1.
    while (elapsed == 0) {
        platTime_Yield();
        now = platTime_GetMilliseconds();
        elapsed = now - lastTime;
    }
    StepChannel(RealChannel(*this), elapsed);
    StepChannel(GameChannel(*this), elapsed);
    // Stores the reading the gap was measured with, not a fresh one, so time spent stepping the
    // channels counts towards the next tick.
    lastTime = now;
    return gameDelta;
}

void StdClock::ResetReal()
{
    ClearChannel(RealChannel(*this));
}

void StdClock::ResetGame()
{
    ClearChannel(GameChannel(*this));
}

float StdClock::SetGameScale(float scale)
{
    return StoreScale(gameScale, scale);
}

float StdClock::SetRealScale(float scale)
{
    return StoreScale(realScale, scale);
}

void StdClock::GetGameHMS(uint32_t* pHours, uint32_t* pMinutes, uint32_t* pSeconds, uint32_t* pMilliseconds) const
{
    SplitHMS(gameTime, pHours, pMinutes, pSeconds, pMilliseconds);
}

void StdClock::GetRealHMS(uint32_t* pHours, uint32_t* pMinutes, uint32_t* pSeconds, uint32_t* pMilliseconds) const
{
    SplitHMS(realTime, pHours, pMinutes, pSeconds, pMilliseconds);
}

// The order here is the format: ReadRecord picks values by index, so both must change together,
// along with the record size (18 x 4 = 72).
void StdClock::WriteRecord(uint8_t (&record)[STDCLOCK_RECORD_SIZE]) const
{
    uint8_t* p = record;
    PutU32(p, bStarted);
    PutU32(p, tickCount);
    PutU32(p, lastTime);
    PutU32(p, elapsed);
    PutU32(p, realTime);
    PutU32(p, FloatBits(realSeconds));
    PutU32(p, realDelta);
    PutU32(p, FloatBits(realDeltaSec));
    PutU32(p, FloatBits(realRate));
    PutU32(p, FloatBits(realScale));
    PutU32(p, static_cast<uint32_t>(realPaused));
    PutU32(p, gameTime);
    PutU32(p, FloatBits(gameSeconds));
    PutU32(p, gameDelta);
    PutU32(p, FloatBits(gameDeltaSec));
    PutU32(p, FloatBits(gameRate));
    PutU32(p, FloatBits(gameScale));
    PutU32(p, static_cast<uint32_t>(gamePaused));
}

int StdClock::ReadRecord(const uint8_t* pData, size_t size)
{
    if (!pData || size < STDCLOCK_RECORD_SIZE) return 0;
    uint32_t v[18];
    for (int i = 0; i < 18; ++i) {
        const uint8_t* p = pData + 4 * i;
        v[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
               static_cast<uint32_t>(p[3]) << 24;
    }
    bStarted = v[0];
    tickCount = v[1];
    // This reading comes from when the record was written, so the next tick may see an enormous
    // gap; ScaledDelta limits it to 1000 ms.
    lastTime = v[2];
    elapsed = v[3];
    realTime = v[4];
    realSeconds = BitsFloat(v[5]);
    realDelta = v[6];
    realDeltaSec = BitsFloat(v[7]);
    realRate = BitsFloat(v[8]);
    // A scale from a file obeys the same rule as one set in play.
    StoreScale(realScale, BitsFloat(v[9]));
    realPaused = static_cast<int32_t>(v[10]);
    gameTime = v[11];
    gameSeconds = BitsFloat(v[12]);
    gameDelta = v[13];
    gameDeltaSec = BitsFloat(v[14]);
    gameRate = BitsFloat(v[15]);
    StoreScale(gameScale, BitsFloat(v[16]));
    gamePaused = static_cast<int32_t>(v[17]);
    return 1;
}

int StdClock::Write(StdFileHandle h) const
{
    uint8_t record[STDCLOCK_RECORD_SIZE];
    WriteRecord(record);
    for (size_t i = 0; i < STDCLOCK_RECORD_SIZE; i += 4)
        if (stdFile_Write(record + i, 4, 1, h) != 1) return 0;
    return 1;
}

int StdClock::Read(StdFileHandle h)
{
    uint8_t record[STDCLOCK_RECORD_SIZE];
    // Everything is gathered in a local buffer first, so a failure part way touches no field.
    for (size_t i = 0; i < STDCLOCK_RECORD_SIZE; i += 4)
        if (stdFile_Read(record + i, 4, 1, h) != 1) return 0;
    return ReadRecord(record, sizeof record);
}
