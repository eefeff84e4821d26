// The game's screens on the sample data tree, in this process and through
// the OpenGL driver, driven as a player drives them: mouse moves, clicks and
// key presses go in through the input layer, each frame runs the real frame
// loop, and what each screen shows is read back from the frame.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiEscapeMenu.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiOptions.h"
#include "Game/UI/cuiSpLoadSave.h"
#include "Game/UI/cuiStatusBar.h"
#include "Render/rasterLib.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiCheckBox.h"
#include "UI/uiCursor.h"
#include "UI/uiEdit.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "base/stdPlatform.h"
#include "platform/platInput.h"
#include "platform/platWindow.h"
#include "support/sampleData.h"
#include "support/testSandbox.h"
#include "support/testFrame.h"
#include "support/testTempDir.h"

namespace {

using Frame = TestFrame;

Frame ReadFrame() { return testFrame_Read(); }

// Colours of the sample tree's screens (tools/mklabel and data/gen_ui.cmake).
constexpr uint32_t BUTTON = 0x3A3024;
constexpr uint32_t PANEL = 0x2C2620;
constexpr uint32_t MARKER_HERE = 0x40C040;

bool Near(uint32_t a, uint32_t b)
{
    for (int s = 0; s < 24; s += 8) {
        if (std::abs(static_cast<int>((a >> s) & 0xFF) - static_cast<int>((b >> s) & 0xFF)) > 10) return false;
    }
    return true;
}

// The colour the frame shows at a point of the 640 by 480 layout space
// (y upward from the bottom), whatever the screen's size.
uint32_t ColourAt(const Frame& f, int ux, int uy)
{
    const uint32_t x = static_cast<uint32_t>(ux * static_cast<int>(f.width) / 640);
    const uint32_t y = static_cast<uint32_t>((480 - uy) * static_cast<int>(f.height) / 480);
    return f.At(x < f.width ? x : f.width - 1, y < f.height ? y : f.height - 1);
}

void Push(const SDL_Event& e) { platInput_HandleEvent(e); }

class Screens : public testing::Test {
protected:
    void SetUp() override
    {
        if (!getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
        const std::string copyError = sampleData_CopyTree(dir.Path());
        ASSERT_TRUE(copyError.empty()) << copyError;
        cwd = std::make_unique<TestScopedCwd>(dir.Path());
        StdIni::SetFilePath(dir.File("lirenne.ini").c_str());
        stdDebug_nAssertions = 0;
        ASSERT_TRUE(platWindow_RegisterClass(MAINPLATFORM_CLASS_NAME, mainPlatform_WindowProc));
        Start();
    }
    void TearDown() override
    {
        if (!cwd) return;
        Stop();
        mainPlatform_bChronicleArg = 0;
        StdIni::SetFilePath(testSandbox_IniPath());
        EXPECT_EQ(stdDebug_nAssertions, 0u);
    }
    // The program's start-up as the run script starts it, in a 640 by 480 window.
    void Start()
    {
        mainPlatform_ResetStartup();
        mainPlatform_ParseCommandLine("-chron sample.ksc -window -nocutscenes -nosound");
        mainPlatform_SetDefaultChronicle();
        if (!bKeepMode) {
            renderOptions.screenWidth = renderOptions.savedScreenWidth = 640;
            renderOptions.screenHeight = renderOptions.savedScreenHeight = 480;
        }
        mainPlatform_hWnd = platWindow_Create(MAINPLATFORM_CLASS_NAME, 0, 0, renderOptions.savedScreenWidth,
                                              renderOptions.savedScreenHeight);
        ASSERT_NE(mainPlatform_hWnd, nullptr);
        stdPlatform_SetMainWindow(mainPlatform_hWnd);
        mainSequence = MainSequence{};
        mainSequence_bootStage = MAINSEQUENCE_BOOT_START;
        platInput_Reset();
        ASSERT_EQ(mainSequence.Startup(), 1);
        Frames(2);
    }
    void Stop()
    {
        mainSequence.Shutdown();
        platWindow_Shutdown();
        mainPlatform_hWnd = nullptr;
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) mainSequence.Frame(0);
    }
    // The mouse moves onto a point of the layout space (y upward).
    void MoveTo(int ux, int uy)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = ux - static_cast<int>(uiCursor_vPos.x);
        e.motion.yrel = (480 - uy) - static_cast<int>(uiCursor_vPos.y);
        Push(e);
        Frames(1);
    }
    void Click(int ux, int uy)
    {
        MoveTo(ux, uy);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        Push(e);
        Frames(1);
        e.type = SDL_MOUSEBUTTONUP;
        Push(e);
        Frames(2);
    }
    // Clicks the middle of a named element of a menu.
    void ClickElement(UiMenu* pMenu, const char* pName)
    {
        ASSERT_NE(pMenu, nullptr) << pName;
        UiElement* e = pMenu->FindElement(pName);
        ASSERT_NE(e, nullptr) << pName;
        int x = e->x + e->width / 2, y = e->y + e->height / 2;
        for (UiElement* p = e->pParent; p; p = p->pParent) {
            x += p->x;
            y += p->y;
        }
        Click(pMenu->x + x, pMenu->y + y);
    }
    // Clicks a line of a list box.
    void ClickLine(UiTextListBox* pList, int32_t index)
    {
        ASSERT_NE(pList, nullptr);
        const UiTextItem* item = pList->GetItem(index);
        ASSERT_NE(item, nullptr);
        const int x = pList->pMenu->x + pList->x + item->x + 8;
        // Items are placed upward from the box's bottom edge, as the box's
        // mouse position is measured.
        const int y = pList->pMenu->y + pList->y + pList->scrollY + item->y + item->height / 2 + 1;
        Click(x, y);
    }
    void Key(SDL_Scancode sc)
    {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = sc;
        Push(e);
        Frames(1);
        e.type = SDL_KEYUP;
        Push(e);
        Frames(2);
    }
    // A key of the running game: the mouse first leaves the status bar, whose
    // menu would take the keys otherwise.
    void GameKey(SDL_Scancode sc)
    {
        MoveTo(320, 300);
        Key(sc);
    }
    // The frame shows a button of the sample tree's screens at the point.
    void ExpectButtonAt(int ux, int uy, const char* pWhat)
    {
        const Frame f = ReadFrame();
        ASSERT_GT(f.width, 0u);
        EXPECT_TRUE(Near(ColourAt(f, ux, uy), BUTTON)) << pWhat << ": " << std::hex << ColourAt(f, ux, uy);
    }

    TestTempDir dir;
    std::unique_ptr<TestScopedCwd> cwd;
    bool bKeepMode = false;
};

}  // namespace

TEST_F(Screens, TheMainMenuLeadsIntoTheSampleChronicleAndASavedGameComesBack)
{
    // The run command opens the main menu, not the game.
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    EXPECT_EQ(gameChronicle.bActive, 0u);
    ASSERT_NE(cuiMainMenu_pMenu, nullptr);
    EXPECT_TRUE(cuiMainMenu_pMenu->IsOpen());
    ExpectButtonAt(206, 306, "the main menu's first button");
    EXPECT_TRUE(Near(ColourAt(ReadFrame(), 80, 420), PANEL) || Near(ColourAt(ReadFrame(), 80, 420), 0x28221C));

    // Single player, then new game: the sample chronicle's first room.
    ClickElement(cuiMainMenu_pMenu, "mmSingle");
    ASSERT_NE(cuiSp_pMenu, nullptr);
    EXPECT_TRUE(cuiSp_pMenu->IsOpen());
    EXPECT_FALSE(cuiMainMenu_pMenu->IsOpen());
    ClickElement(cuiSp_pMenu, "spNewButton");
    Frames(2);
    ASSERT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    ASSERT_EQ(gameChronicle.bActive, 1u);
    EXPECT_STREQ(gameChronicle.name, "sample.ksc");
    EXPECT_NE(mainSequence_frameSteps & MAINSEQUENCE_FRAME_WORLD, 0u);

    // Into the crypt, where the game is saved to slot 3 through the escape
    // menu, the save screen and the title asked for.
    mainSequence.Jump(1, 0, 0, 0);
    Frames(2);
    ASSERT_EQ(gameChronicle.curLocation, 1u);
    GameKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(cuiEscapeMenu_IsOpen());
    EXPECT_GT(stdClock.gamePaused, 0);
    ClickElement(cuiEscapeMenu_pMenu, "emSaveButton");
    ASSERT_NE(cuiSpSave_pMenu, nullptr);
    ASSERT_TRUE(cuiSpSave_pMenu->IsOpen());
    ASSERT_NE(cuiSpSave_pList, nullptr);
    // Slots 1 to 29, never the autosave.
    ASSERT_EQ(cuiSpSave_pList->numItems, 29);
    EXPECT_EQ(cuiSpSave_pList->GetItemData(0), 1u);
    ClickLine(cuiSpSave_pList, 2);
    EXPECT_EQ(cuiSpSave_pList->GetSelectedData(), 3u);
    ClickElement(cuiSpSave_pMenu, "spSaveSaveButton");
    ASSERT_NE(cuiDialog_pInputBox, nullptr);
    ASSERT_NE(cuiDialog_pInputBox->pEdit, nullptr);
    EXPECT_NE(std::strstr(cuiDialog_pInputBox->pEdit->GetText(), "The Crypt ("), nullptr)
        << cuiDialog_pInputBox->pEdit->GetText();
    cuiDialog_pInputBox->pEdit->SetText("In the crypt");
    Key(SDL_SCANCODE_RETURN);
    EXPECT_EQ(cuiDialog_pInputBox, nullptr);
    EXPECT_FALSE(cuiSpSave_pMenu->IsOpen());
    ASSERT_EQ(mainSave_SlotExists(3), 1);
    EXPECT_STREQ(mainSave_ReadTitle(mainSave_GetSlotDir(3)), "In the crypt");
    ASSERT_NE(cuiStatusBar_pOutput, nullptr);
    ASSERT_NE(cuiStatusBar_pOutput->pLastItem, nullptr);
    EXPECT_STREQ(cuiStatusBar_pOutput->pLastItem->pText, "Game saved.");
    EXPECT_EQ(stdClock.gamePaused, 0);

    // Saving over slot 3 asks first; cancelling saves nothing.
    GameKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(cuiEscapeMenu_IsOpen());
    ClickElement(cuiEscapeMenu_pMenu, "emSaveButton");
    ASSERT_TRUE(cuiSpSave_pMenu->IsOpen());
    ClickLine(cuiSpSave_pList, 2);
    EXPECT_EQ(cuiSpSave_pList->GetSelectedData(), 3u);
    ClickElement(cuiSpSave_pMenu, "spSaveSaveButton");
    ASSERT_NE(cuiDialog_pMessageBox, nullptr);
    EXPECT_EQ(cuiDialog_pInputBox, nullptr);
    ClickElement(cuiDialog_pMessageBox->pMenu, "mbCancelButton");
    EXPECT_EQ(cuiDialog_pMessageBox, nullptr);
    EXPECT_EQ(cuiDialog_pInputBox, nullptr);
    EXPECT_TRUE(cuiSpSave_pMenu->IsOpen());
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(cuiSpSave_pMenu->IsOpen());

    // Quit to the main menu: the game ends.
    GameKey(SDL_SCANCODE_ESCAPE);
    ClickElement(cuiEscapeMenu_pMenu, "emQuitButton");
    Frames(1);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    EXPECT_EQ(gameChronicle.bActive, 0u);
    EXPECT_TRUE(cuiMainMenu_pMenu->IsOpen());

    // Single player, load: the list holds the autosave of the last scene
    // start and the one saved game, and loading that brings the game back
    // where it was saved.
    ClickElement(cuiMainMenu_pMenu, "mmSingle");
    ClickElement(cuiSp_pMenu, "spLoadButton");
    ASSERT_NE(cuiSpLoad_pMenu, nullptr);
    ASSERT_TRUE(cuiSpLoad_pMenu->IsOpen());
    ASSERT_EQ(cuiSpLoad_pList->numItems, 2);
    cuiSpLoad_pList->Select(0, 0);
    EXPECT_EQ(cuiSpLoad_pList->GetSelectedData(), 0u);
    EXPECT_NE(std::strstr(cuiSpLoad_pList->GetSelectedText(), "Autosave"), nullptr);
    cuiSpLoad_pList->Select(1, 0);
    EXPECT_EQ(cuiSpLoad_pList->GetSelectedData(), 3u);
    EXPECT_NE(std::strstr(cuiSpLoad_pList->GetSelectedText(), "Slot 3\nIn the crypt"), nullptr);
    ExpectButtonAt(100, 60, "the load screen's load button");
    ClickElement(cuiSpLoad_pMenu, "spLoadLoadButton");
    Frames(2);
    ASSERT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    ASSERT_EQ(gameChronicle.bActive, 1u);
    EXPECT_EQ(gameChronicle.curLocation, 1u);
    EXPECT_FALSE(cuiMainMenu_pMenu->IsOpen());
    EXPECT_FALSE(cuiSpLoad_pMenu->IsOpen());
    EXPECT_EQ(stdClock.gamePaused, 0);

    // The map shows where the party stands; Escape closes it.
    GameKey(SDL_SCANCODE_M);
    ASSERT_NE(cuiMap_pMenu, nullptr);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_PAUSED);
    const Frame map = ReadFrame();
    EXPECT_TRUE(Near(ColourAt(map, 412, 172), MARKER_HERE)) << std::hex << ColourAt(map, 412, 172);
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(cuiMap_pMenu, nullptr);
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
}

TEST_F(Screens, ControlOptionsSurviveOkButNotCancelAndAModeChangeSurvivesARestart)
{
    const uint32_t before = gameOptions.flags[1];
    ASSERT_NE(before & GAMEOPTIONS_CASTHEALING, 0u);
    ClickElement(cuiMainMenu_pMenu, "mmOptions");
    ASSERT_NE(cuiOptions_pMenu, nullptr);
    ClickElement(cuiOptions_pMenu, "opControlsButton");
    ASSERT_NE(cuiOptionsControls_pMenu, nullptr);
    ASSERT_TRUE(cuiOptionsControls_pMenu->IsOpen());
    UiCheckBox* healing = cuiOptionsControls_pMenu->FindCheckBox("opConHealing");
    ASSERT_NE(healing, nullptr);
    EXPECT_EQ(healing->checked, 1);
    ClickElement(cuiOptionsControls_pMenu, "opConHealing");
    EXPECT_EQ(healing->checked, 0);
    ClickElement(cuiOptionsControls_pMenu, "opConCancelButton");
    EXPECT_EQ(gameOptions.flags[1], before);
    EXPECT_TRUE(cuiOptions_pMenu->IsOpen());

    ClickElement(cuiOptions_pMenu, "opControlsButton");
    EXPECT_EQ(healing->checked, 1);  // set again from the options
    ClickElement(cuiOptionsControls_pMenu, "opConHealing");
    ClickElement(cuiOptionsControls_pMenu, "opConOkButton");
    EXPECT_EQ(gameOptions.flags[1], before & ~GAMEOPTIONS_CASTHEALING);

    // The display screen: another mode from the list; the interface is laid
    // out for the new size at once.
    ClickElement(cuiOptions_pMenu, "opDisplayButton");
    ASSERT_NE(cuiOptionsDisplay_pModes, nullptr);
    ASSERT_TRUE(cuiOptionsDisplay_pMenu->IsOpen());
    int32_t line = -1;
    for (UiTextItem* it = cuiOptionsDisplay_pModes->pFirstItem; it; it = it->pNext) {
        if (!std::strcmp(it->pText, "800 x 600 32 BPP")) line = it->index;
    }
    ASSERT_GE(line, 0);
    cuiOptionsDisplay_pModes->Select(line, 0);
    ClickElement(cuiOptionsDisplay_pMenu, "opDisOkButton");
    Frames(1);
    EXPECT_EQ(renderOptions.screenWidth, 800u);
    EXPECT_EQ(renderOptions.screenHeight, 600u);
    EXPECT_FLOAT_EQ(uiMain_fScaleX, 800.0f / 640.0f);
    const Frame f = ReadFrame();
    EXPECT_EQ(f.width, 800u);
    EXPECT_EQ(f.height, 600u);
    // The hub is drawn over the whole new frame, its buttons where the
    // layout puts them.
    EXPECT_TRUE(Near(ColourAt(f, 206, 306), BUTTON)) << std::hex << ColourAt(f, 206, 306);
    ClickElement(cuiOptions_pMenu, "opDoneButton");
    EXPECT_EQ(cuiOptions_pMenu, nullptr);
    EXPECT_TRUE(cuiMainMenu_pMenu->IsOpen());

    // Saved at the exit, the mode and the control options are the next run's.
    Stop();
    gameOptions.flags[1] = before;
    bKeepMode = true;
    Start();
    EXPECT_EQ(renderOptions.screenWidth, 800u);
    EXPECT_EQ(renderOptions.screenHeight, 600u);
    EXPECT_EQ(gameOptions.flags[1], before & ~GAMEOPTIONS_CASTHEALING);
    EXPECT_EQ(ReadFrame().width, 800u);
    ExpectButtonAt(206, 306, "the main menu after the restart");
}
