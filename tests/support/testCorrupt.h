#pragma once
// Damaged input for readers of files and messages. A reader is handed a valid
// file made by our writers, then the same file cut at every length (a spread
// of lengths for big files), with single bytes changed at random positions
// (fixed seed) and with counts, offsets and lengths replaced by 0, -1, huge
// values and values past the end. Every case must come back: no crash (the
// sanitized build catches one), no hang, no allocation far beyond what the
// input could describe, a cut file never taken in silence, and a refusal
// that says why.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

struct TestCorruptReader {
    using Make = std::function<std::vector<uint8_t>()>;
    using Feed = std::function<bool(const std::vector<uint8_t>&)>;
    TestCorruptReader(const char* name_, Make make_, Feed feed_, bool refusesCuts_ = true, bool saysWhy_ = true,
                      bool mustAcceptGood_ = true)
        : name(name_), make(std::move(make_)), feed(std::move(feed_)), refusesCuts(refusesCuts_), saysWhy(saysWhy_),
          mustAcceptGood(mustAcceptGood_)
    {
    }
    const char* name;
    // The valid file or message, made by a writer in tests/support/.
    std::function<std::vector<uint8_t>()> make;
    // Reads the bytes; true when the reader accepted them. It may check with
    // gtest that a refusal kept what was loaded before.
    std::function<bool(const std::vector<uint8_t>&)> feed;
    // Every strict prefix of the file must be refused, or taken with a word
    // on the error stream (binary formats whose records all must be there).
    // Text formats read a cut file as a shorter one.
    bool refusesCuts = true;
    // A refusal prints its reason on the error stream.
    bool saysWhy = true;
    // The undamaged input is taken (a message whose handler acts only once
    // leaves this off).
    bool mustAcceptGood = true;
};

struct TestCorruptCase {
    std::string what;  // "cut at 12", "byte 40 ^ 0x5a", "u32 at 8 = 0xffffffff"
    bool cut = false;
    std::vector<uint8_t> bytes;
};

// The fixed list of damaged variants of one valid input (same seed, same cases).
std::vector<TestCorruptCase> testCorrupt_Cases(const std::vector<uint8_t>& good, uint32_t seed);

// Runs one reader through every case and reports each kind of fault found with
// its count and the first few cases, as gtest failures.
void testCorrupt_Check(const TestCorruptReader& reader);

// One test per reader of a table: TEST_P(Suite, ...) { testCorrupt_Check(GetParam()); }
// with INSTANTIATE_TEST_SUITE_P(Readers, Suite, testing::ValuesIn(table), testCorrupt_TestName).
std::string testCorrupt_TestName(const testing::TestParamInfo<TestCorruptReader>& info);
inline void PrintTo(const TestCorruptReader& r, std::ostream* os) { *os << r.name; }

// Largest single allocation made since the last reset (0 where the build has
// no sanitizer hooks).
void testCorrupt_ResetLargestAllocation();
size_t testCorrupt_LargestAllocation();
