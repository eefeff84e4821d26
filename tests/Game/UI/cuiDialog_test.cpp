// The message and input boxes and the escape menu on the game's own layouts:
// one box of each kind at a time, OK and Cancel by click and by key (only
// while the button is shown), and the escape menu that stops game time while
// it is open, opened by Escape in the running game.

#include <gtest/gtest.h>

#include <fstream>
#include <cstdio>
#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiEscapeMenu.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiMap.h"
#include "Game/UI/cuiOptions.h"
#include "UI/uiButton.h"
#include "UI/uiCursor.h"
#include "UI/uiEdit.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdInput.h"
#include "platform/platFile.h"
#include "platform/platTime.h"
#include "support/uiTestKit.h"

namespace {

constexpr const char* kLayouts[] = {"messageBox", "inputBox", "escapeMenu", "escapeMenuMP", "Options", "map"};

std::vector<int> g_results;
std::string g_inputText;

void Record(CuiDialog* d)
{
    g_results.push_back(d->result);
    if (d->pEdit) g_inputText = d->pEdit->GetText();
}

// A callback that asks for a second box while the first is ending.
void AskAgain(CuiDialog* d)
{
    Record(d);
    CuiDialog* again = cuiDialog_MessageBox("again", 1, 0, Record);
    g_results.push_back(again ? 100 : -100);
}

class DialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        uiTestKit_Startup();
        uiTestKit_AddFont("DefaultFont10.kfd");
        for (const char* t : {"dlgPanel", "dlgEdit", "dlgOk", "dlgCancel", "emPanel", "emButton", "emButtonGrey",
                              "emResume", "emResumeOver", "emSave", "emSaveOver", "emSaveGrey", "emLoad", "emLoadOver",
                              "emOptions", "emOptionsOver", "emQuit", "emQuitOver", "emRevive", "emReviveOver",
                              "emReviveGrey"})
            uiTestKit_AddTga(std::string(t) + ".tga", 16, 16, 0xFF404040);
        for (const char* n : kLayouts) {
            std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Ui/" + n + ".kui", std::ios::binary);
            std::stringstream s;
            s << in.rdbuf();
            layouts.push_back(s.str());
            ASSERT_FALSE(layouts.back().empty()) << n;
            const std::string file = std::string("ui\\") + n + ".kui";
            platFile_AddMemoryFile(file.c_str(), layouts.back().data(), layouts.back().size());
        }
        g_results.clear();
        g_inputText.clear();
        stdClock = StdClock{};
        mainSequence.request = 0;
        stdDebug_nAssertions = 0;
    }
    void TearDown() override
    {
        cuiDialog_Shutdown();
        cuiEscapeMenu_Shutdown();
        uiMenu_FlushDeleted();
        EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
        EXPECT_EQ(cuiEscapeMenu_pMenu, nullptr);
        for (const char* n : kLayouts) platFile_RemoveMemoryFile((std::string("ui\\") + n + ".kui").c_str());
        netGame.Local().state = NETPLAYER_STATE_FREE;
        netGame.Local().role = 0;
        stdClock = StdClock{};
        mainSequence.request = 0;
        for (StdInputKey& k : stdInput_aKeys) k = StdInputKey{};
        stdInput_frameCount = 0;
        uiTestKit_Shutdown();
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // A key pressed in a new input frame.
    static void PressKey(int key)
    {
        ++stdInput_frameCount;
        stdInput_aKeys[key].pressFrame = stdInput_frameCount;
    }
    // The menu's key handler as it runs once the menu has been drawn.
    static void KeyFrame(UiMenu* pMenu, int key)
    {
        PressKey(key);
        pMenu->flags &= ~UIMENU_NOTDRAWN;
        pMenu->CallKeyHandler();
    }
    // A left click at the centre of an element.
    static void Click(UiElement* e)
    {
        const UiMenu* m = e->pMenu;
        const float x = static_cast<float>(m->x + e->x + e->width / 2);
        const float y = static_cast<float>(m->y + e->y + e->height / 2);
        uiCursor_SetPosition(x, 479.0f - y);
        uiMain_Update();
        uiMain_HandleEvent(UIEVENT_LEFTPRESS, 0);
        stdInput_aKeys[STDINPUT_MOUSE_LEFT].down = 0x80;
        uiMain_Update();
        stdInput_aKeys[STDINPUT_MOUSE_LEFT].down = 0;
        uiMain_HandleEvent(UIEVENT_LEFTRELEASE, 0);
    }
    std::vector<std::string> layouts;
};

}  // namespace

TEST_F(DialogTest, ASecondMessageBoxIsRefusedAndTheFirstKeepsItsCallback)
{
    CuiDialog* d = cuiDialog_MessageBox("Title", 1, 1, Record);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, DIALOG_TYPE_MESSAGEBOX);
    EXPECT_TRUE(d->pMenu->flags & UIMENU_OPEN);
    ASSERT_NE(d->pTitle, nullptr);
    EXPECT_EQ(d->pTitle->numItems, 1);
    UiTextBox::Printf(d->pTextBox, "%s", "the message");

    EXPECT_EQ(cuiDialog_MessageBox("Other", 1, 1, AskAgain), nullptr);
    EXPECT_EQ(cuiDialog_pMessageBox, d);
    // An input box is a box of its own kind and may stand beside it.
    CuiDialog* in = cuiDialog_InputBox("Name", 1, 1, Record);
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(cuiDialog_pInputBox, in);
    EXPECT_EQ(cuiDialog_InputBox("Name", 1, 1, Record), nullptr);

    Click(in->pOkButton);
    EXPECT_EQ(cuiDialog_pInputBox, nullptr);
    Click(d->pCancelButton);
    EXPECT_EQ(g_results, (std::vector<int>{CUIDIALOG_RESULT_OK, CUIDIALOG_RESULT_CANCEL}));
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
    // The ending box counts as open while its callback runs; once it has
    // ended a new one opens.
    ASSERT_NE(cuiDialog_MessageBox("Again", 1, 0, AskAgain), nullptr);
    cuiDialog_End(cuiDialog_pMessageBox, CUIDIALOG_RESULT_OK);
    EXPECT_EQ(g_results.back(), -100);
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
    EXPECT_NE(cuiDialog_MessageBox("Next", 1, 0, Record), nullptr);
}

TEST_F(DialogTest, EnterAndEscapeEndABoxOnlyWhileTheirButtonIsShown)
{
    struct Case {
        int bOk, bCancel, key;
        std::vector<int> results;
    };
    const Case cases[] = {
        {1, 1, 0x1C, {CUIDIALOG_RESULT_OK}},
        {1, 1, 0x9C, {CUIDIALOG_RESULT_OK}},
        {1, 1, 0x01, {CUIDIALOG_RESULT_CANCEL}},
        {0, 1, 0x1C, {}},
        {1, 0, 0x01, {}},
        {1, 1, 0x39, {}},  // any other key
    };
    for (const Case& c : cases) {
        for (int type : {DIALOG_TYPE_MESSAGEBOX, DIALOG_TYPE_INPUTBOX}) {
            g_results.clear();
            CuiDialog* d = type == DIALOG_TYPE_MESSAGEBOX ? cuiDialog_MessageBox("t", c.bOk, c.bCancel, Record)
                                                          : cuiDialog_InputBox("t", c.bOk, c.bCancel, Record);
            ASSERT_NE(d, nullptr);
            EXPECT_EQ(d->pOkButton->IsHidden(), !c.bOk);
            EXPECT_EQ(d->pCancelButton->IsHidden(), !c.bCancel);
            KeyFrame(d->pMenu, c.key);
            EXPECT_EQ(g_results, c.results) << "key " << c.key << " type " << type;
            cuiDialog_Shutdown();
        }
    }
}

TEST_F(DialogTest, TheInputBoxHandsItsTextToTheCallback)
{
    CuiDialog* d = cuiDialog_InputBox("Save name", 1, 1, Record);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, DIALOG_TYPE_INPUTBOX);
    ASSERT_NE(d->pEdit, nullptr);
    EXPECT_EQ(d->pMenu->pFocusElement, d->pEdit);
    d->pEdit->SetText("my game");
    KeyFrame(d->pMenu, 0x1C);
    EXPECT_EQ(g_inputText, "my game");
    EXPECT_EQ(cuiDialog_pInputBox, nullptr);
}

TEST_F(DialogTest, ABoxWhoseLayoutIsMissingIsNotOpened)
{
    platFile_RemoveMemoryFile("ui\\messageBox.kui");
    EXPECT_EQ(cuiDialog_MessageBox("t", 1, 1, Record), nullptr);
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
}

TEST_F(DialogTest, TheEscapeMenuStopsGameTimeUntilItCloses)
{
    cuiEscapeMenu_Startup();
    ASSERT_NE(cuiEscapeMenu_pMenu, nullptr);
    UiMenu* sp = cuiEscapeMenu_pMenu;
    EXPECT_EQ(cuiEscapeMenu_bMPMenuLoaded, 0);

    // Escape in the running game, with no conversation, opens it.
    PressKey(SIMKEY_ESCAPE);
    simControl_ProcessHotKeys();
    EXPECT_TRUE(cuiEscapeMenu_IsOpen());
    EXPECT_EQ(cuiEscapeMenu_pMenu, sp);  // the loaded variant is kept
    EXPECT_EQ(stdClock.gamePaused, 1);
    stdClock.Tick();
    const uint32_t t = stdClock.gameTime;
    stdClock.Tick();
    EXPECT_EQ(stdClock.gameTime, t);

    // Escape again, now the menu has the focus, resumes.
    KeyFrame(sp, SIMKEY_ESCAPE);
    EXPECT_FALSE(cuiEscapeMenu_IsOpen());
    EXPECT_EQ(stdClock.gamePaused, 0);

    // Each button closes the menu, restarts time and posts its request.
    struct Case {
        const char* pButton;
        uint32_t request;
    };
    for (const Case& c : {Case{"emResumeButton", 0}, Case{"emSaveButton", MAINSEQUENCE_REQUEST_SAVEPANE},
                          Case{"emLoadButton", MAINSEQUENCE_REQUEST_LOADPANE},
                          Case{"emQuitButton", MAINSEQUENCE_REQUEST_MAINMENU}}) {
        mainSequence.request = 0;
        cuiEscapeMenu_Open();
        ASSERT_TRUE(cuiEscapeMenu_IsOpen());
        EXPECT_EQ(stdClock.gamePaused, 1);
        UiElement* b = sp->FindElement(c.pButton);
        ASSERT_NE(b, nullptr) << c.pButton;
        Click(b);
        EXPECT_FALSE(cuiEscapeMenu_IsOpen()) << c.pButton;
        EXPECT_EQ(stdClock.gamePaused, 0) << c.pButton;
        EXPECT_EQ(mainSequence.request, c.request) << c.pButton;
    }
}

// One pause for every screen, in single player: the player's own pause (the
// Pause key) outlives the escape menu, the options reached through it and
// the map opened over it; each screen's hold goes when it closes, the
// player's only with the key again (or the console's "resume").
TEST_F(DialogTest, ThePlayersPauseOutlivesEveryScreenOpenedOverIt)
{
    for (const char* t : {"btnDone", "btnDoneOver"}) uiTestKit_AddTga(std::string(t) + ".tga", 16, 16, 0xFF404040);
    cuiEscapeMenu_Startup();
    auto standsStill = [] {
        stdClock.Tick();
        const uint32_t t = stdClock.gameTime;
        platTime_Sleep(2);
        stdClock.Tick();
        return stdClock.gameTime == t;
    };
    PressKey(SIMKEY_PAUSE);
    simControl_ProcessHotKeys();
    EXPECT_EQ(cui_pauseHolders, CUIPAUSE_KEY);
    EXPECT_TRUE(standsStill());

    // Escape, Options, Done.
    PressKey(SIMKEY_ESCAPE);
    simControl_ProcessHotKeys();
    ASSERT_TRUE(cuiEscapeMenu_IsOpen());
    EXPECT_EQ(cui_pauseHolders, CUIPAUSE_KEY | CUIPAUSE_ESCAPEMENU);
    Click(cuiEscapeMenu_pMenu->FindElement("emOptionsButton"));
    EXPECT_FALSE(cuiEscapeMenu_IsOpen());
    ASSERT_NE(cuiOptions_pMenu, nullptr);
    EXPECT_EQ(cui_pauseHolders, CUIPAUSE_KEY | CUIPAUSE_OPTIONS);
    Click(cuiOptions_pMenu->FindElement("opDoneButton"));
    EXPECT_EQ(cuiOptions_pMenu, nullptr);
    EXPECT_EQ(cui_pauseHolders, CUIPAUSE_KEY);
    EXPECT_TRUE(standsStill());

    // The map over it, and the escape menu over the map's close.
    gameChronicle.Reset();
    std::snprintf(gameChronicle.aLocations[0].mapName, sizeof gameChronicle.aLocations[0].mapName, "map.kui");
    gameChronicle.numLocations = 1;
    gameChronicle.bActive = 1;
    const auto savedMode = mainSequence.mode;
    mainSequence.mode = MAINSEQUENCE_MODE_GAME;
    cuiMap_Open();
    ASSERT_NE(cuiMap_pMenu, nullptr);
    EXPECT_EQ(cui_pauseHolders, CUIPAUSE_KEY | CUIPAUSE_MAP);
    cuiMap_Close();
    EXPECT_EQ(cui_pauseHolders, CUIPAUSE_KEY);
    EXPECT_TRUE(standsStill());

    // The key again lets time run; a screen alone holds it only while open.
    PressKey(SIMKEY_PAUSE);
    simControl_ProcessHotKeys();
    EXPECT_EQ(cui_pauseHolders, 0u);
    EXPECT_EQ(stdClock.gamePaused, 0);
    EXPECT_FALSE(standsStill());
    cuiEscapeMenu_Open();
    EXPECT_TRUE(standsStill());
    cuiEscapeMenu_Close();
    EXPECT_FALSE(standsStill());

    // A scene's start clears the clock's pause: no holder is left behind.
    cui_HoldPause(CUIPAUSE_MAP);
    stdClock.gamePaused = 0;
    EXPECT_EQ(cui_IsPauseHeld(CUIPAUSE_MAP), 0);
    EXPECT_EQ(cui_HoldPause(CUIPAUSE_MAP), 1);
    EXPECT_EQ(stdClock.gamePaused, 1);
    cui_ReleasePause(CUIPAUSE_MAP);

    // In a network game no screen stops time.
    netGame.Local().state = NETPLAYER_STATE_INGAME;
    EXPECT_EQ(cui_HoldPause(CUIPAUSE_OPTIONS), 0);
    EXPECT_EQ(stdClock.gamePaused, 0);
    gameChronicle.Reset();
    mainSequence.mode = savedMode;
}

TEST_F(DialogTest, EscapeInTheFreeCameraOpensTheEscapeMenuToo)
{
    cuiEscapeMenu_Startup();
    SimCamera cam;
    cam.mode = SIMCAMERA_MODE_FREE;
    simCamera_pWorldCamera = &cam;
    GameActor lead;
    SetCurrentControl(&lead);
    PressKey(SIMKEY_ESCAPE);
    simControl_ProcessFreeCameraKeys();
    EXPECT_TRUE(cuiEscapeMenu_IsOpen());
    EXPECT_EQ(stdClock.gamePaused, 1);
    cuiEscapeMenu_Close();
    SetCurrentControl(nullptr);
    simCamera_pWorldCamera = nullptr;
}

// The status bar stays up under the escape menu: the menu's panel stands
// wholly above the bar's top edge in either variant, not over its border.
TEST_F(DialogTest, TheEscapeMenuStandsAboveTheStatusBar)
{
    int32_t barTop = 0;
    for (const char* n : {"statusBarSP", "statusBarMP"}) {
        std::ifstream in(std::string(CORVANE_SOURCE_DIR) + "/data/tree/Ui/" + n + ".kui", std::ios::binary);
        std::string line;
        while (std::getline(in, line)) {
            int x, y, w, h;
            const size_t at = line.find(" pos=");
            if (line.rfind("quad ", 0) == 0 && at != std::string::npos &&
                std::sscanf(line.c_str() + at, " pos=%d,%d size=%d,%d", &x, &y, &w, &h) == 4)
                barTop = std::max(barTop, y + h);
        }
    }
    ASSERT_GT(barTop, 0);
    cuiEscapeMenu_Startup();
    for (uint32_t state : {NETPLAYER_STATE_FREE, NETPLAYER_STATE_INGAME}) {
        netGame.Local().state = state;
        netGame.Local().role = state == NETPLAYER_STATE_INGAME ? NETPLAYER_ROLE_SERVER : 0;
        cuiEscapeMenu_Open();
        const UiMenu* m = cuiEscapeMenu_pMenu;
        ASSERT_NE(m, nullptr);
        ASSERT_NE(m->pFirstQuad, nullptr);
        EXPECT_GE(m->y + m->minY, barTop) << m->name;
        cuiEscapeMenu_Close();
    }
}

TEST_F(DialogTest, ANetworkGameLoadsItsOwnVariantWithoutStoppingTime)
{
    cuiEscapeMenu_Startup();
    for (uint32_t role : {NETPLAYER_ROLE_SERVER, NETPLAYER_ROLE_CLIENT}) {
        netGame.Local().state = NETPLAYER_STATE_INGAME;
        netGame.Local().role = role;
        cuiEscapeMenu_Open();
        ASSERT_NE(cuiEscapeMenu_pMenu, nullptr);
        EXPECT_EQ(cuiEscapeMenu_bMPMenuLoaded, 1);
        EXPECT_EQ(stdClock.gamePaused, 0);
        UiButton* save = cuiEscapeMenu_pMenu->FindButton("emmpSaveButton");
        ASSERT_NE(save, nullptr);
        EXPECT_EQ(save->state == UIBUTTON_GREYED, role == NETPLAYER_ROLE_CLIENT);
        cuiEscapeMenu_Close();
        EXPECT_FALSE(cuiEscapeMenu_IsOpen());
    }
    netGame.Local().state = NETPLAYER_STATE_FREE;
    cuiEscapeMenu_Open();
    EXPECT_EQ(cuiEscapeMenu_bMPMenuLoaded, 0);
    EXPECT_EQ(stdClock.gamePaused, 1);
    cuiEscapeMenu_Close();
}
