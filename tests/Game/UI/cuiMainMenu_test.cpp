// The front-end screens' own rules: the credits file and the timing of its
// rising lines, the map's markers by location flags, and the message box.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Main/mainSequence.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiCredits.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiMap.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiFloatText.h"
#include "UI/uiImageArray.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFont.h"
#include "base/stdInput.h"
#include "platform/platFile.h"
#include "support/kuiWriter.h"
#include "support/uiTestKit.h"

namespace {

// The length is passed along, so the file's end does not depend on a terminating zero.
void AddFile(const char* pPath, const std::string& text) { platFile_AddMemoryFile(pPath, text.data(), text.size()); }

}  // namespace

TEST(CuiCredits, TheFileGivesOneEntryALineUpToALabelWithoutText)
{
    // Each of the three is longer than what the parser keeps: 31 characters of a label, 127 of a
    // text. The rest of the cut longLine must be thrown away: read as a line of its own it would
    // be a label of x's without a text, which ends the reading, and B would never come.
    const std::string longLabel(40, 'L'), longText(200, 't'), longLine = "L " + std::string(1100, 'x');
    struct Case {
        std::string text;
        std::vector<std::pair<std::string, std::string>> entries;
    };
    const Case cases[] = {
        {"TITLE1 Corvane\nNAME\tSomeone Else\r\n", {{"TITLE1", "Corvane"}, {"NAME", "Someone Else"}}},
        // Comments, blank lines and lines of blanks are skipped; leading blanks go.
        {"# a comment\n// another\n\n   \t\n\r\n  A  first\n", {{"A", "first"}}},
        // A label without a text ends the reading.
        {"A one\nB\nC three\n", {{"A", "one"}}},
        // Overlong fields are cut to their lengths, an overlong line to its reading length.
        {longLabel + " " + longText + "\n", {{std::string(31, 'L'), std::string(127, 't')}}},
        {longLine + "\nB two\n", {{"L", std::string(127, 'x')}, {"B", "two"}}},
        {"A last line without an end", {{"A", "last line without an end"}}},
    };
    for (const Case& c : cases) {
        // Eight entries are more than any case yields, so the table's size never ends the reading
        // in this loop.
        CuiCreditsEntry e[8];
        const uint32_t n = cuiCredits_Parse(c.text.c_str(), e, 8);
        // The count has to match before the loop runs, since n also indexes the case's own
        // entries.
        ASSERT_EQ(n, c.entries.size()) << c.text;
        for (uint32_t i = 0; i < n; ++i) {
            EXPECT_EQ(e[i].label, c.entries[i].first) << c.text;
            EXPECT_EQ(e[i].text, c.entries[i].second) << c.text;
        }
    }
    // The table's size ends the reading too.
    CuiCreditsEntry two[2];
    // Three good lines with room for two give 2, and nothing may be written past the array.
    EXPECT_EQ(cuiCredits_Parse("A 1\nB 2\nC 3\n", two, 2), 2u);
}

namespace {

class CuiScreensTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        // The credits' fonts: the title font slot 5 is wider than the text font slot 4.
        uiTestKit_AddFont("morpheus20.kfd");
        uiTestKit_AddFont("morpheus15.kfd");
        uiTestKit_AddFont("DefaultFont15.kfd");
        // The interface is started a second time so that its startup runs with the three fonts
        // already added; the credits test asks for font slots 4 and 5 later.
        uiMain_Shutdown();
        uiMain_Startup();
        gameString_Startup();
        // The layouts written by the tests name these two pictures for their panels and buttons.
        for (const char* n : {"panel.tga", "button.tga"}) uiTestKit_AddTga(n, 64, 64, 0xFF302820);
        // The whole sequence is copied by value, because opening the map changes its mode.
        saved = mainSequence;
        cui_bStartupSaved = cui_bStartup;
        cui_bStartup = 1;
        // Cleared last, so that only assertions raised from here on count against the test.
        stdDebug_nAssertions = 0;
    }
    // The screens, floating texts and menu layers go first, while the interface and the strings
    // are still up. The saved globals are put back after that, so nothing a closing screen writes
    // to them carries over into the next test.
    void TearDown() override
    {
        cuiMainMenu_Reset();
        cuiDialog_Shutdown();
        uiFloatText_ClearAll();
        uiMenu_PopAllLayers();
        uiMenu_FlushDeleted();
        gameChronicle.Reset();
        mainSequence = saved;
        cui_bStartup = cui_bStartupSaved;
        // A test that stops early with the map open would otherwise leave the clock paused for
        // those after it.
        stdClock.gamePaused = 0;
        gameString_Shutdown();
        uiTestKit_Shutdown();
        // Checked after the shutdown, so an assertion raised while the screens are being taken
        // down fails the test as well.
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // Walks the global list from its head. The credits test reads that same head as the line added
    // last.
    static uint32_t FloatTexts()
    {
        uint32_t n = 0;
        for (UiFloatText* p = uiFloatText_pList; p; p = p->pNext) ++n;
        return n;
    }
    MainSequence saved;
    uint32_t cui_bStartupSaved = 0;
};

}  // namespace

// The times follow from one rule: a step comes only when more than its wait has passed since the
// step before. Opened at 10000 with a wait of 1200, the lines come at 11201 and 12402 and the
// spacer at 13603. The spacer's wait is 1500, so 15103 is too early and 15104 brings the last
// line. The closing wait of 21000 then makes 36104 too early and 36105 the end.
TEST_F(CuiScreensTest, CreditsRiseOneLineEachIntervalASpacerWaitsLongerAndTheScreenEndsItself)
{
    AddFile("ui\\Credits.kui", kuiWriter_Write(KuiLayout().Property("name=Credits").Quad(
                                   {"mat=panel.tga", "pos=0,0", "size=64,64"})));
    AddFile("Strings\\credits.kls", "TITLE1 Corvane\nSUBTITLE2 Second\nGAP <>\nNAME Last\n");
    stdClock.gameTime = 10000;
    cuiCredits_Open();
    ASSERT_NE(cuiCredits_pMenu, nullptr);
    ASSERT_EQ(cuiCredits_numEntries, 4u);
    // Stands for one frame at time t. The menu pointer is read anew at each call, and it is null
    // once the screen has closed, so no call may follow the last one.
    auto at = [](uint32_t t) {
        stdClock.gameTime = t;
        cuiCredits_Update(cuiCredits_pMenu);
    };
    at(11200);
    EXPECT_EQ(FloatTexts(), 0u);  // 1200 ms is not yet more than the interval
    at(11201);
    ASSERT_EQ(FloatTexts(), 1u);
    // A label holding "TITLE" anywhere takes the title font.
    StdFont* title = uiResource_GetFont(5);
    StdFont* text = uiResource_GetFont(4);
    ASSERT_NE(title, nullptr);
    // The names are compared, not the pointers, so the text box need not hold the very font object
    // the slot returns.
    EXPECT_STREQ(uiFloatText_pList->pTextBox->pFont->name, title->name);
    // A new line starts at y 40. The same value at the head of the list later shows that the head
    // is the newest line, not one already risen.
    EXPECT_FLOAT_EQ(uiFloatText_pList->y, 40.0f);
    at(12402);
    ASSERT_EQ(FloatTexts(), 2u);
    EXPECT_STREQ(uiFloatText_pList->pTextBox->pFont->name, title->name);
    (void)text;
    // The spacer shows nothing, and the last line waits 1500 ms in all.
    at(13603);
    // The spacer uses up its entry, so the next one is 3, but it adds no text and the count stays
    // at 2.
    EXPECT_EQ(FloatTexts(), 2u);
    EXPECT_EQ(cuiCredits_nextEntry, 3u);
    // Frames during the spacer's extra wait show nothing and skip nothing.
    at(13620);
    EXPECT_EQ(cuiCredits_nextEntry, 3u);
    at(15103);
    EXPECT_EQ(cuiCredits_nextEntry, 3u);
    at(15104);
    EXPECT_EQ(cuiCredits_nextEntry, 4u);
    // Four entries have given three texts, the spacer being the fourth.
    ASSERT_EQ(FloatTexts(), 3u);
    EXPECT_FLOAT_EQ(uiFloatText_pList->y, 40.0f);
    // 21000 ms after the last line the screen closes by itself.
    at(36104);
    EXPECT_NE(cuiCredits_pMenu, nullptr);
    at(36105);
    EXPECT_EQ(cuiCredits_pMenu, nullptr);
    // Closing the screen takes the lines still on it away too.
    EXPECT_EQ(FloatTexts(), 0u);
}

// A credits file far past any string table's size is refused, not read
// whole; the screen is as without one.
TEST_F(CuiScreensTest, ACreditsFilePastTheStringTablesBoundRollsNoCredits)
{
    AddFile("ui\\Credits.kui", "name=Credits\n");
    // A good entry stands at each end of the file and only comments lie between them. Were the
    // file read whole it would give two entries, and cut at the bound it would give one, so a
    // count of 0 can only come from refusing it.
    std::string text = "TITLE1 Corvane\n";
    const std::string filler = "# " + std::string(1000, '-') + "\n";
    while (text.size() <= GAMESTRING_MAX_FILE_BYTES) text += filler;
    AddFile("Strings\\credits.kls", text + "NAME Last\n");
    // Only the opening is captured, and the capture ends before the first check, so a failing
    // check cannot leave it running.
    testing::internal::CaptureStderr();
    cuiCredits_Open();
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(cuiCredits_pMenu, nullptr);
    EXPECT_EQ(cuiCredits_numEntries, 0u);
    // The refusal must name the file, so that whoever wrote it can find it.
    EXPECT_NE(err.find("credits.kls"), std::string::npos) << err;
}

// With no line to count from, the 21000 ms run from the opening: opened at 500, the screen still
// stands at 21500 and is gone at 21501.
TEST_F(CuiScreensTest, WithoutACreditsFileTheScreenIsEmptyAndClosesAfterTheWait)
{
    AddFile("ui\\Credits.kui", "name=Credits\n");
    stdClock.gameTime = 500;
    cuiCredits_Open();
    ASSERT_NE(cuiCredits_pMenu, nullptr);
    EXPECT_EQ(cuiCredits_numEntries, 0u);
    stdClock.gameTime = 21500;
    cuiCredits_Update(cuiCredits_pMenu);
    EXPECT_NE(cuiCredits_pMenu, nullptr);
    stdClock.gameTime = 21501;
    cuiCredits_Update(cuiCredits_pMenu);
    EXPECT_EQ(cuiCredits_pMenu, nullptr);
}

TEST_F(CuiScreensTest, TheMapMarksEveryKnownLocationByItsFlags)
{
    // Colour i belongs to file i of the names below. They go in pairs, the resting picture at an
    // even index and its rollover picture at the odd one after it.
    const uint32_t colours[] = {0xFF00FF00, 0xFF00C000, 0xFF0000FF, 0xFF0000C0, 0xFFFF0000, 0xFFC00000, 0xFFFFFF00, 0xFFC0C000};
    const char* names[] = {"locationIndicatorURhere.tga", "locationIndicatorURhereOver.tga", "locationIndicatorHaven.tga",
                           "locationIndicatorHavenOver.tga", "locationIndicatorAbyss.tga", "locationIndicatorAbyssOver.tga",
                           "locationIndicator.tga", "locationIndicatorOver.tga"};
    for (int i = 0; i < 8; ++i) uiTestKit_AddTga(names[i], 8, 8, colours[i]);
    KuiLayout map;
    map.Property("name=map").Quad({"mat=panel.tga", "pos=0,0", "size=64,64"});
    // Five of these names have a location below. The sixth, nolocation, has none, and its marker
    // must stay hidden.
    for (const char* m : {"here", "haven", "abyss", "plain", "unknown", "nolocation"})
        map.Element("imagearray", {std::string("name=") + m, "size=8,8"});
    map.Element("textbox", {"name=mapLocations", "size=60,10", "font=" + std::string(UITESTKIT_FONT)});
    map.Element("button", {"name=MapCloseButton", "pos=0,40", "size=8,8", "bitmap=button.tga"});
    AddFile("ui\\map.kui", kuiWriter_Write(map));

    gameChronicle.Reset();
    struct Loc {
        const char* pLabel;
        uint32_t flags;
    };
    // Bit 0x8 makes a location known: unknown has 0x10 but not 0x8 and stays hidden. With 0x8 set,
    // 0x10 marks the haven and 0x400000 the abyss, while plain works out to 0x8 alone. HERE is in
    // capitals to show that a label finds its element whatever the case.
    const Loc locs[] = {{"HERE", 0x8}, {"haven", 0x8 | 0x10}, {"abyss", 0x8 | 0x400000},
                        {"plain", 0x8 | 0x400000 * 0}, {"unknown", 0x10}};
    for (uint32_t i = 0; i < 5; ++i) {
        // mapName is the layout file to open, and mapName2 is the label matched against the names
        // of the layout's elements.
        GameLocation& l = gameChronicle.aLocations[i];
        std::snprintf(l.mapName, sizeof l.mapName, "map.kui");
        std::snprintf(l.mapName2, sizeof l.mapName2, "%s", locs[i].pLabel);
        l.flags = locs[i].flags;
    }
    gameChronicle.numLocations = 5;
    gameChronicle.curLocation = 0;
    gameChronicle.bActive = 1;
    // The map must be opened from the game mode, since closing it is expected to give that mode
    // back.
    mainSequence.mode = MAINSEQUENCE_MODE_GAME;

    cuiMap_Open();
    ASSERT_NE(cuiMap_pMenu, nullptr);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_PAUSED);
    EXPECT_EQ(stdClock.gamePaused, 1);
    struct Want {
        const char* pElement;
        int shown;  // the colour index of the first picture, -1 hidden
    };
    for (const Want& w : {Want{"here", 0}, Want{"haven", 2}, Want{"abyss", 4}, Want{"plain", 6}, Want{"unknown", -1},
                          Want{"nolocation", -1}}) {
        UiImageArray* a = cuiMap_pMenu->FindImageArray(w.pElement);
        ASSERT_NE(a, nullptr) << w.pElement;
        // A hidden marker is checked no further; whether it has pictures does not matter.
        if (w.shown < 0) {
            EXPECT_TRUE(a->IsHidden()) << w.pElement;
            continue;
        }
        EXPECT_FALSE(a->IsHidden()) << w.pElement;
        ASSERT_NE(a->pSurface, nullptr) << w.pElement;
        // The marker shows its first picture at rest, and the second must be loaded already,
        // because the rollover below switches to it.
        EXPECT_EQ(a->pSurface, a->FindImage(0)->pBitmap) << w.pElement;
        ASSERT_NE(a->FindImage(1), nullptr) << w.pElement;
    }
    // Rolling over a marker names its location and lights it; leaving it
    // puts the first picture back and clears the name.
    UiImageArray* haven = cuiMap_pMenu->FindImageArray("haven");
    // The handler is called directly, so no mouse position or drawn frame is needed.
    cuiMap_OnRollover(haven);
    EXPECT_EQ(haven->pSurface, haven->FindImage(1)->pBitmap);
    ASSERT_NE(cuiMap_pLocations->pLastItem, nullptr);
    EXPECT_STREQ(cuiMap_pLocations->pLastItem->pText, "haven");
    cuiMap_OnRollover(cuiMap_pMenu->FindElement("MapCloseButton"));
    // The close button has a text of its own, which takes the place of the location's name. The
    // test adds no string table, so the key itself is what shows.
    EXPECT_STREQ(cuiMap_pLocations->pLastItem->pText, "UI_MAP_RETURNTOGAME");

    // A second open changes nothing; closing gives the game back.
    UiMenu* first = cuiMap_pMenu;
    cuiMap_Open();
    EXPECT_EQ(cuiMap_pMenu, first);
    // The pause does not count openings: after two opens it is still 1, and the single close below
    // ends it.
    EXPECT_EQ(stdClock.gamePaused, 1);
    cuiMap_Close();
    EXPECT_EQ(cuiMap_pMenu, nullptr);
    EXPECT_EQ(stdClock.gamePaused, 0);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
}

TEST_F(CuiScreensTest, AMapNamedWithAPathOrMissingIsNotOpenedAndThePlayerIsTold)
{
    AddFile("ui\\map.kui", "name=map\n");
    // This file really exists one folder above ui, so following the first name's path would open a
    // map. In the same way, dropping the folder from sub/map.kui would find the map.kui added
    // above.
    AddFile("secret.kui", "name=secret\n");
    UiTextBox output;
    output.width = 200;
    output.height = 40;
    // The global points at a box on this function's stack, so it is set back to null before the
    // box goes out of scope.
    cuiStatusBar_pOutput = &output;
    for (const char* pName : {"..\\secret.kui", "sub/map.kui", "missing.kui", ""}) {
        gameChronicle.Reset();
        std::snprintf(gameChronicle.aLocations[0].mapName, sizeof gameChronicle.aLocations[0].mapName, "%s", pName);
        gameChronicle.numLocations = 1;
        gameChronicle.bActive = 1;
        // Emptied for each name, so a message left by the name before cannot pass for this one's.
        output.Clear();
        cuiMap_Open();
        EXPECT_EQ(cuiMap_pMenu, nullptr) << pName;
        ASSERT_NE(output.pLastItem, nullptr) << pName;
        EXPECT_STREQ(output.pLastItem->pText, "UI_MAP_NOMAPAVAILABLE") << pName;
        EXPECT_EQ(stdClock.gamePaused, 0);
    }
    cuiStatusBar_pOutput = nullptr;
}

TEST_F(CuiScreensTest, OneMessageBoxAtATimeAndItsKeysOnlyForTheButtonsShown)
{
    KuiLayout box;
    box.Property("name=messageBox").Property("dialog=1").Property("ontop=1").Quad({"mat=panel.tga", "pos=0,0", "size=64,64"});
    box.Element("textbox", {"name=mbTitle", "size=60,10", "font=" + std::string(UITESTKIT_FONT)});
    box.Element("textbox", {"name=mbTextBox", "pos=0,10", "size=60,10", "font=" + std::string(UITESTKIT_FONT)});
    box.Element("button", {"name=mbOkButton", "pos=0,30", "size=8,8", "bitmap=button.tga"});
    box.Element("button", {"name=mbCancelButton", "pos=20,30", "size=8,8", "bitmap=button.tga"});
    AddFile("ui\\messageBox.kui", kuiWriter_Write(box));
    // Static, because the callback is a plain function pointer and its lambda can capture nothing.
    // They are set again below, since statics keep their values if the test is run repeatedly in
    // one process.
    static int answers = 0;
    static int32_t last = 0;
    answers = 0;
    auto cb = [](CuiDialog* d) {
        ++answers;
        last = d->result;
    };
    // The 0 leaves the OK button out and the 1 shows Cancel.
    CuiDialog* d = cuiDialog_MessageBox("Title", 0, 1, cb);
    ASSERT_NE(d, nullptr);
    // A second box is refused with null and neither replaces nor changes the first.
    EXPECT_EQ(cuiDialog_MessageBox("Another", 1, 1, cb), nullptr);
    EXPECT_EQ(cuiDialog_pMessageBox, d);
    ASSERT_NE(d->pTitle->pLastItem, nullptr);
    EXPECT_STREQ(d->pTitle->pLastItem->pText, "Title");
    EXPECT_TRUE(d->pOkButton->IsHidden());
    // Enter with the OK button hidden does nothing; Escape cancels. (Keys
    // reach a menu once it has been drawn.)
    d->pMenu->flags &= ~UIMENU_NOTDRAWN;
    // A key counts as pressed when its pressFrame equals the current frame, so 7 in both makes a
    // fresh press without any real input.
    stdInput_frameCount = 7;
    stdInput_aKeys[0x1C].pressFrame = 7;
    d->pMenu->CallKeyHandler();
    EXPECT_EQ(answers, 0);
    // Enter is released first, so that the answer can only come from Escape.
    stdInput_aKeys[0x1C].pressFrame = 0;
    stdInput_aKeys[0x01].pressFrame = 7;
    d->pMenu->CallKeyHandler();
    EXPECT_EQ(answers, 1);
    // The result was copied inside the callback. The box is put away once it is answered, so d
    // must not be read from here on.
    EXPECT_EQ(last, CUIDIALOG_RESULT_CANCEL);
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
    stdInput_aKeys[0x01].pressFrame = 0;
    stdInput_frameCount = 0;
    // The next box can open.
    EXPECT_NE(cuiDialog_MessageBox("Again", 1, 0, nullptr), nullptr);
}

// A modder whose main menu layout has a bad line sees a main menu short of a
// button: the box on it names the file and the line, and the program's
// output names every dropped line by its file and line, not by our sources.
TEST_F(CuiScreensTest, ADroppedLayoutLineIsNamedByItsFileAndLineOnScreenAndInTheOutput)
{
    KuiLayout box;
    box.Property("name=messageBox").Property("dialog=1").Property("ontop=1");
    box.Element("textbox", {"name=mbTitle", "size=60,10", "font=" + std::string(UITESTKIT_FONT)});
    box.Element("textbox", {"name=mbTextBox", "pos=0,10", "size=200,40", "font=" + std::string(UITESTKIT_FONT)});
    box.Element("button", {"name=mbOkButton", "pos=0,30", "size=8,8", "bitmap=button.tga"});
    box.Element("button", {"name=mbCancelButton", "pos=20,30", "size=8,8", "bitmap=button.tga"});
    AddFile("ui\\messageBox.kui", kuiWriter_Write(box));
    KuiLayout menu;
    menu.Comment(" the main menu").Property("name=MainMenu");
    // The key rolover is misspelt on purpose, as is buttnvalue on the third button. One bad key
    // drops the whole line, so the button is missing altogether, not just its picture.
    menu.Element("button", {"name=mmSingle", "size=240,32", "bitmap=button.tga", "buttonvalue=1", "rolover=button.tga"});
    menu.Element("button", {"name=mmOptions", "size=240,32", "bitmap=button.tga", "buttonvalue=3"});
    menu.Element("button", {"name=mmQuit", "size=240,32", "bitmap=button.tga", "buttnvalue=5"});
    AddFile("ui\\MainMenu.kui", kuiWriter_Write(menu));
    // Set to zero so that the box counts only the lines dropped from this menu.
    cui_numDroppedLines = 0;
    testing::internal::CaptureStderr();
    cuiMainMenu_Open();
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_NE(cuiMainMenu_pMenu, nullptr);
    // Finding mmoptions in small letters on the next line shows that the lookup ignores case, so a
    // null here means the button was dropped and not that its name was misspelt.
    EXPECT_EQ(cuiMainMenu_pMenu->FindButton("mmsingle"), nullptr);
    EXPECT_NE(cuiMainMenu_pMenu->FindButton("mmoptions"), nullptr);
    // The file was added under a name with a backslash, but the message gives it with a forward
    // slash.
    EXPECT_NE(out.find("ui/MainMenu.kui(3): element key \"rolover=button.tga\" refused, line dropped\n"), std::string::npos)
        << out;
    EXPECT_NE(out.find("ui/MainMenu.kui(5): element key \"buttnvalue=5\" refused, line dropped\n"), std::string::npos)
        << out;
    EXPECT_EQ(out.find(".cpp"), std::string::npos) << out;

    cui_ShowDroppedLines();
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    std::string shown;
    // The items are joined with a line break after each, so a message split over two items would
    // not be found; the text box in this layout is therefore 200 wide.
    for (UiTextItem* p = cuiDialog_pMessageBox->pTextBox->pFirstItem; p; p = p->pNext) shown += std::string(p->pText) + "\n";
    EXPECT_NE(shown.find("ui/MainMenu.kui(3): element key \"rolover=button.tga\" refused, line dropped"), std::string::npos)
        << shown;
    // Two lines were dropped: the box quotes the first in full and only counts the rest, here 1.
    EXPECT_NE(shown.find("1 more layout lines dropped"), std::string::npos) << shown;
    // Told once: the next call has nothing to show.
    EXPECT_EQ(cui_numDroppedLines, 0u);
}
