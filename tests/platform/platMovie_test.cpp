/*
 * Makes small movies in memory with the movieWriter helper and plays them through platMovie,
 * checking pixels, pacing, clipping, damaged data and sound. A test wraps the bytes in a
 * MemorySource, opens it, steps with NextFrame, copies pictures into plain byte buffers and closes
 * the movie while the source is still in scope. Time is the number in platMovieTest_now, moved by
 * hand, so waits can be checked to the millisecond. The clock and the sound system are set for the
 * whole program rather than per movie, so the fixture sets them before each test and clears them
 * after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platMovie.h"
#include "platform/platTime.h"
#include "support/movieWriter.h"

namespace {

// A movie in memory, read through the source callbacks as a file would be.
struct MemorySource {
    std::vector<uint8_t> bytes;
    int64_t pos = 0;
    uint32_t reads = 0;

    // Hands over what is left when less than size remains, and 0 at the end. With 100 bytes and
    // pos 90, a request for 32 copies 10 and the next one returns 0.
    static int Read(void* p, uint8_t* buf, int size)
    {
        MemorySource* s = static_cast<MemorySource*>(p);
        ++s->reads;
        int64_t left = static_cast<int64_t>(s->bytes.size()) - s->pos;
        int n = static_cast<int>(left < size ? left : size);
        if (n <= 0) return 0;
        std::memcpy(buf, s->bytes.data() + s->pos, static_cast<size_t>(n));
        s->pos += n;
        return n;
    }
    // Returns the new position, or -1 with pos left as it was; landing exactly on the end is
    // allowed. A whence other than SEEK_SET and SEEK_CUR counts from the end.
    static int64_t Seek(void* p, int64_t offset, int whence)
    {
        MemorySource* s = static_cast<MemorySource*>(p);
        int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s->pos : static_cast<int64_t>(s->bytes.size());
        if (base + offset < 0 || base + offset > static_cast<int64_t>(s->bytes.size())) return -1;
        s->pos = base + offset;
        return s->pos;
    }
    PlatMovieSource Source()
    {
        PlatMovieSource src;
        // The source keeps a bare pointer to this object, so the MemorySource must stay alive and
        // in place until the movie is closed.
        src.pUser = this;
        src.pfnRead = Read;
        src.pfnSeek = Seek;
        src.size = static_cast<int64_t>(bytes.size());
        return src;
    }
};

uint32_t platMovieTest_now = 0;
uint32_t TestClock()
{
    return platMovieTest_now;
}

struct PlatMovieFixture : testing::Test {
    void SetUp() override
    {
        platMovieTest_now = 5000;
        platTime_SetSource(TestClock);
        platMovie_SetSoundSystem(nullptr);
    }
    void TearDown() override
    {
        platTime_SetSource(nullptr);
        platMovie_SetSoundSystem(nullptr);
    }

    // Uses EXPECT because ASSERT needs a function returning void. If writing fails, the test is
    // marked failed and still gets whatever bytes were produced.
    static std::vector<uint8_t> Make(const MovieWriterFormat& format)
    {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(movieWriter_Write(format, bytes));
        return bytes;
    }
};

// 0xRRGGBB of a pixel in a 32-bit buffer (bytes blue, green, red, x).
uint32_t Pixel32(const std::vector<uint8_t>& buf, uint32_t pitch, uint32_t x, uint32_t y)
{
    // pitch is in bytes: pixel (5, 2) with a pitch of 128 starts at 2 * 128 + 5 * 4 = 276.
    const uint8_t* p = &buf[y * pitch + x * 4];
    return (p[2] << 16) | (p[1] << 8) | p[0];
}

uint16_t Pixel16(const std::vector<uint8_t>& buf, uint32_t pitch, uint32_t x, uint32_t y)
{
    return static_cast<uint16_t>(buf[y * pitch + x * 2] | (buf[y * pitch + x * 2 + 1] << 8));
}

// Cuts the low bits off without rounding: 0xFF8040 gives 31, 32 and 8, packed as 0xFC08. The pixel
// test compares for equality, so a converter that rounds would not match.
uint16_t To565(uint32_t rgb)
{
    return static_cast<uint16_t>((((rgb >> 16) & 0xFF) >> 3) << 11 | (((rgb >> 8) & 0xFF) >> 2) << 5 | ((rgb & 0xFF) >> 3));
}

}  // namespace

TEST_F(PlatMovieFixture, FramesPlayInOrderWithTheirPixelsInEitherFormat)
{
    for (uint32_t flags : {0u, PLATMOVIE_OPEN_PRELOAD}) {
        MemorySource src{Make(MovieWriterFormat{})};
        PlatMovie* m = platMovie_Open(src.Source(), flags);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(platMovie_GetWidth(m), 32u);
        EXPECT_EQ(platMovie_GetHeight(m), 24u);
        for (uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(platMovie_GetFrameNum(m), i + 1);
            platMovie_DoFrame(m);
            std::vector<uint8_t> b32(32 * 4 * 24), b16(32 * 2 * 24);
            ASSERT_EQ(platMovie_CopyToBuffer(m, b32.data(), 32 * 4, 32, 24, 0, 0, PLATMOVIE_FORMAT_32, 0), 1);
            ASSERT_EQ(platMovie_CopyToBuffer(m, b16.data(), 32 * 2, 32, 24, 0, 0, PLATMOVIE_FORMAT_565, 0), 1);
            // Row 2 lies in the part whose colour changes with the frame, row 20 in the part that
            // stays the same.
            EXPECT_EQ(Pixel32(b32, 128, 5, 2), movieWriter_FrameColor(i)) << i;
            EXPECT_EQ(Pixel32(b32, 128, 5, 20), MOVIEWRITER_BOTTOM_COLOR) << i;
            EXPECT_EQ(b32[3], 255);
            EXPECT_EQ(Pixel16(b16, 64, 31, 0), To565(movieWriter_FrameColor(i))) << i;
            EXPECT_EQ(Pixel16(b16, 64, 0, 23), 0xFFFF) << i;
            // A bitmap's rows run bottom first: the picture lands upside up there.
            ASSERT_EQ(platMovie_CopyToBuffer(m, b32.data(), 128, 32, 24, 0, 0, PLATMOVIE_FORMAT_32, PLATMOVIE_COPY_BOTTOMUP), 1);
            // Row 2 of the buffer is now picture row 21 (24 - 1 - 2) and row 20 is picture row 3,
            // so the two colours change places.
            EXPECT_EQ(Pixel32(b32, 128, 5, 2), MOVIEWRITER_BOTTOM_COLOR) << i;
            EXPECT_EQ(Pixel32(b32, 128, 5, 20), movieWriter_FrameColor(i)) << i;
            EXPECT_EQ(platMovie_IsLastFrame(m), i == 2 ? 1 : 0) << i;
            if (i < 2) platMovie_NextFrame(m);
        }
        const uint32_t readsBefore = src.reads;
        // After the last frame it starts again from the first.
        platMovie_NextFrame(m);
        EXPECT_EQ(platMovie_GetFrameNum(m), 1u);
        EXPECT_FALSE(platMovie_IsLastFrame(m));
        std::vector<uint8_t> b32(32 * 4 * 24);
        platMovie_CopyToBuffer(m, b32.data(), 128, 32, 24, 0, 0, PLATMOVIE_FORMAT_32, 0);
        EXPECT_EQ(Pixel32(b32, 128, 0, 0), movieWriter_FrameColor(0));
        // Checked for a preloaded movie only; the other may go back to its source for the first
        // frame.
        if (flags & PLATMOVIE_OPEN_PRELOAD) {
            EXPECT_EQ(src.reads, readsBefore);  // never read again
        }
        platMovie_Close(m);
    }
}

TEST_F(PlatMovieFixture, AnMpeg4MovieDecodesToNearlyItsColours)
{
    MovieWriterFormat format;
    format.bMpeg4 = true;
    format.width = 64;
    format.height = 48;
    MemorySource src{Make(format)};
    PlatMovie* m = platMovie_Open(src.Source(), 0);
    ASSERT_NE(m, nullptr);
    uint32_t frames = 1;
    // The limit of 10 turns a last frame that is never reported into a failed count instead of an
    // endless loop.
    while (!platMovie_IsLastFrame(m) && frames < 10) {
        platMovie_NextFrame(m);
        ++frames;
    }
    EXPECT_EQ(frames, 3u);
    std::vector<uint8_t> b32(64 * 4 * 48);
    platMovie_CopyToBuffer(m, b32.data(), 256, 64, 48, 0, 0, PLATMOVIE_FORMAT_32, 0);
    const uint32_t want = movieWriter_FrameColor(2), got = Pixel32(b32, 256, 30, 8);
    // The codec is lossy, so each channel may be off by up to 24. Channels are compared one at a
    // time because in the packed value an error of 1 in red would count as 65536.
    for (int shift : {0, 8, 16}) EXPECT_NEAR(static_cast<int>((got >> shift) & 0xFF), static_cast<int>((want >> shift) & 0xFF), 24);
    platMovie_Close(m);
}

TEST_F(PlatMovieFixture, FramesWaitForTheirPresentationTimeAndALateMovieRetimes)
{
    MovieWriterFormat format;
    format.numFrames = 6;
    format.fps = 10;  // 100 ms a frame
    MemorySource src{Make(format)};
    PlatMovie* m = platMovie_Open(src.Source(), 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(platMovie_Wait(m), 0);  // the first frame shows at once
    platMovie_DoFrame(m);
    platMovie_NextFrame(m);
    // Wait answers 1 while the frame is early and 0 once it is due: 5099 is one millisecond short
    // of the second frame's 5100.
    platMovieTest_now += 99;
    EXPECT_EQ(platMovie_Wait(m), 1);
    platMovieTest_now += 1;
    EXPECT_EQ(platMovie_Wait(m), 0);
    platMovie_NextFrame(m);  // frame 3 due at 5200
    platMovieTest_now = 5150;
    EXPECT_EQ(platMovie_Wait(m), 1);

    // A long stall: the movie does not race through its frames to catch up.
    platMovieTest_now = 9000;
    EXPECT_EQ(platMovie_Wait(m), 0);
    // Frame 4 was due at 5300 and shows at once at 9000, which becomes the new base, so frame 5
    // has to wait until 9100. On the old schedule it would have been due at 5400 and shown at once
    // too.
    platMovie_NextFrame(m);
    EXPECT_EQ(platMovie_Wait(m), 0);  // retimed from now...
    platMovie_NextFrame(m);
    EXPECT_EQ(platMovie_Wait(m), 1);  // ...so the next one waits its 100 ms
    platMovieTest_now += 100;
    EXPECT_EQ(platMovie_Wait(m), 0);
    platMovie_Close(m);
}

TEST_F(PlatMovieFixture, CopiesAreClippedToTheBuffer)
{
    MemorySource src{Make(MovieWriterFormat{})};  // 32 x 24
    PlatMovie* m = platMovie_Open(src.Source(), 0);
    ASSERT_NE(m, nullptr);
    platMovie_DoFrame(m);
    // A 20 x 16 buffer inside a guarded block; the frame goes to (10, 10).
    const uint32_t w = 20, h = 16, pitch = w * 4, guard = 64;
    // Buffer and guards start as 0xAB, so a byte written out of place shows. Of the 32 x 24
    // picture only 10 x 6 pixels fit, from (10, 10) to (19, 15).
    std::vector<uint8_t> block(guard + pitch * h + guard, 0xAB);
    std::vector<uint8_t> view(pitch * h);
    uint8_t* buf = block.data() + guard;
    ASSERT_EQ(platMovie_CopyToBuffer(m, buf, pitch, w, h, 10, 10, PLATMOVIE_FORMAT_32, 0), 1);
    for (uint32_t i = 0; i < guard; ++i) {
        EXPECT_EQ(block[i], 0xAB);
        EXPECT_EQ(block[guard + pitch * h + i], 0xAB);
    }
    std::memcpy(view.data(), buf, view.size());
    EXPECT_EQ(Pixel32(view, pitch, 10, 10), movieWriter_FrameColor(0));
    EXPECT_EQ(Pixel32(view, pitch, 19, 15), movieWriter_FrameColor(0));
    EXPECT_EQ(view[9 * 4 + 10 * pitch], 0xAB);  // left of the frame: untouched

    // Entirely outside, and buffers that cannot be written.
    EXPECT_EQ(platMovie_CopyToBuffer(m, buf, pitch, w, h, w, 0, PLATMOVIE_FORMAT_32, 0), 1);
    // A picture lying wholly outside is a success with nothing to draw, while these are errors: a
    // pitch of 79 bytes cannot hold 20 pixels of 4.
    EXPECT_EQ(platMovie_CopyToBuffer(m, buf, pitch - 1, w, h, 0, 0, PLATMOVIE_FORMAT_32, 0), 0);
    EXPECT_EQ(platMovie_CopyToBuffer(m, buf, pitch, w, h, 0, 0, 7, 0), 0);
    EXPECT_EQ(platMovie_CopyToBuffer(m, nullptr, pitch, w, h, 0, 0, PLATMOVIE_FORMAT_32, 0), 0);
    for (uint32_t i = 0; i < guard; ++i) EXPECT_EQ(block[guard + pitch * h + i], 0xAB);
    platMovie_Close(m);
}

TEST_F(PlatMovieFixture, DamagedFilesAreRefusedOrEndCleanly)
{
    MovieWriterFormat format;
    format.numFrames = 8;
    format.bSound = true;
    const std::vector<uint8_t> good = Make(format);
    ASSERT_GT(good.size(), 200u);

    std::vector<std::vector<uint8_t>> cases;
    cases.push_back({});
    cases.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 16));
    cases.push_back(std::vector<uint8_t>(good.begin(), good.begin() + 200));
    for (size_t cut : {good.size() / 3, good.size() / 2, good.size() * 9 / 10, good.size() - 1})
        cases.push_back(std::vector<uint8_t>(good.begin(), good.begin() + static_cast<long>(cut)));
    std::vector<uint8_t> noise(4096);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 131 + 7);
    cases.push_back(noise);
    std::vector<uint8_t> flipped = good;  // bytes of the picture data overwritten
    // XOR with a nonzero value changes each of the 64 bytes for certain; storing a constant might
    // leave some as they were.
    for (size_t i = flipped.size() / 2; i < flipped.size() / 2 + 64; ++i) flipped[i] ^= 0x5A;
    cases.push_back(flipped);

    for (size_t c = 0; c < cases.size(); ++c) {
        for (uint32_t flags : {0u, PLATMOVIE_OPEN_PRELOAD}) {
            MemorySource src{cases[c]};
            PlatMovie* m = platMovie_Open(src.Source(), flags);
            if (!m) continue;  // refused
            // Opened: it plays to an end within its frames, and every copy stays in bounds.
            std::vector<uint8_t> buf(64 * 4 * 48);
            uint32_t frames = 1;
            // A movie that never reports its last frame leaves the loop with frames at 10, which
            // fails the check against 8; an undamaged one leaves at 8.
            for (; frames <= format.numFrames + 1 && !platMovie_IsLastFrame(m); ++frames) {
                platMovie_DoFrame(m);
                platMovie_CopyToBuffer(m, buf.data(), 256, 64, 48, 0, 0, PLATMOVIE_FORMAT_32, 0);
                platMovie_NextFrame(m);
            }
            EXPECT_LE(frames, format.numFrames) << "case " << c;
            platMovie_Close(m);
        }
    }
    PlatMovieSource none;
    EXPECT_EQ(platMovie_Open(none, 0), nullptr);
}

namespace {

struct SoundRecord {
    uint32_t rate = 0, channels = 0, frames = 0, opens = 0, closes = 0;
    int16_t peak = 0;
};
SoundRecord platMovieTest_sound;
// Its address serves as the stream handle; the value is never used. The other callbacks check that
// they get the same pointer back.
int platMovieTest_streamToken;

// Writes through user, while the other two callbacks receive only the stream and so write to
// platMovieTest_sound directly. The counts end up together only because the test sets pUser to
// that same record.
void* SoundOpen(void* user, uint32_t rate, uint32_t channels)
{
    SoundRecord* r = static_cast<SoundRecord*>(user);
    r->rate = rate, r->channels = channels, ++r->opens;
    return &platMovieTest_streamToken;
}
void SoundQueue(void* stream, const int16_t* samples, uint32_t frames)
{
    EXPECT_EQ(stream, &platMovieTest_streamToken);
    platMovieTest_sound.frames += frames;
    // Samples are interleaved, so 100 stereo frames are 200 values. The peak starts at 0, so
    // negative samples never raise it.
    for (uint32_t i = 0; i < frames * platMovieTest_sound.channels; ++i)
        if (samples[i] > platMovieTest_sound.peak) platMovieTest_sound.peak = samples[i];
}
void SoundClose(void* stream)
{
    EXPECT_EQ(stream, &platMovieTest_streamToken);
    ++platMovieTest_sound.closes;
}

}  // namespace

TEST_F(PlatMovieFixture, TheSoundGoesToTheSoundSystemAtItsOwnRate)
{
    MovieWriterFormat format;
    format.bSound = true;
    format.sampleRate = 22050;
    format.channels = 2;
    format.numFrames = 4;
    const std::vector<uint8_t> bytes = Make(format);

    // Without a sound system the movie plays silent.
    {
        MemorySource src{bytes};
        PlatMovie* m = platMovie_Open(src.Source(), 0);
        ASSERT_NE(m, nullptr);
        while (!platMovie_IsLastFrame(m)) platMovie_NextFrame(m);
        platMovie_Close(m);
    }

    platMovieTest_sound = SoundRecord{};
    PlatMovieSoundSystem sound;
    sound.pUser = &platMovieTest_sound;
    sound.pfnOpenStream = SoundOpen;
    sound.pfnQueue = SoundQueue;
    sound.pfnCloseStream = SoundClose;
    platMovie_SetSoundSystem(&sound);
    MemorySource src{bytes};
    PlatMovie* m = platMovie_Open(src.Source(), 0);
    ASSERT_NE(m, nullptr);
    while (!platMovie_IsLastFrame(m)) platMovie_NextFrame(m);
    EXPECT_EQ(platMovieTest_sound.opens, 1u);
    EXPECT_EQ(platMovieTest_sound.rate, 22050u);
    EXPECT_EQ(platMovieTest_sound.channels, 2u);
    // Most of the sound is handed over by the last frame; the writer's sine peaks near 8000.
    EXPECT_GE(platMovieTest_sound.frames, 22050u * 2 / 10);
    EXPECT_GT(platMovieTest_sound.peak, 7000);
    platMovie_Close(m);
    EXPECT_EQ(platMovieTest_sound.closes, 1u);

    // A movie without sound opens no stream.
    platMovieTest_sound = SoundRecord{};
    MemorySource quiet{Make(MovieWriterFormat{})};
    m = platMovie_Open(quiet.Source(), 0);
    ASSERT_NE(m, nullptr);
    platMovie_Close(m);
    EXPECT_EQ(platMovieTest_sound.opens, 0u);
}
