// .kms motion sets: the set is a memory file in the motions' folder and the
// animation its lines name a memory file beside the animations; a loaded set
// stays within its tables, and its motions, tags and durations are looked up.

#include "Game/Gamelib/gameMotion.h"
#include "Render/renderKeyframe.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"
#include "support/kadWriter.h"

namespace {
std::vector<uint8_t> g_walk;
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    KadAnimation walk;
    KadCurve c;
    const float v[3] = {0, 0, 0}, d[3] = {45, 0, 0};
    c.keys.push_back(kadWriter_LinearKey(0, 10, v, d));
    walk.curves.push_back(c);
    g_walk = kadWriter_Write(walk);
    platFile_AddMemoryFile("3D/Anims/walk.kad", g_walk.data(), g_walk.size());
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("3D/Motions/fuzz.kms", data, size);
    renderKeyframe_Startup();
    gameMotion_Startup();
    if (GameMotionSet* s = gameMotion_LoadSet("fuzz")) {
        FUZZ_CHECK(s->numMotions <= GAMEMOTION_MAXMOTIONLINES);
        FUZZ_CHECK(s->numTags <= GAMEMOTION_MAXTAGLINES);
        for (uint32_t i = 0; i < s->numMotions; ++i) {
            FUZZ_CHECK(s->aMotions[i].pTrack != nullptr);
            s->GetLength(static_cast<int>(i), 1.0f);
        }
        for (uint32_t id = 0; id <= GAMEMOTION_NUMMOTIONS + 1; ++id) {
            const int index = s->FindMotion(id, id & 1);
            FUZZ_CHECK(index >= -1 && index < static_cast<int>(s->numMotions));
        }
        for (uint32_t tag = 0; tag <= GAMEMOTION_NUMTAGS + 1; ++tag) {
            const int index = s->FindTag(tag);
            FUZZ_CHECK(index >= -1 && index < static_cast<int>(s->numTags));
            s->GetTagBone(tag);
        }
        // Asked for again it is the same set, read once.
        FUZZ_CHECK(gameMotion_LoadSet("fuzz") == s);
        s->Release();
        s->Release();
    }
    gameMotion_Shutdown();
    renderKeyframe_Shutdown();
    platFile_RemoveMemoryFile("3D/Motions/fuzz.kms");
    return 0;
}
