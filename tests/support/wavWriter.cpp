/*
 * Builds sound files as byte vectors in memory. wavWriter_Build lays down the chunks of a PCM file
 * itself with the little-endian Put helpers, while the two encoding functions go through Encode,
 * which gives libsndfile the Mo callbacks as its file. Those callbacks share one MemOut, whose pos
 * is the file position for reads and writes alike. The Constant and Sine functions make the
 * interleaved samples that the others take.
 */
#include "support/wavWriter.h"

#include <sndfile.h>

#include <cmath>
#include <cstring>

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
// Exactly four bytes go out: a shorter id is filled up with spaces and a longer one is cut.
void PutId(std::vector<uint8_t>& out, const std::string& id)
{
    for (size_t i = 0; i < 4; ++i) out.push_back(i < id.size() ? static_cast<uint8_t>(id[i]) : ' ');
}

struct MemOut {
    std::vector<uint8_t> bytes;
    sf_count_t pos = 0;
};
sf_count_t MoLength(void* u) { return static_cast<sf_count_t>(static_cast<MemOut*>(u)->bytes.size()); }
sf_count_t MoSeek(sf_count_t off, int whence, void* u)
{
    MemOut* m = static_cast<MemOut*>(u);
    sf_count_t base = whence == SEEK_CUR ? m->pos : (whence == SEEK_END ? static_cast<sf_count_t>(m->bytes.size()) : 0);
    if (base + off < 0) return -1;
    // The position may pass the end; a read there gives 0 bytes, and a write fills the gap with
    // zeros.
    m->pos = base + off;
    return m->pos;
}
sf_count_t MoRead(void* buf, sf_count_t n, void* u)
{
    MemOut* m = static_cast<MemOut*>(u);
    sf_count_t have = static_cast<sf_count_t>(m->bytes.size()) - m->pos;
    if (n > have) n = have;
    if (n <= 0) return 0;
    std::memcpy(buf, m->bytes.data() + m->pos, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
sf_count_t MoWrite(const void* buf, sf_count_t n, void* u)
{
    MemOut* m = static_cast<MemOut*>(u);
    // The buffer grows only when the write passes its end, so going back to rewrite a header keeps
    // what follows. With 10 bytes held, 4 bytes at position 4 overwrite, and 4 at position 8 grow
    // it to 12.
    if (m->pos + n > static_cast<sf_count_t>(m->bytes.size())) m->bytes.resize(static_cast<size_t>(m->pos + n));
    std::memcpy(m->bytes.data() + m->pos, buf, static_cast<size_t>(n));
    m->pos += n;
    return n;
}
sf_count_t MoTell(void* u) { return static_cast<MemOut*>(u)->pos; }

std::vector<uint8_t> Encode(int format, uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples)
{
    SF_VIRTUAL_IO io = {MoLength, MoSeek, MoRead, MoWrite, MoTell};
    MemOut out;
    SF_INFO info{};
    info.samplerate = static_cast<int>(rate);
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open_virtual(&io, SFM_WRITE, &info, &out);
    if (!f) return {};
    // The count is in frames, so channels must not be 0, and 5 samples on 2 channels give 2
    // frames.
    sf_writef_short(f, samples.data(), static_cast<sf_count_t>(samples.size() / channels));
    // Closing completes the file through the callbacks, so the bytes are whole only after it.
    sf_close(f);
    return out.bytes;
}

}  // namespace

std::vector<uint8_t> wavWriter_Build(const WavWriterFormat& format, const std::vector<int16_t>& samples)
{
    std::vector<uint8_t> data;
    if (format.bits == 8) {
        // -32768 becomes 0, 0 becomes 128 and 32767 becomes 255.
        for (int16_t s : samples) data.push_back(static_cast<uint8_t>((s >> 8) + 128));
    } else {
        for (int16_t s : samples) Put16(data, static_cast<uint16_t>(s));
    }
    // Two channels of 16 bits give 4. An override also changes the byte rate written below, which
    // is the rate times this value.
    const uint16_t blockAlign = format.blockAlign ? format.blockAlign : static_cast<uint16_t>(format.channels * format.bits / 8);
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    Put32(out, 0);  // filled below
    PutId(out, format.form);
    PutId(out, "fmt ");
    Put32(out, 16 + format.fmtExtra);
    Put16(out, 1);
    Put16(out, format.channels);
    Put32(out, format.rate);
    Put32(out, format.rate * blockAlign);
    Put16(out, blockAlign);
    Put16(out, format.bits);
    out.insert(out.end(), format.fmtExtra, 0);
    // Chunks start on even offsets, and the pad byte is not counted in the chunk's size: 3 extra
    // bytes give a size of 19 and one pad.
    if (format.fmtExtra & 1) out.push_back(0);
    if (!format.extraChunkId.empty()) {
        PutId(out, format.extraChunkId);
        Put32(out, static_cast<uint32_t>(format.extraChunk.size()));
        out.insert(out.end(), format.extraChunk.begin(), format.extraChunk.end());
        if (format.extraChunk.size() & 1) out.push_back(0);
    }
    if (!format.bNoData) {
        PutId(out, "data");
        Put32(out, static_cast<uint32_t>(data.size()) + format.dataSizeExcess);
        out.insert(out.end(), data.begin(), data.end());
    }
    // Taken from the bytes really written, so dataSizeExcess does not change it. 100 mono 16-bit
    // samples make 244 bytes and a size of 236.
    const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<uint8_t>(riffSize >> (8 * i));
    return out;
}

std::vector<int16_t> wavWriter_Constant(uint32_t frames, uint16_t channels, int16_t value)
{
    return std::vector<int16_t>(static_cast<size_t>(frames) * channels, value);
}

std::vector<int16_t> wavWriter_Sine(uint32_t frames, uint16_t channels, uint32_t rate, float hz, int16_t amplitude)
{
    std::vector<int16_t> out;
    out.reserve(static_cast<size_t>(frames) * channels);
    for (uint32_t i = 0; i < frames; ++i) {
        // The phase comes from the frame number, so no rounding error builds up. At a rate of
        // 8000, 2000 Hz peaks at frame 1.
        const double v = amplitude * std::sin(2.0 * M_PI * hz * i / rate);
        for (uint16_t c = 0; c < channels; ++c) out.push_back(static_cast<int16_t>(v));
    }
    return out;
}

std::vector<uint8_t> wavWriter_EncodeImaAdpcm(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples)
{
    return Encode(SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, rate, channels, samples);
}

std::vector<uint8_t> wavWriter_EncodeMp3(uint32_t rate, uint16_t channels, const std::vector<int16_t>& samples)
{
    return Encode(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, rate, channels, samples);
}
