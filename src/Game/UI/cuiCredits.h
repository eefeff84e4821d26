#pragma once
// The credits: the lines of "credits.kls" rise one after another over the
// credits screen, a title line in the larger font, until the last has gone.

#include <cstdint>

class UiElement;
class UiMenu;

constexpr uint32_t CREDITS_MAXENTRIES = 512;
constexpr uint32_t CREDITS_LABELLEN = 32;
constexpr uint32_t CREDITS_STRINGLEN = 128;
// A line of the credits file is read up to this length; the rest of a longer one is dropped.
constexpr uint32_t CREDITS_LINELEN = 1023;
constexpr uint32_t CREDITS_INTERVAL_MS = 1200;
constexpr uint32_t CREDITS_SPACER_MS = 300;
constexpr uint32_t CREDITS_LIFE_MS = 20000;
constexpr uint32_t CREDITS_END_MS = 21000;

struct CuiCreditsEntry {
    char label[CREDITS_LABELLEN];
    char text[CREDITS_STRINGLEN];
};

void cuiCredits_Open();
void cuiCredits_Close();
void cuiCredits_Update(UiMenu* pMenu);
void cuiCredits_OnKey(UiMenu* pMenu);
void cuiCredits_OnClose(UiElement* pElement, int argument);
// Reads a credits file's text into the table; the number of entries.
uint32_t cuiCredits_Parse(const char* pText, CuiCreditsEntry* pEntries, uint32_t maxEntries);

extern UiMenu* cuiCredits_pMenu;
extern CuiCreditsEntry cuiCredits_aEntries[CREDITS_MAXENTRIES];
extern uint32_t cuiCredits_numEntries;
extern uint32_t cuiCredits_nextEntry;
extern uint32_t cuiCredits_lastTime;
