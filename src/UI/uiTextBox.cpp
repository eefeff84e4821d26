/*
 * Holds a list of text items, breaks each into lines, stacks them vertically and draws those in
 * view. AddItem wraps the text once, links the item at the end, places it and scrolls to it;
 * LayoutAll places every item again after a removal or a change of spacing. Coordinates grow
 * upwards from the foot of the box, so later items have a smaller y, and scrollY is added to all
 * of them when drawing. A vertical scroll bar holds the negative of scrollY: ScrollTo sets the
 * bar, and dragging the bar calls ScrollTo.
 */
#include "UI/uiTextBox.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiScrollBar.h"
#include "base/stdBitmap.h"
#include "base/stdFont.h"
#include "base/stdInput.h"
#include "base/stdString.h"

static const char UITEXTBOX_SEPARATORS[] = " \r\t\n";

static bool uiTextBox_IsSeparator(char c)
{
    // strchr also finds the closing zero of the separator string, so a zero character is ruled out
    // first.
    return c != 0 && std::strchr(UITEXTBOX_SEPARATORS, c) != nullptr;
}

// Frees the item and its lines but does not unlink it: the caller mends or drops the list. Texts
// come from C allocation and go through free, the records through delete.
void uiTextBox_FreeItem(UiTextItem* pItem)
{
    if (!pItem) return;
    for (UiTextLine* p = pItem->pLines; p;) {
        UiTextLine* pNextLine = p->pNext;
        std::free(p->pText);
        delete p;
        p = pNextLine;
    }
    std::free(pItem->pText);
    delete pItem;
}

UiTextBox::UiTextBox()
{
    type = UIELEMENTTYPE_TEXTBOX;
}

UiTextBox::~UiTextBox()
{
    ClearItems();
    if (pFont) uiResource_ReleaseFont(pFont);
    pFont = nullptr;
    // The bars may outlive the box, so they must not keep a pointer to it.
    if (pVScrollBar && pVScrollBar->pOwnerBox == this) pVScrollBar->pOwnerBox = nullptr;
    if (pHScrollBar && pHScrollBar->pOwnerBox == this) pHScrollBar->pOwnerBox = nullptr;
}

int32_t UiTextBox::LineHeight() const
{
    // Without a font, lines have no height and items laid out then are 0 high.
    return pFont ? static_cast<int32_t>(pFont->lineHeight) : 0;
}

// ---------------------------------------------------------------- items

void UiTextBox::LayoutLines(UiTextItem* pItem)
{
    // Splits the text at newlines and, with wrapping on, each piece at the item's width. It adds
    // to pLines and numLines, so it expects a fresh item with its width set. It uses the font and
    // flags of this moment; items already laid out are not wrapped again when those change.
    int32_t lh = LineHeight();
    std::vector<std::string> lines;
    if (!pItem->pText || !pItem->pText[0]) {
        // An item without text still gets one empty line and so takes up a line's height.
        lines.emplace_back();
    } else {
        const char* p = pItem->pText;
        // Bounds the newline-separated pieces of one item. A newline at the very end gives one
        // more, empty piece.
        for (uint32_t piece = 0; piece < UITEXTBOX_MAX_PIECES; ++piece) {
            const char* pEnd = std::strchr(p, '\n');
            size_t n = pEnd ? size_t(pEnd - p) : std::strlen(p);
            std::string s(p, n);
            if (!(textFlags & UITEXTBOX_WRAP) || !pFont) {
                if (s.size() > UITEXTBOX_MAX_LINE) s.resize(UITEXTBOX_MAX_LINE);
                lines.push_back(std::move(s));
            } else {
                size_t start = 0;
                // Runs at least once, so an empty piece between two newlines still gives an empty
                // line.
                do {
                    int32_t sum = 0;
                    long breakPt = -1;
                    size_t end = s.size();
                    for (size_t i = start; i < s.size(); ++i) {
                        sum += stdFont_GetCharAdvance(pFont, s[i]);
                        if (sum > pItem->width && i > start) {
                            // Breaks after the last word that fits, or in the middle of a word
                            // when no word end was seen since start. With characters 10 wide and a
                            // width of 80, "one two three" passes the limit at the "t" of "three";
                            // breakPt is 6, so the line is "one two".
                            end = breakPt >= long(start) ? size_t(breakPt) + 1 : i;
                            break;
                        }
                        if (sum > pItem->width) {
                            // Not even one character fits: it gets a line of its own.
                            end = i + 1;
                            break;
                        }
                        // breakPt is the last character of a word, the one just before a
                        // separator.
                        if (!uiTextBox_IsSeparator(s[i]) && i + 1 < s.size() && uiTextBox_IsSeparator(s[i + 1]))
                            breakPt = long(i);
                    }
                    std::string line = s.substr(start, end - start);
                    if (line.size() > UITEXTBOX_MAX_LINE) line.resize(UITEXTBOX_MAX_LINE);
                    lines.push_back(std::move(line));
                    // end is past the old start in every case, so the loop moves on. The
                    // separators at the break are then skipped, and the next line begins with a
                    // word.
                    start = end;
                    while (start < s.size() && uiTextBox_IsSeparator(s[start])) ++start;
                } while (start < s.size());
            }
            if (!pEnd) break;
            p = pEnd + 1;
        }
    }
    // Stored last line first.
    for (const std::string& s : lines) {
        // Pushed at the head, which turns the order round: DrawContent can then count lines
        // upwards from the item's foot.
        auto* pLine = new UiTextLine{stdString_Dup(s.c_str()), pItem->pLines, 0};
        pLine->width = pFont && pLine->pText ? stdFont_GetStringWidth(pFont, pLine->pText) : 0;
        pItem->pLines = pLine;
        ++pItem->numLines;
    }
    pItem->height = pItem->numLines * lh;
}

void UiTextBox::ApplyCentering()
{
    if (!pFirstItem || !pLastItem) return;
    // The inner sum is the box height less the height of all items. One item 20 high in a box of
    // 200 has y 180, which gives scrollY -90 and draws it at 90, with 90 free on either side.
    scrollY = -(pLastItem->y - pFirstItem->y - pFirstItem->height + height) / 2;
}

void UiTextBox::SetBarValue()
{
    if (!pVScrollBar) return;
    // While the user drags the slider, the bar leads. Setting it from here could move the slider
    // by a rounding error, and PlaceSlider would then end the drag.
    if (pVScrollBar->pSlider && uiMain_pDragElement == pVScrollBar->pSlider) return;
    pVScrollBar->SetValue(-scrollY);
}

void UiTextBox::LayoutAll()
{
    int32_t i = 0;
    // GetItem finds items by this number, so it has to follow the list order after a removal.
    for (UiTextItem* p = pFirstItem; p; p = p->pNext) p->index = i++;
    int32_t lh = LineHeight();
    // Bottom-up boxes stand the last item a quarter line above the foot and stack the earlier ones
    // on it. Otherwise the first item hangs from the top: in a box 100 high, items of 20 with
    // spacing 2 get y 80, 58 and 36.
    if (textFlags & UITEXTBOX_BOTTOM_UP) {
        int32_t yy = lh / 4;
        for (UiTextItem* p = pLastItem; p; p = p->pPrev) {
            p->y = yy;
            yy += p->height + itemSpacing;
        }
    } else {
        for (UiTextItem* p = pFirstItem; p; p = p->pNext) {
            p->y = p->pPrev ? p->pPrev->y - itemSpacing - p->height : height - p->height;
        }
    }
    if ((textFlags & UITEXTBOX_CENTER_Y) && pFirstItem) ApplyCentering();
}

int UiTextBox::AddItem(const char* pText, uint32_t data, uint32_t itemColor)
{
    auto* pItem = new UiTextItem();
    if (!pText || !pText[0]) pItem->flags |= UITEXTITEM_NO_TEXT;
    else pItem->pText = stdString_Dup(pText);
    pItem->data = data;
    pItem->color = itemColor;
    pItem->pBox = this;
    pItem->x = leftMargin;
    // The width has to be set before LayoutLines, which wraps to it.
    pItem->width = width - leftMargin;
    LayoutLines(pItem);

    // A full box drops its oldest item. This comes before the new item is numbered, because
    // RemoveItem renumbers the rest: with maxItems 3 the items left are 0 and 1, and the new one
    // becomes 2.
    if (maxItems > 0 && numItems >= maxItems && pFirstItem) RemoveItem(pFirstItem);

    pItem->index = numItems;
    pItem->pPrev = pLastItem;
    if (pLastItem) pLastItem->pNext = pItem;
    else pFirstItem = pItem;
    pLastItem = pItem;
    ++numItems;

    // In a bottom-up box a new item pushes all others up. In a top-down box the others stay, so
    // only the new one is placed.
    if (textFlags & UITEXTBOX_BOTTOM_UP) {
        LayoutAll();
    } else {
        pItem->y = pItem->pPrev ? pItem->pPrev->y - itemSpacing - pItem->height : height - pItem->height;
    }
    Redraw();
    int32_t lh = LineHeight();
    // The range is set before the value, since SetValue clamps to it. With a line height of 16 and
    // the last item at -60, the range is -64 to 0.
    if (pVScrollBar) pVScrollBar->SetRange(pLastItem->y - lh / 4, 0);
    if (!(textFlags & UITEXTBOX_CENTER_Y)) {
        // Scrolls so that the new item stands a quarter line above the foot: for the same item, 4
        // + 60 = 64. When the items fit, the offset is 0.
        scrollY = pLastItem->y < lh / 4 ? lh / 4 - pLastItem->y : 0;
        SetBarValue();
    } else {
        ApplyCentering();
    }
    return pItem->index;
}

int UiTextBox::AddText(const char* pText, uint32_t data)
{
    return AddItem(pText, data, defaultColor);
}

int UiTextBox::Printf(UiTextBox* pBox, const char* pFormat, ...)
{
    if (!pBox || !pFormat) return -1;
    char buffer[UITEXTBOX_PRINTF_LEN];
    va_list args;
    va_start(args, pFormat);
    // vsnprintf cuts a longer text to the buffer and still ends it with a zero.
    std::vsnprintf(buffer, sizeof buffer, pFormat, args);
    va_end(args);
    return pBox->AddItem(buffer, 0, pBox->defaultColor);
}

int UiTextBox::PrintfColor(UiTextBox* pBox, uint32_t itemColor, const char* pFormat, ...)
{
    if (!pBox || !pFormat) return -1;
    char buffer[UITEXTBOX_PRINTF_LEN];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(buffer, sizeof buffer, pFormat, args);
    va_end(args);
    // As Printf, but with a colour for this one item; both return the item's index, or -1 for a
    // null box or format.
    return pBox->AddItem(buffer, 0, itemColor);
}

void UiTextBox::RemoveItem(UiTextItem* pItem)
{
    // An item of another box is ignored, as unlinking it here would spoil both lists.
    if (!pItem || pItem->pBox != this) return;
    // Called while the item is still linked and alive.
    ForgetItem(pItem);
    if (pItem->pPrev) pItem->pPrev->pNext = pItem->pNext;
    else pFirstItem = pItem->pNext;
    if (pItem->pNext) pItem->pNext->pPrev = pItem->pPrev;
    else pLastItem = pItem->pPrev;
    --numItems;
    uiTextBox_FreeItem(pItem);
    // Closes the gap and renumbers, so indexes held by callers shift down for the items after it.
    LayoutAll();
    Redraw();
    if (pVScrollBar && pLastItem) pVScrollBar->SetRange(pLastItem->y - LineHeight() / 4, 0);
}

int UiTextBox::RemoveItemAt(int32_t index)
{
    if (UiTextItem* p = GetItem(index)) RemoveItem(p);
    // Returns the items left; an index that does not exist changes nothing.
    return numItems;
}

void UiTextBox::ClearItems()
{
    for (UiTextItem* p = pFirstItem; p;) {
        // Read before the item is freed.
        UiTextItem* pNextItem = p->pNext;
        ForgetItem(p);
        uiTextBox_FreeItem(p);
        p = pNextItem;
    }
    pFirstItem = pLastItem = nullptr;
    numItems = 0;
    scrollY = 0;
    Redraw();
}

void UiTextBox::Clear()
{
    ClearItems();
}

void UiTextBox::SetMaxItems(int32_t count)
{
    Clear();
    // Zero or a negative count means no limit, as AddItem tests for more than zero. The box was
    // emptied first, so it never starts above the new limit.
    maxItems = count > 0 ? count : 0;
}

UiTextItem* UiTextBox::GetItem(int32_t index) const
{
    if (index < 0) return nullptr;
    // Walks the list, so the cost grows with the index.
    for (UiTextItem* p = pFirstItem; p; p = p->pNext) {
        if (p->index == index) return p;
    }
    return nullptr;
}

uint32_t UiTextBox::GetItemData(int32_t index) const
{
    const UiTextItem* p = GetItem(index);
    // A missing item and an item whose data is 0 give the same result.
    return p ? p->data : 0;
}

int UiTextBox::AssignItemData(int32_t index, uint32_t data)
{
    UiTextItem* p = GetItem(index);
    if (!p) return 0;
    p->data = data;
    return 1;
}

void UiTextBox::ScrollTo(int32_t offset)
{
    if (!pLastItem || (textFlags & UITEXTBOX_CENTER_Y)) return;
    // The largest offset puts the last item a quarter line above the foot: line height 16 and y
    // -60 give 64. If everything fits this is zero or less, and the box stays at 0. A centred box
    // does not scroll, as its offset comes from ApplyCentering.
    int32_t largest = LineHeight() / 4 - pLastItem->y;
    if (largest < 0) largest = 0;
    if (offset < 0) offset = 0;
    if (offset > largest) offset = largest;
    scrollY = offset;
    Redraw();
    SetBarValue();
}

void UiTextBox::SetColor(int alpha, int red, int green, int blue)
{
    // Packs alpha, red, green and blue from the top byte down; only the low eight bits of each are
    // used.
    defaultColor = (uint32_t(alpha & 0xFF) << 24) | (uint32_t(red & 0xFF) << 16) | (uint32_t(green & 0xFF) << 8) |
                   uint32_t(blue & 0xFF);
}

void UiTextBox::ChangeItemSpacing(int32_t pixels)
{
    itemSpacing = pixels;
    // Spacing does not affect wrapping, so the items only need new positions, not new lines.
    LayoutAll();
    Redraw();
}

// ---------------------------------------------------------------- drawing

bool UiTextBox::IsItemVisible(const UiTextItem* p) const
{
    int32_t drawY = scrollY + p->y;
    if (textFlags & UITEXTBOX_BOTTOM_UP) {
        // Bottom-up, the item's top edge decides: an item that reaches or passes the top of the
        // box is left out whole. In the other case any overlap with the box is enough.
        int32_t top = drawY + p->height;
        return top >= 0 && top < height;
    }
    return !(drawY >= height || drawY + p->height < 0);
}

void UiTextBox::DrawLine(const char* pText, int32_t lineX, int32_t lineY, uint32_t lineColor)
{
    if (!pSurface || !pFont || !pText || !pText[0]) return;
    stdFont_Select(pFont);
    // The top byte, alpha, is not used for drawing.
    int r = (lineColor >> 16) & 0xFF, g = (lineColor >> 8) & 0xFF, b = lineColor & 0xFF;
    if (stdBitmap_BytesPerPixel(pSurface->pixelType) == 4) stdFont_DrawString32(pSurface, lineX, lineY, pText, 0, r, g, b);
    else stdFont_DrawString16(pSurface, lineX, lineY, pText, 0, r, g, b);
}

void UiTextBox::DrawContent()
{
    int32_t lh = LineHeight();
    // A box turned back leaves the top of the line under its last one in its
    // foot, and a page (or a dragged bar) that is no whole number of lines
    // leaves the foot of a line at its top: a line either edge would cut by
    // more than a quarter (more than its descenders or its accents) is left
    // out, as the next page or the one before shows it. A centred box, or one
    // lower than a line, keeps every line.
    const bool bWholeLines = !(textFlags & UITEXTBOX_CENTER_Y) && height >= lh;
    for (UiTextItem* p = pFirstItem; p; p = p->pNext) {
        if (!IsItemVisible(p)) continue;
        int32_t drawY = scrollY + p->y;
        uint32_t c = ItemColor(p);
        int32_t k = 0;
        // The lines are stored last first, so k = 0 is the item's lowest line and each further one
        // stands a line higher.
        for (UiTextLine* pLine = p->pLines; pLine; pLine = pLine->pNext, ++k) {
            const int32_t lineY = drawY + k * lh;
            // In a box 100 high with lines of 16, a quarter is 4: a line at -4 is drawn and one at
            // -5 is not; at the top, 88 is drawn and 89 is not.
            if (bWholeLines && (lineY + lh / 4 < 0 || lineY + lh - height > lh / 4)) continue;
            int32_t lx = (textFlags & UITEXTBOX_CENTER_X)
                             ? (width - leftMargin - pLine->width + centerExtra) / 2 + scrollX
                             : leftMargin + scrollX;
            DrawLine(pLine->pText, lx, lineY, c);
        }
    }
}

// ---------------------------------------------------------------- frame

void UiTextBox::Update()
{
    UiElement::Update();
    if (!IsHovered()) return;
    // One notch moves by a whole box height; ScrollTo limits the result.
    if (stdInput_mouseDZ > 0) ScrollTo(scrollY - height);
    else if (stdInput_mouseDZ < 0) ScrollTo(scrollY + height);
}

static void uiTextBox_ScrollHandler(UiScrollBar* pBar, int32_t value)
{
    // The bar's value is the negative scroll offset, so the sign is turned back. ScrollTo then
    // calls SetBarValue, which leaves a slider under drag alone.
    if (pBar && pBar->pOwnerBox) pBar->pOwnerBox->ScrollTo(-value);
}

void UiTextBox::Refresh()
{
    UiElement::Refresh();
    // Only a box that got no font from its layout takes the default one.
    if (!pFont) pFont = uiResource_LoadFont("defaultFont");
    // Drawing needs a surface, so a box without a picture gets an empty one; a picture is copied
    // once as the background to restore.
    if (!pSurface) CreateEmptySurface();
    else if (!pRestore) pRestore = uiResource_CopyBitmap(pSurface);
    if (pVScrollBar) {
        // ParseKey only links bar and box; this callback is what makes a drag of the vertical bar
        // scroll the text.
        pVScrollBar->pfnChange = uiTextBox_ScrollHandler;
        pVScrollBar->userWord = reinterpret_cast<uintptr_t>(this);
        pVScrollBar->pOwnerBox = this;
    }
    flags |= UIELEMENT_TEXT_REFRESHED;
}

static UiScrollBar* uiTextBox_FindBar(UiMenu* pMenu, const char* pName)
{
    if (!pMenu) return nullptr;
    UiElement* p = pMenu->FindElement(pName);
    // A slider has the same type as a bar, so its flag is tested too before the cast.
    if (!p || p->type != UIELEMENTTYPE_SCROLLBAR || p->bScrollSlider) return nullptr;
    return static_cast<UiScrollBar*>(p);
}

int UiTextBox::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    // The base class has the first try; only keys it does not accept are compared below.
    if (UiElement::ParseKey(pToken, pBuildMenu)) return 1;
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    UiMenu* pTarget = pBuildMenu ? pBuildMenu : pMenu;
    int32_t v[3];
    uint32_t u;
    if (!std::strcmp(key, "itemspacing")) {
        if (!uiMenu_ParseInts(value, v, 1)) return 0;
        itemSpacing = v[0];
        return 1;
    }
    if (!std::strcmp(key, "font")) {
        // The new font is taken before the old one is released. If both are the same font, its
        // count goes up and then down, and it is not freed in between.
        StdFont* pNew = uiResource_LoadFont(value);
        if (!pNew) return 0;
        if (pFont) uiResource_ReleaseFont(pFont);
        pFont = pNew;
        return 1;
    }
    if (!std::strcmp(key, "vscrollbar") || !std::strcmp(key, "hscrollbar")) {
        UiScrollBar* pBar = uiTextBox_FindBar(pTarget, value);
        // A bar scrolls one box: another box's bar is refused, as each side
        // forgets only its own partner when it goes.
        if (!pBar || (pBar->pOwnerBox && pBar->pOwnerBox != this)) return 0;
        pBar->pOwnerBox = this;
        pBar->userWord = reinterpret_cast<uintptr_t>(this);
        // The two keys differ in their first letter, which picks the side.
        if (key[0] == 'v') pVScrollBar = pBar;
        else pHScrollBar = pBar;
        return 1;
    }
    if (!std::strcmp(key, "textboxflags")) {
        if (!uiMenu_ParseInt(value, &u)) return 0;
        textFlags = u;
        return 1;
    }
    if (!std::strcmp(key, "maxitems")) {
        if (!uiMenu_ParseInts(value, v, 1)) return 0;
        // This also empties the box.
        SetMaxItems(v[0]);
        return 1;
    }
    if (!std::strcmp(key, "tbtextcolor")) {
        // With "255,0,0" the first number lands in the lowest byte, giving 0xFF0000FF.
        if (!uiMenu_ParseInts(value, v, 3)) return 0;
        // The three bytes in memory order: blue, green, red.
        defaultColor = 0xFF000000u | (uint32_t(v[2] & 0xFF) << 16) | (uint32_t(v[1] & 0xFF) << 8) |
                       uint32_t(v[0] & 0xFF);
        return 1;
    }
    return 0;
}
