// The entry point every fuzz target shares: the target's own step runs under
// a count of the assertions it made, so that no reader can answer bad data
// with an assertion (in the game that gives the display back for the rest of
// the run) where it must refuse the data with a check of its own.

#include "fuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzNoAssertions guard;
    return fuzz_TestOneInput(data, size);
}
