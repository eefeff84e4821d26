#pragma once
// The game's mouse cursor: chosen each frame from the thing under the
// mouse, the item in the controlled character's hand while it holds one,
// and a "no" cursor for a quarter of a second when an action is refused.

#include <cstdint>

struct UiCursor;

constexpr int CUICURSOR_NUM_KINDS = 8;
constexpr uint32_t CUICURSOR_NEGATIVE_MS = 250;

enum : int {
    CUICURSOR_DEFAULT = 0,
    CUICURSOR_ATTACK = 1,
    CUICURSOR_PICKUP = 2,
    CUICURSOR_TALK = 3,
    CUICURSOR_NEGATIVE = 4,
    CUICURSOR_SELECT = 5,
    CUICURSOR_SCROLL = 6,
    CUICURSOR_TARGET = 7,
};

struct CuiCursor {
    UiCursor* pCurrent = nullptr;
    int kind = 0;
    int bNegative = 0;
    uint32_t negativeEndTime = 0;
    UiCursor* apCursors[CUICURSOR_NUM_KINDS] = {};

    void SetKind(int newKind);
    void FlashNegative();
    void Reset();
    void Update();
};

extern CuiCursor* pCuiCursor;
// How often the negative cursor has been flashed (its sound hook).
extern uint32_t cuiCursor_nNegativeFlashes;

void cuiCursor_Startup();
void cuiCursor_Shutdown();
