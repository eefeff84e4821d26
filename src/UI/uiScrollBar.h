#pragma once
// Scroll bars: a bar with a slider child that turns the slider's place into
// a value, continuous or in steps, and scrolls the text box that owns it.

#include <cstdint>

#include "UI/uiElement.h"

class UiScrollBar;
class UiScrollSlider;

using UiScrollBarCallback = void (*)(UiScrollBar* pBar, int32_t value);

class UiScrollBar : public UiElement {
public:
    UiScrollBar();
    ~UiScrollBar() override;

    void OnLeftPress() override;
    void OnLeftClick() override;
    int ParseKey(const char* pToken, UiMenu* pMenu) override;

    void SetSlider(UiScrollSlider* pNewSlider);
    void SetRange(int32_t newMin, int32_t newMax);
    void SetValue(int32_t v);
    // Travel recomputed from the bar's and the slider's sizes.
    void ComputeTravel();
    // The value from the slider's place, after a drag move.
    void ValueFromSlider();
    // The slider placed from the value.
    void PlaceSlider();
    // Offset of a step along a horizontal bar with quanta.
    int32_t StepOffset(int32_t s) const;

    int32_t orientation = 0;  // 0 horizontal, 1 vertical
    int32_t value = 0;
    int32_t maximum = 100;
    int32_t minimum = 0;
    int32_t quanta = 0;
    int32_t step = 0;
    UiScrollSlider* pSlider = nullptr;
    UiScrollBarCallback pfnChange = nullptr;
    class UiTextBox* pOwnerBox = nullptr;
};

class UiScrollSlider : public UiElement {
public:
    UiScrollSlider();
    ~UiScrollSlider() override;

    void OnLeftPress() override;
    void OnLeftClick() override;
    void OnDrag() override;

    UiScrollBar* pBar = nullptr;
    int32_t travelX = 0;
    int32_t travelY = 0;
};
