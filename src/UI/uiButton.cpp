/*
 * Drives a push button through its states: the press, the click, the per-frame Update and Disable
 * or Enable set state, and BitmapOf picks the picture for it. Refresh first moves the element's
 * own surface into pNormal and shows a borrowed one; until then ShowState and Update leave the
 * surface alone. The slots hold the references, so a slot's bitmap may be replaced only if the
 * surface stops showing the old one.
 */
#include "UI/uiButton.h"

#include <cstring>
#include <initializer_list>

#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "base/stdInput.h"

UiButton::UiButton()
{
    type = UIELEMENTTYPE_BUTTON;
}

UiButton::~UiButton()
{
    // Each slot holds a reference of its own, also when two name one bitmap.
    for (StdBitmap* p : {pNormal, pRollover, pDepressed, pGreyed}) uiResource_ReleaseBitmap(p);
    pNormal = pRollover = pDepressed = pGreyed = nullptr;
}

void UiButton::ShowState()
{
    if (IsSurfaceBorrowed() && BitmapOf(state)) SetBorrowedSurface(BitmapOf(state));
}

// A state without a bitmap of its own, or an unknown one, falls back to pNormal, so the result is
// null only when that is missing too.
StdBitmap* UiButton::BitmapOf(int32_t s) const
{
    StdBitmap* p = nullptr;
    switch (s) {
    case UIBUTTON_ROLLOVER: p = pRollover; break;
    case UIBUTTON_DEPRESSED: p = pDepressed; break;
    case UIBUTTON_GREYED: p = pGreyed; break;
    default: break;
    }
    return p ? p : pNormal;
}

void UiButton::Refresh()
{
    UiElement::Refresh();
    // Buttons repaint from their bitmaps.
    uiResource_ReleaseBitmap(pRestore);
    pRestore = nullptr;
    // A surface of its own becomes the normal state's bitmap.
    if (StdBitmap* pOwn = TakeOwnedSurface()) {
        // When the surface taken is already in the slot, releasing it here would drop the bitmap
        // about to be shown.
        if (pNormal && pNormal != pOwn) uiResource_ReleaseBitmap(pNormal);
        pNormal = pOwn;
    }
    if (pNormal) SetBorrowedSurface(BitmapOf(state));
}

void UiButton::Update()
{
    UiElement::Update();
    int32_t old = state;
    if (state != UIBUTTON_GREYED) {
        // Leaving the button cancels a press: coming back with the mouse still held gives
        // rollover, and the release is then no click. A click must arrive before Update sees the
        // mouse up, or the depressed state it needs is gone.
        if (!IsHovered()) state = UIBUTTON_NORMAL;
        else if (!(state == UIBUTTON_DEPRESSED && (stdInput_aKeys[STDINPUT_MOUSE_LEFT].down & 0x80))) state = UIBUTTON_ROLLOVER;
    }
    StdBitmap* pWant = BitmapOf(state);
    if (pWant && pWant != pSurface && IsSurfaceBorrowed()) SetBorrowedSurface(pWant);
    if (state != old) Redraw();
}

void UiButton::OnLeftPress()
{
    if (state != UIBUTTON_GREYED) {
        state = UIBUTTON_DEPRESSED;
        ShowState();
        Redraw();
    }
    UiElement::OnLeftPress();
}

void UiButton::OnLeftClick()
{
    // Drops a release whose press began elsewhere or was cancelled, and any on a greyed button.
    // The picture is left to the next Update.
    if (state != UIBUTTON_DEPRESSED) return;
    state = UIBUTTON_NORMAL;
    Redraw();
    UiElement::OnLeftClick();
}

void UiButton::Disable()
{
    state = UIBUTTON_GREYED;
    flags |= UIELEMENT_DISABLED;
    ShowState();
    Redraw();
}

void UiButton::Enable()
{
    // Without this test, enabling a live button would cancel a press in progress.
    if (state != UIBUTTON_GREYED) return;
    state = UIBUTTON_NORMAL;
    flags &= ~UIELEMENT_DISABLED;
    ShowState();
    Redraw();
}

int UiButton::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    if (UiElement::ParseKey(pToken, pBuildMenu)) return 1;
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    StdBitmap** ppSlot = nullptr;
    if (!std::strcmp(key, "rollover")) ppSlot = &pRollover;
    else if (!std::strcmp(key, "greyed")) ppSlot = &pGreyed;
    else if (!std::strcmp(key, "depressed")) ppSlot = &pDepressed;
    if (ppSlot) {
        StdBitmap* pNew = uiResource_LoadBitmap(value, MenuPixelType());
        if (!pNew) return 0;
        // Compared before the release, while the old pointer still means something; a failed load
        // has already returned with the old bitmap in place.
        bool bShown = *ppSlot && *ppSlot == pSurface;
        uiResource_ReleaseBitmap(*ppSlot);
        *ppSlot = pNew;
        if (bShown) ShowState();
        return 1;
    }
    if (!std::strcmp(key, "buttonvalue")) {
        int32_t v;
        if (!uiMenu_ParseInts(value, &v, 1)) return 0;
        buttonValue = v;
        return 1;
    }
    return 0;
}
