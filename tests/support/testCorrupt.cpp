/*
 * Builds damaged variants of a valid input, feeds them to a reader one by one and sorts its
 * misbehaviour into four kinds of fault. testCorrupt_Check drives it all: it tries the good input,
 * runs the list from testCorrupt_Cases, then tries the good input again. Around each feed it
 * measures time, error output and the largest allocation. The last comes from g_largest, which
 * sanitizer hooks raise and which must be reset before each case.
 */
#include "support/testCorrupt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <random>

#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                          void (*free_hook)(const volatile void*));
#endif

namespace {

std::atomic<size_t> g_largest{0};

#if defined(__SANITIZE_ADDRESS__)
void OnMalloc(const volatile void*, size_t size)
{
    // Raises a shared maximum without a lock. A failed exchange reloads seen, so the loop ends
    // once this size is stored or another thread has stored one at least as large. This runs
    // inside the allocator and so must not allocate itself.
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}
void OnFree(const volatile void*) {}

void InstallHooks()
{
    // The static makes the installation happen once, however often the figure is reset.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    (void)installed;
}
#else
void InstallHooks() {}
#endif

// Cuts: every length of a small file; of a big one the first 256 lengths, the
// last 32 and 192 spread evenly between.
std::vector<size_t> CutLengths(size_t n)
{
    std::vector<size_t> out;
    if (n <= 512) {
        for (size_t i = 0; i < n; ++i) out.push_back(i);
        return out;
    }
    for (size_t i = 0; i < 256; ++i) out.push_back(i);
    // n - 288 is what remains after the first 256 and last 32 lengths. For n = 1000 the steps run
    // from 256 + 712 * 1 / 193 = 259 to 256 + 712 * 192 / 193 = 964, between the head's 255 and
    // the tail's 968, which gives 480 cuts in all. The full length n is not among them, since that
    // would be the good file.
    for (size_t k = 1; k <= 192; ++k) out.push_back(256 + (n - 288) * k / 193);
    for (size_t i = n - 32; i < n; ++i) out.push_back(i);
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// Writes v low byte first and stops at the end of the buffer, so the size stays the same: a 4-byte
// value put at the last byte changes that one byte.
void PutLE(std::vector<uint8_t>& b, size_t at, uint32_t v, int width)
{
    for (int i = 0; i < width && at + size_t(i) < b.size(); ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

// The order is cuts, changed bytes, replaced words. A 200-byte input gives 200 cuts, 256 byte
// changes and up to 160 * 7 = 1120 words, fewer where a word changes nothing.
std::vector<TestCorruptCase> testCorrupt_Cases(const std::vector<uint8_t>& good, uint32_t seed)
{
    std::vector<TestCorruptCase> cases;
    const size_t n = good.size();
    for (size_t len : CutLengths(n)) {
        TestCorruptCase c;
        c.what = "cut at " + std::to_string(len);
        c.cut = true;
        c.bytes.assign(good.begin(), good.begin() + long(len));
        cases.push_back(std::move(c));
    }
    // An empty input has no cuts either, and the random places below would divide by zero.
    if (n == 0) return cases;
    // The standard fixes the numbers mt19937 yields but not those of its distributions, so plain
    // remainders keep the cases equal across libraries.
    std::mt19937 rng(seed);
    // Single bytes changed at random places.
    for (int i = 0; i < 256; ++i) {
        const size_t at = rng() % n;
        // 1 to 255, not 0: an XOR with 0 would leave the byte as it was.
        const uint32_t x = 1 + rng() % 255;
        TestCorruptCase c;
        char what[64];
        std::snprintf(what, sizeof what, "byte %zu ^ 0x%02x", at, unsigned(x));
        c.what = what;
        c.bytes = good;
        c.bytes[at] ^= uint8_t(x);
        cases.push_back(std::move(c));
    }
    // Counts, offsets and lengths: a word at every place of the first 64
    // bytes (fields need not be aligned) and at 96 random places after them,
    // set to 0, -1, the largest positive value and just past the end.
    std::vector<size_t> places;
    for (size_t at = 0; at < std::min<size_t>(n, 64); ++at) places.push_back(at);
    if (n > 64)
        for (int i = 0; i < 96; ++i) places.push_back(64 + rng() % (n - 64));
    const uint32_t past = uint32_t(n + 1);
    const struct {
        uint32_t value;
        int width;
    } words[] = {{0, 4}, {0xFFFFFFFFu, 4}, {0x7FFFFFFFu, 4}, {past, 4}, {0xFFFF, 2}, {0x8000, 2}, {0xFF, 1}};
    for (size_t at : places) {
        for (const auto& w : words) {
            TestCorruptCase c;
            c.bytes = good;
            PutLE(c.bytes, at, w.value, w.width);
            // Writing 0 over zeros, for example, gives back the good input, which a reader may
            // rightly accept.
            if (c.bytes == good) continue;
            char what[96];
            std::snprintf(what, sizeof what, "u%d at %zu = 0x%x", w.width * 8, at, w.value);
            c.what = what;
            cases.push_back(std::move(c));
        }
    }
    return cases;
}

// gtest wants letters and digits in test names, so other characters are dropped and the next
// letter is raised: "kfd font-file" becomes "KfdFontFile". Names that differ just in punctuation
// would collide.
std::string testCorrupt_TestName(const testing::TestParamInfo<TestCorruptReader>& info)
{
    std::string out;
    bool upper = true;
    for (const char* c = info.param.name; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            out += upper ? char(std::toupper(static_cast<unsigned char>(*c))) : *c;
            upper = false;
        } else {
            upper = true;
        }
    }
    return out;
}

void testCorrupt_ResetLargestAllocation()
{
    InstallHooks();
    g_largest.store(0);
}

size_t testCorrupt_LargestAllocation() { return g_largest.load(); }

void testCorrupt_Check(const TestCorruptReader& reader)
{
    SCOPED_TRACE(reader.name);
    const std::vector<uint8_t> good = reader.make();
    ASSERT_FALSE(good.empty());
    // gtest allows one capture of the stream at a time, so a reader's feed must not start its own.
    testing::internal::CaptureStderr();
    const bool goodRead = reader.feed(good);
    const std::string goodLog = testing::internal::GetCapturedStderr();
    if (reader.mustAcceptGood) {
        ASSERT_TRUE(goodRead) << "the undamaged input is refused:\n" << goodLog;
    }

    // A damaged input may describe at most what fits in a few times its own
    // size, or a fixed working set; beyond that a count or length was trusted.
    const size_t allocLimit = std::max<size_t>(64u << 20, good.size() * 256);
    struct Fault {
        const char* kind;
        int count = 0;
        std::string first;
    };
    Fault huge{"allocated far beyond the input", 0, ""}, slow{"took more than two seconds", 0, ""},
        cutsAccepted{"accepted a cut input without a word", 0, ""}, silent{"refused without a reason on the error stream", 0, ""};
    // Counts every hit but keeps the text of the first four, each with at most 160 characters of
    // the log, so that a reader failing everywhere still gives a readable report.
    auto note = [](Fault& f, const std::string& what, const std::string& log) {
        if (f.count++ < 4) f.first += "\n    " + what + (log.empty() ? "" : ": " + log.substr(0, 160));
    };
    const std::vector<TestCorruptCase> cases = testCorrupt_Cases(good, 0x5eed0001u);
    for (const TestCorruptCase& c : cases) {
        SCOPED_TRACE(c.what);
        testCorrupt_ResetLargestAllocation();
        testing::internal::CaptureStderr();
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok = reader.feed(c.bytes);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::string log = testing::internal::GetCapturedStderr();
        // Keeps each noted case on one line of the report.
        std::replace(log.begin(), log.end(), '\n', ' ');
        if (testCorrupt_LargestAllocation() > allocLimit)
            note(huge, c.what + " (" + std::to_string(testCorrupt_LargestAllocation()) + " bytes)", "");
        if (seconds > 2.0) note(slow, c.what, "");
        // A cut input may be accepted as long as something was printed; silence is what counts as
        // the fault.
        if (ok && c.cut && reader.refusesCuts && log.empty()) note(cutsAccepted, c.what, "");
        if (!ok && reader.saysWhy && log.empty()) note(silent, c.what, "");
        // A fatal failure raised inside feed ends the run here, before the summary of faults.
        if (testing::Test::HasFatalFailure()) return;
    }
    for (const Fault* f : {&huge, &slow, &cutsAccepted, &silent})
        EXPECT_EQ(f->count, 0) << reader.name << ": " << f->kind << " in " << f->count << " of " << cases.size()
                               << " cases, first:" << f->first;
    // The reader must still read the good input after all the damage.
    testing::internal::CaptureStderr();
    const bool again = reader.feed(good);
    testing::internal::GetCapturedStderr();
    if (reader.mustAcceptGood) {
        EXPECT_TRUE(again) << reader.name << ": the undamaged input is refused after the damaged ones";
    }
}
