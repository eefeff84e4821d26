#pragma once
// A one-line text entry of up to 511 characters with a blinking caret, input
// modes, a password mode, Enter and paste from the clipboard.

#include <cstdint>

#include "UI/uiTextBox.h"

constexpr int32_t UIEDIT_MAX_LENGTH = 511;
constexpr uint32_t UIEDIT_CARET_PERIOD = 500;
// Pixels between an edit's left border and its text, so the first letter
// does not sit on the frame of the field drawn behind it.
constexpr int32_t UIEDIT_TEXT_MARGIN = 4;

enum : uint32_t {
    UIEDIT_PASSWORD = 0x1,
    UIEDIT_NO_PRESS_FOCUS = 0x2,
};

enum UiEditMode : int32_t {
    UIEDIT_MODE_ANY = 0,
    UIEDIT_MODE_DIGITS = 1,
    UIEDIT_MODE_LETTERS = 2,
    UIEDIT_MODE_ALNUM = 3,
};

using UiEditEnterCallback = void (*)(const char* pText);

class UiEdit : public UiTextBox {
public:
    UiEdit();
    ~UiEdit() override;

    void DrawContent() override;
    void Update() override;
    void Refresh() override;
    int ParseKey(const char* pToken, UiMenu* pMenu) override;
    void OnChar(int c) override;
    void OnLeftPress() override;
    void Clear() override;
    void OnFocusLost() override { HideCaret(); }

    const char* GetText() const { return text; }
    char* GetText() { return text; }
    void SetText(const char* pText);
    void InsertChar(int c);
    void SetEnterCallback(UiEditEnterCallback pfn) { pfnEnter = pfn; }
    void SetInputMode(int32_t mode);
    void SetMaxLength(int32_t length);
    void HideCaret();
    void PasteClipboard();

    int32_t inputMode = UIEDIT_MODE_ANY;
    char caretChar = '|';
    char text[UIEDIT_MAX_LENGTH + 1] = {};
    uint32_t caretToggleTime = 0;
    UiEditEnterCallback pfnEnter = nullptr;
    int32_t maxLength = UIEDIT_MAX_LENGTH;
    int32_t bCaretShown = 0;
    uint32_t editFlags = 0;

private:
    // Appends one typed character when it is not a control character and
    // there is room; true when it was appended.
    bool Append(int c);
    void AdjustOffset();
};
