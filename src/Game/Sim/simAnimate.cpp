/*
 * Moves floats linearly to a target over game time, using a fixed table of records. A start takes
 * the lowest free record and works out a rate; each update adds rate times frame time, and at the
 * end time writes the target and frees the record. No record in use lies above simAnimate_highest,
 * so the loops stop there. Startup must come before Open, and Open before updates. Records point
 * straight at the animated values, so they have to be cancelled before that memory goes.
 */
#include "Game/Sim/simAnimate.h"

#include <cstring>

#include "Game/Gamelib/gameThing.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

int simAnimate_bStartup = 0;
int simAnimate_bOpen = 0;
SimAnimation simAnimate_aAnimations[SIMANIMATE_MAX];
int32_t simAnimate_highest = -1;
uint32_t simAnimate_counter = 0;

int simAnimate_Startup()
{
    if (simAnimate_bStartup) return 0;
    simAnimate_bStartup = 1;
    return 1;
}

void simAnimate_Shutdown()
{
    // A world still open at the shutdown leaves no animations behind: the
    // next start opens its first world as the first start did.
    std::memset(simAnimate_aAnimations, 0, sizeof simAnimate_aAnimations);
    simAnimate_highest = -1;
    simAnimate_counter = 0;
    simAnimate_bOpen = 0;
    simAnimate_bStartup = 0;
}

void simAnimate_Open()
{
    STD_ASSERT(simAnimate_bStartup);
    STD_ASSERT(!simAnimate_bOpen);
    std::memset(simAnimate_aAnimations, 0, sizeof simAnimate_aAnimations);
    simAnimate_highest = -1;
    simAnimate_counter = 0;
    simAnimate_bOpen = 1;
}

void simAnimate_Close()
{
    STD_ASSERT(simAnimate_bStartup);
    STD_ASSERT(simAnimate_bOpen);
    // The records stay in the table until the next Open or Shutdown wipes it; meanwhile an update
    // returns before it touches their pointers.
    simAnimate_bOpen = 0;
}

// Clearing the id is enough, since Start resets the rest on reuse. With records 0 to 2 in use,
// freeing 1 leaves the mark at 2; freeing 2 then lowers it to 1, although 1 is free too.
static void FreeRecord(int32_t i)
{
    simAnimate_aAnimations[i].id = 0;
    // Only the top record lowers the mark, by one; free records below it
    // are passed over and found again by later starts.
    if (i == simAnimate_highest) --simAnimate_highest;
}

static uint32_t NumComponents(const SimAnimation& a) { return a.kind == SIMANIMATE_KIND_VECTOR ? 3 : 1; }

void simAnimate_Update()
{
    if (!STD_ASSERT(simAnimate_bStartup) || !STD_ASSERT(simAnimate_bOpen)) return;
    const uint32_t now = stdClock.gameTime;
    const float delta = static_cast<float>(stdClock.gameDelta);
    for (int32_t i = 0; i <= simAnimate_highest; ++i) {
        SimAnimation& a = simAnimate_aAnimations[i];
        if (!a.id) continue;
        const uint32_t n = NumComponents(a);
        if (now < a.endTime) {
            for (uint32_t c = 0; c < n; ++c) a.pData[c] += delta * a.rate[c];
        } else {
            // Writing the stored target removes rounding error and makes up for the last step not
            // ending exactly on endTime.
            for (uint32_t c = 0; c < n; ++c) a.pData[c] = a.endValue[c];
            FreeRecord(i);
        }
    }
}

void simAnimate_CancelThing(GameThing* pThing)
{
    for (int32_t i = 0; i <= simAnimate_highest; ++i)
        if (simAnimate_aAnimations[i].id && simAnimate_aAnimations[i].pMaster == pThing) FreeRecord(i);
}

void simAnimate_CancelData(const void* pBegin, size_t size)
{
    // The range test uses integers because ordering pointers into unrelated objects is unspecified
    // in C++. A vector is judged by the address of its first float.
    const uintptr_t lo = reinterpret_cast<uintptr_t>(pBegin);
    const uintptr_t hi = lo + size;
    for (int32_t i = 0; i <= simAnimate_highest; ++i) {
        const SimAnimation& a = simAnimate_aAnimations[i];
        const uintptr_t p = reinterpret_cast<uintptr_t>(a.pData);
        if (a.id && p >= lo && p < hi) FreeRecord(i);
    }
}

// Returns the record's serial number, or 0 when nothing was started: the value is already there,
// was set at once, or the table is full and the value stays as it was.
static uint32_t Start(GameThing* pMaster, float* pData, const float* pEnd, uint32_t kind, int32_t duration)
{
    const uint32_t n = kind == SIMANIMATE_KIND_VECTOR ? 3 : 1;
    bool same = true;
    for (uint32_t c = 0; c < n; ++c) same = same && pData[c] == pEnd[c];
    if (same) return 0;
    // No time to take (a negative one too): the value is there at once.
    if (duration <= 0) {
        for (uint32_t c = 0; c < n; ++c) pData[c] = pEnd[c];
        return 0;
    }
    int32_t slot = -1;
    for (uint32_t i = 0; i < SIMANIMATE_MAX; ++i)
        if (!simAnimate_aAnimations[i].id) {
            slot = static_cast<int32_t>(i);
            break;
        }
    if (slot < 0) return 0;

    SimAnimation& a = simAnimate_aAnimations[slot];
    a = SimAnimation{};
    a.kind = kind;
    a.pMaster = pMaster;
    a.pData = pData;
    a.endTime = stdClock.gameTime + static_cast<uint32_t>(duration);
    for (uint32_t c = 0; c < n; ++c) {
        // From 2 to 10 in 400 ms gives 0.02 per ms, so a 50 ms frame adds 1.
        a.rate[c] = (pEnd[c] - pData[c]) / static_cast<float>(duration);
        a.endValue[c] = pEnd[c];
    }
    a.id = ++simAnimate_counter;
    // The serial number 0 marks a free record: skip it when the counter wraps.
    if (!a.id) a.id = ++simAnimate_counter;
    if (slot > simAnimate_highest) simAnimate_highest = slot;
    pMaster->flags |= THING_FLAG_TIMEDANIMS;
    return a.id;
}

uint32_t simAnimate_AnimateFloat(GameThing* pMasterThing, float* pData, float endValue, int32_t duration)
{
    if (!STD_ASSERT(pMasterThing) || !STD_ASSERT(pData)) return 0;
    return Start(pMasterThing, pData, &endValue, SIMANIMATE_KIND_FLOAT, duration);
}

uint32_t simAnimate_AnimateVector(GameThing* pMasterThing, float* pData, const float* pEndValues, int32_t duration)
{
    if (!STD_ASSERT(pMasterThing) || !STD_ASSERT(pData) || !STD_ASSERT(pEndValues)) return 0;
    return Start(pMasterThing, pData, pEndValues, SIMANIMATE_KIND_VECTOR, duration);
}
