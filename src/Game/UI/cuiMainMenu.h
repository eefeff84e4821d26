#pragma once
// The front-end screens: the main menu with its version line, the rising
// credits, and the map of the running chronicle with a marker on every
// location the party knows (the single-player menu is cuiSp's).

#include <cstdint>

class UiElement;
class UiMenu;
class UiTextBox;
struct StdFont;

constexpr const char* CUIMAINMENU_VERSION = "1.1";
// Element ids of the main menu's buttons.
constexpr int32_t CUIMAINMENU_SINGLEPLAYER = 1;
constexpr int32_t CUIMAINMENU_MULTIPLAYER = 2;
constexpr int32_t CUIMAINMENU_OPTIONS = 3;
constexpr int32_t CUIMAINMENU_CREDITS = 4;
constexpr int32_t CUIMAINMENU_QUIT = 5;

constexpr uint32_t CREDITS_MAXENTRIES = 512;
constexpr uint32_t CREDITS_LABELLEN = 32;
constexpr uint32_t CREDITS_STRINGLEN = 128;
// A line of the credits file is read up to this length; the rest of a longer one is dropped.
constexpr uint32_t CREDITS_LINELEN = 1023;
constexpr uint32_t CREDITS_INTERVAL_MS = 1200;
constexpr uint32_t CREDITS_SPACER_MS = 300;
constexpr uint32_t CREDITS_LIFE_MS = 20000;
constexpr uint32_t CREDITS_END_MS = 21000;

// Location flags that choose a map marker's images.
constexpr uint32_t CUIMAP_LOCATION_KNOWN = 0x8;
constexpr uint32_t CUIMAP_LOCATION_HAVEN = 0x10;
constexpr uint32_t CUIMAP_LOCATION_ABYSS = 0x400000;

void cuiMainMenu_Open();
void cuiMainMenu_Close();
void cuiMainMenu_Release();
void cuiMainMenu_OnButton(UiElement* pElement, int argument);
// Forgets everything of the screens (the game screens' shutdown).
void cuiMainMenu_Reset();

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

void cuiMap_Open();
void cuiMap_Close();
void cuiMap_OnKey(UiMenu* pMenu);
void cuiMap_Update(UiMenu* pMenu);
void cuiMap_OnClose(UiElement* pElement, int argument);
void cuiMap_OnRollover(UiElement* pElement);

extern UiMenu* cuiMainMenu_pMenu;
extern uint32_t cuiMainMenu_bOpen;
extern UiMenu* cuiCredits_pMenu;
extern CuiCreditsEntry cuiCredits_aEntries[CREDITS_MAXENTRIES];
extern uint32_t cuiCredits_numEntries;
extern uint32_t cuiCredits_nextEntry;
extern uint32_t cuiCredits_lastTime;
extern UiMenu* cuiMap_pMenu;
extern UiTextBox* cuiMap_pLocations;
