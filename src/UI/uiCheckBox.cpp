/*
 * Keeps a checked flag and shows one of two bitmaps for it as a borrowed surface. A press goes
 * through SetChecked, which also clears the other boxes of the same radio group in the menu.
 * Refresh turns the element's own surface into the unchecked image and then picks the picture from
 * the flag, so a change made before it still shows.
 */
#include "UI/uiCheckBox.h"

#include <cstring>

#include "UI/uiMenu.h"
#include "UI/uiResource.h"

UiCheckBox::UiCheckBox()
{
    type = UIELEMENTTYPE_CHECKBOX;
}

UiCheckBox::~UiCheckBox()
{
    uiResource_ReleaseBitmap(pUnchecked);
    if (pChecked != pUnchecked) uiResource_ReleaseBitmap(pChecked);
    pUnchecked = pChecked = nullptr;
}

void UiCheckBox::Refresh()
{
    UiElement::Refresh();
    uiResource_ReleaseBitmap(pRestore);
    pRestore = nullptr;
    // A surface of its own becomes the unchecked image.
    if (StdBitmap* pOwn = TakeOwnedSurface()) {
        if (pUnchecked && pUnchecked != pOwn) uiResource_ReleaseBitmap(pUnchecked);
        pUnchecked = pOwn;
    }
    // A checked box without a checked image shows the unchecked one.
    StdBitmap* pWant = checked && pChecked ? pChecked : pUnchecked;
    if (pWant) SetBorrowedSurface(pWant);
}

void UiCheckBox::SetChecked(int bOn)
{
    int32_t on = bOn ? 1 : 0;
    if (on == checked) return;
    // Group 0 means no group. With A checked in group 2, checking B first calls SetChecked(0) on
    // A, then sets B; clearing never enters this loop, so the recursion stops one level down.
    if (on && radioGroup && pMenu) {
        for (UiElement* e = pMenu->NextElement(nullptr); e; e = pMenu->NextElement(e)) {
            if (e == this || e->type != UIELEMENTTYPE_CHECKBOX) continue;
            auto* pOther = static_cast<UiCheckBox*>(e);
            if (pOther->radioGroup == radioGroup) pOther->SetChecked(0);
        }
    }
    checked = on;
    StdBitmap* pWant = on ? pChecked : pUnchecked;
    // A surface the box still owns is not replaced here, since Refresh has yet to take it as the
    // unchecked image.
    if (pWant && (IsSurfaceBorrowed() || !pSurface)) SetBorrowedSurface(pWant);
    Redraw();
}

void UiCheckBox::OnLeftPress()
{
    // A radio box can't be unchecked by pressing it again; only another of its group does that.
    if (radioGroup) SetChecked(1);
    else SetChecked(!checked);
    UiElement::OnLeftPress();
}

int UiCheckBox::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    if (UiElement::ParseKey(pToken, pBuildMenu)) return 1;
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    if (!std::strcmp(key, "checkedbitmap")) {
        StdBitmap* pNew = uiResource_LoadBitmap(value, uiMain_GetCanvasPixelType());
        if (!pNew) return 0;
        bool bShown = pChecked && pChecked == pSurface;
        uiResource_ReleaseBitmap(pChecked);
        pChecked = pNew;
        if (bShown) SetBorrowedSurface(pChecked);
        return 1;
    }
    if (!std::strcmp(key, "radiogroup")) {
        int32_t v;
        if (!uiMenu_ParseInts(value, &v, 1)) return 0;
        radioGroup = v;
        return 1;
    }
    return 0;
}
