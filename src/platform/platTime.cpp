#include "platform/platTime.h"

#include <sched.h>
#include <sys/time.h>
#include <cerrno>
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

uint32_t platTime_GetHourMilliseconds()
{
    constexpr uint32_t kHour = 3600000u;
    if (platTime_pfnSource) return platTime_pfnSource() % kHour;
    timeval tv{};
    gettimeofday(&tv, nullptr);
    tm lt{};
    const time_t secs = tv.tv_sec;
    if (!localtime_r(&secs, &lt)) return static_cast<uint32_t>(static_cast<uint64_t>(tv.tv_sec) % 3600u * 1000u);
    return static_cast<uint32_t>(tv.tv_usec / 1000) + 1000u * static_cast<uint32_t>(lt.tm_sec + 60 * lt.tm_min);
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

namespace {
// The deadline of the frame being paced, on the real monotonic clock (a
// test's counter drives game time, never how long the program sleeps).
int64_t platTime_nextFrameNs = 0;

int64_t platTime_NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
}  // namespace

int platTime_PaceFrame(uint32_t framesPerSecond)
{
    if (framesPerSecond == 0) {
        platTime_nextFrameNs = 0;
        return 0;
    }
    const int64_t interval = 1000000000LL / framesPerSecond;
    const int64_t now = platTime_NowNs();
    // A frame far behind (a load, a stall) starts the count again rather than
    // run a burst of unpaced frames to catch up.
    if (platTime_nextFrameNs == 0 || now - platTime_nextFrameNs > interval) platTime_nextFrameNs = now;
    platTime_nextFrameNs += interval;
    if (platTime_nextFrameNs <= now) return 0;
    timespec until{};
    until.tv_sec = static_cast<time_t>(platTime_nextFrameNs / 1000000000LL);
    until.tv_nsec = static_cast<long>(platTime_nextFrameNs % 1000000000LL);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
    }
    return 1;
}
