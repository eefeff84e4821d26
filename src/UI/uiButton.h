#pragma once
// Push buttons: one of four state bitmaps (normal, rollover, depressed,
// greyed), following the mouse each frame, reporting a click when the press
// and the release both land on the button.

#include <cstdint>

#include "UI/uiElement.h"

enum UiButtonState : int32_t {
    UIBUTTON_NORMAL = 0,
    UIBUTTON_ROLLOVER = 1,
    UIBUTTON_DEPRESSED = 2,
    UIBUTTON_GREYED = 3,
};

class UiButton : public UiElement {
public:
    UiButton();
    ~UiButton() override;

    void Update() override;
    void Refresh() override;
    int ParseKey(const char* pToken, UiMenu* pMenu) override;
    void OnLeftPress() override;
    void OnLeftClick() override;

    void Disable();
    void Enable();
    StdBitmap* BitmapOf(int32_t s) const;
    // Shows the state's bitmap (once the bitmaps are the button's own).
    void ShowState();

    int32_t state = UIBUTTON_NORMAL;
    int32_t buttonValue = -1;
    StdBitmap* pNormal = nullptr;
    StdBitmap* pRollover = nullptr;
    StdBitmap* pDepressed = nullptr;
    StdBitmap* pGreyed = nullptr;
};
