#pragma once
// Check boxes: two bitmaps, toggled by a press, or one box of a radio group
// of which exactly the last pressed stays checked.

#include <cstdint>

#include "UI/uiElement.h"

class UiCheckBox : public UiElement {
public:
    UiCheckBox();
    ~UiCheckBox() override;

    void Refresh() override;
    int ParseKey(const char* pToken, UiMenu* pMenu) override;
    void OnLeftPress() override;

    void SetChecked(int bOn);

    int32_t checked = 0;
    StdBitmap* pUnchecked = nullptr;
    StdBitmap* pChecked = nullptr;
    int32_t radioGroup = 0;
};
