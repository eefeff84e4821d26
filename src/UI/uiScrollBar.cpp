/*
 * Turns the place of a slider into a number and a number back into a place. A continuous bar
 * (quanta 0) maps the slider's travel onto minimum to maximum and reports drags through pfnChange;
 * a bar with quanta moves its slider between fixed steps and keeps the result in step instead of
 * value. Bar, slider and owning text box point at each other, and the destructors clear those
 * links. Slider positions are in the same coordinates as the bar's own x and y, which grow
 * upwards, and travel must be recomputed when a size changes.
 */
#include "UI/uiScrollBar.h"

#include <cstring>

#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdInput.h"

static int32_t uiScrollBar_Clamp(int32_t v, int32_t lo, int32_t hi)
{
    // An upper bound under the lower one, as when the slider is longer than its bar, collapses to
    // the lower one.
    if (hi < lo) hi = lo;
    return v < lo ? lo : (v > hi ? hi : v);
}

// ---------------------------------------------------------------- bar

UiScrollBar::UiScrollBar()
{
    type = UIELEMENTTYPE_SCROLLBAR;
}

UiScrollBar::~UiScrollBar()
{
    if (pSlider && pSlider->pBar == this) pSlider->pBar = nullptr;
    if (pOwnerBox) {
        if (pOwnerBox->pVScrollBar == this) pOwnerBox->pVScrollBar = nullptr;
        if (pOwnerBox->pHScrollBar == this) pOwnerBox->pHScrollBar = nullptr;
    }
}

void UiScrollBar::ComputeTravel()
{
    if (!pSlider) return;
    // A slider 20 wide in a bar 200 wide can move 180 pixels.
    pSlider->travelX = width - pSlider->width;
    pSlider->travelY = height - pSlider->height;
}

void UiScrollBar::SetSlider(UiScrollSlider* pNewSlider)
{
    if (!pNewSlider || pNewSlider == pSlider) return;
    // An element hangs in one place of the tree only, so it leaves its old parent before AddChild.
    if (pNewSlider->flags & UIELEMENT_IN_TREE) pNewSlider->Detach();
    AddChild(pNewSlider);
    // The parent pointer tells whether AddChild took the slider; if not, the bar's links stay
    // unchanged.
    if (pNewSlider->pParent != this) return;
    // Taken from another bar, that bar keeps no pointer to it.
    if (pNewSlider->pBar && pNewSlider->pBar != this && pNewSlider->pBar->pSlider == pNewSlider)
        pNewSlider->pBar->pSlider = nullptr;
    pNewSlider->pBar = this;
    pSlider = pNewSlider;
    ComputeTravel();
    pSlider->SetPosition(x, y);
}

void UiScrollBar::ValueFromSlider()
{
    if (!pSlider) return;
    // A slider as long as its bar has no travel: it stands at the minimum.
    float t = 0.0f;
    if (orientation == 0) {
        if (pSlider->travelX != 0) t = float(pSlider->x - x) / float(pSlider->travelX);
    } else {
        if (pSlider->travelY != 0) t = float(pSlider->y - y) / float(pSlider->travelY);
    }
    // The difference is taken in 64 bits because the two ends can lie further apart than 32 bits
    // hold. With a range of -300 to 0 and the slider halfway, t is 0.5 and the value is -150.
    int32_t v = int32_t(float(int64_t(maximum) - minimum) * t + float(minimum));
    // The callback runs only on a change, so a drag that stays on the same value does not scroll
    // the box again.
    if (v != value) {
        value = v;
        if (pfnChange) pfnChange(this, v);
    }
}

void UiScrollBar::PlaceSlider()
{
    if (!pSlider) return;
    int32_t nx = pSlider->x, ny = pSlider->y;
    float range = float(int64_t(maximum) - minimum);
    // The inverse of ValueFromSlider: value -150 in -300 to 0 gives t = 0.5, and with travelY 180
    // and y 40 the slider goes to 130. Equal ends would divide by zero and are handled apart.
    float t = maximum == minimum ? 0.0f : float(int64_t(value) - minimum) / range;
    if (orientation == 0) nx = maximum == minimum ? x : int32_t(t * float(pSlider->travelX) + float(x));
    else ny = maximum == minimum ? y : int32_t(t * float(pSlider->travelY) + float(y));
    if (nx == pSlider->x && ny == pSlider->y) return;
    // A slider moved by code is no longer under the mouse, so the drag ends. The return above
    // keeps the drag when nothing moves.
    if (uiMain_pDragElement == pSlider) uiMain_pDragElement = nullptr;
    pSlider->SetPosition(nx, ny);
}

void UiScrollBar::SetRange(int32_t newMin, int32_t newMax)
{
    // Only the ends change; value keeps its number and the slider goes where that number now
    // falls.
    minimum = newMin;
    maximum = newMax;
    PlaceSlider();
}

int32_t UiScrollBar::StepOffset(int32_t s) const
{
    if (quanta <= 0 || !pSlider) return 0;
    s = uiScrollBar_Clamp(s, 0, quanta);
    // With 180 pixels of travel and 10 quanta, step 3 lies at 54. Steps run from 0 to quanta, both
    // included.
    int32_t off = int32_t(float(pSlider->travelX) / float(quanta) * float(s));
    return uiScrollBar_Clamp(off, 0, pSlider->travelX);
}

void UiScrollBar::SetValue(int32_t v)
{
    // With quanta, v is a step number and value is left alone. Neither branch calls pfnChange, so
    // a text box can set its bar without being scrolled in return.
    if (quanta > 0) {
        int32_t s = uiScrollBar_Clamp(v, 0, quanta);
        if (s == step) return;
        step = s;
        if (orientation == 0 && pSlider) {
            int32_t nx = x + StepOffset(step);
            if (uiMain_pDragElement == pSlider && (nx != pSlider->x || y != pSlider->y)) uiMain_pDragElement = nullptr;
            pSlider->SetPosition(nx, y);
        }
        return;
    }
    // The ends may be given in either order, so they are sorted before clamping.
    int32_t lo = minimum < maximum ? minimum : maximum, hi = minimum < maximum ? maximum : minimum;
    value = uiScrollBar_Clamp(v, lo, hi);
    PlaceSlider();
}

void UiScrollBar::OnLeftPress()
{
    if (!pSlider || !pOwnerBox) return;
    // The slider's upper edge, measured from the bar's foot as mouseY is. A press above it passes
    // a negative box height, any other press a positive one.
    int32_t sliderTop = pSlider->y - y + pSlider->height;
    if (mouseY > sliderTop) pOwnerBox->ScrollBy(-pOwnerBox->height);
    else pOwnerBox->ScrollBy(pOwnerBox->height);
}

void UiScrollBar::OnLeftClick()
{
    if (quanta > 0 && orientation == 0 && pSlider) {
        // Compared with the slider's left edge: a click to the right goes one step up, any other
        // one step down. SetValue clamps at both ends.
        if (mouseX > pSlider->x - x) SetValue(step + 1);
        else SetValue(step - 1);
    }
    UiElement::OnLeftClick();
}

int UiScrollBar::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (UiElement::ParseKey(pToken, pBuildMenu)) {
        // The base class has already stored the new size; the travel depends on it.
        if (uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value) && !std::strncmp(key, "size", 4))
            ComputeTravel();
        return 1;
    }
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    int32_t v;
    if (!std::strcmp(key, "vertical")) {
        if (!uiMenu_ParseInts(value, &v, 1)) return 0;
        orientation = v ? 1 : 0;
        return 1;
    }
    if (!std::strcmp(key, "slider")) {
        UiMenu* pTarget = pBuildMenu ? pBuildMenu : pMenu;
        UiElement* p = pTarget ? pTarget->FindElement(value) : nullptr;
        // The flag, not the type, proves the cast below, as bars and sliders carry the same type.
        // The slider must already be in the menu when this key is read.
        if (!p || !p->bScrollSlider) return 0;
        // A slider already moves another bar: a layout cannot take it away.
        auto* pFound = static_cast<UiScrollSlider*>(p);
        if (pFound->pBar && pFound->pBar != this) return 0;
        // A bar that already has a slider accepts the key but keeps the one it has.
        if (!pSlider) SetSlider(pFound);
        return 1;
    }
    if (!std::strcmp(key, "quanta")) {
        if (!uiMenu_ParseInts(value, &v, 1)) return 0;
        // Zero or less makes the bar continuous.
        quanta = v > 0 ? v : 0;
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------- slider

UiScrollSlider::UiScrollSlider()
{
    type = UIELEMENTTYPE_SCROLLBAR;
    bScrollSlider = true;
}

UiScrollSlider::~UiScrollSlider()
{
    if (pBar && pBar->pSlider == this) pBar->pSlider = nullptr;
}

void UiScrollSlider::OnLeftPress()
{
    if (pBar && pBar->pOwnerBox) {
        const UiTextBox* pBox = pBar->pOwnerBox;
        // Items run downwards from the top of the box, so a last item at or above 0 means that
        // none reaches below the foot.
        if (!pBox->pLastItem || pBox->pLastItem->y >= 0) return;  // everything fits: nothing to drag
    }
    uiMain_pDragElement = this;
    UiElement::OnLeftPress();
}

void UiScrollSlider::OnLeftClick()
{
    UiElement::OnLeftClick();
}

void UiScrollSlider::OnDrag()
{
    if (!pBar) return;
    if (pBar->quanta <= 0) {
        if (pBar->orientation == 0) {
            // The slider follows the mouse movement but stays between the bar's start and its full
            // travel. The vertical case subtracts stdInput_mouseDY, so a positive movement lowers
            // the slider.
            SetPosition(uiScrollBar_Clamp(x + stdInput_mouseDX, pBar->x, pBar->x + travelX), y);
        } else {
            SetPosition(x, uiScrollBar_Clamp(y - stdInput_mouseDY, pBar->y, pBar->y + travelY));
        }
        pBar->ValueFromSlider();
        UiElement::OnDrag();
        return;
    }
    if (pBar->orientation != 0) return;
    int32_t mx = pBar->mouseX;
    // The slider jumps once the mouse lies where it would stand one step away. With travel 180,
    // quanta 10, width 20 and step 3, the places are 36 to 56 and 72 to 92; between them nothing
    // happens.
    int32_t offPrev = pBar->StepOffset(pBar->step - 1);
    int32_t offNext = pBar->StepOffset(pBar->step + 1);
    if (mx >= offPrev && mx <= offPrev + width) pBar->SetValue(pBar->step - 1);
    else if (mx >= offNext && mx <= offNext + width) pBar->SetValue(pBar->step + 1);
}
