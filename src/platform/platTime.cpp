#include "platform/platTime.h"

#include <sched.h>
#include <ctime>

static PlatTimeSource platTime_pfnSource = nullptr;

uint32_t platTime_GetMilliseconds()
{
    if (platTime_pfnSource) return platTime_pfnSource();
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void platTime_Sleep(uint32_t milliseconds)
{
    timespec ts{};
    ts.tv_sec = milliseconds / 1000;
    ts.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
    while (nanosleep(&ts, &ts) != 0) {
    }
}

void platTime_SetSource(PlatTimeSource source)
{
    platTime_pfnSource = source;
}

void platTime_Yield()
{
    sched_yield();
}
