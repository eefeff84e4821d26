#pragma once
// Text boxes: a list of text items, each in its own colour and optionally
// word-wrapped, scrolled by a scroll bar or the mouse wheel, with an
// optional limit on the number of items (the oldest goes first).
//
// Item positions are in the box's surface with y upward (y is the item's
// bottom edge); the scroll offset is added to them when drawing.

#include <cstdint>

#include "UI/uiElement.h"

struct StdFont;
class UiScrollBar;

enum : uint32_t {
    UITEXTBOX_CENTER_X = 0x1,
    UITEXTBOX_CENTER_Y = 0x2,
    UITEXTBOX_WRAP = 0x4,
    UITEXTBOX_BOTTOM_UP = 0x8,
    UITEXTBOX_NO_SELECTION = 0x10,
};

enum : uint32_t {
    UITEXTITEM_NOT_SELECTABLE = 0x1,
    UITEXTITEM_NO_TEXT = 0x2,
};

constexpr uint32_t UITEXTBOX_PRINTF_LEN = 2048;
// Lines are cut at this many characters and a text at this many line-feed pieces.
constexpr uint32_t UITEXTBOX_MAX_LINE = 2047;
constexpr uint32_t UITEXTBOX_MAX_PIECES = 1024;
constexpr uint32_t UITEXTBOX_DEFAULT_COLOR = 0xFFF0F0F0;

class UiTextBox;

struct UiTextLine {
    char* pText;
    UiTextLine* pNext;
    int32_t width;
};

struct UiTextItem {
    char* pText = nullptr;
    int32_t index = 0;
    uint32_t flags = 0;
    uint32_t data = 0;
    UiTextLine* pLines = nullptr;  // the last line first
    int32_t numLines = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
    UiTextItem* pPrev = nullptr;
    UiTextItem* pNext = nullptr;
    UiTextBox* pBox = nullptr;
    uint32_t color = 0;
};

class UiTextBox : public UiElement {
public:
    UiTextBox();
    ~UiTextBox() override;

    void DrawContent() override;
    void Update() override;
    void Refresh() override;
    int ParseKey(const char* pToken, UiMenu* pMenu) override;
    virtual void Clear();
    // The colour an item is drawn in (a list box marks its cursor and selection).
    virtual uint32_t ItemColor(const UiTextItem* pItem) const { return pItem->color; }
    // Called before an item is freed, so that nothing keeps it.
    virtual void ForgetItem(const UiTextItem*) {}

    static int Printf(UiTextBox* pBox, const char* pFormat, ...) __attribute__((format(printf, 2, 3)));
    static int PrintfColor(UiTextBox* pBox, uint32_t color, const char* pFormat, ...)
        __attribute__((format(printf, 3, 4)));
    int AddText(const char* pText, uint32_t data);
    int AddItem(const char* pText, uint32_t data, uint32_t itemColor);
    int RemoveItemAt(int32_t index);
    void RemoveItem(UiTextItem* pItem);
    void SetMaxItems(int32_t count);
    UiTextItem* GetItem(int32_t index) const;
    uint32_t GetItemData(int32_t index) const;
    int AssignItemData(int32_t index, uint32_t data);
    void ScrollTo(int32_t offset);
    void ScrollBy(int32_t delta) { ScrollTo(scrollY + delta); }
    void SetColor(int alpha, int red, int green, int blue);
    void ChangeItemSpacing(int32_t pixels);

    int32_t LineHeight() const;
    // Frees every item (the items only, whatever the class adds to Clear).
    void ClearItems();
    // Renumbers and places every item again.
    void LayoutAll();
    // Shown when it lies (partly) inside the box at the current scroll.
    bool IsItemVisible(const UiTextItem* pItem) const;

    UiTextItem* pFirstItem = nullptr;
    UiTextItem* pLastItem = nullptr;
    int32_t scrollY = 0;
    int32_t scrollX = 0;
    int32_t numItems = 0;
    int32_t itemSpacing = 0;
    int32_t leftMargin = 0;
    uint32_t defaultColor = UITEXTBOX_DEFAULT_COLOR;
    UiScrollBar* pVScrollBar = nullptr;
    UiScrollBar* pHScrollBar = nullptr;
    int32_t maxItems = 0;
    StdFont* pFont = nullptr;
    uint32_t textFlags = 0;
    // Added to the centring of each line: an edit showing its caret counts
    // the caret out, so its text does not move as the caret blinks.
    int32_t centerExtra = 0;

private:
    void LayoutLines(UiTextItem* pItem);
    void ApplyCentering();
    void SetBarValue();
    void DrawLine(const char* pText, int32_t lineX, int32_t lineY, uint32_t lineColor);
};

// Frees one item and its lines (the item must be unlinked).
void uiTextBox_FreeItem(UiTextItem* pItem);
