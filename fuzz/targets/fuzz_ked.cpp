// Effect tables (effects.ked): the text is read into the table, every kept
// effect is added to an actor by level and by value and run for a few
// frames of game time, and the actor's instances are saved and read back
// (the same count must come back); then the table and the actor are freed.
// The input's tail is also read as a saved instance record.

#include <cmath>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/Net/netGame.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "fuzzTarget.h"
#include "support/kotWriter.h"

namespace {

std::vector<uint8_t> g_templates;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    KotWriter w;
    w.Add("man").modifiers.push_back(kotWriter_Make("type", "0"));
    g_templates = w.Build();
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    netGame = NetGame{};
    stdClock.gameTime = 1000;
    gameutilTemplate_Startup();
    gameThing_Startup();
    gameutilTemplate_LoadBuffer("fuzz", g_templates.data(), g_templates.size());
    rpgEffects_bStartup = 1;
    const int kept = rpgEffects_LoadText(reinterpret_cast<const char*>(data), size);
    FUZZ_CHECK(kept == rpgEffects_Count());

    GameActor* a = static_cast<GameActor*>(gameThing_CreateByName("man", 0));
    FUZZ_CHECK(a != nullptr);
    int n = 0;
    for (RpgEffect* e = rpgEffects_First(); e && n < 64; e = e->pNext, ++n) {
        a->AddEffectByLevel(e->name, 3000, n % EFFECT_NUMLEVELS, 0, 0, 0, 0.0f);
        a->AddEffectByValue(e->name, 0, e->levels[5], 0, 0, 0, 0.0f);
    }
    for (int f = 0; f < 8; ++f) {
        stdClock.gameTime += 500;
        a->UpdateEffects();
        FUZZ_CHECK(!std::isnan(a->health));
    }
    StdByteWriter w;
    rpgEffects_SaveInstances(a, w);
    a->DestroyEffects();
    StdByteReader r(w.Data());
    FUZZ_CHECK(rpgEffects_LoadInstances(a, r) == 1);

    // The input again, as a saved record.
    StdByteReader raw(data, size);
    rpgEffects_LoadInstances(a, raw);
    a->Delete();
    rpgEffects_Shutdown();
    gameThing_Shutdown();
    gameutilTemplate_Shutdown();
    return 0;
}
