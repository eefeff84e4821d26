// The game's screens on the sample data tree, in this process and through
// the OpenGL driver, driven as a player drives them: mouse moves, clicks and
// key presses go in through the input layer, each frame runs the real frame
// loop, and what each screen shows is read back from the frame.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSave.h"
#include "Game/Main/mainSequence.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiConversation.h"
#include "Game/UI/cuiCredits.h"
#include "Game/UI/cuiCursor.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiElements.h"
#include "Game/UI/cuiEscapeMenu.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiMap.h"
#include "Game/UI/cuiOptions.h"
#include "Game/UI/cuiSp.h"
#include "Game/UI/cuiSpLoadSave.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "Render/rasterLib.h"
#include "Render/renderMain.h"
#include "Render/renderOptions.h"
#include "UI/uiCheckBox.h"
#include "UI/uiCursor.h"
#include "UI/uiEdit.h"
#include "UI/uiFloatText.h"
#include "UI/uiIcon.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdBitmap.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "base/stdString.h"
#include "base/stdPlatform.h"
#include "platform/platInput.h"
#include "platform/platWindow.h"
#include "support/sampleData.h"
#include "support/testSandbox.h"
#include "support/testFrame.h"
#include "support/testTempDir.h"

#include "Game/UI/cuiScreensFixture.h"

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

// Every layout of the sample tree lays each of its pictures at most once over
// its quad: a quad larger than its picture shows the picture again beside
// itself, with whatever text an element wrote on it (the console's typed
// line stood three times across the top of the screen).
// Each of the game's cursors shows its figure at its hot spot and leaves the
// image's far corners clear: an arrow aimed from the top-left corner has its
// tip there, a cursor aimed from its middle is drawn around its middle, so
// the player clicks where the picture points, not a square's corner.
TEST_F(Screens, EachCursorsPictureAimsFromItsHotSpot)
{
    ASSERT_NE(pCuiCursor, nullptr);
    // Alpha of a pixel of the image, y downward from its top row.
    auto alpha = [](const RenderBitmap* b, int x, int y) -> uint32_t {
        const size_t at = static_cast<size_t>(b->height - 1 - y) * b->width + static_cast<size_t>(x);
        switch (b->pixelType) {
        case 5:
        case 6: return b->pPixels[at * 4 + 3];
        case 1: return (b->pPixels[at * 2 + 1] >> 4) * 17u;
        case 2: return (b->pPixels[at * 2 + 1] & 0x80) ? 255u : 0u;
        default: return 255u;  // a format without alpha shows every pixel
        }
    };
    for (int kind = 0; kind < CUICURSOR_NUM_KINDS; ++kind) {
        SCOPED_TRACE(kind);
        const UiCursor* c = pCuiCursor->apCursors[kind];
        ASSERT_NE(c, nullptr);
        const RenderBitmap* b = c->pMaterial;
        ASSERT_NE(b, nullptr);
        ASSERT_NE(b->pPixels, nullptr);
        const int w = static_cast<int>(c->width), h = static_cast<int>(c->height);
        ASSERT_LE(w, b->width);
        ASSERT_LE(h, b->height);
        const int hx = std::min(static_cast<int>(c->hotX), w - 1), hy = std::min(static_cast<int>(c->hotY), h - 1);
        EXPECT_GT(alpha(b, hx, hy), 0u) << "nothing is drawn at the hot spot";
        for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}}) {
            if (x == hx && y == hy) continue;
            EXPECT_EQ(alpha(b, x, y), 0u) << "corner " << x << "," << y << " is drawn";
        }
    }
}

// Loads each layout of the sample's Ui folder into a menu of its own, hands
// it to check, and frees it; a tree with no layouts fails.
static void ForEachLayout(const TestTempDir& dir, const std::function<void(const std::string&, UiMenu*)>& check)
{
    int layouts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.File("Ui"))) {
        if (entry.path().extension() != ".kui") continue;
        const std::string name = "ui\\" + entry.path().filename().string();
        UiMenu* pMenu = cui_LoadMenu(name.c_str(), 0);
        ASSERT_NE(pMenu, nullptr) << name;
        ++layouts;
        check(name, pMenu);
        delete pMenu;
    }
    EXPECT_GT(layouts, 0);
}

// The sample's layouts read whole: a dropped line would leave a screen short
// and raise the box that names it over the main menu of every start.
TEST_F(Screens, EveryLayoutReadsWithoutADroppedLine)
{
    cui_numDroppedLines = 0;
    ForEachLayout(dir, [](const std::string& name, const UiMenu*) {
        EXPECT_EQ(cui_numDroppedLines, 0u) << name << ": " << cui_szFirstDroppedLine;
        cui_numDroppedLines = 0;
    });
}

// The screens the start-up and the first level's load draw once are in the
// sample: each is read, drawn and presented.
TEST_F(Screens, TheTitleAndLoadingScreensAreInTheSample)
{
    cui_numDroppedLines = 0;
    for (const char* name : {"ui\\TitleScreen.kui", "ui\\LoadScreen.kui"}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(cui_PreloadMenu(name), 1) << name;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(err.find("kui"), std::string::npos) << name << ": " << err;
        EXPECT_EQ(cui_numDroppedLines, 0u) << name << ": " << cui_szFirstDroppedLine;
    }
}

TEST_F(Screens, EveryLayoutsQuadsShowTheirPicturesOnce)
{
    ForEachLayout(dir, [](const std::string& name, const UiMenu* pMenu) {
        for (const UiQuad* q = pMenu->pFirstQuad; q; q = q->pNext) {
            ASSERT_NE(q->pBitmap, nullptr) << name;
            for (const auto& uv : q->aUV) {
                EXPECT_LE(uv[0], 1.0f) << name << ": a quad " << q->width << " wide at " << q->x;
                EXPECT_LE(uv[1], 1.0f) << name << ": a quad " << q->height << " high at " << q->y;
            }
        }
    });
}

// Every control of every screen of the sample lies on the 640 by 480
// screen, and no two of a screen's controls share a spot, where the one laid
// over the other would take its clicks: the discipline pane's raise buttons
// ran under its scroll arrows, and the status bar's current discipline
// covered the first member's box.
TEST_F(Screens, EveryLayoutsControlsLieOnTheScreenApartFromEachOther)
{
    auto isControl = [](const UiElement* e) {
        switch (e->type) {
        case UIELEMENTTYPE_BUTTON:
        case UIELEMENTTYPE_CHECKBOX:
        case UIELEMENTTYPE_EDIT:
        case UIELEMENTTYPE_ICONGRID:
        case UIELEMENTTYPE_SCROLLBAR:
        case UIELEMENTTYPE_TEXTLISTBOX:
        case CUIELEMENTTYPE_DISCIPLINESLOT:
        case CUIELEMENTTYPE_WEARGRID: return !e->pParent;
        default: return false;
        }
    };
    ForEachLayout(dir, [&isControl](const std::string& name, UiMenu* pMenu) {
        std::vector<const UiElement*> controls;
        for (UiElement* e = pMenu->NextElement(nullptr); e; e = pMenu->NextElement(e))
            if (isControl(e)) controls.push_back(e);
        for (size_t i = 0; i < controls.size(); ++i) {
            const UiElement* a = controls[i];
            const int x0 = pMenu->x + a->x, y0 = pMenu->y + a->y;
            EXPECT_TRUE(x0 >= 0 && y0 >= 0 && x0 + a->width <= 640 && y0 + a->height <= 480)
                << name << ": " << a->name << " at " << x0 << "," << y0 << " is off the screen";
            for (size_t j = i + 1; j < controls.size(); ++j) {
                const UiElement* b = controls[j];
                const bool overlap = a->x < b->x + b->width && b->x < a->x + a->width && a->y < b->y + b->height &&
                                     b->y < a->y + a->height;
                EXPECT_FALSE(overlap) << name << ": " << a->name << " and " << b->name << " overlap";
            }
        }
    });
}

// A picture with clear pixels (a label's words alone) is laid on its panel
// skipping them, so the panel shows around the words: copied whole, the
// clear pixels punched holes in the panel, dark on the screen.
TEST_F(Screens, EveryPictureWithAClearGroundShowsThePanelThrough)
{
    int clearOnes = 0;
    ForEachLayout(dir, [&clearOnes](const std::string& name, UiMenu* pMenu) {
        for (UiElement* e = pMenu->NextElement(nullptr); e; e = pMenu->NextElement(e)) {
            if (e->type != UIELEMENTTYPE_STATIC || !e->pSurface || !e->pSurface->pPixels) continue;
            const StdBitmap* b = e->pSurface;
            const uint32_t bpp = stdBitmap_BytesPerPixel(b->pixelType);
            bool bClear = false;
            for (size_t i = 0; i < size_t(b->width) * b->height && !bClear; ++i) {
                if (bpp == 4) bClear = b->pPixels[i * 4 + 3] == 0;
                else if (b->pixelType == STDBITMAP_ARGB1555) bClear = (b->pPixels[i * 2 + 1] & 0x80) == 0;
            }
            if (!bClear) continue;
            ++clearOnes;
            EXPECT_NE(e->flags & UIELEMENT_TRANSPARENT, 0u) << name << ": " << e->name << " is copied whole";
        }
    });
    EXPECT_GT(clearOnes, 20);
}

// The colour a toolkit picture shows at a pixel, 0xRRGGBB, row 0 the bottom.
static uint32_t RgbAt(const uint8_t* pPixels, uint32_t pixelType, int width, int x, int y)
{
    const size_t at = static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x);
    auto widen = [](uint32_t v, uint32_t bits) { return v * 255u / ((1u << bits) - 1u); };
    if (pixelType == STDBITMAP_ARGB8888 || pixelType == STDBITMAP_XRGB8888) {
        const uint8_t* p = pPixels + at * 4;
        return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    }
    const uint32_t v = pPixels[at * 2] | (uint32_t(pPixels[at * 2 + 1]) << 8);
    if (pixelType == STDBITMAP_RGB565)
        return (widen(v >> 11 & 31, 5) << 16) | (widen(v >> 5 & 63, 6) << 8) | widen(v & 31, 5);
    if (pixelType == STDBITMAP_ARGB4444)
        return (widen(v >> 8 & 15, 4) << 16) | (widen(v >> 4 & 15, 4) << 8) | widen(v & 15, 4);
    return (widen(v >> 10 & 31, 5) << 16) | (widen(v >> 5 & 31, 5) << 8) | widen(v & 31, 5);
}

// The words of a label beside a check box start by the box, whatever their
// length: the gameplay options' labels stood in the middle of pictures as
// wide as the longest of their column, far from the boxes they name.
TEST_F(Screens, EveryCheckBoxsLabelStartsByItsBox)
{
    int labels = 0;
    ForEachLayout(dir, [&labels](const std::string& name, UiMenu* pMenu) {
        for (UiElement* box = pMenu->NextElement(nullptr); box; box = pMenu->NextElement(box)) {
            if (box->type != UIELEMENTTYPE_CHECKBOX || box->pParent) continue;
            for (UiElement* l = pMenu->NextElement(nullptr); l; l = pMenu->NextElement(l)) {
                const int gap = l->x - (box->x + box->width);
                if (l->type != UIELEMENTTYPE_STATIC || l->pParent || gap < 0 || gap > 24 || std::abs(l->y - box->y) > 6)
                    continue;
                const StdBitmap* b = l->pSurface;
                ASSERT_NE(b, nullptr) << name << ": " << l->name;
                const uint32_t ground = RgbAt(b->pPixels, b->pixelType, b->width, 0, 0);
                int first = -1;
                for (int x = 0; x < b->width && first < 0; ++x)
                    for (int y = 0; y < b->height; ++y)
                        if (!Near(RgbAt(b->pPixels, b->pixelType, b->width, x, y), ground)) {
                            first = x;
                            break;
                        }
                ASSERT_GE(first, 0) << name << ": " << l->name << " shows no words";
                EXPECT_LE(gap + first, 12) << name << ": " << l->name << "'s words start " << gap + first
                                           << " pixels from " << box->name;
                ++labels;
            }
        }
    });
    EXPECT_GT(labels, 20);
}

// WCAG's relative luminance of a colour 0xRRGGBB.
static double Luminance(uint32_t rgb)
{
    auto channel = [](uint32_t c) {
        const double v = c / 255.0;
        return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(rgb >> 16 & 0xFF) + 0.7152 * channel(rgb >> 8 & 0xFF) + 0.0722 * channel(rgb & 0xFF);
}

static double Contrast(uint32_t a, uint32_t b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// How far apart two colours 0xRRGGBB are: the channels' differences summed.
static int Distance(uint32_t a, uint32_t b)
{
    int d = 0;
    for (int s = 0; s < 24; s += 8) d += std::abs(static_cast<int>(a >> s & 0xFF) - static_cast<int>(b >> s & 0xFF));
    return d;
}

// The chosen line of every list of the sample reads clearly on the panel
// behind the list and stands apart from the other lines and from the line
// under the mouse: the lists drew it in plain red on their brown panels.
TEST_F(Screens, EveryListsChosenLineReadsClearlyOnItsPanel)
{
    int lists = 0;
    ForEachLayout(dir, [&lists](const std::string& name, UiMenu* pMenu) {
        for (UiElement* e = pMenu->NextElement(nullptr); e; e = pMenu->NextElement(e)) {
            if (e->type != UIELEMENTTYPE_TEXTLISTBOX) continue;
            const auto* l = static_cast<const UiTextListBox*>(e);
            if (l->textFlags & UITEXTBOX_NO_SELECTION) continue;
            // The ground: the mean colour of the panel's picture under the list.
            uint32_t ground = PANEL;
            const int cx = l->x + l->width / 2, cy = l->y + l->height / 2;
            for (const UiQuad* q = pMenu->pFirstQuad; q; q = q->pNext) {
                const RenderBitmap* b = q->pBitmap;
                if (!b || cx < q->x || cx >= q->x + q->width || cy < q->y || cy >= q->y + q->height) continue;
                uint64_t sum[3] = {};
                for (int y = 0; y < b->height; ++y)
                    for (int x = 0; x < b->width; ++x) {
                        const uint32_t c = RgbAt(b->pPixels, b->pixelType, b->width, x, y);
                        for (int k = 0; k < 3; ++k) sum[k] += c >> (16 - 8 * k) & 0xFF;
                    }
                const uint64_t n = uint64_t(b->width) * b->height;
                ground = uint32_t(sum[0] / n << 16 | sum[1] / n << 8 | sum[2] / n);
            }
            const uint32_t sel = uint32_t(l->selColor[0]) << 16 | uint32_t(l->selColor[1]) << 8 | l->selColor[2];
            const uint32_t cur = uint32_t(l->curColor[0]) << 16 | uint32_t(l->curColor[1]) << 8 | l->curColor[2];
            const std::string what = name + ": " + l->name;
            EXPECT_GE(Contrast(sel, ground), 4.5) << what << std::hex << " chooses in " << sel << " on " << ground;
            EXPECT_GE(Distance(sel, l->defaultColor & 0xFFFFFF), 64) << what << " chooses in its lines' colour";
            EXPECT_GE(Distance(sel, cur), 64) << what << " chooses in the colour of the line under the mouse";
            ++lists;
        }
    });
    EXPECT_GT(lists, 10);
}

// A click whose move and press come in one poll lands on what the cursor
// has just reached: the press went to what lay under the cursor a frame
// before, so a button missed it and a list chose the line the cursor left.
TEST_F(Screens, AQuickClickLandsOnWhatTheCursorHasJustReached)
{
    auto centre = [](UiMenu* pMenu, const char* pName) {
        const UiElement* e = pMenu ? pMenu->FindElement(pName) : nullptr;
        EXPECT_NE(e, nullptr) << pName;
        return e ? std::pair{pMenu->x + e->x + e->width / 2, pMenu->y + e->y + e->height / 2} : std::pair{0, 0};
    };
    MoveTo(20, 20);
    const auto [ox, oy] = centre(cuiMainMenu_pMenu, "mmOptions");
    SnapClick(ox, oy);
    ASSERT_NE(cuiOptions_pMenu, nullptr);
    ASSERT_TRUE(cuiOptions_pMenu->IsOpen());

    ClickElement(cuiOptions_pMenu, "opDisplayButton");
    UiTextListBox* modes = cuiOptionsDisplay_pModes;
    ASSERT_NE(modes, nullptr);
    ASSERT_GE(modes->numItems, 3);
    const int32_t was = modes->GetSelectedIndex();
    const int32_t from = was == 0 ? 1 : 0, to = was == 2 ? 1 : 2;
    auto lineAt = [modes](int32_t index) {
        const UiTextItem* it = modes->GetItem(index);
        EXPECT_NE(it, nullptr);
        if (!it) return std::pair{0, 0};
        return std::pair{modes->pMenu->x + modes->x + it->x + 8,
                         modes->pMenu->y + modes->y + modes->scrollY + it->y + it->height / 2 + 1};
    };
    const auto [fx, fy] = lineAt(from);
    MoveTo(fx, fy);
    EXPECT_EQ(modes->GetCursorIndex(), from);
    const auto [tx, ty] = lineAt(to);
    SnapClick(tx, ty);
    EXPECT_EQ(modes->GetSelectedIndex(), to);
    Key(SDL_SCANCODE_ESCAPE);
}

// The sample's boxes that show texts of any length (a message box's text, a
// document being read, the subtitles, the multiplayer bar's messages and
// chat, a conversation's answers) carry a line wider than the box on in
// further lines inside it: the display options' warning was cut off at the
// message box's edge.
TEST_F(Screens, LongTextsWrapInsideTheBoxesThatShowThem)
{
    const struct {
        const char* pLayout;
        const char* pBox;
    } boxes[] = {{"ui\\messageBox.kui", "mbTextBox"},
                 {"ui\\ReadTextBox.kui", "readTextBox"},
                 {"ui\\subtitle.kui", "subtitleTextBox"},
                 {"ui\\statusBarMP.kui", "sbTextBox"},
                 {"ui\\statusBarMP.kui", "sbChatBox"},
                 {"ui\\conversationPane.kui", "convResponse"},
                 {"ui\\questPane.kui", "questText0"},
                 {"ui\\optionsDisplayAdv.kui", "opdaDriverInfo"}};
    const std::string text = std::string(gameString_Get("UI_DETAIL_CUSTOMWARN")) + " " +
                             "The doors of the hall close behind you, and the torches gutter one by one.";
    for (const auto& b : boxes) {
        SCOPED_TRACE(std::string(b.pLayout) + " " + b.pBox);
        UiMenu* pMenu = cui_LoadMenu(b.pLayout, 0);
        ASSERT_NE(pMenu, nullptr);
        UiTextBox* pBox = pMenu->FindTextBox(b.pBox);
        if (!pBox) pBox = pMenu->FindTextListBox(b.pBox);
        ASSERT_NE(pBox, nullptr);
        ASSERT_NE(pBox->pFont, nullptr);
        UiTextBox::Printf(pBox, "%s", text.c_str());
        const UiTextItem* it = pBox->pLastItem;
        ASSERT_NE(it, nullptr);
        EXPECT_GT(it->numLines, 1);
        for (const UiTextLine* l = it->pLines; l; l = l->pNext) EXPECT_LE(it->x + l->width, pBox->width) << l->pText;
        delete pMenu;
    }
}

// The detail level's name stands level with the less and more buttons on
// either side of it, on the display screen and its advanced screen: it stood
// at the top of its box, above the buttons' middle.
TEST_F(Screens, TheDetailLevelsNameStandsLevelWithItsButtons)
{
    const struct {
        const char* pLayout;
        const char* pBox;
        const char* pButton;
    } rows[] = {{"ui\\OptionsDisplay.kui", "opdisDetailString", "opDisDetailLess"},
                {"ui\\optionsDisplayAdv.kui", "opdaDetailString", "opdaDetailLess"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pLayout);
        UiMenu* pMenu = cui_LoadMenu(r.pLayout, 0);
        ASSERT_NE(pMenu, nullptr);
        UiTextBox* pBox = pMenu->FindTextBox(r.pBox);
        const UiElement* pButton = pMenu->FindElement(r.pButton);
        ASSERT_TRUE(pBox && pButton);
        UiTextBox::Printf(pBox, "%s", gameString_Get("UI_DETAIL_NORMAL"));
        const UiTextItem* it = pBox->pLastItem;
        ASSERT_NE(it, nullptr);
        EXPECT_NEAR(pBox->y + pBox->scrollY + it->y + it->height / 2, pButton->y + pButton->height / 2, 2);
        delete pMenu;
    }
}

// The details of a multiplayer character (its kind, clan, standing,
// generation and experience) each stand beside a label that names them, on
// the new-character screen and the character list: the generation and the
// experience were bare numbers. On the character pane the soaks against
// bash, lethal and aggravated damage were bare numbers too.
TEST_F(Screens, ACharactersDetailsStandBesideTheirLabels)
{
    const struct {
        const char* pLayout;
        std::vector<std::string> details;
    } cases[] = {
        {"ui\\MpPlayerCreate.kui", {"mppcType", "mppcClan", "mppcStatus", "mppcGeneration", "mppcExperience"}},
        {"ui\\MpPlayerSelect.kui", {"mppsType", "mppsClan", "mppsStatus", "mppsGeneration", "mppsExperience"}},
        {"ui\\characterPane.kui", {"charBash", "charLethal", "charAggravated", "charStrength", "charHealth"}},
    };
    for (const auto& c : cases) {
        UiMenu* pMenu = cui_LoadMenu(c.pLayout, 0);
        ASSERT_NE(pMenu, nullptr) << c.pLayout;
        for (const std::string& name : c.details) {
            const UiElement* box = pMenu->FindElement(name.c_str());
            ASSERT_NE(box, nullptr) << name;
            bool bLabelled = false;
            for (UiElement* l = pMenu->NextElement(nullptr); l; l = pMenu->NextElement(l)) {
                const int gap = box->x - (l->x + l->width);
                bLabelled |= l->type == UIELEMENTTYPE_STATIC && l->pSurface && gap >= 0 && gap <= 8 &&
                             l->y < box->y + box->height && box->y < l->y + l->height;
            }
            EXPECT_TRUE(bLabelled) << c.pLayout << ": " << name << " has no label beside it";
        }
        delete pMenu;
    }
}

// While a player advances, the raise buttons' cost hints come in the small
// description box over the lower edge of the panes: it covers none of the
// character pane's figures nor the discipline pane's rows, which the player
// reads while choosing. It lay over the soak slices' row.
TEST_F(Screens, TheCostHintLeavesTheAdvancingSheetsFiguresInView)
{
    UiMenu* pDesc = cui_LoadMenu("ui\\descSmall.kui", 0);
    ASSERT_NE(pDesc, nullptr);
    ASSERT_NE(pDesc->pFirstQuad, nullptr);
    int bx0 = pDesc->x, by0 = pDesc->y, bx1 = bx0, by1 = by0;
    bool bFirst = true;
    for (const UiQuad* q = pDesc->pFirstQuad; q; q = q->pNext) {
        const int x0 = pDesc->x + q->x, y0 = pDesc->y + q->y;
        bx0 = bFirst ? x0 : std::min(bx0, x0);
        by0 = bFirst ? y0 : std::min(by0, y0);
        bx1 = bFirst ? x0 + q->width : std::max(bx1, x0 + q->width);
        by1 = bFirst ? y0 + q->height : std::max(by1, y0 + q->height);
        bFirst = false;
    }
    delete pDesc;
    for (const char* pLayout : {"ui\\characterPane.kui", "ui\\disciplinePane.kui"}) {
        UiMenu* pMenu = cui_LoadMenu(pLayout, 0);
        ASSERT_NE(pMenu, nullptr) << pLayout;
        int checked = 0;
        for (UiElement* e = pMenu->NextElement(nullptr); e; e = pMenu->NextElement(e)) {
            if (e->pParent) continue;
            const int x0 = pMenu->x + e->x, y0 = pMenu->y + e->y;
            const bool bCovered = x0 < bx1 && bx0 < x0 + e->width && y0 < by1 && by0 < y0 + e->height;
            EXPECT_FALSE(bCovered) << pLayout << ": " << e->name << " at " << x0 << "," << y0
                                   << " lies under the description box";
            ++checked;
        }
        EXPECT_GT(checked, 10) << pLayout;
        delete pMenu;
    }
}

// Outside a game the cursor moves only while a menu lies under it: every
// full screen is a menu over the whole screen, so the margins beside a panel
// never leave the player without a cursor, clicks and keys.
TEST_F(Screens, EveryFullScreenTakesTheMouseOnItsMarginsAndItsListsShowThePanelBehindThem)
{
    const auto expectMargins = [this](UiMenu* pMenu, const char* pWhat) {
        ASSERT_NE(pMenu, nullptr) << pWhat;
        ASSERT_TRUE(pMenu->IsOpen()) << pWhat;
        for (const auto& p : {std::pair{8, 240}, std::pair{632, 240}, std::pair{320, 8}, std::pair{320, 472}}) {
            MoveTo(p.first, p.second);
            EXPECT_EQ(uiMain_pFocusMenu, pMenu) << pWhat << " at " << p.first << "," << p.second;
            EXPECT_EQ(static_cast<int>(uiCursor_vPos.x), p.first) << pWhat;
        }
        MoveTo(320, 240);
    };
    expectMargins(cuiMainMenu_pMenu, "main menu");
    ClickElement(cuiMainMenu_pMenu, "mmSingle");
    expectMargins(cuiSp_pMenu, "single-player menu");
    ClickElement(cuiSp_pMenu, "spLoadButton");
    Frames(1);
    expectMargins(cuiSpLoad_pMenu, "load screen");
    Key(SDL_SCANCODE_ESCAPE);
    Key(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(cuiMainMenu_pMenu->IsOpen());
    ClickElement(cuiMainMenu_pMenu, "mmCredits");
    expectMargins(cuiCredits_pMenu, "credits");
    Key(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(cuiCredits_pMenu, nullptr);

    ClickElement(cuiMainMenu_pMenu, "mmOptions");
    expectMargins(cuiOptions_pMenu, "options");
    const struct {
        const char* pButton;
        UiMenu** ppMenu;
    } screens[] = {{"opGameplayButton", &cuiOptionsGameplay_pMenu},
                   {"opControlsButton", &cuiOptionsControls_pMenu},
                   {"opSoundButton", &cuiOptionsSound_pMenu},
                   {"opDisplayButton", &cuiOptionsDisplay_pMenu}};
    for (const auto& s : screens) {
        ClickElement(cuiOptions_pMenu, s.pButton);
        expectMargins(*s.ppMenu, s.pButton);
        if (*s.ppMenu != cuiOptionsDisplay_pMenu) Key(SDL_SCANCODE_ESCAPE);
    }
    // The mode list lies over the hub's first button: the list's ground is
    // the display screen's panel, not what the hub drew there.
    Frames(2);
    const uint32_t ground = ColourAt(ReadFrame(), 320, 316);
    EXPECT_TRUE(Near(ground, PANEL) || Near(ground, 0x28221C)) << std::hex << ground;
    ClickElement(cuiOptionsDisplay_pMenu, "opDisAdvancedOptionsButton");
    expectMargins(cuiOptionsDisplayAdv_pMenu, "advanced display options");
    Key(SDL_SCANCODE_ESCAPE);
    Key(SDL_SCANCODE_ESCAPE);
    ClickElement(cuiOptions_pMenu, "opDoneButton");
    ASSERT_EQ(cuiOptions_pMenu, nullptr);

    // In a game the options and the map pause it, and stand in for the world.
    ASSERT_NO_FATAL_FAILURE(StartNewGame());
    GameKey(SDL_SCANCODE_M);
    expectMargins(cuiMap_pMenu, "map");
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(cuiMap_pMenu, nullptr);
    GameKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(cuiEscapeMenu_IsOpen());
    ClickElement(cuiEscapeMenu_pMenu, "emOptionsButton");
    EXPECT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_PAUSED);
    expectMargins(cuiOptions_pMenu, "options in a game");
    ClickElement(cuiOptions_pMenu, "opDoneButton");
}

// A moved slider leaves its track as the track was, and each button of the
// escape menu shows its own word.
TEST_F(Screens, ASliderLeavesNoKnobBehindAndTheEscapeMenusButtonsDiffer)
{
    ClickElement(cuiMainMenu_pMenu, "mmOptions");
    ClickElement(cuiOptions_pMenu, "opSoundButton");
    ASSERT_NE(cuiOptionsSound_pMenu, nullptr);
    UiScrollBar* bar = cuiOptionsSound_pMenu->FindScrollBar("opsoMusicScroll");
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(bar->pSlider, nullptr);
    const UiScrollSlider* knob = bar->pSlider;
    const int kx = cuiOptionsSound_pMenu->x + knob->x + knob->width / 2;
    const int ky = cuiOptionsSound_pMenu->y + knob->y + knob->height / 2;
    MoveTo(320, 240);
    const uint32_t knobColour = ColourAt(ReadFrame(), kx, ky);
    DragSlider(bar->pSlider, -120);
    MoveTo(320, 240);
    ASSERT_LT(knob->x + knob->width, kx - cuiOptionsSound_pMenu->x);
    const uint32_t after = ColourAt(ReadFrame(), kx, ky);
    EXPECT_FALSE(Near(after, knobColour)) << std::hex << after;
    Key(SDL_SCANCODE_ESCAPE);
    ClickElement(cuiOptions_pMenu, "opDoneButton");

    ASSERT_NO_FATAL_FAILURE(StartNewGame());
    GameKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(cuiEscapeMenu_IsOpen());
    Frames(1);
    const Frame f = ReadFrame();
    // The middle line of each button, in the frame.
    std::vector<std::vector<uint32_t>> lines;
    for (const char* name : {"emResumeButton", "emSaveButton", "emLoadButton", "emOptionsButton", "emQuitButton"}) {
        const UiElement* b = cuiEscapeMenu_pMenu->FindElement(name);
        ASSERT_NE(b, nullptr) << name;
        std::vector<uint32_t> line;
        for (int x = b->x; x < b->x + b->width; ++x)
            line.push_back(ColourAt(f, cuiEscapeMenu_pMenu->x + x, cuiEscapeMenu_pMenu->y + b->y + b->height / 2));
        for (const auto& other : lines) EXPECT_NE(line, other) << name;
        lines.push_back(line);
    }
    Key(SDL_SCANCODE_ESCAPE);
}

// A restored game's characters keep their GUIDs but come with new items: the
// quick-use slot of the bar shows the restored belt, not an empty one.
TEST_F(Screens, ARestoredGameShowsItsBeltInTheQuickUseSlot)
{
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    ASSERT_NE(pStatusBar, nullptr);
    const auto beltIcon = []() -> UiElement* {
        GameActor* a = rpgParty.pCurrent;
        for (GameItem* i = a ? a->pInventory : nullptr; i; i = i->pNextInInventory)
            if (i->curGrid == ITEM_SLOT_QUICKUSE) return i->pIcon;
        return nullptr;
    };
    Frames(1);
    ASSERT_NE(beltIcon(), nullptr);
    EXPECT_EQ(beltIcon()->pParent, pStatusBar->pQuickUse);
    ASSERT_EQ(mainSave_SlotExists(0), 1);
    const uint32_t guid = rpgParty.pCurrent->GetGUID();
    mainSequence.RequestRestore(0);
    Frames(3);
    ASSERT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_GAME);
    ASSERT_NE(rpgParty.pCurrent, nullptr);
    EXPECT_EQ(rpgParty.pCurrent->GetGUID(), guid);
    ASSERT_NE(beltIcon(), nullptr);
    EXPECT_EQ(beltIcon()->pParent, pStatusBar->pQuickUse);
}

// A saved game's long title ends in the load list at its last whole word
// that fits, with "..." after it: the list's edge cut it in the middle of a
// word.
TEST_F(Screens, ALongSavedGamesTitleEndsAtAWholeWordInTheLoadList)
{
    ASSERT_NO_FATAL_FAILURE(StartNewGame());
    const std::string title =
        "Down in the crypt below the hall, after the long fight with the watchers at the gate, waiting for dawn";
    ASSERT_LT(title.size(), MAINSAVE_TITLE_SIZE);
    stdString_Copy(cuiSpSave_szTitle, sizeof cuiSpSave_szTitle, title.c_str());
    mainSequence.saveSlotRequested = 4;
    ASSERT_EQ(mainSequence.SaveGame(), 1) << mainSave_lastError;
    cuiSpLoad_Open();
    ASSERT_NE(cuiSpLoad_pList, nullptr);
    const UiTextItem* found = nullptr;
    for (const UiTextItem* it = cuiSpLoad_pList->pFirstItem; it; it = it->pNext)
        if (it->data == 4u) found = it;
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->pText, nullptr);
    const std::string text = found->pText;
    ASSERT_EQ(text.rfind("Slot 4\n", 0), 0u) << text;
    const std::string shown = text.substr(7);
    ASSERT_GT(shown.size(), 3u);
    ASSERT_EQ(shown.substr(shown.size() - 3), "...") << shown;
    const std::string kept = shown.substr(0, shown.size() - 3);
    ASSERT_GT(kept.size(), title.size() / 3) << shown;
    EXPECT_EQ(title.rfind(kept, 0), 0u) << kept;
    EXPECT_TRUE(title[kept.size()] == ' ' || title[kept.size()] == ',') << kept;
    for (const UiTextLine* l = found->pLines; l; l = l->pNext)
        EXPECT_LE(found->x + l->width, cuiSpLoad_pList->width) << l->pText;
    cuiSpLoad_Close();
}

// A message box turned back by the mouse wheel shows no line cut at its
// foot or its top by more than a quarter (a descender's or an accent's
// rows), a page at a time up
// to its first line: a page of the box's height left its bottom line cut in
// half.
TEST_F(Screens, AMessageBoxTurnedBackByTheWheelShowsWholeLines)
{
    CuiDialog* d = cuiDialog_MessageBox("A long message", 1, 0, nullptr);
    ASSERT_NE(d, nullptr);
    ASSERT_NE(d->pTextBox, nullptr);
    UiTextBox* box = d->pTextBox;
    for (int i = 0; i < 15; ++i) UiTextBox::Printf(box, "Line %d of the message", i);
    Frames(1);
    const int lh = box->LineHeight();
    ASSERT_GT(lh, 0);
    auto expectWhole = [&](const std::string& when) {
        for (const UiTextItem* it = box->pFirstItem; it; it = it->pNext)
            for (int k = 0; k < it->numLines; ++k) {
                const int bottom = box->scrollY + it->y + k * lh;
                if (bottom + lh / 4 < 0 && bottom + lh > 0) {
                    // Left out: the rows it would reach show the ground.
                    ASSERT_NE(box->pSurface, nullptr);
                    ASSERT_NE(box->pRestore, nullptr);
                    const size_t bytes = static_cast<size_t>(bottom + lh) * static_cast<size_t>(box->width) *
                                         stdBitmap_BytesPerPixel(box->pSurface->pixelType);
                    EXPECT_EQ(std::memcmp(box->pSurface->pPixels, box->pRestore->pPixels, bytes), 0)
                        << when << ": the foot shows a line cut, from " << bottom;
                }
                EXPECT_FALSE(bottom < box->height && bottom + lh - box->height > lh / 4)
                    << when << ": a line cut at the top, from " << bottom;
            }
    };
    expectWhole("the newest line shown");
    const int scrolledToEnd = box->scrollY;
    ASSERT_GT(scrolledToEnd, box->height) << "the message fits without turning";
    MoveTo(d->pMenu->x + box->x + box->width / 2, d->pMenu->y + box->y + box->height / 2);
    for (int turn = 1; turn <= 4; ++turn) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = 1;
        Push(e);
        Frames(1);
        expectWhole("turned back " + std::to_string(turn));
    }
    EXPECT_EQ(box->scrollY, 0) << "the first line is not reached";
    ClickElement(d->pMenu, "mbOkButton");
}

// A talk with more answers than the pane holds shows them from the first,
// whole, and the wheel turns to the last: the list stood at its newest line
// with the first answers above it out of sight.
TEST_F(Screens, ManyAnswersShowFromTheFirstAndTheWheelReachesTheLast)
{
    ASSERT_NO_FATAL_FAILURE(StartNewGame());
    ASSERT_EQ(cuiConversation_Open(), 1);
    for (int i = 1; i <= 9; ++i) {
        const std::string text = i == 4 ? "Tell me again, slowly this time, everything you saw below the hall on the night the "
                                          "watchers came up out of the crypt."
                                        : "Answer " + std::to_string(i) + ".";
        ASSERT_EQ(cuiConversation_AddResponse(text.c_str(), static_cast<uint32_t>(i)), 1);
    }
    UiTextListBox* box = cuiConversation_pResponse;
    ASSERT_NE(box, nullptr);
    Frames(1);
    const UiTextItem* first = box->GetItem(0);
    ASSERT_NE(first, nullptr);
    EXPECT_LE(box->scrollY + first->y + first->height, box->height) << "the first answer is cut at the top";
    EXPECT_GE(box->scrollY + first->y, 0) << "the first answer is out of sight";
    const UiTextItem* last = box->pLastItem;
    ASSERT_NE(last, nullptr);
    ASSERT_LT(box->scrollY + last->y, 0) << "all the answers fit: the case shows nothing";
    MoveTo(cuiConv_pMenu->x + box->x + box->width / 2, cuiConv_pMenu->y + box->y + box->height / 2);
    for (int turn = 0; turn < 6 && box->scrollY + last->y < 0; ++turn) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.y = -1;
        Push(e);
        Frames(1);
    }
    EXPECT_GE(box->scrollY + last->y, 0) << "the last answer is never reached";
    cuiConversation_Close();
}

namespace {

// Whether a floating text shows the given line.
bool FloatTextShows(const char* pLine)
{
    for (const UiFloatText* t = uiFloatText_pList; t; t = t->pNext)
        if (t->pTextBox && t->pTextBox->pFirstItem && t->pTextBox->pFirstItem->pText &&
            std::strcmp(t->pTextBox->pFirstItem->pText, pLine) == 0)
            return true;
    return false;
}

}  // namespace

// A location's title goes with the game that showed it: quit to the main
// menu at once, or a saved game refused once its location was entered, left
// the title standing over the main menu for the rest of its eight seconds.
TEST_F(Screens, ALocationsTitleGoesWithTheGameThatShowedIt)
{
    const std::string title = gameString_Get("hallS");
    ASSERT_FALSE(title.empty());
    ASSERT_NO_FATAL_FAILURE(StartNewGame());
    ASSERT_TRUE(FloatTextShows(title.c_str())) << "the hall's title is not shown on entry";
    mainSequence.saveSlotRequested = 2;
    ASSERT_EQ(mainSequence.SaveGame(), 1);

    GameKey(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(cuiEscapeMenu_IsOpen());
    ClickElement(cuiEscapeMenu_pMenu, "emQuitButton");
    Frames(2);
    ASSERT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    ASSERT_TRUE(cuiMainMenu_pMenu && cuiMainMenu_pMenu->IsOpen());
    EXPECT_FALSE(FloatTextShows(title.c_str())) << "quit at once: the title stands over the main menu";

    // The saved hall's state is damaged: the restore enters the hall, shows
    // its title and is refused; the player is back on the main menu.
    {
        std::ofstream out(dir.File("SaveGames/SP2/location_0.ksw"), std::ios::binary | std::ios::trunc);
        out << "not a state file";
    }
    ClickElement(cuiMainMenu_pMenu, "mmSingle");
    ClickElement(cuiSp_pMenu, "spLoadButton");
    ASSERT_TRUE(cuiSpLoad_pMenu && cuiSpLoad_pMenu->IsOpen());
    int32_t line = -1;
    for (const UiTextItem* it = cuiSpLoad_pList->pFirstItem; it; it = it->pNext)
        if (it->data == 2u) line = it->index;
    ASSERT_GE(line, 0) << "slot 2 is not listed";
    ClickLine(cuiSpLoad_pList, line);
    testing::internal::CaptureStderr();
    ClickElement(cuiSpLoad_pMenu, "spLoadLoadButton");
    Frames(2);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("restore refused"), std::string::npos) << err;
    ASSERT_EQ(mainSequence.mode, MAINSEQUENCE_MODE_MENU);
    EXPECT_EQ(gameChronicle.bActive, 0u);
    EXPECT_NE(cuiDialog_pMessageBox, nullptr) << "the refusal is not told";
    EXPECT_FALSE(FloatTextShows(title.c_str())) << "refused: the title stands over the main menu";
}
