#pragma once
// Floating texts: timed texts over the screen, each a small menu of its own
// with one text box, that fade in, may rise, fade out and remove themselves
// when their life ends. Their menus are never opened; they are drawn after
// every other menu.

#include <cstdint>

struct StdFont;
class UiMenu;
class UiTextBox;

// Bitmap pieces are powers of two of at most this size, and a floating text
// is never taller than one piece.
constexpr uint32_t UIFLOATTEXT_MAX_PIECE = 256;
constexpr uint32_t UIFLOATTEXT_MAX_WIDTH = 640;

struct UiFloatText {
    UiMenu* pMenu = nullptr;
    uint32_t fadeIn = 0, fadeOut = 0;
    uint32_t startTime = 0, endTime = 0, lastUpdate = 0;
    float speed = 0.0f;
    float y = 0.0f;
    float x = 0.0f;
    float drawY = 0.0f;
    UiFloatText* pNext = nullptr;
    UiFloatText* pPrev = nullptr;
    UiTextBox* pTextBox = nullptr;
    // A pointer a caller keeps to this text: set to null when the text goes,
    // however it goes (its life ends, or every text is cleared), so that the
    // caller never frees it a second time.
    UiFloatText** ppHandle = nullptr;
    // Not drawn while set (its life runs on): a caller's text that belongs
    // to one screen stays off the screens opened over it.
    uint32_t bHidden = 0;

    ~UiFloatText();
};

extern UiFloatText* uiFloatText_pList;
extern StdFont* uiFloatText_pDefaultFont;

void uiFloatText_Startup();
void uiFloatText_Shutdown();
UiFloatText* uiFloatText_Display(StdFont* pFont, const char* pText, uint32_t life, uint32_t fadeIn, uint32_t fadeOut,
                                 uint32_t lines, uint32_t x, uint32_t y, float speed);
void uiFloatText_DrawAll();
// One frame step; 0 when the text was removed (and freed).
int uiFloatText_Update(UiFloatText* pText);
void uiFloatText_ClearAll();
