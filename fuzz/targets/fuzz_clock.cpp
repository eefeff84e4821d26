// The clock's saved record: a record that reads must write back the same
// bytes, except the scales, which are stored by the rule for scales.

#include <cstring>

#include "base/stdClock.h"
#include "fuzzTarget.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    StdClock clock;
    if (!clock.ReadRecord(data, size)) {
        FUZZ_CHECK(size < STDCLOCK_RECORD_SIZE);
        return 0;
    }
    uint8_t out[STDCLOCK_RECORD_SIZE];
    clock.WriteRecord(out);
    // Values 9 and 16 are the two scales.
    for (size_t i = 0; i < STDCLOCK_RECORD_SIZE; i += 4)
        if (i != 36 && i != 64) FUZZ_CHECK(std::memcmp(out + i, data + i, 4) == 0);
    StdClock again;
    FUZZ_CHECK(again.ReadRecord(out, sizeof out) == 1);
    uint8_t twice[STDCLOCK_RECORD_SIZE];
    again.WriteRecord(twice);
    FUZZ_CHECK(std::memcmp(out, twice, sizeof out) == 0);
    uint32_t h, m, s, ms;
    clock.GetGameHMS(&h, &m, &s, &ms);
    clock.GetRealHMS(&h, &m, &s, &ms);
    FUZZ_CHECK(m < 60 && s < 60 && ms < 1000);
    return 0;
}
