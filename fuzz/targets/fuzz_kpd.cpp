// Particle templates: the file is a memory file in the Misc folder, read by
// the template loader; every template kept has its counts within their
// bounds, and a clone of each updates and draws without reaching past its
// storage.

#include "Game/Sim/simParticle.h"
#include "Render/renderOptions.h"
#include "base/stdClock.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    renderOptions.SetDefaults();
    renderOptions.particleLOD = 1.0f;
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("Misc/game.kpd", data, size);
    simParticle_Startup();
    const uint32_t n = simParticle_GetNumTemplates();
    FUZZ_CHECK(n <= SIMPARTICLE_MAX_TEMPLATES);
    stdClock.gameTime = 5000;
    for (uint32_t i = 0; i < n; ++i) {
        SimEmitter* t = simParticle_GetTemplate(i);
        FUZZ_CHECK(t->GetType() > EMITTER_TYPE_NONE && t->GetType() < EMITTER_NUM_TYPES);
        FUZZ_CHECK(t->maxParticles <= RENDER_MAX_PARTICLES);
        FUZZ_CHECK(t->count <= SIMPARTICLE_MAX_COUNT && t->numGroups <= SIMPARTICLE_MAX_GROUPS);
        FUZZ_CHECK(t->emitShape <= 7 && t->lifespan <= SIMPARTICLE_MAX_LIFESPAN);
        FUZZ_CHECK(simParticle_FindTemplate(t->name) == t);
        SimEmitter* e = simParticle_CreateEmitter(nullptr, t->name);
        FUZZ_CHECK(e != nullptr);
        for (int step = 0; step < 3 && e; ++step) {
            stdClock.gameTime += 200;
            e->Step(0.2f);
            e->Draw(0);
        }
        if (e && e->bActive) e->Release();
        else delete e;
    }
    simParticle_Shutdown();
    platFile_RemoveMemoryFile("Misc/game.kpd");
    return 0;
}
