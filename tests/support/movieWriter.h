#pragma once
// Writes tiny movies with FFmpeg's own encoders, for the movie player's tests:
// a few frames of FFV1 (lossless, so pixels can be checked exactly) or MPEG-4
// in a Matroska file, optionally with 16-bit PCM sound. Tests give the bytes
// any name they like (".bik" for the game's movies).
//
// Frame i is split across the middle: its top half is FrameColor(i), its
// bottom half MOVIEWRITER_BOTTOM_COLOR, so copies can be checked for
// orientation and clipping.

#include <cstdint>
#include <vector>

constexpr uint32_t MOVIEWRITER_BOTTOM_COLOR = 0xFFFFFF;  // 0xRRGGBB

struct MovieWriterFormat {
    uint32_t width = 32;
    uint32_t height = 24;
    uint32_t numFrames = 3;
    uint32_t fps = 10;
    bool bMpeg4 = false;         // else FFV1
    bool bSound = false;
    uint32_t sampleRate = 22050;
    uint32_t channels = 2;
};

// The top-half colour of frame i (0xRRGGBB): distinct for each of the first
// frames, channels in steps of 8 so 5-6-5 keeps them apart.
uint32_t movieWriter_FrameColor(uint32_t i);

// The movie's bytes; false when FFmpeg has no such encoder or the write failed.
bool movieWriter_Write(const MovieWriterFormat& format, std::vector<uint8_t>& out);
