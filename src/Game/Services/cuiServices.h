#pragma once
// What the rules, the simulation, the world and the AI ask of the game's
// screens: messages to the player, panes that show an actor again, the
// screens the rules open and close, the pause holders, the interface's
// sounds, and the item icons the inventory makes. Only operations and plain
// values cross here, never a screen's element: a change to a pane stays in
// src/Game/UI. The screens define every operation (src/Game/UI); with the
// screens not started each one does nothing or answers "not open".

#include <cstdint>

class GameActor;
class GameItem;
class GameThing;
class UiElement;
class UiIcon;
struct RpgDisciplineInstance;
struct RpgEffectInstance;

// ---- The status bar

// A game message in the status bar's message box, in its own colour or the
// one given; -1 while the box is not built.
int cuiStatusBar_Print(const char* pFormat, ...) __attribute__((format(printf, 1, 2)));
int cuiStatusBar_PrintColor(uint32_t color, const char* pFormat, ...) __attribute__((format(printf, 2, 3)));
// The message box is built (the bar is up), so messages are shown.
bool cuiStatusBar_HasOutput();
// Empties the message box.
void cuiStatusBar_ClearOutput();
// The storyteller bar names this thing as its target (null: none).
void cuiStatusBar_SetTarget(GameThing* pThing);
// Closes every menu of the bar and the panes it opened (a cutscene begins).
void cuiStatusBar_CloseAll();
// Opens again the bar menu that was current (a cutscene ends).
void cuiStatusBar_ReopenMenu();
// The quest button flashes: a quest changed.
void cuiStatusBar_FlashQuestButton();
// The bar's discipline slots show the actor's disciplines.
void cuiStatusBar_SetDisciplines(GameActor* pActor);
// The party slots show the party again, or the party with this actor chosen.
void cuiStatusBar_RefreshPartySlots();
void cuiStatusBar_RefreshParty(GameActor* pActor);
// The single-player bar's stance radios: 0 attack, 1 neutral, 2 defense.
void cuiStatusBarSP_SetStance(int stance);
// The bar is made (the interface is up).
bool cuiStatusBar_IsBuilt();
// The bar is a network one (multiplayer or host), so it has the chat edit.
bool cuiStatusBar_IsNetworkBar();
// The chat edit takes the keyboard, with the bar's menu opened first unless
// advancement is up, and the text put in when it is not null; EndChat gives
// the keyboard back. Network bars only.
void cuiStatusBar_BeginChat(const char* pText);
void cuiStatusBar_EndChat();
// The bar's own menu (the shown bar): whether there is one, and its show or
// hide.
bool cuiStatusBar_HasMenu();
void cuiStatusBar_ToggleMenu();
// The host's switch between the multiplayer bar and the storyteller's.
void cuiStatusBar_ToggleStorytellerBar();
// The single-player bar's regroup button: whether it is made, and a press
// and release of it.
bool cuiStatusBarSP_HasRegroup();
void cuiStatusBarSP_PressRegroup();
// The storyteller bar's pause box: whether it is made, and a press of it.
bool cuiStatusBarST_HasPause();
void cuiStatusBarST_PressPause();

// ---- The game screens as a whole

// The game screens are started.
bool cui_IsStarted();
// The thing under the cursor that shows its rollover; null for none.
GameThing* cui_GetRolloverThing();
// Fills the description boxes again for what lies under the mouse: the
// hovered element's hint, else the rollover of the thing under the mouse.
// Called when that thing or item changes.
void cui_RefreshRollover();
// The character, discipline and inventory panes, the store and the vault
// show the actor again.
void cui_RefreshPanes(GameActor* pActor);
// Closes every side pane and fits the world view.
void cui_CloseSidePanes();
// Closes every in-game pane before a screen that takes the whole game opens:
// the side panes, the map, the escape menu, a running trade, the save
// screen, the console and the subtitle box's timer; the camera leaves first
// person and the cursor shows, as the default cursor or with the dragged
// item it keeps.
void cui_CloseGamePanes(int bDefaultCursor = 0);
void cui_ResetCursor();
// Fits the world view to the open bar and side panes: the bar takes the
// bottom of the screen, a left or right pane half its width; with both
// panes open the world is not drawn at all.
void cui_UpdateViewport();
// The player's click pick: the thing shown at that screen point, null for
// none; *pbBlocked tells whether a thing that blocks the pick stood in front
// of every pickable one (then nothing is picked).
GameThing* cui_PickClick(float screenX, float screenY, bool* pbBlocked);
// The view turns when the cursor is held at the screen's edge; per frame
// from player control's input step, in third-person mode.
void cuiEdgeScroll_Update();

// Who holds game time still: game time runs while no holder is left.
constexpr uint32_t CUIPAUSE_KEY = 0x1;          // the Pause key, the console's "pause"
constexpr uint32_t CUIPAUSE_ESCAPEMENU = 0x2;
constexpr uint32_t CUIPAUSE_READ = 0x4;
constexpr uint32_t CUIPAUSE_ADVANCEMENT = 0x8;
constexpr uint32_t CUIPAUSE_MAP = 0x10;
constexpr uint32_t CUIPAUSE_OPTIONS = 0x20;
constexpr uint32_t CUIPAUSE_LOAD = 0x40;
constexpr uint32_t CUIPAUSE_SAVE = 0x80;
// The holder holds the pause, unless a network game runs (its time is the
// host's to stop); 1 when it holds it now. Each holder counts once in the
// clock's pause count; a count cleared from outside (a scene's start) leaves
// no holder.
int cui_HoldPause(uint32_t holder);
// The holder lets go; time runs again when no other holder holds it.
void cui_ReleasePause(uint32_t holder);
int cui_IsPauseHeld(uint32_t holder);

// ---- Panes that show an actor

void cuiChar_Refresh(GameActor* pActor);
void cuiChar_RefreshHealth(GameActor* pActor);
void cuiChar_RefreshStat(GameActor* pActor, int statIndex);
void cuiChar_RefreshSoak(GameActor* pActor, int soakIndex);
void cuiChar_RefreshWeapon(GameActor* pActor);
void cuiChar_RefreshExperience(GameActor* pActor);
// The character pane's layout is loaded (the advancement screen lives in it).
bool cuiChar_IsLoaded();
void cuiAdvancement_Open();
void cuiAdvancement_Close(int bFinish);
bool cuiAdvancement_IsOpen();

// ---- The panes the player's keys open and close

void cuiChar_Toggle();
void cuiInv_Toggle();
void cuiQuest_Toggle();
void cuiDiscipline_Toggle();
bool cuiVault_IsOpen();

// Rebuilds the pane for the actor (null: empty); the rules call it when an
// actor's disciplines change.
void cuiDiscipline_Refresh(GameActor* pActor);
// The discipline pane is built and shows this actor.
bool cuiDiscipline_Shows(const GameActor* pActor);
// Before an instance goes away: every slot that shows it is emptied, and a
// drag of its icon ends.
void cuiDiscipline_RemoveDiscipline(RpgDisciplineInstance* pInstance);
// A discipline's icon put down: on a hot slot it binds the discipline to
// that slot's key; anywhere else the drag just ends.
void cuiDiscipline_OnIconDrop(UiElement* pElement, int argument);

// The grids show the actor's items where its inventory puts them, and the
// cash shows the controlled actor's.
void cuiInv_Refresh(GameActor* pActor);
void cuiInv_RefreshCash();
bool cuiInv_IsOpen();
void cuiVault_Refresh(GameActor* pActor);
// The vault pane of that player (found by GUID), from this machine's own
// choice or a host's message, with the skin's layout or the plain one.
void cuiVault_Open(uint32_t playerGuid, int bFromNetwork, int bSkin);
void cuiQuest_Refresh();
bool cuiQuest_IsOpen();

// ---- Screens the rules open

// Opens the pane for a trade with the store's title; 0 when it is open
// already (nothing changes then).
int cuiBuySell_Open(const char* pStoreName);
// The trade ended: the pane closes and the view goes on.
void cuiBuySell_Close();
bool cuiBuySell_IsOpen();
// Lists the open store's wares again, priced for its customer; the first
// ware is chosen.
void cuiBuySell_Refresh();
// An item that goes away stops being the selection.
void cuiBuySell_ForgetItem(const GameItem* pItem);

// The conversation pane's layout is loaded.
bool cuiConversation_IsLoaded();
// Loads the pane (not yet shown), closes the escape menu and the status bar
// and opens the subtitle box low; 0 when it is loaded already.
int cuiConversation_Open();
// Deletes the pane, closes the subtitle box and gives the status bar back.
void cuiConversation_Close();
// Lists an answer with its data word (the runner's answer index) and shows
// the pane; 0 when the pane is not loaded.
int cuiConversation_AddResponse(const char* pText, uint32_t data);
int cuiConversation_AddSubtitle(const char* pText, uint32_t flags);
void cuiConversation_ClearResponses();
// The answer at that place of the list is chosen as a click on it would
// choose it (the number keys); 0 when no such answer is listed.
int cuiConversation_Choose(uint32_t index);

// Places the box high (timed) or low (until closed) and opens it, cleared,
// when it is not open.
void cuiSubtitle_Open(int bHigh);
// A nonzero time starts the timer with it; 0 closes the box.
void cuiSubtitle_SetDuration(int32_t ms);
bool cuiSubtitle_IsOpen();

// The reading box: 0 when one is open already, the document does not exist
// or the box's layout cannot be had; 1 when it shows.
int cuiRead_Open(uint32_t scriptGUID, uint32_t readerGUID, int32_t extra, const char* pName);
void cuiMap_Open();
// Loads the variant of the session ("ui\escapeMenuMP.kui" in a network
// game), stops game time in single player and opens the menu.
void cuiEscapeMenu_Open();
// Closes the menu when it is open, restarting game time in single player.
void cuiEscapeMenu_Close();
bool cuiEscapeMenu_IsOpen();
// The console: made, opened, running a line, holding the keys from the game.
bool cuiConsole_IsStarted();
// Opens the console with its entry line focused (player control's console key).
void cuiConsole_Open();
// Runs one console line: 1 when a command ran (or the line went out as
// chat), 0 for an empty line or an unknown word outside a network game.
int cuiConsole_Execute(const char* pLine);
// True while the console takes the keyboard: open, or in the input frame
// after it closed, whose pressed keys were typed into it.
bool cuiConsole_HoldsKeys();
// The frame counter is shown; the network figures show or hide.
bool cuiFps_IsShown();
void cuiNet_Show(uint32_t bShow);
// The character selection shows the local network character again.
void cuiMpPlayerSelect_Refresh();
// The cursor shows the refusal for a moment (nothing was done).
void cuiCursor_FlashNegative();
// The effect whose icon lies under the mouse, or null.
RpgEffectInstance* cuiEffects_HitTest();

// ---- The storyteller's panes: the actor list, the template tree and short
// list, the scene list

// Draws the actor list again when the pane is loaded and open, keeping the
// selected character and the scroll.
void cuiSTActorPane_Refresh();
// The storyteller's five panes by the keys: whether one is made, and its
// open or close.
enum : uint32_t {
    CUISTPANE_ACTORS = 0,
    CUISTPANE_OBJECTS = 1,
    CUISTPANE_CONTROLS = 2,
    CUISTPANE_LOCATIONS = 3,
    CUISTPANE_SCENES = 4,
};
bool cuiSTPane_IsBuilt(uint32_t pane);
void cuiSTPane_TogglePane(uint32_t pane);
// Frees the template tree and builds it again from every loaded template.
void cuiSTObjectPane_BuildTemplateTree();
void cuiSTObjectPane_FreeTemplateTree();
// Clears every short-list mark and marks the templates the file names ("kst"
// added when the name has none; a plain name of the chronicles' folder).
// 1 when the file was read; 0 for no name, no tree or a file that does not
// open.
int cuiSTObjectPane_ReadShortList(const char* pName);
// Empties the scene list; the current index goes back to -1.
void cuiSTScenePane_ClearScenes();
// Empties the scene list and reads it from the file (the name's extension
// replaced by "KSS"; a plain name of the chronicles' folder). 1 when the
// file opened.
int cuiSTScenePane_ReadSceneList(const char* pName);

// ---- The interface's sounds: the modes of the foley set "ui.kag"

enum : uint32_t {
    CUISOUND_PRESS = 0,
    CUISOUND_RELEASE = 1,
    CUISOUND_NEGATIVE = 5,
    CUISOUND_VOLUMETEST = 6,
    // The shop: a purchase refused for want of money, a sale (each with a
    // variant the chronicle's info bit 0x1 picks), a purchase.
    CUISOUND_SHOPREFUSED = 7,
    CUISOUND_SHOPREFUSEDALT = 8,
    CUISOUND_SOLD = 9,
    CUISOUND_SOLDALT = 10,
    CUISOUND_BOUGHT = 11,
    CUISOUND_CHARACTERCHANGE = 12,
    CUISOUND_NEWDISCIPLINE = 13,
    CUISOUND_DISCIPLINESELECT = 14,
    CUISOUND_DEATH = 17,
    CUISOUND_NEWRANK = 19,
};
// Plays that mode of the set; nothing when the set is not loaded.
void cuiSound_Play(uint32_t sound, uint32_t flags = 0);

// ---- Item icons: an item's icon on the inventory grids, sized in cells

constexpr int32_t CUIICON_CELLWIDTH = 27;
constexpr int32_t CUIICON_CELLHEIGHT = 32;
// The discipline pane's icon grids take discipline icons (an accept flag).
constexpr uint32_t CUIDISC_ICONGRID_SLOT = 0x2000;
// Cells by the item's shape code 0-7 (other codes: 1 x 1).
void cuiIcon_SetSize(UiIcon* pIcon, int32_t shape);
void cuiIcon_SetPixelSize(UiIcon* pIcon);
// The inventory grid, the vault and the wear slots of the item type; the
// quick-use slot too for a 1 x 1 icon.
void cuiIcon_SetAcceptFlags(UiIcon* pIcon, uint32_t itemType);
// A left press picks the item up into the hand (or puts the held one down
// in its place), a right press uses it.
void cuiIcon_BindItemHandler(UiIcon* pIcon);
// Takes an icon out of the grid or wear slot that holds it.
void cuiItem_RemoveIcon(UiIcon* pIcon);
