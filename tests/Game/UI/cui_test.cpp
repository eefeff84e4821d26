// Layout files read into menus, the fit of the world view around the status
// bar and the side panes, and the status bar's portraits and bars.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgParty.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiElements.h"
#include "Game/UI/cuiStatusBar.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "UI/uiMain.h"
#include "UI/uiImageArray.h"
#include "UI/uiMenu.h"
#include "UI/uiProgressBar.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "platform/platFile.h"
#include "support/kuiWriter.h"
#include "support/recordDriverControl.h"
#include "support/uiTestKit.h"

namespace {

// Registers a layout text as an in-memory file. The byte count goes along with the pointer, so a
// text with a NUL inside it is handed over at its full length instead of ending at the NUL.
void AddLayout(const char* pPath, const std::string& text)
{
    platFile_AddMemoryFile(pPath, text.data(), text.size());
}

// Fixture for the layout reader. It brings up the UI kit with three small bitmaps and owns at most
// one loaded menu. The assertion count is zeroed at the end of SetUp and must still be zero after
// TearDown, so a layout line that is meant to be refused has to be refused without raising an
// assertion.
class CuiLayoutTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        // The two panel greys differ so that a single pixel tells which of them a quad took. The
        // knob has no md form on file, which the alternate skin test relies on.
        uiTestKit_AddTga("panel.tga", 64, 64, 0xFF404040);
        uiTestKit_AddTga("panelmd.tga", 64, 64, 0xFF808080);
        uiTestKit_AddTga("knob.tga", 16, 16, 0xFF00FF00);
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        // The menu goes while the kit is still up, since its elements and quads use bitmaps the
        // kit registered. Deleting a null pointer is harmless, so a test that loaded nothing needs
        // no special case.
        delete pMenu;
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // Registers the text, drops the menu of the previous call and loads the new one. Pointers to
    // elements or quads taken from an earlier menu are dead after this. The file goes in as
    // "Test.kui" and is opened as "test.kui", so a test using this helper also depends on names
    // matching whatever their case. A second call must see the new text and not the old, as
    // several tests load more than once.
    UiMenu* Load(const std::string& text, int bAltSkin = 0)
    {
        AddLayout("ui\\Test.kui", text);
        // The pointer is overwritten straight after the delete, so a load that returns null leaves
        // nothing stale behind for TearDown to delete twice.
        delete pMenu;
        pMenu = cui_LoadMenu("ui\\test.kui", bAltSkin);
        return pMenu;
    }
    static int Quads(const UiMenu* m)
    {
        int n = 0;
        for (UiQuad* q = m->pFirstQuad; q; q = q->pNext) ++n;
        return n;
    }
    UiMenu* pMenu = nullptr;
};

// A layout with one quad, one text box and one static element. Its names are in mixed case on
// purpose: the test looks them up and compares them in lower case.
KuiLayout Sample()
{
    KuiLayout k;
    k.Comment(" a small pane")
        .Property("name=Sample")
        .Property("visgroup=1")
        .Quad({"mat=panel.tga", "pos=0,0", "size=64,64"})
        .Element("textbox", {"name=Message", "pos=4,4", "size=40,16", "font=" + std::string(UITESTKIT_FONT)})
        .Element("static", {"name=Knob", "pos=10,10", "size=16,16", "bitmap=knob.tga"});
    return k;
}

}  // namespace

// Four pairs of path spelling and writer options must give the same menu. The stored names come
// out folded, so "name=Sample" reads back as "sample", and a forward slash in the path serves as
// well as a backslash.
TEST_F(CuiLayoutTest, ALayoutLoadsUnderAnyCaseOfItsNameAndOfItsLines)
{
    struct Case {
        const char* pOpenName;
        KuiWriteOptions options;
    };
    const Case cases[] = {
        {"ui\\test.kui", {}},
        {"UI\\TEST.KUI", {}},
        {"Ui/Test.kui", {true, false, false}},
        {"ui\\test.kui", {false, true, true}},
    };
    for (const Case& c : cases) {
        AddLayout("ui\\Test.kui", kuiWriter_Write(Sample(), c.options));
        delete pMenu;
        pMenu = cui_LoadMenu(c.pOpenName, 0);
        ASSERT_NE(pMenu, nullptr) << c.pOpenName;
        EXPECT_STREQ(pMenu->name, "sample");
        EXPECT_EQ(pMenu->visGroup, 1);
        EXPECT_EQ(Quads(pMenu), 1);
        UiTextBox* pBox = pMenu->FindTextBox("message");
        ASSERT_NE(pBox, nullptr) << c.pOpenName;
        EXPECT_STREQ(pBox->name, "message");
        UiElement* pKnob = pMenu->FindElement("knob");
        ASSERT_NE(pKnob, nullptr);
        EXPECT_EQ(pKnob->width, 16);
        // A surface here means that the element's "bitmap=knob.tga" was found and attached, not
        // just that the element was made.
        EXPECT_NE(pKnob->pSurface, nullptr);
    }
}

TEST_F(CuiLayoutTest, AFileThatCannotBeOpenedGivesNoMenu)
{
    EXPECT_EQ(cui_LoadMenu("ui\\missing.kui", 0), nullptr);
    EXPECT_EQ(cui_LoadMenu(nullptr, 0), nullptr);
}

// A preloaded screen is drawn once and shown (the frame presented), and it
// leaves no menu open behind it; a layout that is not there draws and shows
// nothing.
TEST_F(CuiLayoutTest, APreloadedScreenIsDrawnAndPresentedOnce)
{
    // The recording driver stands in for the renderer and logs its calls by name, so the order of
    // drawing and presenting can be read back as a list of strings.
    RecordDriverControl driver;
    ASSERT_TRUE(driver.Open()) << RecordDriverControl::Path();
    ASSERT_EQ(renderMain_LoadDll(RecordDriverControl::Path().c_str()), 1);
    AddLayout("ui\\Loading.kui", kuiWriter_Write(Sample()));
    // Drops the calls logged while the driver was loaded, leaving only those of the preload to be
    // counted.
    driver.Reset();
    EXPECT_EQ(cui_PreloadMenu("ui\\loading.kui"), 1);
    // The swap comes after the menu's faces, once; only the menu's own
    // textures going with it follow.
    const std::vector<std::string> calls = driver.Calls();
    const auto swap = std::find(calls.begin(), calls.end(), "funcMain_Swap 1");
    ASSERT_NE(swap, calls.end());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "funcMain_Swap 1"), 1);
    // rfind with position 0 can match only at the very start of the string, so this is a prefix
    // test. At least one draw call has to stand before the swap; otherwise an empty frame would
    // have been presented.
    EXPECT_NE(std::find_if(calls.begin(), swap, [](const std::string& c) { return c.rfind("funcDraw_", 0) == 0; }),
              swap);
    for (auto c = swap + 1; c != calls.end(); ++c) EXPECT_EQ(c->rfind("funcTexture_Uncache", 0), 0u) << *c;
    EXPECT_EQ(uiMenu_GetTopLayerMenu(), nullptr);
    // Clears the log again, so that the empty list expected at the end speaks for the failed
    // preload alone.
    driver.Reset();
    // A missing preload is named on the output: its screen never shows.
    testing::internal::CaptureStderr();
    EXPECT_EQ(cui_PreloadMenu("ui\\nothere.kui"), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("nothere.kui"), std::string::npos) << err;
    EXPECT_TRUE(driver.Calls().empty());
}

// Puts several kinds of bad line ahead of one good one: an unknown key, an unknown class, an
// unknown key on a soak slice and a position that is not numbers. Each bad element or quad is
// dropped whole, not made with what could be read, and "kept" at the end shows that reading went
// on past them.
TEST_F(CuiLayoutTest, ABadLineIsDroppedAndTheRestOfTheFileRead)
{
    KuiLayout k;
    k.Property("name=first pos=100,100")  // only the first token of a property line counts
        .Element("static", {"name=lost", "size=8,8", "nosuchkey=1"})
        .Element("nosuchclass", {"name=unknown"})
        .Element("soakslice", {"name=slice", "size=8,8", "other=1"})
        .Quad({"mat=panel.tga", "pos=oops"})
        .Element("static", {"name=kept", "size=8,8"});
    ASSERT_NE(Load(kuiWriter_Write(k)), nullptr);
    EXPECT_STREQ(pMenu->name, "first");
    // The position stood second on the property line, so it was ignored and the menu stays at 0
    // instead of 100.
    EXPECT_EQ(pMenu->x, 0);
    EXPECT_EQ(pMenu->FindElement("lost"), nullptr);
    EXPECT_EQ(pMenu->FindElement("unknown"), nullptr);
    EXPECT_EQ(pMenu->FindElement("slice"), nullptr);
    EXPECT_EQ(Quads(pMenu), 0);
    EXPECT_NE(pMenu->FindElement("kept"), nullptr);
}

// Loads the same two quads in both skins. The second one writes its key in capitals and its
// material without an extension, and it must find the md bitmap just as the first does.
TEST_F(CuiLayoutTest, TheAlternateSkinTakesEveryQuadMaterialInItsMdForm)
{
    KuiLayout k;
    k.Quad({"mat=panel.tga", "pos=0,0", "size=64,64"}).Quad({"MAT=Panel", "pos=64,0", "size=64,64"});
    ASSERT_NE(Load(kuiWriter_Write(k), 0), nullptr);
    ASSERT_EQ(Quads(pMenu), 2);
    // The pixel is read out as a value before the next Load, because that call deletes this menu
    // together with its quads.
    const uint32_t normal = uiTestKit_Pixel(pMenu->pFirstQuad->pBitmap, 1, 1);
    ASSERT_NE(Load(kuiWriter_Write(k), 1), nullptr);
    ASSERT_EQ(Quads(pMenu), 2);
    for (UiQuad* q = pMenu->pFirstQuad; q; q = q->pNext) {
        ASSERT_NE(q->pBitmap, nullptr);
        EXPECT_NE(uiTestKit_Pixel(q->pBitmap, 1, 1), normal) << "the md panel is the lighter grey";
    }
    // Without the md form on file the quad goes in that skin only.
    ASSERT_NE(Load("quad mat=knob.tga size=16,16\n", 1), nullptr);
    EXPECT_EQ(Quads(pMenu), 0);
    ASSERT_NE(Load("quad mat=knob.tga size=16,16\n", 0), nullptr);
    EXPECT_EQ(Quads(pMenu), 1);
}

TEST_F(CuiLayoutTest, OverlongLinesAndTokensAreRefusedWhole)
{
    // A 511-character material token: its md form would not fit a line.
    std::string longMat = "mat=" + std::string(507, 'p');
    // The lengths sit on both sides of the limit. "quad " and 506 characters make exactly 511, so
    // this line is read, but there is no room left for the md suffix. The last quad line is 5 +
    // 511 = 516 characters and is too long as it stands.
    std::string text = "quad " + longMat.substr(0, 506) + "\n";
    // A line past 511 characters is dropped, not read as two lines.
    text += "element static name=cut size=8,8 " + std::string(600, 'x') + " name=tail\n";
    // This element comes after the overlong line, so finding it shows that the reader picked up
    // again at the right line end.
    text += "element static name=after size=8,8\n";
    text += "quad " + longMat + "\n";
    ASSERT_NE(Load(text, 1), nullptr);
    EXPECT_EQ(Quads(pMenu), 0);
    EXPECT_EQ(pMenu->FindElement("cut"), nullptr);
    EXPECT_EQ(pMenu->FindElement("tail"), nullptr);
    EXPECT_NE(pMenu->FindElement("after"), nullptr);
    // A soak slice token of 64 characters or more is refused, not only asserted.
    ASSERT_NE(Load("element soakslice name=s size=8,8 sliceprefix=" + std::string(60, 'q') + "\n"), nullptr);
    EXPECT_EQ(pMenu->FindElement("s"), nullptr);
}

// Lines end at LF, CRLF or a lone CR alike; a NUL byte drops its line and
// says so with the file and the line, instead of cutting it short unseen.
TEST_F(CuiLayoutTest, LinesEndAtAnyLineEndAndANulIsReported)
{
    // Besides the kind of line end, the text holds a comment, an empty line and a last line with
    // no end at all. "three" is therefore found only if the reader also handles what is left at
    // the end of the file.
    for (const char* end : {"\n", "\r\n", "\r"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        std::string text = std::string("; a comment") + end + "name=ends" + end + end +
                           "element static name=one pos=0,0 size=8,8" + end +
                           "element button name=two pos=20,0 size=8,8" + end + "element static name=three size=8,8";
        ASSERT_NE(Load(text), nullptr);
        EXPECT_STREQ(pMenu->name, "ends");
        EXPECT_NE(pMenu->FindElement("one"), nullptr);
        EXPECT_NE(pMenu->FindButton("two"), nullptr);
        EXPECT_NE(pMenu->FindElement("three"), nullptr);
    }
    // The drop count and the first message are globals shared by all loads, so they are cleared to
    // make the checks below speak for this load only.
    cui_numDroppedLines = 0;
    cui_szFirstDroppedLine[0] = '\0';
    std::string text = "element static name=a size=8,8\r\n";
    // The NUL is appended as a single char, because inside a string literal it would end the text
    // at that point. It falls on the second line, which is the one the message must name.
    text += std::string("element static name=b size=8,8") + '\0' + " name=c\r\n";
    text += "element static name=d size=8,8\r";
    ASSERT_NE(Load(text), nullptr);
    EXPECT_NE(pMenu->FindElement("a"), nullptr);
    EXPECT_EQ(pMenu->FindElement("b"), nullptr);
    EXPECT_NE(pMenu->FindElement("d"), nullptr);
    EXPECT_EQ(cui_numDroppedLines, 1u);
    EXPECT_NE(std::string(cui_szFirstDroppedLine).find("test.kui(2): a NUL byte"), std::string::npos)
        << cui_szFirstDroppedLine;
}

// The reader takes the file in blocks of 4096 bytes: a line that runs across
// the end of one, or a CRLF split by it, reads as any other; capitals are
// folded whatever their place in the line.
TEST_F(CuiLayoutTest, LinesAcrossTheReadersBlocksAndCapitalsReadAsAnyOther)
{
    const std::string crossing = "ELEMENT Static NAME=CrossingTheBlockEdge SIZE=8,8";
    // The crossing line is 49 characters. With shift 1 its text ends exactly at the block's edge
    // and the CR opens the next block; with 2 its last character is over the edge; with 30 the
    // edge falls right after "NAME=". With -30 it ends well before the edge and the button line
    // after it is the one that crosses.
    for (int shift : {-30, -1, 0, 1, 2, 30}) {
        // Comments up to the byte where the crossing line starts.
        const size_t start = static_cast<size_t>(4096 - static_cast<int>(crossing.size()) - 1 + shift);
        std::string text;
        while (text.size() + 120 < start) text += "; " + std::string(97, 'x') + "\n";
        text += "; " + std::string(start - text.size() - 3, 'y') + "\n";
        ASSERT_EQ(text.size(), start);
        // Counts the lines ahead of the crossing one, which is then before + 1, the button before
        // + 2 and the unknown kind before + 3. For shift 0 that is 41 lines, so the message must
        // name 44. A split CRLF taken for two line ends would make it 45.
        const size_t before = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
        text += crossing + "\r\nelement BUTTON name=AfterIt size=8,8\r\nelement NoSuchKind\r\n";
        SCOPED_TRACE(shift);  // 0: the CR is the block's last byte, its LF the next block's first
        // Only the count is reset between rounds. The message is expected to be written anew by
        // the first drop after the count is back at zero.
        cui_numDroppedLines = 0;
        ASSERT_NE(Load(text), nullptr);
        // The lines are counted as the file has them: a CRLF split by the
        // block's end is one line end.
        EXPECT_EQ(cui_numDroppedLines, 1u);
        EXPECT_NE(std::string(cui_szFirstDroppedLine).find("test.kui(" + std::to_string(before + 3) + "): unknown element type"),
                  std::string::npos)
            << cui_szFirstDroppedLine;
        UiElement* pCrossing = pMenu->FindElement("crossingtheblockedge");
        ASSERT_NE(pCrossing, nullptr);
        EXPECT_STREQ(pCrossing->name, "crossingtheblockedge");
        EXPECT_EQ(pCrossing->width, 8);
        UiElement* pAfter = pMenu->FindElement("afterit");
        ASSERT_NE(pAfter, nullptr);
        EXPECT_STREQ(pAfter->name, "afterit");
        EXPECT_EQ(pAfter->type, UIELEMENTTYPE_BUTTON);
    }
    cui_numDroppedLines = 0;
    cui_szFirstDroppedLine[0] = '\0';
}

// An element is held to the interface's 640 x 480 and a menu's surfaces to
// four screens of it: past either the line is refused with its number.
TEST_F(CuiLayoutTest, ElementsAreHeldToTheInterfacesSpaceAndAMenusBudget)
{
    cui_numDroppedLines = 0;
    KuiLayout k;
    // The first two boxes have a small area but go one pixel past a single side, so the limit is
    // on width and height separately. The third is exactly 640 x 480 and must pass, which makes
    // the limit inclusive.
    k.Element("textbox", {"name=wide", "size=641,10", "font=" + std::string(UITESTKIT_FONT)})
        .Element("textbox", {"name=tall", "size=10,481", "font=" + std::string(UITESTKIT_FONT)})
        .Element("textbox", {"name=whole", "size=640,480", "font=" + std::string(UITESTKIT_FONT)});
    ASSERT_NE(Load(kuiWriter_Write(k)), nullptr);
    EXPECT_EQ(pMenu->FindElement("wide"), nullptr);
    EXPECT_EQ(pMenu->FindElement("tall"), nullptr);
    ASSERT_NE(pMenu->FindTextBox("whole"), nullptr);
    EXPECT_EQ(cui_numDroppedLines, 2u);
    EXPECT_NE(std::string(cui_szFirstDroppedLine).find("test.kui(1)"), std::string::npos) << cui_szFirstDroppedLine;
    EXPECT_NE(std::string(cui_szFirstDroppedLine).find("640 x 480"), std::string::npos) << cui_szFirstDroppedLine;

    // A hundred full-screen boxes: four fit the budget, the rest are refused.
    cui_numDroppedLines = 0;
    std::string text;
    // Boxes 0 to 3 use up the budget to the last pixel, so even the 8 x 8 element at the end finds
    // no room. That makes 96 refused boxes and one refused static, 97 in all, and the first of
    // them is box4 on the fifth line.
    for (int i = 0; i < 100; ++i)
        text += "element textbox name=box" + std::to_string(i) + " size=640,480 font=" + UITESTKIT_FONT + "\n";
    text += "element static name=small size=8,8\n";
    ASSERT_NE(Load(text), nullptr);
    EXPECT_NE(pMenu->FindTextBox("box3"), nullptr);
    EXPECT_EQ(pMenu->FindTextBox("box4"), nullptr);
    EXPECT_EQ(pMenu->FindTextBox("box99"), nullptr);
    EXPECT_EQ(pMenu->FindElement("small"), nullptr);  // the budget is spent
    EXPECT_EQ(cui_numDroppedLines, 97u);
    EXPECT_NE(std::string(cui_szFirstDroppedLine).find("test.kui(5)"), std::string::npos) << cui_szFirstDroppedLine;
    // The next menu has a budget of its own.
    ASSERT_NE(Load("element static name=small size=8,8\n"), nullptr);
    EXPECT_NE(pMenu->FindElement("small"), nullptr);
    cui_numDroppedLines = 0;
    cui_szFirstDroppedLine[0] = '\0';
}

// A resource that is not on file is not a bad line: the element is still made, at the size the
// layout gives it. TearDown also requires that this happens without an assertion.
TEST_F(CuiLayoutTest, AMissingBitmapOrFontLeavesTheElementWithItsDefault)
{
    KuiLayout k;
    k.Element("static", {"name=pic", "size=8,8", "bitmap=nosuch.tga"})
        .Element("textbox", {"name=words", "size=40,8", "font=nosuch.kfd"});
    ASSERT_NE(Load(kuiWriter_Write(k)), nullptr);
    UiElement* pPic = pMenu->FindElement("pic");
    ASSERT_NE(pPic, nullptr);
    EXPECT_EQ(pPic->width, 8);
    EXPECT_NE(pMenu->FindTextBox("words"), nullptr);
}

TEST_F(CuiLayoutTest, TheOwnClassesAreMadeByTheirTypeNames)
{
    // The slice images are named by the prefix and a running index, "soak0" upwards, one for each
    // entry the element holds. The check at the end of the test wants every one of them found.
    for (int i = 0; i < CUI_SLICE_IMAGES; ++i) uiTestKit_AddTga("soak" + std::to_string(i), 8, 8, 0xFF000000u + i);
    KuiLayout k;
    k.Element("disciplineslot", {"name=d", "size=8,8"})
        .Element("weargrid", {"name=w", "size=32,32", "gridid=4"})
        .Element("soakslice", {"name=s", "size=8,8", "sliceprefix=soak"});
    ASSERT_NE(Load(kuiWriter_Write(k)), nullptr);
    ASSERT_NE(pMenu->FindElement("d"), nullptr);
    EXPECT_EQ(pMenu->FindElement("d")->type, CUIELEMENTTYPE_DISCIPLINESLOT);
    ASSERT_NE(pMenu->FindElement("w"), nullptr);
    EXPECT_EQ(pMenu->FindElement("w")->type, CUIELEMENTTYPE_WEARGRID);
    EXPECT_EQ(static_cast<weargrid*>(pMenu->FindElement("w"))->iconGridId, 4u);
    // Casting a null pointer gives null again, so checking after the cast still catches an element
    // that was not made.
    auto* pSlice = static_cast<soakslice*>(pMenu->FindElement("s"));
    ASSERT_NE(pSlice, nullptr);
    for (StdBitmap* p : pSlice->apSliceBitmaps) EXPECT_NE(p, nullptr);
}

// --- the status bar and the world view -------------------------------------------

namespace {

class CuiStatusBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        for (const char* n : {"sbpanel.tga", "frame.tga", "leader.tga", "back.tga", "fill.tga"})
            uiTestKit_AddTga(n, 64, 64, 0xFF605040);
        KuiLayout bar;
        bar.Property("name=statusBarSP").Quad({"mat=sbpanel.tga", "pos=0,0", "size=64,64"});
        bar.Element("textbox", {"name=sbTextbox", "size=60,20", "font=" + std::string(UITESTKIT_FONT)});
        // Each slot's elements carry the slot number at the end of their names, from 0 to
        // MAX_PARTY_SIZE - 1. The health and blood bars are 64 wide, like the others, so a filled
        // width can be read as a share of 64.
        for (int n = 0; n < MAX_PARTY_SIZE; ++n) {
            std::string s = std::to_string(n);
            bar.Element("imagearray", {"name=statusIndicators" + s, "size=64,64", "image0=frame.tga",
                                       "image1=leader.tga"});
            bar.Element("static", {"name=statusHotspot" + s, "size=60,60"});
            bar.Element("progressbar",
                        {"name=statusHealth" + s, "pos=0,30", "size=64,4", "bitmap=back.tga", "fillbitmap=fill.tga"});
            bar.Element("progressbar",
                        {"name=statusBlood" + s, "pos=0,40", "size=64,4", "bitmap=back.tga", "fillbitmap=fill.tga"});
            for (const char* kind : {"Frenzy", "Mana", "Faith"})
                bar.Element("progressbar", {std::string("name=status") + kind + s, "pos=0,50", "size=64,4",
                                            "bitmap=back.tga", "fillbitmap=fill.tga"});
        }
        AddLayout("ui\\statusBarSP.kui", kuiWriter_Write(bar));
        KuiLayout desc;
        desc.Element("textbox", {"name=descText", "size=60,20", "font=" + std::string(UITESTKIT_FONT)});
        AddLayout("ui\\descSmall.kui", kuiWriter_Write(desc));
        AddLayout("ui\\descLargeSP.kui", kuiWriter_Write(desc));
        savedMode = mainSequence.mode;
        // The view code switches between the game and paused modes, so the tests need to begin in
        // the game mode.
        mainSequence.mode = MAINSEQUENCE_MODE_GAME;
        savedCanvas = mainSequence_pCanvas;
        mainSequence_pCanvas = renderMain_NewCanvas(0, 0.0f, 0.0f, 640.0f, 480.0f);
        rpgParty.Clear();
        stdDebug_nAssertions = 0;
        // This comes last because the bar reads its layouts on startup: all three have to be
        // registered by then.
        cuiStatusBar_Startup();
        ASSERT_NE(pStatusBar, nullptr);
    }
    void TearDown() override
    {
        // The party is emptied before its members are deleted, so it is not left holding pointers
        // to freed players.
        rpgParty.Clear();
        for (GamePlayer* p : players) delete p;
        for (UiMenu* m : panes) delete m;
        cuiStatusBar_Shutdown();
        uiMenu_PopAllLayers();
        uiMenu_FlushDeleted();
        renderMain_FreeCanvas(mainSequence_pCanvas);
        mainSequence_pCanvas = savedCanvas;
        mainSequence.mode = savedMode;
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // Makes a player owned by the fixture and adds it to the party. The players list keeps the
    // order of joining, so players[i] is the member expected in slot i. The party's current member
    // is not set here.
    GamePlayer* AddPlayer()
    {
        auto* p = new GamePlayer();
        players.push_back(p);
        rpgParty.Add(p);
        return p;
    }
    // Makes a closed side pane owned by the fixture. Group 1 covers the left half of the screen
    // and group 2 the right half; it affects the view only once the test opens it.
    UiMenu* Pane(int visGroup)
    {
        auto* m = new UiMenu();
        m->visGroup = visGroup;
        uiTestKit_AddQuad(m, 0, 0, 8, 8, 2);
        panes.push_back(m);
        return m;
    }
    std::vector<GamePlayer*> players;
    std::vector<UiMenu*> panes;
    uint32_t savedMode = 0;
    RenderCanvas* savedCanvas = nullptr;
};

}  // namespace

TEST_F(CuiStatusBarTest, TheBarsMessageBoxIsTheGameOutput)
{
    ASSERT_NE(cuiStatusBar_pOutput, nullptr);
    EXPECT_EQ(cuiStatusBar_pOutput, pStatusBar->pSPMenu->FindTextBox("sbtextbox"));
    EXPECT_NE(pStatusBar->pDescription0, nullptr);
    EXPECT_NE(pStatusBar->pDescription1, nullptr);
    // Shutting down must clear both globals, and a second startup must work after it. That second
    // bar is the one TearDown shuts down.
    cuiStatusBar_Shutdown();
    EXPECT_EQ(cuiStatusBar_pOutput, nullptr);
    EXPECT_EQ(pStatusBar, nullptr);
    cuiStatusBar_Startup();
    EXPECT_NE(cuiStatusBar_pOutput, nullptr);
}

TEST_F(CuiStatusBarTest, PortraitsLayOutCentredForPartiesOfOneToFour)
{
    for (int n = 1; n <= MAX_PARTY_SIZE; ++n) {
        GamePlayer* p = AddPlayer();
        if (n == 1) rpgParty.pCurrent = p;
        pStatusBar->RefreshPartySlots();
        // A frame is 64 wide and the slots are 80 apart, so the first one moves left by half a
        // step, 40, for each further member. One member stands at 288, two at 248 and 328, four at
        // 168, 248, 328 and 408. The party grows by one each round, so slots already placed must
        // move as well.
        int32_t x = 320 - 32 - (n - 1) * 40;
        for (int i = 0; i < MAX_PARTY_SIZE; ++i) {
            UiImageArray* pFrame = pStatusBar->apIndicators[i];
            ASSERT_NE(pFrame, nullptr);
            SCOPED_TRACE(testing::Message() << "party of " << n << ", slot " << i);
            if (i < n) {
                EXPECT_FALSE(pFrame->IsHidden());
                EXPECT_EQ(pFrame->x, x + i * 80);
                EXPECT_EQ(pFrame->y, 2);
                EXPECT_EQ(pStatusBar->apHotspot[i]->x, x + i * 80);
                EXPECT_EQ(pStatusBar->apHotspot[i]->y, 4);
                // The hotspot carries the address of its player, which ties the slot on screen to
                // the party member.
                EXPECT_EQ(pStatusBar->apHotspot[i]->userWord, reinterpret_cast<uintptr_t>(players[i]));
                // The leader's frame shows only in a party of two or more.
                bool bLeader = i == 0 && n >= 2;
                EXPECT_EQ(pFrame->pSurface, pFrame->FindImage(bLeader ? 1 : 0)->pBitmap);
                EXPECT_FALSE(pStatusBar->apHealth[i]->IsHidden());
            } else {
                EXPECT_TRUE(pFrame->IsHidden());
                EXPECT_TRUE(pStatusBar->apHealth[i]->IsHidden());
                EXPECT_TRUE(pStatusBar->apBlood[i]->IsHidden());
            }
        }
    }
}

TEST_F(CuiStatusBarTest, TheBarsFollowHealthAndBloodEachFrame)
{
    GamePlayer* p = AddPlayer();
    p->maxHealth = 80.0f;
    p->SetHealth(80.0f, 1);
    p->stats[RPG_STAT_BLOODPOOL] = 20.0f;
    p->stats[RPG_STAT_BLOOD] = 20.0f;
    // Opening the menu is enough to bring the bars up to date, with no frame run in between.
    pStatusBar->pCurMenu->Open();
    EXPECT_EQ(pStatusBar->apHealth[0]->FilledWidth(), 64);
    EXPECT_EQ(pStatusBar->apBlood[0]->FilledWidth(), 64);
    // Both values drop to a quarter, 20 of 80 and 5 of 20, so both bars must fill 64 / 4 = 16
    // pixels. The change shows after the next UI update.
    p->SetHealth(20.0f, 1);
    p->stats[RPG_STAT_BLOOD] = 5.0f;
    uiMain_Update();
    EXPECT_EQ(pStatusBar->apHealth[0]->FilledWidth(), 16);
    EXPECT_EQ(pStatusBar->apBlood[0]->FilledWidth(), 16);
}

// A human's slot shows mana against its pool and faith out of 100 where the
// others show blood and frenzy.
TEST_F(CuiStatusBarTest, AHumansBarsAreManaAndFaithTheOthersBloodAndFrenzy)
{
    GamePlayer* undying = AddPlayer();
    GamePlayer* human = AddPlayer();
    human->actorType = 2;
    // Both players get the same stats, so the actor type alone can account for the different bars
    // they show.
    for (GamePlayer* p : {undying, human}) {
        p->stats[RPG_STAT_BLOODPOOL] = 20.0f;
        p->stats[RPG_STAT_BLOOD] = 5.0f;
        p->stats[RPG_STAT_FRENZY] = 75.0f;
        p->stats[RPG_STAT_MANAPOOL] = 40.0f;
        p->stats[RPG_STAT_MANA] = 30.0f;
        p->stats[RPG_STAT_FAITH] = 50.0f;
    }
    pStatusBar->pCurMenu->Open();
    // The widths are shares of 64: blood 5 of 20 gives 16, frenzy 75 of 100 gives 48, mana 30 of
    // 40 gives 48 and faith 50 of 100 gives 32.
    struct Want {
        UiProgressBar* pBar;
        int32_t filled;  // -1: hidden
    } wants[] = {
        {pStatusBar->apBlood[0], 16},  {pStatusBar->apFrenzy[0], 48}, {pStatusBar->apMana[0], -1},
        {pStatusBar->apFaith[0], -1},  {pStatusBar->apBlood[1], -1},  {pStatusBar->apFrenzy[1], -1},
        {pStatusBar->apMana[1], 48},   {pStatusBar->apFaith[1], 32},
    };
    for (const Want& w : wants) {
        ASSERT_NE(w.pBar, nullptr);
        SCOPED_TRACE(w.pBar->name);
        EXPECT_EQ(w.pBar->IsHidden(), w.filled < 0);
        if (w.filled >= 0) {
            EXPECT_EQ(w.pBar->FilledWidth(), w.filled);
        }
    }
}

// Follows the canvas through the bar and the panes opening and closing. The view is refitted by
// cui_UpdateViewport, so the test calls it after each change before looking at the canvas.
TEST_F(CuiStatusBarTest, TheOpenBarAndSidePanesFitTheWorldView)
{
    RenderCanvas* c = mainSequence_pCanvas;
    cui_UpdateViewport();
    EXPECT_FLOAT_EQ(c->y1, 480.0f) << "the whole screen without the bar";
    pStatusBar->pCurMenu->Open();
    cui_UpdateViewport();
    EXPECT_FLOAT_EQ(c->y1, 480.0f * CUI_VIEW_HEIGHT_WITH_BAR);
    EXPECT_FLOAT_EQ(c->x0, 0.0f);
    UiMenu* pLeft = Pane(1);
    UiMenu* pRight = Pane(2);
    pLeft->Open();
    cui_UpdateViewport();
    // The left pane takes half of the 640 width, so the view starts at 320. One pane alone does
    // not pause the game.
    EXPECT_FLOAT_EQ(c->x0, 320.0f);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    // Both halves covered: the world is not drawn and the view stays.
    pRight->Open();
    cui_UpdateViewport();
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_PAUSED);
    EXPECT_FLOAT_EQ(c->x0, 320.0f);
    // With only the right pane left, the game mode has to come back and the view has to move to
    // the other half, 0 to 320, and not keep the edge it had while both were open.
    pLeft->Close();
    cui_UpdateViewport();
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    EXPECT_FLOAT_EQ(c->x0, 0.0f);
    EXPECT_FLOAT_EQ(c->x1, 320.0f);
}
