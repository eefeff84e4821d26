/*
 * Plays the credits as a timed queue. Opening the screen reads the file into a fixed table, and a
 * per-frame callback then takes at most one entry from it whenever the interval on the game clock
 * has run out, handing its text to the float-text system. The table index and the time of the last
 * entry are shared state that each opening sets back. Once the index reaches the end, a longer
 * wait passes before the screen closes itself; Escape and the close button take the same closing
 * path earlier.
 */
#include "Game/UI/cuiCredits.h"

#include <cstring>
#include <string>

#include "Game/UI/cui.h"
#include "Gameutil/gameString.h"
#include "UI/uiElement.h"
#include "UI/uiFloatText.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdFont.h"

UiMenu* cuiCredits_pMenu = nullptr;
CuiCreditsEntry cuiCredits_aEntries[CREDITS_MAXENTRIES] = {};
uint32_t cuiCredits_numEntries = 0;
uint32_t cuiCredits_nextEntry = 0;
// May lie ahead of the clock: a spacer sets it to now plus 300 ms.
uint32_t cuiCredits_lastTime = 0;

namespace {

StdFont* cuiCredits_pTitleFont = nullptr;
StdFont* cuiCredits_pTextFont = nullptr;

// The x that centres a text of the font on the 640-unit screen.
uint32_t CentredX(const StdFont* pFont, const char* pText)
{
    // A text 200 wide starts at x 220. One of 640 or more starts at 0, since a negative difference
    // would turn into a huge unsigned number.
    const int w = pFont ? stdFont_GetStringWidth(pFont, pText) : 0;
    return w >= 640 ? 0u : static_cast<uint32_t>((640 - w) / 2);
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// n characters of a text into a field, cut to the field's length.
void CopyField(char* pOut, size_t size, const char* pIn, size_t n)
{
    // Leaves room for the terminator: 200 characters for the 128-byte text field are cut to 127.
    // The size must not be 0.
    if (n >= size) n = size - 1;
    std::memcpy(pOut, pIn, n);
    pOut[n] = 0;
}

void LoadCredits()
{
    cuiCredits_numEntries = 0;
    StdFileHandle h = stdFile_Open("credits.kls", "rt", FILE_CATEGORY_STRINGS);
    if (h) {
        // Bounded as every string table is: a file past it rolls no credits.
        std::string text;
        const int whole = stdFile_ReadText(h, text, GAMESTRING_MAX_FILE_BYTES);
        stdFile_Close(h);
        if (!whole) stdDebug_Printf("credits.kls", 0, "refused: longer than %zu bytes\n", GAMESTRING_MAX_FILE_BYTES);
        cuiCredits_numEntries = cuiCredits_Parse(text.c_str(), cuiCredits_aEntries, CREDITS_MAXENTRIES);
    }
    cuiCredits_nextEntry = 0;
    // The first entry waits a full interval from here; with an empty table the closing wait starts
    // here instead.
    cuiCredits_lastTime = stdClock.gameTime;
}

}  // namespace

uint32_t cuiCredits_Parse(const char* pText, CuiCreditsEntry* pEntries, uint32_t maxEntries)
{
    uint32_t n = 0;
    const char* p = pText ? pText : "";
    while (*p && n < maxEntries) {
        // One line, cut at its reading length.
        const char* pEnd = std::strchr(p, '\n');
        const size_t full = pEnd ? static_cast<size_t>(pEnd - p) : std::strlen(p);
        const size_t len = full > CREDITS_LINELEN ? CREDITS_LINELEN : full;
        std::string line(p, len);
        // Steps by the whole length, not the cut one, or the dropped tail would be read as a line
        // of its own.
        p += full + (pEnd ? 1 : 0);

        size_t i = 0;
        while (i < line.size() && IsBlankOrTab(line[i])) ++i;
        if (i == line.size() || line[i] == '\r' || line[i] == '#' || !line.compare(i, 2, "//")) continue;
        // The label, to the next blank or tab; a longer one is cut to its field.
        size_t start = i;
        while (i < line.size() && !IsBlankOrTab(line[i]) && line[i] != '\r') ++i;
        CuiCreditsEntry& e = pEntries[n];
        std::memset(&e, 0, sizeof e);
        CopyField(e.label, sizeof e.label, line.c_str() + start, i - start);
        while (i < line.size() && IsBlankOrTab(line[i])) ++i;
        start = i;
        while (i < line.size() && line[i] != '\r') ++i;
        // A label without a text ends the file.
        if (i == start) break;
        // "TITLE  The Team" gives the label "TITLE" and the text "The Team"; blanks inside the
        // text stay.
        CopyField(e.text, sizeof e.text, line.c_str() + start, i - start);
        // Counted only here, so the half-filled entry of a label without a text is left out of the
        // result.
        ++n;
    }
    return n;
}

void cuiCredits_Open()
{
    if (!cui_bStartup) return;
    if (!cuiCredits_pMenu) {
        cuiCredits_pMenu = cui_LoadMenu("ui\\Credits.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiCredits_pMenu)) return;
        cuiCredits_pMenu->pfnFrame = cuiCredits_Update;
        cuiCredits_pMenu->pfnKeyHandler = cuiCredits_OnKey;
        cuiCredits_pMenu->SetElementCallback("closeButton", UICALLBACK_LEFTCLICK, cuiCredits_OnClose);
    }
    uiFloatText_ClearAll();
    // Paired with the pop in cuiCredits_Close, which does nothing once the menu is gone, so a
    // second close pops no further layer.
    uiMenu_PushLayer();
    cuiCredits_pMenu->Open();
    cuiCredits_pTitleFont = uiResource_GetFont(5);
    cuiCredits_pTextFont = uiResource_GetFont(4);
    LoadCredits();
}

void cuiCredits_Update(UiMenu*)
{
    if (!cuiCredits_pMenu) return;
    const uint32_t now = stdClock.gameTime;
    // After a spacer the last time lies ahead of now for a while: signed.
    const int32_t since = static_cast<int32_t>(now - cuiCredits_lastTime);
    if (cuiCredits_nextEntry >= cuiCredits_numEntries) {
        // The last text was given less than 18800 ms (20000 minus more than 1200), so its life is
        // over before 21000 have passed.
        if (since > static_cast<int32_t>(CREDITS_END_MS)) cuiCredits_Close();
        return;
    }
    if (since <= static_cast<int32_t>(CREDITS_INTERVAL_MS)) return;
    const CuiCreditsEntry& e = cuiCredits_aEntries[cuiCredits_nextEntry];
    if (!std::strncmp(e.text, "<>", 2)) {
        // A spacer: nothing shows, and the next line waits a little longer.
        cuiCredits_lastTime = now + CREDITS_SPACER_MS;
        ++cuiCredits_nextEntry;
        return;
    }
    // A frame at 1275 ms gives the text 18725 ms to live and a y of 41, allowing for the 75 ms it
    // came late. After a gap of 20000 ms or more the entry is passed over unseen, which keeps the
    // remaining life from wrapping below zero.
    if (since < static_cast<int32_t>(CREDITS_LIFE_MS)) {
        const uint32_t elapsed = static_cast<uint32_t>(since);
        StdFont* pFont = std::strstr(e.label, "TITLE") ? cuiCredits_pTitleFont : cuiCredits_pTextFont;
        const uint32_t y = 40 + static_cast<uint32_t>(0.02f * static_cast<float>(elapsed - CREDITS_INTERVAL_MS));
        uiFloatText_Display(pFont, e.text, CREDITS_LIFE_MS - elapsed, 2000, 2000, 1, CentredX(pFont, e.text), y, 20.0f);
    }
    ++cuiCredits_nextEntry;
    cuiCredits_lastTime = now;
}

void cuiCredits_OnKey(UiMenu*)
{
    if (cui_KeyPressed(CUI_KEY_ESCAPE)) cuiCredits_Close();
}

void cuiCredits_OnClose(UiElement*, int) { cuiCredits_Close(); }

void cuiCredits_Close()
{
    if (!cuiCredits_pMenu) return;
    uiFloatText_ClearAll();
    cuiCredits_pMenu->Destroy();
    cuiCredits_pMenu = nullptr;
    uiMenu_PopLayer();
}
