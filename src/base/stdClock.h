#pragma once
// The frame clock: one global, ticked once per frame.
//
// Two channels, real time (interface, fades, network timing) and game time
// (game logic, animation, script timers), each with its own scale and pause
// flag. A running channel advances by 1 to 1000 ms per tick, so a frame
// always moves time on and a long stall (loading, a debugger, a restored
// save) moves it by one second at most. Other modules read the fields
// directly and set gamePaused themselves.

#include <cstddef>
#include <cstdint>

#include "base/stdFile.h"

constexpr size_t STDCLOCK_RECORD_SIZE = 72;
constexpr uint32_t STDCLOCK_MIN_DELTA = 1;
constexpr uint32_t STDCLOCK_MAX_DELTA = 1000;

struct StdClock {
    uint32_t bStarted = 0;
    uint32_t tickCount = 0;
    uint32_t lastTime = 0;
    uint32_t elapsed = 0;

    uint32_t realFrames = 0;
    uint32_t realTime = 0;
    float realSeconds = 0.0f;
    uint32_t realDelta = 0;
    float realDeltaSec = 0.0f;
    float realRate = 0.1f;
    float realScale = 1.0f;
    int32_t realPaused = 0;

    uint32_t gameFrames = 0;
    uint32_t gameTime = 0;
    float gameSeconds = 0.0f;
    uint32_t gameDelta = 0;
    float gameDeltaSec = 0.0f;
    float gameRate = 0.1f;
    float gameScale = 1.0f;
    int32_t gamePaused = 0;

    void Start();
    // One frame step; returns the game delta (callers may ignore it).
    uint32_t Tick();
    void ResetReal();
    void ResetGame();
    // Store a scale above 0, else 0 (NaN too); return the previous scale.
    float SetGameScale(float scale);
    float SetRealScale(float scale);
    void GetGameHMS(uint32_t* pHours, uint32_t* pMinutes, uint32_t* pSeconds, uint32_t* pMilliseconds) const;
    void GetRealHMS(uint32_t* pHours, uint32_t* pMinutes, uint32_t* pSeconds, uint32_t* pMilliseconds) const;

    // The saved record through an open file, 4 bytes at a time; 1, or 0 when
    // a write failed or the record was short (the clock is then unchanged).
    int Write(StdFileHandle h) const;
    int Read(StdFileHandle h);

    // The saved record: eighteen little-endian 4-byte values. The frame
    // counts are not part of it and survive a read.
    void WriteRecord(uint8_t (&record)[STDCLOCK_RECORD_SIZE]) const;
    // Refuses a short buffer (returns 0, clock unchanged).
    int ReadRecord(const uint8_t* pData, size_t size);
};

extern StdClock stdClock;
