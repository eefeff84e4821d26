#pragma once
// Progress bars: the fill bitmap revealed in proportion to a value.

#include "UI/uiElement.h"

class UiProgressBar : public UiElement {
public:
    UiProgressBar();
    ~UiProgressBar() override;

    void DrawContent() override;
    void Refresh() override;
    int ParseKey(const char* pToken, UiMenu* pMenu) override;

    void SetValue(float v);
    void SetRange(float newMin, float newMax);
    // Width of the revealed part, in pixels.
    int32_t FilledWidth() const;

    StdBitmap* pFill = nullptr;
    float value = 0.0f;
    float minimum = 0.0f;
    float maximum = 100.0f;
};
