// Lip-sync tracks: the track is the memory file beside a sound; a loaded
// track's shapes stay in range.

#include <cstdlib>

#include "Game/Gamelib/gameLipsync.h"
#include "Game/Gamelib/gameSound.h"
#include "base/stdFile.h"
#include "base/stdString.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("Sounds/Voice/fuzz.klp", data, size);
    GameSound sound;
    stdString_Copy(sound.path, sizeof sound.path, "Sounds\\Voice\\fuzz.wav");
    gameLipsync_Load(&sound);
    FUZZ_CHECK(sound.numLipFrames <= LIPSYNC_MAXFRAMES);
    for (uint32_t i = 0; i < sound.numLipFrames; ++i) FUZZ_CHECK(sound.lipFrames[i] <= 8);
    // A second read replaces the first.
    gameLipsync_Load(&sound);
    std::free(sound.lipFrames);
    platFile_RemoveMemoryFile("Sounds/Voice/fuzz.klp");
    return 0;
}
