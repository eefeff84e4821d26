#include "Game/UI/cui.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simCollision.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiConsole.h"
#include "Game/UI/cuiConversation.h"
#include "Game/UI/cuiCredits.h"
#include "Game/UI/cuiEffects.h"
#include "Game/UI/cuiFeed.h"
#include "Game/UI/cuiHeads.h"
#include "Game/UI/cuiMap.h"
#include "Game/UI/cuiQuest.h"
#include "Game/UI/cuiRead.h"
#include "Game/UI/cuiSound.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiEscapeMenu.h"
#include "Game/UI/cuiSp.h"
#include "Game/UI/cuiSubtitle.h"
#include "Game/UI/cuiBuySell.h"
#include "Game/UI/cuiCursor.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiEdgeScroll.h"
#include "Game/UI/cuiElements.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiEscapeMenu.h"
#include "Game/UI/cuiFps.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiMpChat.h"
#include "Game/UI/cuiMpCreateGame.h"
#include "Game/UI/cuiMpPlayerSelect.h"
#include "Game/UI/cuiMpSelect.h"
#include "Game/UI/cuiOptions.h"
#include "Game/UI/cuiSpLoadSave.h"
#include "Game/UI/cuiSTActorPane.h"
#include "Game/UI/cuiSTControlsPane.h"
#include "Game/UI/cuiSTLocationPane.h"
#include "Game/UI/cuiSTObjectPane.h"
#include "Game/UI/cuiSTScenePane.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiVault.h"
#include "Game/UI/cuiWonCreateRoom.h"
#include "Game/UI/cuiWonLogin.h"
#include "Game/UI/cuiWonRooms.h"
#include "Gameutil/gameString.h"
#include "Render/renderCamera.h"
#include "Render/renderMain.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiCursor.h"
#include "UI/uiEdit.h"
#include "UI/uiIcon.h"
#include "UI/uiImageArray.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "UI/uiProgressBar.h"
#include "UI/uiResource.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdBitmap.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdInput.h"
#include "base/stdPath.h"
#include "base/stdString.h"

uint32_t cui_bStartup = 0;
RenderCanvas* cui_pCanvas = nullptr;
RenderCamera* cui_pCamera = nullptr;
int cui_bAltSkin = 0;
GameThing* cui_pRolloverThing = nullptr;
GameThing* cui_pLastRolloverThing = nullptr;
int cui_bPickBlocked = 0;
UiElement* cui_pLastHoverElement = nullptr;
RpgEffectInstance* cui_pLastEffectIcon = nullptr;
uint32_t cui_numDroppedLines = 0;
char cui_szFirstDroppedLine[CUI_DROPPED_LINE_LEN] = "";
uint32_t cui_pauseHolders = 0;

namespace {

// A line buffer one past the longest line.
constexpr int kLineBuffer = CUI_LINE_LEN + 1;

// Surface pixels of the elements the menu being read holds so far.
uint64_t cui_menuSurfacePixels = 0;

template <typename T>
UiElement* Make()
{
    return new T();
}

struct ElementClass {
    const char* pName;
    UiElement* (*pfnMake)();
};

const ElementClass kClasses[] = {
    {"static", Make<UiElement>},
    {"button", Make<UiButton>},
    {"textbox", Make<UiTextBox>},
    {"checkbox", Make<UiCheckBox>},
    {"icon", Make<UiIcon>},
    {"icongrid", Make<UiIconGrid>},
    {"progressbar", Make<UiProgressBar>},
    {"edit", Make<UiEdit>},
    {"scrollbar", Make<UiScrollBar>},
    {"scrollslider", Make<UiScrollSlider>},
    {"textlistbox", Make<UiTextListBox>},
    {"imagearray", Make<UiImageArray>},
    {"disciplineslot", Make<disciplineslot>},
    {"weargrid", Make<weargrid>},
    {"soakslice", Make<soakslice>},
};

UiElement* NewElement(const char* pType)
{
    for (const ElementClass& c : kClasses) {
        if (!std::strcmp(pType, c.pName)) return c.pfnMake();
    }
    return nullptr;
}

// What parts a line's tokens.
constexpr const char* kBlanks = " \t\r\n";

// Splits a line in place into at most maxTokens tokens. The runs are found by
// the library's span searches: a layout is read a token at a time, not a
// character at a time.
int SplitLine(char* pLine, char** apTokens, int maxTokens)
{
    int n = 0;
    char* p = pLine;
    while (n < maxTokens) {
        p += std::strspn(p, kBlanks);
        if (!*p) break;
        apTokens[n++] = p;
        p += std::strcspn(p, kBlanks);
        if (*p) *p++ = '\0';
    }
    return n;
}

// Lower-cases the n bytes at p by ASCII alone, eight at a time, with no test
// of each byte: a byte is a capital when its low seven bits are at least 'A'
// and at most 'Z' and its top bit is clear, which adding to the low bits of
// all eight bytes at once shows in each byte's top bit (no sum carries into
// the next byte).
void LowerAscii(char* p, size_t n)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, p + i, sizeof w);
        const uint64_t low = w & (0x7F * kOnes);
        const uint64_t atLeastA = low + (0x80 - 'A') * kOnes;
        const uint64_t aboveZ = low + (0x80 - 'Z' - 1) * kOnes;
        const uint64_t capitals = atLeastA & ~aboveZ & ~w & (0x80 * kOnes);
        w |= capitals >> 2;  // 0x80 in a byte becomes 0x20, the case bit
        std::memcpy(p + i, &w, sizeof w);
    }
    for (; i < n; ++i) {
        if (p[i] >= 'A' && p[i] <= 'Z') p[i] = static_cast<char>(p[i] - 'A' + 'a');
    }
}

// Keys that name a file: when that file does not load, the element keeps
// its default look instead of being lost with the whole line.
bool IsFileKey(const char* pToken)
{
    static const char* const kKeys[] = {"bitmap=", "restore=", "hide=", "flash=", "font="};
    for (const char* k : kKeys) {
        if (!std::strncmp(pToken, k, std::strlen(k))) return true;
    }
    return false;
}

// The quad token in the alternate skin: "mat=panel.tga" becomes "mat=panelmd".
// 0 when the result would not fit.
int AltSkinToken(const char* pToken, char* pOut, size_t outSize)
{
    size_t len = std::strlen(pToken);
    const char* pEq = std::strchr(pToken, '=');
    const char* pDot = std::strrchr(pToken, '.');
    if (pDot && pEq && pDot > pEq) len = static_cast<size_t>(pDot - pToken);
    if (len + 3 > outSize) return 0;
    std::memcpy(pOut, pToken, len);
    std::memcpy(pOut + len, "md", 3);
    return 1;
}

// The layout's name as its messages give it, found on disk at the first
// message and kept for the others: a layout of many refused lines looked its
// name up again for each.
class LayoutName {
public:
    explicit LayoutName(const char* pFileName) : pFileName_(pFileName) {}
    const char* Shown()
    {
        if (!bMade_) {
            stdPath_CopyForMessage(shown_, sizeof shown_, pFileName_);
            bMade_ = true;
        }
        return shown_;
    }

private:
    const char* pFileName_;
    char shown_[512] = "";
    bool bMade_ = false;
};

// A layout line left out of its menu: the program's output names the file
// and the line, and the first such line is kept for the screen.
__attribute__((format(printf, 3, 4))) void DropLine(LayoutName& file, int line, const char* pFormat, ...)
{
    char text[CUI_LINE_LEN + 128];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(text, sizeof text, pFormat, args);
    va_end(args);
    stdDebug_PrintfNamed(file.Shown(), line, "%s\n", text);
    // A long one is cut to the box's line; the output has it whole.
    if (cui_numDroppedLines++ == 0) {
        char name[128];
        stdString_Copy(name, sizeof name, file.Shown());
        if (std::snprintf(cui_szFirstDroppedLine, sizeof cui_szFirstDroppedLine, "%s(%d): %s", name, line, text) < 0)
            cui_szFirstDroppedLine[0] = '\0';
    }
}

void ReadQuadLine(UiMenu* pMenu, char** apTokens, int n, int bAltSkin, LayoutName& file, int line)
{
    auto* pQuad = new UiQuad();
    for (int i = 1; i < n; ++i) {
        char token[kLineBuffer + 2];
        if (bAltSkin && !std::strncmp(apTokens[i], "mat", 3)) {
            if (!AltSkinToken(apTokens[i], token, sizeof token)) token[0] = '\0';
        } else {
            std::snprintf(token, sizeof token, "%s", apTokens[i]);
        }
        if (!uiMenu_ParseQuadKey(pQuad, token)) {
            DropLine(file, line, "quad key \"%s\" refused, line dropped", token);
            uiResource_ReleaseMaterial(pQuad->pBitmap);
            delete pQuad;
            return;
        }
    }
    if (!pMenu->AddQuad(pQuad)) {
        uiResource_ReleaseMaterial(pQuad->pBitmap);
        delete pQuad;
    }
}

void ReadElementLine(UiMenu* pMenu, char** apTokens, int n, LayoutName& file, int line)
{
    UiElement* pElement = n > 1 ? NewElement(apTokens[1]) : nullptr;
    if (!pElement) {
        DropLine(file, line, "unknown element type \"%s\", line dropped", n > 1 ? apTokens[1] : "");
        return;
    }
    pElement->pMenu = pMenu;
    for (int i = 2; i < n; ++i) {
        if (pElement->ParseKey(apTokens[i], pMenu)) continue;
        if (IsFileKey(apTokens[i])) {
            stdDebug_PrintfNamed(file.Shown(), line, "\"%s\" names a file that does not load; the default is used\n",
                                 apTokens[i]);
            continue;
        }
        if (!std::strncmp(apTokens[i], "size=", 5))
            DropLine(file, line, "element key \"%s\" refused (an element is at most %d x %d), line dropped",
                     apTokens[i], UIELEMENT_MAX_WIDTH, UIELEMENT_MAX_HEIGHT);
        else
            DropLine(file, line, "element key \"%s\" refused, line dropped", apTokens[i]);
        delete pElement;
        return;
    }
    // Each element holds a surface of its size: a menu's surfaces together
    // are held to a budget, so no layout can take the memory of the machine.
    uint64_t pixels = static_cast<uint64_t>(pElement->width > 0 ? pElement->width : 0) *
                      static_cast<uint64_t>(pElement->height > 0 ? pElement->height : 0);
    if (const StdBitmap* pSurface = pElement->pSurface) {
        const uint64_t own = static_cast<uint64_t>(pSurface->width) * pSurface->height;
        if (own > pixels) pixels = own;
    }
    if (cui_menuSurfacePixels + pixels > CUI_MENU_SURFACE_BUDGET) {
        DropLine(file, line, "element \"%s\" past the menu's %u pixels of surfaces, line dropped",
                 pElement->name, static_cast<unsigned>(CUI_MENU_SURFACE_BUDGET));
        delete pElement;
        return;
    }
    cui_menuSurfacePixels += pixels;
    if (!(pElement->flags & UIELEMENT_IN_TABLE) && !pMenu->AddElement(nullptr, pElement)) {
        DropLine(file, line, "element \"%s\" not added, line dropped", pElement->name);
        delete pElement;
        return;
    }
    uiResource_AddElement(pElement);
    pElement->Refresh();
}

void ReadLine(UiMenu* pMenu, char* pLine, int bAltSkin, LayoutName& file, int line)
{
    if (pLine[0] == ';') return;
    // Names in layouts are case-insensitive.
    LowerAscii(pLine, std::strlen(pLine));
    // A 511-character line holds at most 256 tokens.
    char* apTokens[CUI_LINE_LEN / 2 + 1];
    int n = SplitLine(pLine, apTokens, static_cast<int>(sizeof apTokens / sizeof apTokens[0]));
    if (n == 0) return;
    if (!std::strcmp(apTokens[0], "quad")) {
        ReadQuadLine(pMenu, apTokens, n, bAltSkin, file, line);
    } else if (!std::strcmp(apTokens[0], "element")) {
        ReadElementLine(pMenu, apTokens, n, file, line);
    } else if (!pMenu->ParseKey(apTokens[0])) {
        DropLine(file, line, "menu key \"%s\" refused", apTokens[0]);
    }
}

bool InGame()
{
    return mainSequence.mode == MAINSEQUENCE_MODE_GAME || mainSequence.mode == MAINSEQUENCE_MODE_PAUSED;
}

void HideDescriptions()
{
    if (pStatusBar && pStatusBar->bDescShown) pStatusBar->HideDescription(0);
}

// The element the mouse has come onto tells about itself in the status bar's
// description boxes: through its hint callback, which opens the boxes as it
// needs, or with its hint text in the small box.
void ShowHoverHint(UiElement* pElement)
{
    if (!pStatusBar) return;
    if (!pElement || (!pElement->pfnHint && !pElement->pHintText)) {
        HideDescriptions();
        return;
    }
    if (!pElement->pHintText) {
        pElement->ShowHint(pStatusBar->pDescription0, 0);
        return;
    }
    if (pElement->type == UIELEMENTTYPE_BUTTON && static_cast<UiButton*>(pElement)->state == UIBUTTON_GREYED) {
        // A greyed button tells nothing, and the hint of what was under the
        // mouse before is not left standing over it.
        HideDescriptions();
        return;
    }
    pStatusBar->ShowDescription(CUI_DESC_SMALL);
    pElement->ShowHint(pStatusBar->pDescription0, 0);
}

// The thing under the mouse: an item shows its name at once and its details
// a moment later, anything else its name alone.
void ShowThingRollover(GameThing* pThing)
{
    if (!pStatusBar) return;
    if (!pThing) {
        HideDescriptions();
        return;
    }
    pStatusBar->ShowDescription(cui_IsItemThing(pThing) ? CUI_DESC_SMALLTHENLARGE : CUI_DESC_SMALL);
    if (pStatusBar->pDescription0) pThing->FillRollover(pStatusBar->pDescription0, pStatusBar->pDescription1);
}

}  // namespace

uint32_t cui_HighlightColor(const GameThing* pThing)
{
    if (!pThing) return 0;
    switch (pThing->GetDefaultAction()) {
        case ACTION_ATTACK: return 0xFF600000u;
        case ACTION_PICKUP: return 0xFF005050u;
        case ACTION_ACTIVATE: return pThing->IsActor() ? 0xFF000050u : 0xFF505000u;
        default: return 0xFF104040u;
    }
}

namespace {

// The lines of a layout, ended by a line feed, a carriage return and line
// feed, or a carriage return alone, as editors on any system save them (the
// string tables and the ini read them the same way).
class LayoutLines {
public:
    explicit LayoutLines(StdFileHandle h) : h_(h) {}
    // The next line without its end, cut to capacity - 1 characters; false at
    // the end of the file. bLong: the line had more; bNul: it held a NUL byte.
    // A line is taken a run of the buffer at a time, up to the end found by
    // the library's byte searches.
    bool Next(char* pLine, size_t capacity, bool& bLong, bool& bNul)
    {
        bLong = bNul = false;
        if (!Fill()) return false;
        size_t n = 0;
        bool bEnded = false;
        do {
            const uint8_t* p = buf_ + at_;
            const size_t avail = have_ - at_;
            const uint8_t* pEnd = FindEnd(p, avail);
            const size_t run = pEnd ? static_cast<size_t>(pEnd - p) : avail;
            if (std::memchr(p, 0, run)) bNul = true;
            const size_t room = capacity - 1 - n;
            const size_t take = run < room ? run : room;
            std::memcpy(pLine + n, p, take);
            n += take;
            if (take < run) bLong = true;
            at_ += run;
            bEnded = pEnd != nullptr;
        } while (!bEnded && Fill());
        pLine[n] = '\0';
        // A line feed ends the line; so does a carriage return, with the
        // line feed after it if there is one (a lone CR: the byte after it
        // begins the next line).
        if (bEnded && buf_[at_++] == '\r' && Fill() && buf_[at_] == '\n') ++at_;
        return true;
    }

private:
    // False at the end of the file; else bytes wait at at_.
    bool Fill()
    {
        if (at_ < have_) return true;
        have_ = stdFile_Read(buf_, 1, sizeof buf_, h_);
        at_ = 0;
        return have_ != 0;
    }
    // The first line feed or carriage return of the n bytes at p, or null.
    static const uint8_t* FindEnd(const uint8_t* p, size_t n)
    {
        const auto* pLf = static_cast<const uint8_t*>(std::memchr(p, '\n', n));
        const auto* pCr = static_cast<const uint8_t*>(std::memchr(p, '\r', pLf ? static_cast<size_t>(pLf - p) : n));
        return pCr ? pCr : pLf;
    }
    StdFileHandle h_;
    uint8_t buf_[4096];
    size_t at_ = 0, have_ = 0;
};

}  // namespace

UiMenu* cui_LoadMenu(const char* pFileName, int bAltSkin)
{
    if (!pFileName) return nullptr;
    StdFileHandle h = stdFile_OpenPath(pFileName, "r");
    if (!h) return nullptr;
    auto* pMenu = new UiMenu();
    cui_menuSurfacePixels = 0;
    char line[kLineBuffer];
    LayoutLines lines(h);
    LayoutName file(pFileName);
    bool bLong = false, bNul = false;
    for (int lineNo = 1; lines.Next(line, sizeof line, bLong, bNul); ++lineNo) {
        if (bLong) {
            // Longer than a line may be: refused whole, never read as two.
            DropLine(file, lineNo, "a line longer than %d characters dropped", CUI_LINE_LEN);
            continue;
        }
        if (bNul) {
            // Everything after the NUL would be lost without a word.
            DropLine(file, lineNo, "a NUL byte in the line, line dropped");
            continue;
        }
        ReadLine(pMenu, line, bAltSkin, file, lineNo);
    }
    stdFile_Close(h);
    pMenu->pfnMusic = cuiSound_MenuMusic;
    pMenu->pfnEventFilter = cuiSound_ElementEvent;
    return pMenu;
}

namespace {

// The lines the box of dropped lines shows, kept so that it can give way.
uint32_t cui_numShownDroppedLines = 0;
char cui_szShownDroppedLine[CUI_DROPPED_LINE_LEN] = "";

void OnDroppedLinesBoxEnd(CuiDialog*)
{
    cui_numShownDroppedLines = 0;
    cui_szShownDroppedLine[0] = '\0';
}

}  // namespace

void cui_ShowDroppedLines(CuiDialog* pUnder)
{
    if (!cui_numDroppedLines) return;
    CuiDialog* d = pUnder ? pUnder : cuiDialog_MessageBox(gameString_Get("UI_GENERAL_ERROR"), 1, 0, OnDroppedLinesBoxEnd);
    if (!d) return;  // a box is up already: kept for a later call
    if (d->pTextBox) {
        d->pTextBox->AddText(cui_szFirstDroppedLine, 0);
        if (cui_numDroppedLines > 1)
            UiTextBox::Printf(d->pTextBox, "%u more layout lines dropped; the program's output names each.",
                              cui_numDroppedLines - 1);
    }
    if (!pUnder) {
        cui_numShownDroppedLines = cui_numDroppedLines;
        stdString_Copy(cui_szShownDroppedLine, sizeof cui_szShownDroppedLine, cui_szFirstDroppedLine);
    }
    cui_numDroppedLines = 0;
    cui_szFirstDroppedLine[0] = '\0';
}

void cui_PutBackDroppedLines()
{
    if (!cuiDialog_pMessageBox || cuiDialog_pMessageBox->pCallback != OnDroppedLinesBoxEnd) return;
    // The lines it showed came first; any dropped since are counted after them.
    cui_numDroppedLines += cui_numShownDroppedLines;
    stdString_Copy(cui_szFirstDroppedLine, sizeof cui_szFirstDroppedLine, cui_szShownDroppedLine);
    cuiDialog_End(cuiDialog_pMessageBox, CUIDIALOG_RESULT_CANCEL);
}

int cui_PreloadMenu(const char* pLayoutName)
{
    UiMenu* pMenu = cui_LoadMenu(pLayoutName, 0);
    if (!pMenu) {
        // The screen it warms never shows: the modder is told which file to make.
        if (pLayoutName) stdDebug_ReportMissingFile(pLayoutName, "ui");
        return 0;
    }
    pMenu->flags |= UIMENU_OPEN;
    pMenu->Draw(static_cast<float>(pMenu->x), static_cast<float>(pMenu->y));
    pMenu->flags &= ~UIMENU_OPEN;
    // The drawn screen is shown: it stands while the work that follows (a
    // level's load, a join) holds the frame loop up.
    renderMain_Present(1);
    delete pMenu;
    return 1;
}

GameThing* cui_PickThing(float sx, float sy)
{
    SimCamera* pSim = simCamera_pWorldCamera;
    const RenderCamera* pCamera = pSim ? pSim->pRenderCamera : nullptr;
    Vector3 dir;
    if (!pSim || !pSim->pInSector || !simCollision_ScreenRay(pCamera, sx, sy, &dir)) return nullptr;
    const Vector3 start = pCamera->matrix.pos;
    SimCollision q;
    q.Reset();
    q.flags = SIMCOLLISION_THINGS;
    q.kindMask = 1u << THING_TYPE_REGION;
    q.TraceRay(pSim->pInSector, start, dir, CUI_PICK_LENGTH);
    while (SimCollisionHit* h = q.PopNearestHit()) {
        if (!(h->flags & SIMCOLLISION_HIT_THING) || !h->pThing) continue;
        GameThing* pThing = h->pThing;
        if (pThing->IsVisibleToPlayer()) {
            // A wall between the camera and the thing gives no pick at all.
            SimCollision wall;
            wall.Reset();
            wall.flags = SIMCOLLISION_SURFACES;
            wall.pIgnore = pThing;
            if (h->distance - 1.0f > 0.0f) wall.TraceRay(pSim->pInSector, start, dir, h->distance - 1.0f);
            return wall.PeekNearestHit() ? nullptr : pThing;
        }
        if (pThing->flags & CUI_THING_BLOCKSPICK) {
            cui_bPickBlocked = 1;
            return nullptr;
        }
    }
    return nullptr;
}

int cui_Startup()
{
    if (cui_bStartup) return 1;
    cui_pauseHolders = 0;
    cui_numDroppedLines = 0;
    cui_szFirstDroppedLine[0] = '\0';
    float w = renderOptions.screenWidth, h = renderOptions.screenHeight;
    cui_pCanvas = renderMain_NewCanvas(0, 0.0f, 0.0f, w, h);
    cui_pCamera = RenderCamera::Create(30.0f, 0, 0.01f, 1000.0f, 1.0f);
    if (cui_pCamera && cui_pCanvas) cui_pCamera->SetCanvas(cui_pCanvas);
    if (funcMain_Clear) funcMain_Clear(0, 0);
    cuiSound_Startup();
    cuiCursor_Startup();
    cuiEdgeScroll_Startup();
    cuiStatusBar_Startup();
    cuiInv_Startup(0);
    cuiChar_Startup(0);
    cuiQuest_Startup(0);
    cuiDiscipline_Startup(0);
    cuiConsole_Startup();
    cuiEscapeMenu_Startup();
    cuiSubtitle_Startup();
    cuiFeed_Startup();
    if (pCuiCursor) pCuiCursor->SetKind(0);
    cuiFps_Reset();
    uiMain_SetScreenSize(w, h);
    cuiHeads_ResetCanvas();
    cui_bStartup = 1;
    cui_UpdateViewport();
    return 1;
}

void cui_Shutdown()
{
    gameMixer_StopMusic();
    cuiOptions_Release();
    cuiSpLoad_Release();
    cuiSpSave_Release();
    cuiMainMenu_Reset();
    cuiMpSelect_Shutdown();
    cuiMpCreateGame_Destroy();
    cuiMpChat_Shutdown();
    cuiMpPlayerSelect_Shutdown();
    cuiWonCreateRoom_Shutdown();
    cuiWonRooms_Shutdown();
    cuiWonLogin_Shutdown();
    uiMenu_PopAllLayers();
    cuiDialog_Shutdown();
    cuiEscapeMenu_Shutdown();
    cuiRead_Close();
    if (cuiConversation_bLoaded) cuiConversation_Close();
    cuiSubtitle_Shutdown();
    cuiFeed_Shutdown();
    cuiQuest_Shutdown();
    uiMenu_FlushDeleted();
    cuiConsole_Shutdown();
    cuiFps_Show(0);
    cuiNet_Show(0);
    cuiVault_Close();
    cuiAdvancement_Shutdown();
    uiMenu_FlushDeleted();
    cuiBuySell_Shutdown();
    cuiDiscipline_Shutdown();
    cuiChar_Shutdown();
    cuiInv_Shutdown();
    cuiStatusBar_Shutdown();
    cuiEdgeScroll_Shutdown();
    cuiCursor_Shutdown();
    cuiSound_Shutdown();
    if (cui_pCamera) RenderCamera::Destroy(cui_pCamera);
    if (cui_pCanvas) renderMain_FreeCanvas(cui_pCanvas);
    cui_pCamera = nullptr;
    cui_pCanvas = nullptr;
    uiMain_Shutdown();
    cui_bAltSkin = 0;
    cui_pRolloverThing = nullptr;
    cui_pLastRolloverThing = nullptr;
    cui_bPickBlocked = 0;
    cui_pLastHoverElement = nullptr;
    cui_pLastEffectIcon = nullptr;
    cui_numDroppedLines = 0;
    cui_szFirstDroppedLine[0] = '\0';
    cui_numShownDroppedLines = 0;
    cui_szShownDroppedLine[0] = '\0';
    cui_pauseHolders = 0;
    cui_bStartup = 0;
}

void cui_Update()
{
    cui_pRolloverThing = nullptr;
    cui_bPickBlocked = 0;
    uiMain_Update();
    if (uiMain_pFocusMenu) {
        // Coming off a thing or an effect's icon onto a pane's bare ground
        // is a change too, though no element lies under the mouse either
        // side of it: what the boxes told of the world is put away.
        const bool bLeftWorld = cui_pLastRolloverThing || cui_pLastEffectIcon;
        if (uiMain_pHoverElement != cui_pLastHoverElement || bLeftWorld) {
            cui_pLastHoverElement = uiMain_pHoverElement;
            if (InGame() || cuiAdvancement_bOpen) ShowHoverHint(uiMain_pHoverElement);
        }
        // Back in the world, the thing under the mouse is shown afresh.
        cui_pLastRolloverThing = nullptr;
        cui_pLastEffectIcon = nullptr;
    } else {
        cui_pLastHoverElement = nullptr;
        if (mainSequence.mode == MAINSEQUENCE_MODE_GAME && simCamera_pWorldCamera &&
            simCamera_pWorldCamera->mode == SIMCAMERA_MODE_THIRDPERSON && GetCurrentControl()) {
            if (RpgEffectInstance* pIcon = cuiEffects_HitTest()) {
                // The mouse over an effect's icon names the effect.
                if (pStatusBar && pStatusBar->pDescription0 && pIcon != cui_pLastEffectIcon) {
                    pStatusBar->ShowDescription(1);
                    pStatusBar->pDescription0->Clear();
                    UiTextBox::Printf(pStatusBar->pDescription0, "%s", pIcon->pEffect->pText ? pIcon->pEffect->pText : "");
                }
                cui_pLastEffectIcon = pIcon;
            } else {
                if (cui_pLastEffectIcon && pStatusBar) pStatusBar->HideDescription(0);
                cui_pLastEffectIcon = nullptr;
                cui_pRolloverThing = cui_PickThing(uiCursor_vScreenPos.x, uiCursor_vScreenPos.y);
                if (cui_pRolloverThing != cui_pLastRolloverThing) {
                    if (cui_pRolloverThing && cui_pRolloverThing->pRenderModel)
                        cui_pRolloverThing->pRenderModel->SetHighlightColor(cui_HighlightColor(cui_pRolloverThing));
                    ShowThingRollover(cui_pRolloverThing);
                } else if (!cui_pRolloverThing) {
                    // Nothing under the mouse puts away whatever the boxes
                    // still tell, even when nothing was picked the frame
                    // before either: a pane closed under the mouse leaves its
                    // hint shown.
                    HideDescriptions();
                }
            }
        }
        cui_pLastRolloverThing = cui_pRolloverThing;
    }
    if (pCuiCursor) pCuiCursor->Update();
    cuiFps_Update();
    cuiFeed_Update();
    cuiHeads_Update();
    // Player control's input step turned the camera at a screen edge this
    // frame, or it settles back; the flag is this frame's only.
    if (!cuiEdgeScroll_bActive && simCamera_pWorldCamera) simCamera_pWorldCamera->ResetPitchYaw();
    cuiEdgeScroll_bActive = 0;
}

// On a screen that is not 4:3 the world's view ends above the status bar
// across the whole width, but the bar, kept in its proportions, is narrower
// (or shorter) than the screen: nothing draws the corners beside and below
// it, which kept what the opening, or any earlier frame, left there. They
// are cleared to black each frame, as the menus' frame is.
static void cui_ClearBesideBar()
{
    UiMenu* pBar = pStatusBar ? pStatusBar->pCurMenu : nullptr;
    if (!funcMain_Clear || !funcMain_SetClipRect || !pBar || !pBar->IsOpen()) return;
    const int32_t w = static_cast<int32_t>(renderOptions.screenWidth), h = static_cast<int32_t>(renderOptions.screenHeight);
    const int32_t top = static_cast<int32_t>(uiMain_ToScreenY(480.0f * CUI_VIEW_HEIGHT_WITH_BAR));
    const int32_t left = static_cast<int32_t>(uiMain_ToScreenX(0.0f)), right = static_cast<int32_t>(uiMain_ToScreenX(640.0f));
    const int32_t bottom = static_cast<int32_t>(uiMain_ToScreenY(480.0f));
    const int32_t strips[3][4] = {{0, top, left, h}, {right, top, w, h}, {left, bottom, right, h}};
    for (const auto& r : strips) {
        if (r[2] <= r[0] || r[3] <= r[1]) continue;
        funcMain_SetClipRect(r[0], r[1], r[2], r[3]);
        funcMain_Clear(0, 0);
    }
    funcMain_SetClipRect(0, 0, renderOptions.screenWidth, renderOptions.screenHeight);
}

void cui_Render()
{
    if (funcMain_SetClipRect) funcMain_SetClipRect(0, 0, renderOptions.screenWidth, renderOptions.screenHeight);
    // Out of play no world is drawn under the screens, so a spot no screen
    // covers would keep what an earlier frame left there: the corner beside
    // the head while a new character is advanced showed the creation
    // screen's Create button and figures. The frame starts black.
    if (mainSequence.mode == MAINSEQUENCE_MODE_MENU && funcMain_Clear) funcMain_Clear(0, 0);
    if (InGame()) {
        cui_ClearBesideBar();
        cuiEffects_Draw();
    }
    uiMain_Draw();
    uiCursor_Draw();
}

void cui_UpdateViewport()
{
    float width = renderOptions.screenWidth, height = renderOptions.screenHeight;
    float left = 0.0f, right = width, bottom = height;
    float fov = simCamera_pWorldCamera ? simCamera_pWorldCamera->fov : 80.0f;
    UiMenu* pBar = pStatusBar ? pStatusBar->pCurMenu : nullptr;
    if (pBar && pBar->IsOpen()) {
        // The bar and the panes lie in the interface's space, which a screen
        // that is not 4:3 shows centred: the view ends where they begin.
        bottom = uiMain_ToScreenY(480.0f * CUI_VIEW_HEIGHT_WITH_BAR);
        for (UiMenu* m = uiMenu_pLayerStack ? uiMenu_pLayerStack->pFirst : nullptr; m; m = m->pNext) {
            if (m->visGroup == 1) {
                left = uiMain_ToScreenX(320.0f);
                fov *= 0.5f;
            } else if (m->visGroup == 2) {
                right = uiMain_ToScreenX(320.0f);
                fov *= 0.5f;
            }
        }
    }
    // Advancement mode holds the view still whatever its panes cover.
    if (left == right || cuiAdvancement_bOpen) {
        mainSequence.Pause();
        return;
    }
    // An open trade keeps the world paused under its pane.
    if (!cuiBuySell_bOpen) mainSequence.Resume();
    RenderCamera* pCamera = simCamera_pWorldCamera ? simCamera_pWorldCamera->pRenderCamera : nullptr;
    if (pCamera) pCamera->SetFov(fov);
    if (mainSequence_pCanvas) {
        renderMain_SetCanvas(mainSequence_pCanvas, mainSequence_pCanvas->id, left, 0.0f, right, bottom);
    }
    if (pCamera) pCamera->ResetClip();
}

int cui_ChronicleSkin(uint32_t chronicleFlags)
{
    return (chronicleFlags & 1) && !(chronicleFlags & 2) ? 1 : 0;
}

void cui_EnterGame()
{
    // A scene started without the game screens (a tool, a test) has no bar.
    if (!cui_bStartup) return;
    cuiStatusBar_Startup();
    // A chronicle may ask for the other skin: the side panes and the bar
    // are made again in it. Their items and disciplines come back with the
    // refreshes below and the bar's first frame.
    const int bSkin = cui_ChronicleSkin(gameChronicle.infoFlags);
    if (bSkin != cui_bAltSkin) {
        cuiInv_Shutdown();
        cuiChar_Shutdown();
        cuiQuest_Shutdown();
        cuiDiscipline_Shutdown();
        cuiInv_Startup(bSkin);
        cuiChar_Startup(bSkin);
        cuiQuest_Startup(bSkin);
        cuiDiscipline_Startup(bSkin);
        if (pStatusBar) pStatusBar->SetSPSkin(bSkin);
        cui_bAltSkin = bSkin;
    }
    // The front end's music stops where play begins.
    cuiSound_StopScreenMusic();
    cui_pLastRolloverThing = nullptr;
    cuiInv_ForgetShown();
    cuiOptions_Release();
    cuiMainMenu_Close();
    cuiSp_Close();
    cuiCredits_Close();
    cuiMap_Close();
    cuiSpLoad_Close();
    cuiSpSave_Close();
    cuiEscapeMenu_Close();
    cuiRead_Close();
    uiMenu_PopAllLayers();
    if (pStatusBar && pStatusBar->pCurMenu) {
        pStatusBar->RefreshPartySlots();
        cuiDiscipline_Refresh(GetCurrentControl());
        pStatusBar->pCurMenu->Open();
        pStatusBar->SetTarget(GetCurrentFocus());
    }
    cui_UpdateViewport();
}

void cui_RefreshRollover()
{
    if (!pStatusBar) return;
    if (pStatusBar->pDescription0) pStatusBar->pDescription0->Clear();
    if (pStatusBar->pDescription1) pStatusBar->pDescription1->Clear();
    if (uiMain_pHoverElement) {
        uiMain_pHoverElement->ShowHint(pStatusBar->pDescription0, 0);
    } else if (cui_pRolloverThing && pStatusBar->pDescription0) {
        cui_pRolloverThing->FillRollover(pStatusBar->pDescription0, pStatusBar->pDescription1);
    }
}

void cui_ResetStatusBar()
{
    if (pStatusBar) pStatusBar->Reset();
}

void cui_PopLayer()
{
    uiMenu_PopLayer();
    if (InGame()) cui_UpdateViewport();
}

void cui_CloseSidePanes()
{
    cuiInv_Close();
    cuiChar_Close();
    cuiQuest_Close();
    cuiDiscipline_Close();
    if (netGame.bStorytellerMode)
        for (UiMenu* m : {cuiSTActorPane_pMenu, cuiSTLocationPane_pMenu, cuiSTObjectPane_pMenu, cuiSTScenePane_pMenu,
                          cuiSTControlsPane_pMenu})
            if (m && m->IsOpen()) m->Close();
    cui_UpdateViewport();
}

void cui_RefreshPanes(GameActor* pActor)
{
    if (!InGame() || !STD_ASSERT(pActor)) return;
    cuiChar_Refresh(pActor);
    cuiInv_Refresh(pActor);
    cuiDiscipline_Refresh(pActor);
    if (cuiBuySell_bOpen) cuiBuySell_Refresh();
    cuiVault_Refresh(pActor);
}

void cui_CloseGamePanes(int bDefaultCursor)
{
    stdInput_Reset();
    if (simCamera_pWorldCamera && simCamera_pWorldCamera->mode == SIMCAMERA_MODE_FIRSTPERSON)
        simCamera_pWorldCamera->SetThirdPerson();
    cuiAdvancement_Close(0);
    cuiVault_Close();
    cuiSubtitle_SetDuration(0);
    cuiMap_Close();
    cuiEscapeMenu_Close();
    rpgBuySell_EndActive();
    cuiSpSave_Close();
    cuiConsole_Close();
    cui_CloseSidePanes();
    uiCursor_Show();
    if (bDefaultCursor) {
        if (pCuiCursor) pCuiCursor->SetKind(0);
    } else {
        cui_ResetCursor();
    }
}

void cui_ResetScreenSize()
{
    const float w = renderOptions.screenWidth, h = renderOptions.screenHeight;
    uiMain_SetScreenSize(w, h);
    if (cui_pCanvas) renderMain_SetCanvas(cui_pCanvas, cui_pCanvas->id, 0.0f, 0.0f, w, h);
    if (cui_pCamera) cui_pCamera->ResetClip();
    if (mainSequence_pCanvas) renderMain_SetCanvas(mainSequence_pCanvas, mainSequence_pCanvas->id, 0.0f, 0.0f, w, h);
    cuiHeads_ResetCanvas();
    cuiMpPlayerSelect_ResetPreview();
    cui_UpdateViewport();
}

bool cui_KeyPressed(int dik)
{
    return dik >= 0 && dik < 256 && stdInput_frameCount != 0 && stdInput_aKeys[dik].pressFrame == stdInput_frameCount;
}

void cui_ResetCursor()
{
    if (pCuiCursor) pCuiCursor->Reset();
}

namespace {

// A clock whose pause was cleared from outside (a scene's start, the
// storyteller's box, a clock read back) has no holders left.
void ForgetStaleHolders()
{
    if (stdClock.gamePaused <= 0) cui_pauseHolders = 0;
}

}  // namespace

int cui_HoldPause(uint32_t holder)
{
    ForgetStaleHolders();
    if (!holder || netGame.Local().IsConnected()) return 0;
    if (cui_pauseHolders & holder) return 1;
    cui_pauseHolders |= holder;
    ++stdClock.gamePaused;
    return 1;
}

void cui_ReleasePause(uint32_t holder)
{
    ForgetStaleHolders();
    if (!(cui_pauseHolders & holder)) return;
    cui_pauseHolders &= ~holder;
    if (stdClock.gamePaused > 0) --stdClock.gamePaused;
}

int cui_IsPauseHeld(uint32_t holder)
{
    ForgetStaleHolders();
    return (cui_pauseHolders & holder) ? 1 : 0;
}

bool cui_IsItemThing(const GameThing* pThing) { return pThing && pThing->IsItem(); }

void cui_TransformPoint(Vector3* pPoint, const Matrix34& m)
{
    Vector3 p = *pPoint;
    pPoint->x = p.x * m.x.x + p.y * m.y.x + p.z * m.z.x + m.pos.x;
    pPoint->y = p.x * m.x.y + p.y * m.y.y + p.z * m.z.y + m.pos.y;
    pPoint->z = p.x * m.x.z + p.y * m.y.z + p.z * m.z.z + m.pos.z;
}
