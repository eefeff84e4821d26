#include "UI/uiTextListBox.h"

#include <cstring>

#include "UI/uiMenu.h"

UiTextListBox::UiTextListBox()
{
    type = UIELEMENTTYPE_TEXTLISTBOX;
}

UiTextListBox::~UiTextListBox()
{
    pCursorItem = pSelected = nullptr;
}

void UiTextListBox::ForgetItem(const UiTextItem* pItem)
{
    if (pCursorItem == pItem) pCursorItem = nullptr;
    if (pSelected == pItem) pSelected = nullptr;
}

void UiTextListBox::Clear()
{
    pCursorItem = pSelected = nullptr;
    UiTextBox::Clear();
}

uint32_t UiTextListBox::ItemColor(const UiTextItem* pItem) const
{
    auto pack = [](const uint8_t* c) { return 0xFF000000u | (uint32_t(c[0]) << 16) | (uint32_t(c[1]) << 8) | c[2]; };
    if (pItem == pSelected) return pack(selColor);
    if (pItem == pCursorItem) return pack(curColor);
    return pItem->color;
}

UiTextItem* UiTextListBox::ItemUnderMouse() const
{
    if ((textFlags & UITEXTBOX_NO_SELECTION) || !IsHovered()) return nullptr;
    for (UiTextItem* p = pFirstItem; p; p = p->pNext) {
        if (!IsItemVisible(p) || (p->flags & UITEXTITEM_NOT_SELECTABLE)) continue;
        int32_t drawY = scrollY + p->y;
        if (mouseY > drawY && mouseY < drawY + p->height) return p;
    }
    return nullptr;
}

void UiTextListBox::Update()
{
    UiTextBox::Update();
    if (textFlags & UITEXTBOX_NO_SELECTION) return;
    UiTextItem* pOld = pCursorItem;
    pCursorItem = ItemUnderMouse();
    if (IsHovered()) {
        if (pCursorItem != pOld) {
            Redraw();
            if (pfnCursor) {
                if (pCursorItem) pfnCursor(pCursorItem->index, pCursorItem->pText, pCursorItem->data);
                else pfnCursor(0, nullptr, 0);
            }
        }
    } else if (pOld) {
        Redraw();
    }
}

void UiTextListBox::OnLeftPress()
{
    // The line under the mouse as it is now: a press in the same poll as the
    // move that brought the mouse onto a line comes before this frame's update
    // has found that line.
    UiTextItem* pPick = IsHovered() ? ItemUnderMouse() : pCursorItem;
    if (pPick && !(pPick->flags & UITEXTITEM_NOT_SELECTABLE)) {
        pSelected = pPick;
        if (pfnSelect) pfnSelect(pSelected->index, pSelected->pText, pSelected->data);
        Redraw();
    }
    UiElement::OnLeftPress();
}

void UiTextListBox::ScrollIntoView(const UiTextItem* pItem)
{
    // Drawn at scroll + y. An item of the first page (y above 0) comes to
    // the box's top. A later one whose bottom lies below the box scrolls up
    // until its bottom meets the box's, and one above the box comes down to
    // its top (ScrollTo clamps all three).
    int64_t drawY = int64_t(scrollY) + pItem->y;
    if (pItem->y > 0 || drawY + pItem->height > height)
        ScrollTo(uiElement_ClampPos(int64_t(height) - pItem->height - pItem->y));
    else if (drawY < 0) ScrollTo(uiElement_ClampPos(-int64_t(pItem->y)));
}

int UiTextListBox::Select(int32_t index, int argument)
{
    UiTextItem* p = GetItem(index);
    if (p && !(p->flags & UITEXTITEM_NOT_SELECTABLE)) {
        pSelected = p;
        ScrollIntoView(p);
        Redraw();
        // Last: the callback may clear or refill the list, item and all.
        if (pfnSelect) pfnSelect(p->index, p->pText, p->data);
    }
    return argument;
}

void UiTextListBox::SelectItem(UiTextItem* pItem, int bScroll)
{
    if (!pItem || pItem->pBox != this || (pItem->flags & UITEXTITEM_NOT_SELECTABLE)) return;
    pSelected = pItem;
    if (bScroll) ScrollIntoView(pItem);
    Redraw();
    if (pfnSelect) pfnSelect(pItem->index, pItem->pText, pItem->data);
}

void UiTextListBox::DisableItem(int32_t index)
{
    if (UiTextItem* p = GetItem(index)) p->flags |= UITEXTITEM_NOT_SELECTABLE;
}

void UiTextListBox::EnableItem(int32_t index)
{
    if (UiTextItem* p = GetItem(index)) p->flags &= ~UITEXTITEM_NOT_SELECTABLE;
}

void UiTextListBox::DisableSelection()
{
    textFlags |= UITEXTBOX_NO_SELECTION;
    pCursorItem = pSelected = nullptr;
    Redraw();
}

void UiTextListBox::EnableSelection()
{
    textFlags &= ~UITEXTBOX_NO_SELECTION;
    Redraw();
}

void UiTextListBox::SetSelColor(int r, int g, int b)
{
    selColor[0] = uint8_t(r); selColor[1] = uint8_t(g); selColor[2] = uint8_t(b);
}

void UiTextListBox::SetCurColor(int r, int g, int b)
{
    curColor[0] = uint8_t(r); curColor[1] = uint8_t(g); curColor[2] = uint8_t(b);
}

void UiTextListBox::ScrollToSelected()
{
    if (pSelected) ScrollIntoView(pSelected);
}

int UiTextListBox::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    if (UiTextBox::ParseKey(pToken, pBuildMenu)) return 1;
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    int32_t v[3];
    if (!std::strcmp(key, "tlbselcolor")) {
        if (!uiMenu_ParseInts(value, v, 3)) return 0;
        SetSelColor(v[0], v[1], v[2]);
        return 1;
    }
    if (!std::strcmp(key, "tlbcurcolor")) {
        if (!uiMenu_ParseInts(value, v, 3)) return 0;
        SetCurColor(v[0], v[1], v[2]);
        return 1;
    }
    return 0;
}
