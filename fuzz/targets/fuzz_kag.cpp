// .kag foley sets: the set is a memory file in the sounds' folder, beside two
// sounds its lines may name; a loaded set's entries hold their sounds, keep
// their volumes in range and count their modes' alternatives.

#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameSound.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"
#include "support/wavWriter.h"

namespace {
std::vector<uint8_t> g_step, g_wide;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    g_step = wavWriter_Build(WavWriterFormat{}, wavWriter_Constant(16, 1, 1000));
    WavWriterFormat stereo;
    stereo.channels = 2;
    g_wide = wavWriter_Build(stereo, wavWriter_Constant(16, 2, 1000));
    platFile_AddMemoryFile("Sounds/Objects/step.wav", g_step.data(), g_step.size());
    platFile_AddMemoryFile("Sounds/Objects/wide.wav", g_wide.data(), g_wide.size());
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("Sounds/Objects/fuzz.kag", data, size);
    gameSound_Startup();
    gameFoley_Startup();
    if (GameFoleySet* set = gameFoley_Get("fuzz.kag")) {
        for (uint32_t mode = 0; mode < GAMEFOLEY_NUM_MODES; ++mode) {
            uint32_t n = 0;
            for (const GameFoleyEntry* e = set->aModes[mode]; e; e = e->next, ++n) {
                FUZZ_CHECK(e->pSound != nullptr);
                FUZZ_CHECK(e->volume >= 0.0f && e->volume <= 1.0f);
            }
            FUZZ_CHECK(!set->aModes[mode] || set->aModes[mode]->count == n);
            // No mixer: nothing plays, whatever entry is picked.
            uint32_t h = 0;
            FUZZ_CHECK(gameFoley_PlayMode(set, nullptr, mode, &h) == 0);
        }
        // Released to the free ring and asked for again: the same set, not read again.
        gameFoley_Release(set, 0);
        FUZZ_CHECK(gameFoley_Get("fuzz.kag") == set);
        gameFoley_Release(set, 1);
    }
    gameFoley_Shutdown();
    gameSound_Shutdown();
    platFile_RemoveMemoryFile("Sounds/Objects/fuzz.kag");
    return 0;
}
