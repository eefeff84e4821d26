// Explosion scripts: the script is a memory file in the explosions folder,
// read line by line; every event kept is one of the known commands with its
// arguments in range, and a second request finds the same record.

#include "Game/Sim/simExplosion.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    // The game has its templates up before a script names one.
    gameutilTemplate_Startup();
    simExplosion_Startup();
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("Misc/Explosions/fuzz.kex", data, size);
    simExplosion_Open();
    SimExplosionScript d = simExplosion_GetData("fuzz");
    if (d) {
        FUZZ_CHECK(d->numEvents >= 1 && d->numEvents <= SIMEXPLOSION_MAX_EVENTS);
        for (uint32_t i = 0; i < d->numEvents; ++i) {
            const SimExplosionEvent& e = d->aEvents[i];
            FUZZ_CHECK(e.opcode >= SIMEXPLOSION_NOP && e.opcode <= SIMEXPLOSION_WALLMARK && e.opcode != 6);
            FUZZ_CHECK(e.time <= 0x7fffffffu);
            if (e.opcode == SIMEXPLOSION_DYNASTYLE) FUZZ_CHECK(e.args[0] < SIMEXPLOSION_MAX_STYLE);
            if (e.opcode == SIMEXPLOSION_SETDAMAGE) FUZZ_CHECK(e.args[2] >= e.args[1]);
        }
        FUZZ_CHECK(simExplosion_GetData("fuzz.kex") == d);
    }
    simExplosion_Close();
    platFile_RemoveMemoryFile("Misc/Explosions/fuzz.kex");
    return 0;
}
