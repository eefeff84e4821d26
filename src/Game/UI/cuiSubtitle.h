#pragma once
// The subtitle box: spoken lines, white and grey in turn. A conversation's
// lines stand low on the screen until the conversation closes the box; lines
// timed by their length stand high and the box closes itself once the time
// of its lines has run out.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class UiMenu;
class UiTextBox;

constexpr int32_t CUISUBTITLE_Y_HIGH = 340;
constexpr int32_t CUISUBTITLE_Y_LOW = 32;
// A timed line stays its estimated speaking time and this long again.
constexpr int32_t CUISUBTITLE_LINGER_MS = 1500;
// The most time the lines waiting in the box may add up to.
constexpr int32_t CUISUBTITLE_MAX_MS = 25000;
constexpr uint32_t CUISUBTITLE_WHITE = 0xFFFFFFFF;
constexpr uint32_t CUISUBTITLE_GREY = 0xFFAFAFAF;

extern UiMenu* cuiSubtitle_pMenu;
extern UiTextBox* cuiSubtitle_pTextBox;
extern int cuiSubtitle_bTimed;
extern int32_t cuiSubtitle_timeLeft;
extern int cuiSubtitle_bAltColour;

// Loads "ui\subtitle.kui" once; 0 when it or its text box is missing.
int cuiSubtitle_Startup();
void cuiSubtitle_Shutdown();
void cuiSubtitle_AddLine(const char* pText);
// Opens the box high and adds the line with its speaking time.
void cuiSubtitle_AddTimedLine(const char* pText);
