#pragma once
// What every fuzz target shares: the libFuzzer entry points (the fuzzer's own
// main or the replay main calls them) and a check that stops the run loudly
// when a round trip through a writer gives something else.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/stdDebug.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Each target's own step: the shared entry point (fuzzEntry.cpp) runs it
// under FuzzNoAssertions, so an assertion on any input fails the run.
int fuzz_TestOneInput(const uint8_t* data, size_t size);
// Optional one-time set-up; a target that needs none leaves it out.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

[[noreturn]] inline void fuzz_Fail(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "%s(%d): round trip check failed: %s\n", file, line, expression);
    std::fflush(stderr);  // a target may buffer its output
    std::abort();
}

#define FUZZ_CHECK(expr) ((expr) ? (void)0 : fuzz_Fail(#expr, __FILE__, __LINE__))

// In the game a failed assertion gives the display back (and the game goes
// on without it), so a reader meets bad data with a check of its own that
// refuses it, never with an assertion. Every target counts the assertions
// an input made.
class FuzzNoAssertions {
public:
    FuzzNoAssertions() : before_(stdDebug_nAssertions) {}
    ~FuzzNoAssertions()
    {
        if (stdDebug_nAssertions == before_) return;
        std::fprintf(stderr, "an assertion failed on this input: the reader must refuse it with a check of its own\n");
        std::fflush(stderr);
        std::abort();
    }
    FuzzNoAssertions(const FuzzNoAssertions&) = delete;
    FuzzNoAssertions& operator=(const FuzzNoAssertions&) = delete;

private:
    uint32_t before_;
};
