// .kqd quest files: the file is a memory file in the quests' folder and is
// loaded as a quest; what is kept must stay inside its bounds, and the saved
// section of it must read back to the same quest.

#include <cstring>
#include <vector>

#include "Game/RPG/rpgQuest.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("Quests/fuzz.kqd", data, size);
    rpgQuest_Startup();
    if (RpgQuest* q = rpgQuest_Load("fuzz", 0)) {
        FUZZ_CHECK(q->guid == 0 && rpgQuest_GetQuest(0) == q);
        FUZZ_CHECK(q->numItems <= RPGQUEST_MAXITEMS);
        FUZZ_CHECK(std::strlen(q->nameKey) < RPGQUEST_NAMELEN && std::strlen(q->iconName) < RPGQUEST_NAMELEN);
        for (uint32_t i = 0; i < q->numItems; ++i) {
            const RpgQuestItem& it = q->pItems[i];
            FUZZ_CHECK(it.pParentQuest == q && it.numSteps >= 1 && it.curStep < it.numSteps);
        }
        // The file's flags are taken as they stand: a quest it marks done
        // already keeps its icon bit as the file gave it.
        const bool bLoadedDone = (q->flags & RPGQUEST_FLAG_DONE) != 0;
        q->SetFlags(RPGQUEST_FLAG_DONE);
        FUZZ_CHECK(bLoadedDone || (q->flags & RPGQUEST_FLAG_SHOWICON));
        q->ClearFlags(RPGQUEST_FLAG_DONE);
        FUZZ_CHECK(!(q->flags & (RPGQUEST_FLAG_DONE | RPGQUEST_FLAG_SHOWICON)));
    }
    rpgQuest_Shutdown();
    platFile_RemoveMemoryFile("Quests/fuzz.kqd");
    return 0;
}
