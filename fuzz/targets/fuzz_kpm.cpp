// The multiplayer model lists ("mpcharacters.txt" and the .kpm files): the
// file is a memory file in the misc folder, read through the file layer a
// line at a time into a list box as the character creation screen reads it,
// with a few templates loaded for its lines to name. Every row added names a
// loaded template, and the screen's rows are forgotten after each input.

#include <string>
#include <vector>

#include "Game/UI/cuiMpPlayerSelect.h"
#include "Gameutil/gameutilTemplate.h"
#include "UI/uiTextListBox.h"
#include "base/stdFile.h"
#include "fuzzTarget.h"
#include "platform/platFile.h"
#include "support/kotWriter.h"

namespace {
std::vector<uint8_t> g_templates;
}  // namespace

int fuzz_TestOneInput(const uint8_t* data, size_t size)
{
    if (g_templates.empty()) {
        KotWriter kot;
        for (const char* name : {"mp_scholar", "mp_brawler", "mp_ghoul"}) kot.Add(name);
        g_templates = kot.Build();
    }
    stdFile_Startup();
    gameutilTemplate_Startup();
    FUZZ_CHECK(gameutilTemplate_LoadBuffer("models", g_templates.data(), g_templates.size()) != nullptr);
    platFile_AddMemoryFile("Misc/mpcharacters.txt", data, size);
    {
        UiTextListBox list;
        const int n = cuiMpPlayerCreate_ReadModelFile("mpcharacters.txt", &list);
        FUZZ_CHECK(n >= 0 && list.numItems <= n);
        // Every usable line is one row: no more rows than lines.
        size_t lines = size ? 1 : 0;
        for (size_t i = 0; i < size; ++i) lines += data[i] == '\n';
        FUZZ_CHECK(static_cast<size_t>(n) <= lines);
        // A list read with no box to fill adds nothing.
        FUZZ_CHECK(cuiMpPlayerCreate_ReadModelFile("mpcharacters.txt", nullptr) == 0);
        cuiMpPlayerCreate_Shutdown();
    }
    platFile_RemoveMemoryFile("Misc/mpcharacters.txt");
    gameutilTemplate_Shutdown();
    stdFile_Shutdown();
    return 0;
}
