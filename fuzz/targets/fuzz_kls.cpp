// .kls string tables: the table is loaded from memory, then every text it
// stored is filled with arguments, among them arguments made of the table's
// own texts and of the input itself.

#include <cstring>
#include <string>

#include "Gameutil/gameString.h"
#include "fuzzTarget.h"

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    gameString_Shutdown();
    if (!gameString_Startup()) return 0;
    gameString_LoadText("fuzz", reinterpret_cast<const char*>(data), size);

    std::string raw(reinterpret_cast<const char*>(data), size < 256 ? size : 256);
    int n = gameString_numStrings < 16 ? gameString_numStrings : 16;
    for (int i = 0; i < n; ++i) {
        char key[GAMESTRING_KEY_SIZE];
        std::memcpy(key, gameString_aStrings[i].key, sizeof key);
        const char* text = gameString_Get(key);
        FUZZ_CHECK(text != nullptr);

        char args[GAMESTRING_RESULT_SIZE] = "";
        gameString_AppendArgument(args, sizeof args, 'S', "100% sure");
        gameString_AppendArgument(args, sizeof args, 's', key);
        gameString_AppendArgument(args, sizeof args, 'd', text);
        gameString_AppendArgument(args, sizeof args, 'D', text);
        FUZZ_CHECK(gameString_Format(key, args) != nullptr);
        FUZZ_CHECK(std::strlen(gameString_Format(key, raw.c_str())) < GAMESTRING_RESULT_SIZE);
        FUZZ_CHECK(gameString_Format(key, text) != nullptr);
    }
    // The input as a key that is most likely missing: it is echoed.
    FUZZ_CHECK(gameString_Format(raw.c_str(), "%Sx") != nullptr);
    gameString_Shutdown();
    return 0;
}
