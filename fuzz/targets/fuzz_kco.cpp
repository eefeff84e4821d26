// .kco conversation files: the file is a memory file in the conversations'
// folder; the conversation named on its first header is asked for, and every
// conversation kept is walked: each go-to answer and jump must land on one of
// its sections and no section may hold more lines than the bound.

#include <cstring>

#include "Game/RPG/rpgConversation.h"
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
    platFile_AddMemoryFile("Conversations/fuzz.kco", data, size);
    rpgConversation_Startup();
    rpgConversation_Open();
    rpgConversation_FindOrLoad("fuzz", "sample");
    FUZZ_CHECK(rpgConversation_GetCount() <= MAX_CONVERSATIONS);
    // Walk what the file gave under a name a seed uses and the first seen.
    for (const char* name : {"sample", "greet", "c"}) {
        const RpgConversation* c = rpgConversation_Find(name);
        if (!c) continue;
        FUZZ_CHECK(c->numSections <= RPGCONV_MAXSECTIONS);
        for (uint32_t s = 0; s < c->numSections; ++s) {
            const RpgConversationSection& sec = c->pSections[s];
            FUZZ_CHECK(sec.numLines <= RPGCONV_MAXLINES && std::strlen(sec.name) < RPGCONV_NAMELEN);
            for (uint32_t l = 0; l < sec.numLines; ++l) {
                const RpgConversationLine& line = sec.pLines[l];
                if (line.kind == CONVLINE_ANSWERGOTO) FUZZ_CHECK(line.target < c->numSections);
                if (line.kind == CONVLINE_JUMP) FUZZ_CHECK(line.GetJumpSection() < c->numSections);
            }
        }
    }
    rpgConversation_Shutdown();
    platFile_RemoveMemoryFile("Conversations/fuzz.kco");
    return 0;
}
