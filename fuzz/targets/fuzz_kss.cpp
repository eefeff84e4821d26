// The storyteller's list files: the bytes are a memory file of the
// chronicles' folder, read as a scene list and as a short list. The scene
// list keeps at most 64 scenes with terminated names; the short list marks
// only templates of the tree and never adds one.

#include <cstring>

#include "Game/UI/cuiSTObjectPane.h"
#include "Game/UI/cuiSTScenePane.h"
#include "Gameutil/gameutilTemplate.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"
#include "support/kotWriter.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    stdFile_Startup();
    gameutilTemplate_Startup();
    KotWriter w;
    w.Add("sword").modifiers = {kotWriter_Make("editorcategory", "2")};
    w.Add("crate").modifiers = {kotWriter_Make("editorcategory", "11")};
    const std::vector<uint8_t> kot = w.Build();
    gameutilTemplate_LoadBuffer("fuzz.kot", kot.data(), kot.size());
    cuiSTObjectPane_BuildTemplateTree();
    return 0;
}

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    platFile_AddMemoryFile("Chronicles/fuzz.KSS", data, size);
    platFile_AddMemoryFile("Chronicles/fuzz.kst", data, size);
    FUZZ_CHECK(cuiSTScenePane_ReadSceneList("fuzz") == 1);
    FUZZ_CHECK(cuiSTScenePane_numSceneEntries <= CUISTSCENE_MAX_ENTRIES && cuiSTScenePane_curScene == -1);
    for (uint32_t i = 0; i < cuiSTScenePane_numSceneEntries; ++i)
        FUZZ_CHECK(strnlen(cuiSTScenePane_aScenes[i].name, CUISTSCENE_NAMELEN) < CUISTSCENE_NAMELEN);
    FUZZ_CHECK(cuiSTObjectPane_ReadShortList("fuzz.kst") == 1);
    FUZZ_CHECK(cuiSTObjectPane_NumTemplates() == 2);
    platFile_RemoveMemoryFile("Chronicles/fuzz.KSS");
    platFile_RemoveMemoryFile("Chronicles/fuzz.kst");
    return 0;
}
