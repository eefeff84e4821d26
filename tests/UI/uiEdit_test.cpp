/*
 * Feeds characters, pastes and clock times to an edit field and checks its text, focus, caret and
 * drawn pixels. The fixture puts one edit in a menu and replaces the clipboard by a hook that
 * answers from g_clip. Characters go straight to OnChar, so the text can be checked without a
 * frame; the caret and the picture change in uiMain_Update, which needs the menu open and
 * stdClock.realTime set first. In the test font a character is 6 pixels wide, which the expected
 * positions build on.
 */
#include "UI/uiEdit.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "UI/uiMenu.h"
#include "base/stdBitmap.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"
#include "platform/platClipboard.h"
#include "support/uiTestKit.h"

namespace {

std::string g_clip;
// Returning false for an empty g_clip stands for a clipboard with no text.
bool Clip(std::string* out)
{
    *out = g_clip;
    return !g_clip.empty();
}
std::string g_entered;
// Copies the text, so the test can compare it after the callback has returned.
void OnEnter(const char* text) { g_entered = text; }

class UiEditTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        stdDebug_nAssertions = 0;
        platClipboard_SetHook(Clip);
        menu = new UiMenu();
        uiTestKit_AddQuad(menu, 0, 0, 256, 64, 2);
        edit = MakeEdit("edit");
    }
    void TearDown() override
    {
        platClipboard_SetHook(nullptr);
        // The menu takes its edits with it and must go while the toolkit still runs. The assertion
        // count is read last so that it covers this teardown too.
        menu->Destroy();
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // Follows the order of a layout load: menu pointer, keys, adding, then Refresh. An unknown key
    // such as "anything=goes" is accepted with 1, while a token without an equals sign gives 0.
    UiEdit* MakeEdit(const char* n)
    {
        auto* e = new UiEdit();
        e->pMenu = menu;
        std::string tokens[] = {std::string("name=") + n, "size=120,10", "font=uitest.kfd", "anything=goes"};
        for (const std::string& t : tokens) EXPECT_EQ(e->ParseKey(t.c_str(), menu), 1) << t;
        EXPECT_EQ(e->ParseKey("broken", menu), 0);
        EXPECT_EQ(menu->AddElement(nullptr, e), 1);
        e->Refresh();
        return e;
    }
    void Type(const std::string& s)
    {
        // Without the cast a byte above 0x7F would arrive negative where char is signed: 0xE9 as
        // -23.
        for (char c : s) edit->OnChar(static_cast<unsigned char>(c));
    }
    UiMenu* menu = nullptr;
    UiEdit* edit = nullptr;
};

} // namespace

TEST_F(UiEditTest, MaximumLengthBoundsTypingAndSetText)
{
    // Typing fills all five places, while SetText keeps one fewer than the maximum: "abcde"
    // against "0123". Character 8 deletes the last one.
    edit->SetMaxLength(5);
    Type("abcdefg");
    EXPECT_STREQ(edit->GetText(), "abcde");
    edit->OnChar(8);
    EXPECT_STREQ(edit->GetText(), "abcd");
    edit->SetText("0123456789");
    EXPECT_STREQ(edit->GetText(), "0123");
    // A maximum above UIEDIT_MAX_LENGTH is cut down to it; SetText then keeps one character less
    // than that.
    edit->SetMaxLength(100000);
    EXPECT_EQ(edit->maxLength, UIEDIT_MAX_LENGTH);
    edit->SetText(std::string(2000, 'q').c_str());
    EXPECT_EQ(std::string(edit->GetText()).size(), size_t(UIEDIT_MAX_LENGTH - 1));
}

TEST_F(UiEditTest, InputModesRejectCharactersButCallback9StillSeesThem)
{
    static int seen;
    // The counter is static because a lambda used as a plain function pointer cannot capture; the
    // explicit reset matters when the test is repeated in one process.
    seen = 0;
    edit->SetCallback(UICALLBACK_CHAR, [](UiElement*, int) { ++seen; });
    struct Case { int32_t mode; const char* typed; const char* kept; };
    const Case cases[] = {
        {UIEDIT_MODE_DIGITS, "a1b2", "12"},
        {UIEDIT_MODE_LETTERS, "a1b2", "ab"},
        {UIEDIT_MODE_ALNUM, "a1 -b", "a1b"},
        {UIEDIT_MODE_ANY, "a \x01\x7f-", "a -"},
    };
    for (const Case& c : cases) {
        // Setting the mode also empties the edit: each case compares with its own characters
        // alone, though nothing else clears the text between them.
        edit->SetInputMode(c.mode);
        Type(c.typed);
        EXPECT_STREQ(edit->GetText(), c.kept) << c.mode;
    }
    // The lengths of the four typed strings. The rejected characters are counted as well, control
    // codes included.
    EXPECT_EQ(seen, 4 + 4 + 5 + 5);
}

TEST_F(UiEditTest, CtrlVPastesUpToTheLineFeedWithoutTheInputMode)
{
    edit->SetInputMode(UIEDIT_MODE_DIGITS);
    // The literal is split because a hex escape takes in every hex digit after it, and \x01 would
    // swallow the 34. The paste drops that control character and ends at the line feed, but keeps
    // the letters although the mode is digits.
    g_clip = "12ab\x01" "34\nnext line";
    edit->OnChar(22);
    EXPECT_STREQ(edit->GetText(), "12ab34");
    // Six characters are there already, so the second paste has room for two: "12".
    edit->SetMaxLength(8);
    edit->OnChar(22);
    EXPECT_STREQ(edit->GetText(), "12ab3412");
    g_clip.clear();
    edit->OnChar(22);
    EXPECT_STREQ(edit->GetText(), "12ab3412");
}

TEST_F(UiEditTest, EnterTabAndShiftTab)
{
    UiEdit* second = MakeEdit("second");
    UiEdit* third = MakeEdit("third");
    menu->Open();
    EXPECT_EQ(menu->pFocusElement, edit);
    g_entered.clear();
    edit->SetEnterCallback(OnEnter);
    Type("hi");
    edit->OnChar(13);
    EXPECT_EQ(g_entered, "hi");
    edit->bCaretShown = 1;
    edit->OnChar(9);
    EXPECT_EQ(menu->pFocusElement, second);
    EXPECT_EQ(edit->bCaretShown, 0);  // an edit losing the focus hides its caret
    // With key 42 held, Tab goes backwards: from second to the first edit, and from there round
    // the end of the ring to third. The key table is global, so the key is let go at the end.
    stdInput_aKeys[42].down = 0x80;
    second->OnChar(9);
    EXPECT_EQ(menu->pFocusElement, edit);
    edit->OnChar(9);
    EXPECT_EQ(menu->pFocusElement, third);
    stdInput_aKeys[42].down = 0;
}

TEST_F(UiEditTest, PasswordShowsAsterisksAndTheCaretBlinksWhileFocused)
{
    edit->editFlags |= UIEDIT_PASSWORD;
    Type("abc");
    menu->Open();
    stdClock.realTime = 1000;
    uiMain_Update();
    // The caret appears in the first focused update. It still shows 400 ms later and is gone at
    // 500 ms.
    EXPECT_EQ(edit->bCaretShown, 1);
    ASSERT_NE(edit->pLastItem, nullptr);
    // The asterisks and the caret bar exist just in the drawn item; GetText still answers with the
    // real characters.
    EXPECT_STREQ(edit->pLastItem->pText, "***|");
    EXPECT_STREQ(edit->GetText(), "abc");
    stdClock.realTime = 1400;
    uiMain_Update();
    EXPECT_EQ(edit->bCaretShown, 1);
    stdClock.realTime = 1500;
    uiMain_Update();
    EXPECT_EQ(edit->bCaretShown, 0);
    EXPECT_STREQ(edit->pLastItem->pText, "***");
}

TEST_F(UiEditTest, ACentredEditsTextStaysWhereItIsAsTheCaretBlinks)
{
    // The leftmost lit column of the surface: where the text begins.
    auto textLeft = [this]() {
        for (int x = 0; x < edit->pSurface->width; ++x)
            for (int y = 0; y < edit->pSurface->height; ++y)
                if (uiTestKit_Pixel(edit->pSurface, x, y) != 0u) return x;
        return -1;
    };
    edit->textFlags |= UITEXTBOX_CENTER_X;
    Type("ab");
    menu->Open();
    stdClock.realTime = 1000;
    uiMain_Update();
    ASSERT_EQ(edit->bCaretShown, 1);
    // "ab|" is 18 wide; with the caret's 6 added to the centring the text
    // stands where "ab" alone does: (120 - margin - 18 + 6) / 2.
    const int m = UIEDIT_TEXT_MARGIN;
    EXPECT_EQ(textLeft(), (120 - m - 18 + 6) / 2);
    stdClock.realTime = 1500;
    uiMain_Update();
    ASSERT_EQ(edit->bCaretShown, 0);
    // "ab" alone is 2 * 6 = 12 wide, and 18 - 6 above gives the same 12, so the two positions are
    // equal.
    EXPECT_EQ(textLeft(), (120 - m - 12) / 2);
}

// A left-aligned edit's text begins a few pixels in from its left border,
// not on it; a long text scrolled to the left keeps its caret as far from
// the right border, where it ran into the field's frame.
TEST_F(UiEditTest, TheTextStandsClearOfTheLeftBorder)
{
    // Finds the outermost columns with a lit pixel. The scan goes from left to right, so first is
    // set once while last is overwritten up to the end; a blank surface leaves both at -1.
    auto litColumns = [this](int* first, int* last) {
        *first = *last = -1;
        for (int x = 0; x < edit->pSurface->width; ++x)
            for (int y = 0; y < edit->pSurface->height; ++y)
                if (uiTestKit_Pixel(edit->pSurface, x, y) != 0u) {
                    if (*first < 0) *first = x;
                    *last = x;
                }
    };
    Type("ab");
    menu->Open();
    stdClock.realTime = 1000;
    uiMain_Update();
    ASSERT_EQ(edit->bCaretShown, 1);
    int first = -1, last = -1;
    litColumns(&first, &last);
    EXPECT_GE(first, 3) << "the text touches the edit's left border";
    // Now 32 characters, 192 pixels in a field of 120, so the text has to scroll. At 1200 the
    // caret is still in its shown phase.
    Type(std::string(30, 'a'));
    stdClock.realTime = 1200;
    uiMain_Update();
    ASSERT_EQ(edit->bCaretShown, 1);
    litColumns(&first, &last);
    EXPECT_LT(first, UITESTKIT_ADVANCE) << "the scrolled text leaves the left of the box bare";
    EXPECT_LE(last, edit->width - 4) << "the caret touches the edit's right border";
    // Together with the bound before, this keeps the last lit column between 110 and 116, so the
    // caret is really drawn near the right border and not scrolled out of sight.
    EXPECT_GE(last, edit->width - 10);
}

TEST_F(UiEditTest, LongTextScrollsLeftToKeepTheCaretInView)
{
    Type(std::string(25, 'a'));  // 150 pixels in a 120-pixel edit
    // 25 characters of 6 are 150 pixels. Both margins and 6 for the caret come off as well, so the
    // offset is negative and moves the text left; a text that fits sets it back to 0.
    EXPECT_EQ(edit->scrollX, 120 - 2 * UIEDIT_TEXT_MARGIN - 150 - 6);
    edit->SetText("ab");
    EXPECT_EQ(edit->scrollX, 0);
}

TEST_F(UiEditTest, PastedTextIsDecodedAsTypedTextIs)
{
    // The clipboard answers in UTF-8: "café €!" (the euro has no 8-bit character).
    g_clip = "caf\xC3\xA9 \xE2\x82\xAC!";
    edit->OnChar(22);
    UiEdit* typed = MakeEdit("typed");
    // The same text with é as its single byte and without the euro, which the paste is expected to
    // drop. Six characters remain.
    for (char c : std::string("caf\xE9 !")) typed->OnChar(static_cast<unsigned char>(c));
    EXPECT_STREQ(edit->GetText(), typed->GetText());
    EXPECT_EQ(std::strlen(edit->GetText()), 6u);
    // A length limit counts characters, so none is cut in half.
    edit->Clear();
    edit->SetMaxLength(4);
    g_clip = "abc\xC3\xA9\xC3\xA9";
    edit->OnChar(22);
    EXPECT_STREQ(edit->GetText(), "abc\xE9");
}

TEST_F(UiEditTest, AnEditDestroyedByItsEnterCallbackGoesAtTheNextUpdate)
{
    // Static, because the Enter callback receives the text alone and cannot capture the edit.
    static UiEdit* s_pEdit;
    static int s_chars;
    s_pEdit = edit;
    s_chars = 0;
    edit->SetEnterCallback([](const char*) { s_pEdit->Destroy(); });
    edit->SetCallback(UICALLBACK_CHAR, [](UiElement*, int) { ++s_chars; });
    menu->Open();
    Type("bye");
    edit->OnChar(13);  // the character callback still runs after the Enter callback
    // Three letters and the Enter itself.
    EXPECT_EQ(s_chars, 4);
    EXPECT_EQ(menu->FindElement("edit"), edit);
    // Destroy takes the focus away at once but leaves the edit in the menu, since its own OnChar
    // is still running. The next update removes it, and with no other edit the tab ring is empty.
    EXPECT_EQ(menu->pFocusElement, nullptr);
    uiMain_Update();
    EXPECT_EQ(menu->FindElement("edit"), nullptr);
    EXPECT_EQ(menu->pTabRing, nullptr);
}
