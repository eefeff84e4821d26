#pragma once
// The game screens: start-up and shutdown of every screen module, the
// layout files (.kui) read into toolkit menus, the per-frame pick of the
// thing under the mouse, drawing, and the fit of the world view around the
// status bar and the side panes.

#include <cstdint>

#include "Game/Services/cuiServices.h"

struct Matrix34;
struct Vector3;
struct RenderCanvas;
struct RenderCamera;
struct CuiDialog;
class GameActor;
class GameThing;
class UiElement;
class UiMenu;
struct RpgEffectInstance;

// Longest line of a layout file; a longer line is refused whole.
constexpr int CUI_LINE_LEN = 511;
// Surface pixels the elements of one menu may hold together: four screens
// of the 640 x 480 interface. An element past it is refused with its line.
constexpr uint32_t CUI_MENU_SURFACE_BUDGET = 4u * 640u * 480u;
// The share of the screen height the world keeps above the open status bar.
constexpr float CUI_VIEW_HEIGHT_WITH_BAR = 0.7583333f;
// How far the pick of the thing under the mouse reaches.
constexpr float CUI_PICK_LENGTH = 2000.0f;
// Thing flag of a thing that hides everything behind it from the pick.
constexpr uint32_t CUI_THING_BLOCKSPICK = 0x80000;

// Scan codes the screens' key handlers read.
constexpr int CUI_KEY_ESCAPE = 0x01;
constexpr int CUI_KEY_RETURN = 0x1C;
constexpr int CUI_KEY_M = 0x32;
constexpr int CUI_KEY_NUMPADENTER = 0x9C;
// The key went down in this input frame.
bool cui_KeyPressed(int dik);

// Reads a layout file ("ui\name.kui") into a new menu; null only when the
// file cannot be opened. With the alternate skin every quad material is
// taken in its "md" variant. A malformed line is dropped (and logged), the
// rest of the file is read; a bitmap or font the file names but the data
// lacks is logged and the element keeps its default.
UiMenu* cui_LoadMenu(const char* pFileName, int bAltSkin);
// Lines the layouts read since the screens started (or since the last box)
// left out, and the first of them as "file(line): what was wrong".
constexpr int CUI_DROPPED_LINE_LEN = 256;
extern uint32_t cui_numDroppedLines;
extern char cui_szFirstDroppedLine[CUI_DROPPED_LINE_LEN];
// A modder whose layout lost a line (a main menu without its buttons) is
// told on screen which file and line: a box names the first such line and
// how many more the program's output names. Nothing when none was dropped.
// Given a box, the lines go under that box's own text instead.
void cui_ShowDroppedLines(CuiDialog* pUnder = nullptr);
// The box of dropped lines gives way to one the player must see: when it is
// the message box up, it closes and its lines wait for the next call.
void cui_PutBackDroppedLines();
// Loads a layout, draws it once to warm the bitmap caches, and deletes it;
// 1, or 0 when the file cannot be read.
int cui_PreloadMenu(const char* pLayoutName);

// The per-frame pick and the drawing of every open menu and the cursor.
void cui_Update();
void cui_Render();
// A location has been entered: the status bar is made for it and opened;
// the side panes and the bar are made again when the chronicle's skin is
// not the one they have.
void cui_EnterGame();
// 1 when a chronicle's flags word asks for the alternate skin.
int cui_ChronicleSkin(uint32_t chronicleFlags);
// Clears the status bar's message box.
void cui_ResetStatusBar();
// Pops the top menu layer; in game the world view is fitted again.
void cui_PopLayer();
// The screen changed size: the toolkit's scale, the interface canvas, the
// world view and every loaded screen follow it.
void cui_ResetScreenSize();

// The pause of game time outside network games, one service for every
// screen and the Pause key: game time stands still while anything holds it,
// so a pause the player asked for survives the screens opened and closed
// over it, and a screen's close never lets time run under another's hold.
extern uint32_t cui_pauseHolders;

// The thing under a screen point: the nearest one the player may see along
// a ray from the world camera, unless a wall stands before it; null for
// none. A thing that blocks the pick sets cui_bPickBlocked.
GameThing* cui_PickThing(float screenX, float screenY);
bool cui_IsItemThing(const GameThing* pThing);
// The point becomes the matrix's rotation applied to it plus its position.
void cui_TransformPoint(Vector3* pPoint, const Matrix34& m);

int cui_Startup();
void cui_Shutdown();
extern uint32_t cui_bStartup;

extern RenderCanvas* cui_pCanvas;
extern RenderCamera* cui_pCamera;
extern int cui_bAltSkin;
// The thing under the mouse cursor that the last pick left (null for none);
// world drawing highlights it.
extern GameThing* cui_pRolloverThing;
extern GameThing* cui_pLastRolloverThing;
// The colour (ARGB) the thing under the mouse glows in, told by what a click
// on it would do.
uint32_t cui_HighlightColor(const GameThing* pThing);
extern int cui_bPickBlocked;
extern UiElement* cui_pLastHoverElement;
// The effect icon the mouse was last over (its name is shown), or null.
extern RpgEffectInstance* cui_pLastEffectIcon;
