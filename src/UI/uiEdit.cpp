/*
 * Edits one line of text held in a fixed buffer. Typed and pasted characters pass through Append,
 * which enforces the length and bars control codes; AdjustOffset then scrolls the line so that its
 * end and the caret stay in view. DrawContent rebuilds the text box's single item from the buffer
 * each time, so the buffer is the truth and the item a copy. Update blinks the caret while the
 * field has the focus.
 */
#include "UI/uiEdit.h"

#include <cstring>
#include <string>

#include "UI/uiMenu.h"
#include "base/stdClock.h"
#include "base/stdFont.h"
#include "base/stdInput.h"
#include "platform/platClipboard.h"

static bool uiEdit_IsDigit(int c) { return c >= '0' && c <= '9'; }
static bool uiEdit_IsAlpha(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
static bool uiEdit_IsControl(int c) { return c < 32 || c == 127; }

UiEdit::UiEdit()
{
    type = UIELEMENTTYPE_EDIT;
    maxItems = 1;
    leftMargin = UIEDIT_TEXT_MARGIN;
}

UiEdit::~UiEdit() = default;

void UiEdit::Clear()
{
    UiTextBox::Clear();
    text[0] = 0;
}

// Returns true only when the text grew. The last character allowed goes to index UIEDIT_MAX_LENGTH
// - 1 and its terminator to UIEDIT_MAX_LENGTH, so the buffer needs one byte more than that
// constant.
bool UiEdit::Append(int c)
{
    if (c <= 0 || c > 255 || uiEdit_IsControl(c)) return false;
    size_t len = std::strlen(text);
    if (static_cast<int32_t>(len) >= maxLength || len >= UIEDIT_MAX_LENGTH) return false;
    text[len] = static_cast<char>(c);
    text[len + 1] = 0;
    return true;
}

void UiEdit::AdjustOffset()
{
    if (!(textFlags & UITEXTBOX_CENTER_X)) {
        // Measured as it is drawn: a password's width is that of its asterisks.
        std::string shown = (editFlags & UIEDIT_PASSWORD) ? std::string(std::strlen(text), '*') : std::string(text);
        int32_t textWidth = pFont ? stdFont_GetStringWidth(pFont, shown.c_str()) : 0;
        int32_t caret = pFont ? stdFont_GetCharAdvance(pFont, caretChar) : 0;
        // A line longer than the box keeps as much room at its right end as
        // it has at its left, so the caret never sits on the field's frame.
        int32_t room = width - 2 * leftMargin;
        // With a width of 200 and margins of 5 the room is 190; a text of 200 and a caret of 8
        // give -18, moving the line left until the caret ends at the right margin. A line that
        // fits gets 0.
        scrollX = textWidth + caret > room ? room - textWidth - caret : 0;
    }
    Redraw();
}

void UiEdit::SetText(const char* pText)
{
    text[0] = 0;
    if (pText) {
        // A maxLength of 10 keeps at most 9 characters. They are copied as they are, without
        // Append's checks.
        size_t keep = maxLength > 0 ? size_t(maxLength - 1) : 0;
        size_t n = std::strlen(pText);
        if (n > keep) n = keep;
        std::memcpy(text, pText, n);
        text[n] = 0;
    }
    AdjustOffset();
}

void UiEdit::InsertChar(int c)
{
    if (Append(c)) AdjustOffset();
}

// The text is cleared even when the mode is out of range and the old one stays.
void UiEdit::SetInputMode(int32_t mode)
{
    Clear();
    if (mode >= 0 && mode < 4) inputMode = mode;
}

void UiEdit::SetMaxLength(int32_t length)
{
    if (length < 0) length = 0;
    if (length > UIEDIT_MAX_LENGTH) length = UIEDIT_MAX_LENGTH;
    maxLength = length;
    // Text already longer than the new maximum is cut at once.
    if (static_cast<int32_t>(std::strlen(text)) > maxLength) text[maxLength] = 0;
}

void UiEdit::HideCaret()
{
    if (!bCaretShown) return;
    bCaretShown = 0;
    Redraw();
}

void UiEdit::PasteClipboard()
{
    std::string clip;
    if (!platClipboard_GetText(&clip)) return;
    // Up to the first line feed, at most the maximum length examined; typed
    // characters' rules apart from the input mode.
    size_t n = clip.find('\n');
    if (n == std::string::npos) n = clip.size();
    if (n > size_t(maxLength)) n = size_t(maxLength);
    bool bChanged = false;
    // The cast keeps bytes above 127 positive, or Append would refuse them. Refused characters are
    // skipped, not the end of the paste: "ab\r\ncd" adds "ab", the carriage return being dropped.
    for (size_t i = 0; i < n; ++i) bChanged |= Append(static_cast<unsigned char>(clip[i]));
    if (bChanged) AdjustOffset();
}

void UiEdit::OnChar(int c)
{
    bool bChanged = false;
    switch (c) {
    case 8: {
        size_t len = std::strlen(text);
        if (len) {
            text[len - 1] = 0;
            bChanged = true;
        }
        break;
    }
    case 9:
        if (pMenu) {
            if ((stdInput_aKeys[42].down & 0x80) || (stdInput_aKeys[54].down & 0x80)) pMenu->FocusPrevious();
            else pMenu->FocusNext();
        }
        break;
    case 13:
        if (pfnEnter) pfnEnter(text);
        break;
    case 22:
        PasteClipboard();
        break;
    // The input mode filters first and Append second, so a mode outside the three tested still
    // bars control codes. The special codes above never reach the mode's test.
    default: {
        bool bPass = true;
        if (inputMode == UIEDIT_MODE_DIGITS) bPass = uiEdit_IsDigit(c);
        else if (inputMode == UIEDIT_MODE_LETTERS) bPass = uiEdit_IsAlpha(c);
        else if (inputMode == UIEDIT_MODE_ALNUM) bPass = uiEdit_IsDigit(c) || uiEdit_IsAlpha(c);
        if (bPass) bChanged = Append(c);
        break;
    }
    }
    if (bChanged) AdjustOffset();
    UiElement::OnChar(c);
}

void UiEdit::OnLeftPress()
{
    if (!(editFlags & UIEDIT_NO_PRESS_FOCUS) && pMenu) pMenu->SetFocus(this);
    UiElement::OnLeftPress();
}

void UiEdit::DrawContent()
{
    ClearItems();
    std::string shown = (editFlags & UIEDIT_PASSWORD) ? std::string(std::strlen(text), '*') : std::string(text);
    centerExtra = 0;
    if (bCaretShown) {
        if (pFont && (textFlags & UITEXTBOX_CENTER_X)) centerExtra = stdFont_GetCharAdvance(pFont, caretChar);
        // The text goes in as an argument, never as the format, so a typed percent sign is drawn
        // as it is.
        UiTextBox::Printf(this, "%s%c", shown.c_str(), caretChar);
    } else {
        UiTextBox::Printf(this, "%s", shown.c_str());
    }
    UiTextBox::DrawContent();
}

void UiEdit::Update()
{
    UiTextBox::Update();
    // Either the menu's focus or the interface's key focus is enough. Losing both only stops the
    // blinking; HideCaret takes a shown caret away.
    bool bFocus = (pMenu && pMenu->pFocusElement == this) || uiMain_pKeyFocus == this;
    if (bFocus && stdClock.realTime >= caretToggleTime) {
        bCaretShown = !bCaretShown;
        // Counted from now, not from the time it was due, so a long stall causes one toggle and
        // not a burst.
        caretToggleTime = stdClock.realTime + UIEDIT_CARET_PERIOD;
        Redraw();
    }
}

void UiEdit::Refresh()
{
    maxItems = 1;
    if (pMenu) pMenu->AddToTabRing(this);
    UiTextBox::Refresh();
    flags |= UIELEMENT_TEXT_REFRESHED;
}

int UiEdit::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    if (UiTextBox::ParseKey(pToken, pBuildMenu)) return 1;
    // Any other well-formed token is accepted and ignored.
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    return uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value);
}
