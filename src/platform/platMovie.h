#pragma once
// Movies decoded by FFmpeg (libavformat, libavcodec, libswscale,
// libswresample): open a movie from bytes the caller supplies, show its frames
// at their presentation times, copy the current frame into a buffer in a
// pixel format the raster driver takes, and hand the movie's sound to a sound
// system of the caller's.
//
// A movie moves through its frames the way the game expects: wait until the
// current frame is due (platMovie_Wait), make it current (platMovie_DoFrame),
// copy it (platMovie_CopyToBuffer), then either stop at the last frame or step
// on (platMovie_NextFrame, which starts again after the last one). Frames are
// numbered from 1.
//
// Movie files are untrusted: a file that has no decodable picture, pictures
// larger than PLATMOVIE_MAX_SIZE, or that cannot be read is refused at open; a
// file damaged later ends at its last good frame. Timestamps from the file
// are bounded, so a bad one never holds a frame for more than a second.
// Decoding runs on the caller's thread: no threads are started.
//
// Time comes from platTime_GetMilliseconds, which tests replace.

#include <cstdint>

struct PlatMovie;

// Where the movie's bytes come from. Read returns the bytes read, 0 at the
// end, -1 on an error; Seek moves (whence as fseek's) and returns the new
// position or -1.
struct PlatMovieSource {
    void* pUser = nullptr;
    int (*pfnRead)(void* pUser, uint8_t* pBuffer, int size) = nullptr;
    int64_t (*pfnSeek)(void* pUser, int64_t offset, int whence) = nullptr;
    int64_t size = -1;  // bytes, -1 unknown
};

// Where the movie's sound goes: 16-bit signed interleaved samples at the
// movie's own rate, one or two channels. OpenStream returns the caller's
// stream (null: the movie plays silent).
struct PlatMovieSoundSystem {
    void* pUser = nullptr;
    void* (*pfnOpenStream)(void* pUser, uint32_t rate, uint32_t channels) = nullptr;
    void (*pfnQueue)(void* pStream, const int16_t* pSamples, uint32_t numFrames) = nullptr;
    void (*pfnCloseStream)(void* pStream) = nullptr;
};

constexpr uint32_t PLATMOVIE_OPEN_PRELOAD = 0x2000;  // read the whole file at open
constexpr uint32_t PLATMOVIE_MAX_SIZE = 4096;        // widest or tallest picture accepted
constexpr uint32_t PLATMOVIE_MAX_PRELOAD = 256u << 20;

// Pixel formats of platMovie_CopyToBuffer.
constexpr uint32_t PLATMOVIE_FORMAT_565 = 0;   // u16 5-6-5, red in the top bits
constexpr uint32_t PLATMOVIE_FORMAT_32 = 1;    // bytes blue, green, red, 255

// Copy flags.
constexpr uint32_t PLATMOVIE_COPY_BOTTOMUP = 0x1;  // the buffer's rows run bottom first

// A frame stays on screen at most this long, whatever its timestamps say.
constexpr uint32_t PLATMOVIE_MAX_FRAME_MS = 1000;
// A movie more than this far behind its clock (a stall, a pause) starts
// timing again from now instead of racing to catch up.
constexpr uint32_t PLATMOVIE_MAX_LATE_MS = 250;

// The sound system later opens use (null: silent). The table is copied.
void platMovie_SetSoundSystem(const PlatMovieSoundSystem* pSound);

// Null when the movie cannot be opened. With PLATMOVIE_OPEN_PRELOAD the whole
// file (at most PLATMOVIE_MAX_PRELOAD bytes) is read at once and the source
// is not used again.
PlatMovie* platMovie_Open(const PlatMovieSource& source, uint32_t flags);
void platMovie_Close(PlatMovie* pMovie);

uint32_t platMovie_GetWidth(const PlatMovie* pMovie);
uint32_t platMovie_GetHeight(const PlatMovie* pMovie);
// The current frame's number, from 1.
uint32_t platMovie_GetFrameNum(const PlatMovie* pMovie);

// 1 while it is not yet time to show the current frame.
int platMovie_Wait(PlatMovie* pMovie);
// Makes the current frame the one shown (and starts the clock on the first).
void platMovie_DoFrame(PlatMovie* pMovie);
// Copies the current frame to (x, y) of a buffer of width x height pixels,
// rows pitch bytes apart, clipped to the buffer. 0 when the buffer is unusable.
int platMovie_CopyToBuffer(PlatMovie* pMovie, void* pBuffer, uint32_t pitch, uint32_t width, uint32_t height,
                           uint32_t x, uint32_t y, uint32_t format, uint32_t copyFlags);
// 1 when the current frame is the movie's last.
int platMovie_IsLastFrame(PlatMovie* pMovie);
// Steps to the next frame, or back to the first after the last.
void platMovie_NextFrame(PlatMovie* pMovie);
