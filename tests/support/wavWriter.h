#pragma once
// Writes WAVE files (PCM 8 or 16 bits, mono or stereo) byte by byte, with
// helpers for the damaged and unusual variants readers must cope with; and,
// through libsndfile's own encoders, IMA ADPCM WAVE and MP3 files.

#include <cstdint>
#include <string>
#include <vector>

struct WavWriterFormat {
    uint32_t rate = 22050;
    uint16_t channels = 1;
    uint16_t bits = 16;
    // Overrides of the written header (0: the true value).
    uint16_t blockAlign = 0;
    // Extra bytes at the end of the format chunk (its size grows by them).
    uint32_t fmtExtra = 0;
    // A chunk written between the format chunk and the data chunk.
    std::string extraChunkId;
    std::vector<uint8_t> extraChunk;
    // The form type at offset 8 ("WAVE").
    std::string form = "WAVE";
    // Leave the data chunk out.
    bool bNoData = false;
    // The data chunk claims this many more bytes than it holds.
    uint32_t dataSizeExcess = 0;
};

// Interleaved 16-bit samples; 8-bit files get them as unsigned bytes (value >> 8, + 128).
std::vector<uint8_t> wavWriter_Build(const WavWriterFormat& format, const std::vector<int16_t>& samples);
// A constant signal of the given value: frames × channels samples.
std::vector<int16_t> wavWriter_Constant(uint32_t frames, uint16_t channels, int16_t value);
// A sine of the given frequency and amplitude, the same on every channel.
std::vector<int16_t> wavWriter_Sine(uint32_t frames, uint16_t channels, uint32_t rate, float hz, int16_t amplitude);

// Encoded with libsndfile; empty on failure.
std::vector<uint8_t> wavWriter_EncodeImaAdpcm(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples);
std::vector<uint8_t> wavWriter_EncodeMp3(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples);
