// Movies: whatever the bytes, a movie is refused at open or plays to an end
// within a bounded number of frames, every copy stays inside its buffer and
// sound goes only to the stream that was opened.

#include <cstring>
#include <vector>

#include "fuzzTarget.h"
#include "platform/platMovie.h"
#include "platform/platTime.h"

namespace {

// Read and Seek keep pos between 0 and size, so the subtraction that finds the bytes left cannot
// wrap below zero.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos;
};

// Gives as many bytes as are left when fewer than asked for: with 10 bytes and pos at 8, a request
// for 4 returns 2, and the next returns 0.
int Read(void* user, uint8_t* buf, int size)
{
    Input* in = static_cast<Input*>(user);
    size_t n = in->size - in->pos;
    if (n > static_cast<size_t>(size)) n = static_cast<size_t>(size);
    if (n) std::memcpy(buf, in->data + in->pos, n);
    in->pos += n;
    return static_cast<int>(n);
}

// A target outside the data returns -1 and leaves pos alone; landing exactly on the end is
// allowed. Any whence besides SEEK_SET and SEEK_CUR counts from the end, so -10 in 100 bytes gives
// 90.
int64_t Seek(void* user, int64_t offset, int whence)
{
    Input* in = static_cast<Input*>(user);
    int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<int64_t>(in->pos) : static_cast<int64_t>(in->size);
    if (base + offset < 0 || base + offset > static_cast<int64_t>(in->size)) return -1;
    in->pos = static_cast<size_t>(base + offset);
    return base + offset;
}

// Only the address matters: it is the handle the sound callbacks compare against.
int fuzzBik_stream;
uint32_t fuzzBik_channels = 0;
void* SoundOpen(void*, uint32_t rate, uint32_t channels)
{
    FUZZ_CHECK(rate > 0 && (channels == 1 || channels == 2));
    fuzzBik_channels = channels;
    return &fuzzBik_stream;
}
void SoundQueue(void* stream, const int16_t* samples, uint32_t frames)
{
    FUZZ_CHECK(stream == &fuzzBik_stream);
    // The volatile sink keeps the reads from being optimised away, so a sanitizer can see one past
    // the samples. A frame holds one sample per channel: 100 stereo frames read 200.
    volatile int16_t sink = 0;
    for (uint32_t i = 0; i < frames * fuzzBik_channels; ++i) sink = static_cast<int16_t>(sink ^ samples[i]);
}
void SoundClose(void* stream) { FUZZ_CHECK(stream == &fuzzBik_stream); }

// Time moves only when the frame loop adds to it, so playback does not depend on the machine's
// speed.
uint32_t fuzzBik_now = 0;
uint32_t Clock() { return fuzzBik_now; }

}  // namespace

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platTime_SetSource(Clock);
    PlatMovieSoundSystem sound;
    sound.pfnOpenStream = SoundOpen;
    sound.pfnQueue = SoundQueue;
    sound.pfnCloseStream = SoundClose;
    platMovie_SetSoundSystem(&sound);

    Input in{data, size, 0};
    PlatMovieSource src;
    src.pUser = &in;
    src.pfnRead = Read;
    src.pfnSeek = Seek;
    src.size = static_cast<int64_t>(size);
    // The parity of the size picks the way of opening, so 101 bytes preload and 100 do not.
    PlatMovie* m = platMovie_Open(src, size & 1 ? PLATMOVIE_OPEN_PRELOAD : 0);
    if (!m) return 0;
    FUZZ_CHECK(platMovie_GetWidth(m) > 0 && platMovie_GetWidth(m) <= PLATMOVIE_MAX_SIZE);
    // Exactly 40 by 30 pixels of 4 bytes, 4800 in all, with no slack to hide an overrun.
    std::vector<uint8_t> screen(40 * 30 * 4);
    bool bLooped = false;
    for (int frame = 0; frame < 64; ++frame) {
        platMovie_Wait(m);
        platMovie_DoFrame(m);
        // At column 3 and row 25 only 37 columns and 5 rows remain, so a larger picture has to be
        // clipped.
        platMovie_CopyToBuffer(m, screen.data(), 40 * 4, 40, 30, 3, 25, PLATMOVIE_FORMAT_32, 0);
        platMovie_CopyToBuffer(m, screen.data(), 40 * 2, 40, 30, 0, 0, PLATMOVIE_FORMAT_565, PLATMOVIE_COPY_BOTTOMUP);
        // The first last frame lets play run on; the second ends it. The limit of 64 covers movies
        // that get there late or not at all.
        if (platMovie_IsLastFrame(m)) {
            if (bLooped) break;
            bLooped = true;  // once round again, as a looping texture does
        }
        platMovie_NextFrame(m);
        fuzzBik_now += 40;
    }
    // Closed while the sound callbacks are still installed, so an open stream can still be given
    // back through them.
    platMovie_Close(m);
    platMovie_SetSoundSystem(nullptr);
    return 0;
}
