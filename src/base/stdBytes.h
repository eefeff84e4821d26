#pragma once
// Bounded little-endian reading and writing of binary data.
//
// Every reader of a file or network format goes through StdByteReader: reads
// past the end return zero and set a sticky overrun flag, so a parser can read
// a whole record and check once. Counts that size an allocation are checked
// against what is left with CanHold() before anything is allocated.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Little-endian fields of a run of records whose bytes were checked to be
// there (CanHold), read from the reader's bytes after one step past the run.
inline uint16_t stdBytes_U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t stdBytes_U32At(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline float stdBytes_F32At(const uint8_t* p) { return std::bit_cast<float>(stdBytes_U32At(p)); }

class StdByteReader {
public:
    StdByteReader() = default;
    StdByteReader(const void* data, size_t size)
        : p_(static_cast<const uint8_t*>(data)), size_(size) {}
    explicit StdByteReader(const std::vector<uint8_t>& v) : StdByteReader(v.data(), v.size()) {}

    size_t Size() const { return size_; }
    size_t Tell() const { return pos_; }
    size_t Left() const { return pos_ <= size_ ? size_ - pos_ : 0; }
    bool Overrun() const { return overrun_; }
    bool Ok() const { return !overrun_; }
    const uint8_t* Here() const { return p_ + pos_; }

    // True when count records of recordSize bytes each fit in what is left.
    bool CanHold(uint64_t count, uint64_t recordSize) const {
        if (recordSize == 0) return true;
        return count <= Left() / recordSize;
    }

    bool Seek(size_t pos) {
        if (pos > size_) { overrun_ = true; return false; }
        pos_ = pos;
        return true;
    }
    bool Skip(size_t n) {
        if (n > Left()) { pos_ = size_; overrun_ = true; return false; }
        pos_ += n;
        return true;
    }

    bool Bytes(void* out, size_t n) {
        if (n > Left()) {
            std::memset(out, 0, n);
            pos_ = size_;
            overrun_ = true;
            return false;
        }
        if (n) std::memcpy(out, p_ + pos_, n);
        pos_ += n;
        return true;
    }

    uint8_t U8() { uint8_t v = 0; Bytes(&v, 1); return v; }
    int8_t I8() { return static_cast<int8_t>(U8()); }
    uint16_t U16() {
        uint8_t b[2];
        Bytes(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32() {
        uint8_t b[4];
        Bytes(b, 4);
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    uint64_t U64() {
        uint64_t lo = U32();
        uint64_t hi = U32();
        return lo | (hi << 32);
    }
    float F32() {
        uint32_t u = U32();
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // n floats in a row, bounds checked once; all zero past the end.
    bool F32s(float* out, size_t n) {
        if (n > Left() / 4) {
            std::memset(out, 0, n * sizeof(float));
            pos_ = size_;
            overrun_ = true;
            return false;
        }
        const uint8_t* b = p_ + pos_;
        for (size_t i = 0; i < n; ++i, b += 4) {
            const uint32_t u = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
                               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
            std::memcpy(&out[i], &u, 4);
        }
        pos_ += n * 4;
        return true;
    }

    // A fixed-size text field: the bytes up to the first NUL (or the whole
    // field when none), always terminated in the caller's buffer of outSize.
    bool FixedString(char* out, size_t outSize, size_t fieldSize) {
        if (outSize == 0) return Skip(fieldSize);
        std::string s;
        if (fieldSize > Left()) {
            Skip(fieldSize);
            out[0] = 0;
            return false;
        }
        const char* f = reinterpret_cast<const char*>(p_ + pos_);
        size_t n = strnlen(f, fieldSize);
        if (n >= outSize) n = outSize - 1;
        std::memcpy(out, f, n);
        out[n] = 0;
        pos_ += fieldSize;
        return true;
    }

private:
    const uint8_t* p_ = nullptr;
    size_t size_ = 0;
    size_t pos_ = 0;
    bool overrun_ = false;
};

class StdByteWriter {
public:
    const std::vector<uint8_t>& Data() const { return buf_; }
    std::vector<uint8_t>& Data() { return buf_; }
    size_t Size() const { return buf_.size(); }

    void Bytes(const void* data, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        buf_.insert(buf_.end(), b, b + n);
    }
    void U8(uint8_t v) { buf_.push_back(v); }
    void I8(int8_t v) { U8(static_cast<uint8_t>(v)); }
    void U16(uint16_t v) { U8(v & 0xFF); U8(v >> 8); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void U32(uint32_t v) { for (int i = 0; i < 4; ++i) U8((v >> (8 * i)) & 0xFF); }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) { U32(static_cast<uint32_t>(v)); U32(static_cast<uint32_t>(v >> 32)); }
    void F32(float f) { uint32_t u; std::memcpy(&u, &f, 4); U32(u); }
    void Zeros(size_t n) { buf_.insert(buf_.end(), n, 0); }
    // A text in a fixed field, NUL-padded and cut to fit (the last byte stays NUL).
    void FixedString(std::string_view s, size_t fieldSize) {
        if (fieldSize == 0) return;
        size_t n = s.size() < fieldSize ? s.size() : fieldSize - 1;
        Bytes(s.data(), n);
        Zeros(fieldSize - n);
    }
    // Overwrite a u32 already written (sizes and offsets patched after the fact).
    void PatchU32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) buf_[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xFF);
    }

private:
    std::vector<uint8_t> buf_;
};
