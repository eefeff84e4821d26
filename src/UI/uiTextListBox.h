#pragma once
// A text box whose items can be hovered (the cursor item) and selected,
// each drawn in its own colour and reported to a callback.

#include <cstdint>

#include "UI/uiTextBox.h"

using UiTextListCallback = void (*)(int32_t index, const char* pText, uint32_t data);

class UiTextListBox : public UiTextBox {
public:
    UiTextListBox();
    ~UiTextListBox() override;

    void Update() override;
    void OnLeftPress() override;
    int ParseKey(const char* pToken, UiMenu* pMenu) override;
    void Clear() override;

    int Select(int32_t index, int argument);
    void SelectItem(UiTextItem* pItem, int bScroll);
    int32_t GetSelectedIndex() const { return pSelected ? pSelected->index : -1; }
    int32_t GetCursorIndex() const { return pCursorItem ? pCursorItem->index : -1; }
    uint32_t GetSelectedData() const { return pSelected ? pSelected->data : 0; }
    uint32_t GetCursorData() const { return pCursorItem ? pCursorItem->data : 0; }
    const char* GetSelectedText() const { return pSelected ? pSelected->pText : nullptr; }
    void DisableItem(int32_t index);
    void EnableItem(int32_t index);
    void DisableSelection();
    void EnableSelection();
    void SetSelColor(int red, int green, int blue);
    void SetCurColor(int red, int green, int blue);
    void ScrollToSelected();

    uint32_t ItemColor(const UiTextItem* pItem) const override;
    void ForgetItem(const UiTextItem* pItem) override;

    UiTextItem* pCursorItem = nullptr;
    UiTextItem* pSelected = nullptr;
    uint8_t selColor[3] = {255, 0, 0};
    uint8_t curColor[3] = {255, 255, 0};
    UiTextListCallback pfnSelect = nullptr;
    UiTextListCallback pfnCursor = nullptr;

private:
    void ScrollIntoView(const UiTextItem* pItem);
    // The first visible selectable line whose height strictly holds the
    // mouse while the box is hovered and tracks its lines; null otherwise.
    UiTextItem* ItemUnderMouse() const;
};
