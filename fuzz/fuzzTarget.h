#pragma once
// What every fuzz target shares: the libFuzzer entry points (the fuzzer's own
// main or the replay main calls them) and a check that stops the run loudly
// when a round trip through a writer gives something else.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Optional one-time set-up; a target that needs none leaves it out.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);

[[noreturn]] inline void fuzz_Fail(const char* expression, const char* file, int line)
{
    std::fprintf(stderr, "%s(%d): round trip check failed: %s\n", file, line, expression);
    std::abort();
}

#define FUZZ_CHECK(expr) ((expr) ? (void)0 : fuzz_Fail(#expr, __FILE__, __LINE__))
