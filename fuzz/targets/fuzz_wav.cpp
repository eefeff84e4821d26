// WAVE headers: the fields of a header that reads lie inside the bytes given.

#include "Game/Gamelib/gameSound.h"
#include "fuzzTarget.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    GameSoundWaveInfo info{};
    if (gameSound_ReadWaveHeader(data, size, &info)) {
        FUZZ_CHECK(info.channels > 0 && info.rate > 0);
        FUZZ_CHECK(info.dataOffset <= size && info.size <= size - info.dataOffset);
    }
    return 0;
}
