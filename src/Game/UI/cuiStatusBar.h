#pragma once
// The status bar during play: the bar menu of the network role, the two
// description boxes of rollovers and hints, the party portraits with their
// bars, the discipline slots, the quick-use slot, and the message box every
// subsystem prints game messages to.

#include <cstdint>

#include "Game/RPG/rpgParty.h"
#include "Game/Services/cuiServices.h"

class GameActor;
class GameThing;
class GamePlayer;
class UiCheckBox;
class UiElement;
class UiImageArray;
class UiMenu;
class UiProgressBar;
class UiTextBox;
class disciplineslot;

enum : int {
    STATUSBAR_MODE_SP = 0,
    STATUSBAR_MODE_CLIENT = 1,
    STATUSBAR_MODE_SERVER = 2,
};

constexpr int CUISTATUSBAR_NUM_HOTSLOTS = 6;
// Portraits stand this far apart, centred on the middle of the UI space.
constexpr int32_t CUISTATUSBAR_PORTRAIT_STEP = 80;
constexpr int32_t CUISTATUSBAR_PORTRAIT_CENTER = 320;
// The large description box follows the small one after this long.
constexpr uint32_t CUISTATUSBAR_DESC_DELAY_MS = 1500;
// Kinds of CuiStatusBar::ShowDescription.
constexpr int CUI_DESC_SMALL = 1;
constexpr int CUI_DESC_BOTH = 2;
constexpr int CUI_DESC_SMALLTHENLARGE = 3;
// Grid id of the quick-use slot.
constexpr uint32_t CUISTATUSBAR_QUICKUSE_GRID = 512;

class CuiStatusBar {
public:
    explicit CuiStatusBar(int newMode);
    ~CuiStatusBar();
    CuiStatusBar(const CuiStatusBar&) = delete;
    CuiStatusBar& operator=(const CuiStatusBar&) = delete;

    void BindMenu(UiMenu* pMenu);
    // Loads the single-player bar again in the skin given and binds it.
    void SetSPSkin(int bSkin);
    // kind 1: small box; 2: both; 3: small box now, the large one later.
    void ShowDescription(int kind);
    void HideDescription(int bImmediate);
    // The large box's delayed fade-in, once its time has come.
    void UpdateDescription();
    // Lays the portraits out for the party and refreshes their bars.
    void RefreshPartySlots();
    // Refreshes the bars of the party slot that shows the player.
    void RefreshParty(GameActor* pActor);
    void SetDisciplines(GameActor* pActor);
    void Reset();
    bool IsCurrentMenu(const UiElement* pElement) const;
    // Closes the description boxes and the shown bar.
    void CloseAll();
    // Bit 1 hides the pane buttons, bit 2 holds the party slots' clicks off,
    // bit 4 greys the inventory pane's cash button; Enable undoes all three.
    void DisableButtons(uint32_t bits);
    void EnableButtons();
    // The message box (and its scroll bar) goes into the advancement bar
    // while a player advances, and back into the shown bar after.
    void EnterAdvancement();
    void LeaveAdvancement();
    // The host's switch between the multiplayer bar and the storyteller's.
    void ShowStorytellerBar();
    void ShowMultiplayerBar();
    // Moves the network bars' shared elements (message and chat boxes with
    // their scroll bars, the chat edit, and but for the advancement bar the
    // pane buttons) into the storyteller, multiplayer or advancement bar.
    void AttachSharedElements(UiMenu* pMenu);
    // The chat edit takes the keyboard (on) or gives it back; either way it
    // is emptied.
    void FocusChat(int bOn);
    void SetChatText(const char* pText);
    // The storyteller bar's target: the thing's name, and the possess box
    // checked when it is the controlled actor.
    void SetTarget(GameThing* pThing);

    int spSkin = 0;
    UiMenu* pCurMenu = nullptr;
    UiMenu* pSTMenu = nullptr;
    UiMenu* pSPMenu = nullptr;
    UiMenu* pMPMenu = nullptr;
    UiMenu* pDescLarge = nullptr;
    UiMenu* pDescSmall = nullptr;
    int bDescShown = 0;
    int bDescDelayed = 0;
    uint32_t descShowTime = 0;
    int mode = STATUSBAR_MODE_SP;
    UiElement* apHotspot[MAX_PARTY_SIZE] = {};
    UiImageArray* apIndicators[MAX_PARTY_SIZE] = {};
    UiProgressBar* apHealth[MAX_PARTY_SIZE] = {};
    UiProgressBar* apBlood[MAX_PARTY_SIZE] = {};
    UiProgressBar* apFrenzy[MAX_PARTY_SIZE] = {};
    UiProgressBar* apMana[MAX_PARTY_SIZE] = {};
    UiProgressBar* apFaith[MAX_PARTY_SIZE] = {};
    UiCheckBox* apParty[MAX_PARTY_SIZE] = {};
    UiElement* pInventoryButton = nullptr;
    UiElement* pCharacterButton = nullptr;
    UiElement* pMapButton = nullptr;
    UiElement* pQuestButton = nullptr;
    UiElement* pDisciplineButton = nullptr;
    UiTextBox* pDescription0 = nullptr;
    UiTextBox* pDescription1 = nullptr;
    UiElement* pQuickUse = nullptr;
    disciplineslot* apDisciplineHotSlots[CUISTATUSBAR_NUM_HOTSLOTS] = {};
    disciplineslot* pCurDisciplineSlot = nullptr;
};

// The one status bar, or null before the interface makes it.
extern CuiStatusBar* pStatusBar;
// The game-message text box, or null before the status bar makes it.
extern UiTextBox* cuiStatusBar_pOutput;
// 0 while a store or the vault holds the party slots' clicks off.
extern int cuiStatusBar_bButtonsEnabled;

// The mode of the local network role: host 2, client 1, else 0.
int cuiStatusBar_RoleMode();
// Makes the bar of the local network role (nothing when it exists already).
void cuiStatusBar_Startup();
// The callbacks every bar shares: closing closes the side panes and the
// descriptions, and each frame runs the delayed description and the vitals.
void cuiStatusBar_OnBarClose(UiMenu* pMenu);
void cuiStatusBar_OnBarFrame(UiMenu* pMenu);
// A player's vitals as the portraits' and the head view's hints show them.
void cuiStatusBar_AddVitalsHint(UiTextBox* pBox, const GameActor* pActor);
void cuiStatusBar_Shutdown();
// Refreshes the bars of every party member: their health and blood.
void cuiStatusBar_RefreshVitals();

extern UiMenu* cuiStatusBarSP_pMenu;
extern UiTextBox* cuiStatusBarSP_pTextBox;
extern UiElement* cuiStatusBarSP_pTextScroll;
extern UiCheckBox* cuiStatusBarSP_pAttackRadio;
extern UiCheckBox* cuiStatusBarSP_pNeutralRadio;
extern UiCheckBox* cuiStatusBarSP_pDefenseRadio;
extern UiElement* cuiStatusBarSP_pRegroupButton;
UiMenu* cuiStatusBarSP_Open(int bSkin);
void cuiStatusBarSP_Close();
// The key handler of the bar and of every side pane: keys of advancement
// mode, the vault's Escape, else player control's hot keys.
void cuiStatusBar_PaneKeyHandler(UiMenu* pMenu);
