#pragma once
// The game's screens on the sample data tree, in this process and through
// the OpenGL driver, driven as a player drives them: the program started as
// the run script starts it in a 640 by 480 window, mouse moves, clicks and
// key presses going in through the input layer, each frame the real frame
// loop, and the frame read back to see what each screen shows.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiSp.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderOptions.h"
#include "UI/uiCursor.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "base/stdPlatform.h"
#include "platform/platInput.h"
#include "platform/platSound.h"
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
        // With sound, the mixer opens on the loopback device, which plays
        // only as far as a test renders it.
        platSound_SetLoopback(bSound ? 1 : 0);
        mainPlatform_ParseCommandLine(bSound ? "-chron sample.ksc -window -nocutscenes"
                                             : "-chron sample.ksc -window -nocutscenes -nosound");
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
        platSound_SetLoopback(0);
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i) mainSequence.Frame(0);
    }
    // The mouse's move onto a point of the layout space (y upward), queued.
    void PushMotionTo(int ux, int uy)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.xrel = ux - static_cast<int>(uiCursor_vPos.x);
        e.motion.yrel = (480 - uy) - static_cast<int>(uiCursor_vPos.y);
        Push(e);
    }
    // A press of the button that the next frame takes, released after it.
    void PressAndRelease(uint8_t button = SDL_BUTTON_LEFT)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = button;
        Push(e);
        Frames(1);
        e.type = SDL_MOUSEBUTTONUP;
        Push(e);
        Frames(2);
    }
    // The mouse moves onto a point of the layout space (y upward).
    void MoveTo(int ux, int uy)
    {
        PushMotionTo(ux, uy);
        Frames(1);
    }
    void Click(int ux, int uy, uint8_t button = SDL_BUTTON_LEFT)
    {
        MoveTo(ux, uy);
        PressAndRelease(button);
    }
    // A quick click: the move onto the point and the press come in one poll,
    // as they do when the game runs slower than the hand.
    void SnapClick(int ux, int uy)
    {
        PushMotionTo(ux, uy);
        PressAndRelease();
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
    // A drag with the left button from one point of the layout space to
    // another, in as many moves of a frame each.
    void Drag(int x0, int y0, int x1, int y1, int moves)
    {
        MoveTo(x0, y0);
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        Push(e);
        Frames(1);
        for (int i = 1; i <= moves; ++i) MoveTo(x0 + (x1 - x0) * i / moves, y0 + (y1 - y0) * i / moves);
        e.type = SDL_MOUSEBUTTONUP;
        Push(e);
        Frames(2);
    }
    // Drags a slider along its bar by dx points of the layout space.
    void DragSlider(UiScrollSlider* s, int dx)
    {
        ASSERT_NE(s, nullptr);
        const int x = s->pMenu->x + s->x + s->width / 2, y = s->pMenu->y + s->y + s->height / 2;
        Drag(x, y, x + dx, y, 4);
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
    // Single Player and New Game from the main menu, into the running game.
    void StartNewGame()
    {
        ClickElement(cuiMainMenu_pMenu, "mmSingle");
        ClickElement(cuiSp_pMenu, "spNewButton");
        Frames(2);
        ASSERT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    }
    // A new game with the party's lead under control.
    void EnterGame()
    {
        ASSERT_NO_FATAL_FAILURE(StartNewGame());
        lead = rpgParty.pCurrent;
        ASSERT_NE(lead, nullptr);
        ASSERT_EQ(GetCurrentControl(), lead);
    }
    // Brother Ivo, made from the sample's companion template, joins the
    // party in the lead's world; null, with the failure told, when he cannot.
    GamePlayer* AddCompanion()
    {
        GameThing* thing = gameThing_CreateFromTemplate(gameutilTemplate_Find("companion"));
        if (!thing) {
            ADD_FAILURE() << "no companion made";
            return nullptr;
        }
        thing->Finalize();
        if (!thing->IsPlayer()) {
            ADD_FAILURE() << "the companion is no player";
            return nullptr;
        }
        auto* p = static_cast<GamePlayer*>(thing);
        p->AddToWorld(lead->pWorld);
        EXPECT_TRUE(rpgParty.Add(p));
        return p;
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
    GamePlayer* lead = nullptr;
    bool bSound = false;  // set in a derived fixture's constructor
};

}  // namespace
