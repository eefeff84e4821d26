// .ktx tagged text files: the file is a memory file in the strings' folder
// and every document of it is read; each kept document must have a
// paragraph, and its names, title and paragraphs must stay inside their bounds.

#include <cstring>

#include "Game/RPG/rpgText.h"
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
    platFile_AddMemoryFile("Strings/fuzz.ktx", data, size);
    rpgText_Startup();
    const int count = rpgText_LoadFile("fuzz.ktx");
    FUZZ_CHECK(count >= 0);
    for (const char* name : {"note_crypt", "sign", "long", "many", "a"}) {
        const RpgTextDocument* d = rpgText_Find(name);
        if (!d) continue;
        FUZZ_CHECK(!d->paragraphs.empty() && d->paragraphs.size() <= RPGTEXT_MAXPARAGRAPHS);
        FUZZ_CHECK(std::strlen(d->name) < RPGTEXT_NAMELEN && std::strlen(d->soundName) < RPGTEXT_NAMELEN);
        FUZZ_CHECK(std::strlen(d->title) < RPGTEXT_TITLELEN);
        for (const RpgTextParagraph& p : d->paragraphs) FUZZ_CHECK(p.text.size() < RPGTEXT_PARAGRAPHLEN);
    }
    rpgText_Shutdown();
    platFile_RemoveMemoryFile("Strings/fuzz.ktx");
    return 0;
}
