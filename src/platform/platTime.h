#pragma once
// Milliseconds and sleeping, in place of timeGetTime and Sleep.
//
// platTime_GetMilliseconds counts from an arbitrary start on CLOCK_MONOTONIC
// and wraps at 2^32 like the counter it replaces. Tests install their own
// counter with platTime_SetSource to drive wrap-around and stalls.

#include <cstdint>

using PlatTimeSource = uint32_t (*)();

uint32_t platTime_GetMilliseconds();
// Milliseconds since the start of the current hour of local time (0 to
// 3599999); under a test's counter, that counter's place within its hour, so
// that what is seeded from the hour is the same in every run of a test.
uint32_t platTime_GetHourMilliseconds();
void platTime_Sleep(uint32_t milliseconds);

// nullptr puts the real clock back.
void platTime_SetSource(PlatTimeSource source);

// Gives the rest of the time slice to other threads (in place of a 0 ms sleep).
void platTime_Yield();

// Holds the caller to framesPerSecond calls a second: sleeps until the next
// frame's time on the real clock (1), or returns at once when that time has
// passed (0). A caller far behind starts the count again; 0 frames a second
// stops pacing.
int platTime_PaceFrame(uint32_t framesPerSecond);
