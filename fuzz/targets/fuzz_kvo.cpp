// .kvo voice tables: the table is a memory file in the voices' folder; every
// key its lines start with is looked up and its line's duration estimated.

#include <cstring>
#include <string>

#include "Game/Gamelib/gameVoice.h"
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
    platFile_AddMemoryFile("Strings/fuzz.kvo", data, size);
    gameVoice_Startup();
    gameVoice_LoadFile("fuzz");
    FUZZ_CHECK(gameVoice_GetNumLines() <= MAX_VOICES);
    // The first word of each of the first lines, as a key.
    const char* text = reinterpret_cast<const char*>(data);
    size_t pos = 0;
    for (int n = 0; n < 32 && pos < size; ++n) {
        while (pos < size && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
        size_t end = pos;
        while (end < size && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '\r') ++end;
        std::string key(text + pos, end - pos);
        const GameVoiceLine* line = gameVoice_Find(key.c_str());
        FUZZ_CHECK(line != nullptr && std::strlen(line->sound) < GAMEVOICE_NAMELEN);
        gameVoice_EstimateDuration(line->text.c_str());
        while (end < size && text[end] != '\n') ++end;
        pos = end + 1;
    }
    gameVoice_Shutdown();
    platFile_RemoveMemoryFile("Strings/fuzz.kvo");
    return 0;
}
