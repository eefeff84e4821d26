#pragma once
// The options: the hub opened from the main menu and the escape menu, the
// control and gameplay screens over the player's option words, the sound
// screen over the mixer, and the display screens over the render options.

#include <cstdint>

class UiCheckBox;
class UiElement;
class UiMenu;
class UiScrollBar;
class UiTextListBox;

// Gamma is held to this range whatever the scroll bar or the file gives.
constexpr float CUIOPTIONS_MIN_GAMMA = 0.5f;
constexpr float CUIOPTIONS_MAX_GAMMA = 2.0f;
constexpr uint32_t CUIOPTIONS_NUM_DETAIL_LEVELS = 5;

void cuiOptions_Open();
void cuiOptions_Close();
// Destroys every options screen (the game screens' shutdown and a new location).
void cuiOptions_Release();

void cuiOptionsControls_Open();
void cuiOptionsControls_Close();
void cuiOptionsGameplay_Open();
void cuiOptionsGameplay_Close();
void cuiOptionsSound_Open();
void cuiOptionsSound_Close();
// Refills the 3D-provider list from the mixer, the current one selected.
void cuiOptionsSound_FillProviders();
// The provider of the list line chosen (a provider index of the mixer).
void cuiOptionsSound_OnProvider(int32_t index, const char* pText, uint32_t data);

void cuiOptionsDisplay_Open();
void cuiOptionsDisplay_Close();
void cuiOptionsDisplay_OnOk(UiElement* pElement, int argument);
void cuiOptionsDisplay_OnCancel(UiElement* pElement, int argument);
// Fills the mode list for a device of the driver's device record.
void cuiOptionsDisplay_FillModes(uint32_t device);
// The gamma option, held to its range, and the driver given it: the screen
// shows it and a screenshot is written with it (the scroll bar, the console).
void cuiOptionsDisplay_SetGamma(float gamma);
void cuiOptionsDisplay_SetGammaFromScroll(int32_t value);
void cuiOptionsDisplayAdv_Open();
void cuiOptionsDisplayAdv_Close();

// The gamma as the driver is given it.
float cuiOptions_ClampGamma(float gamma);

extern UiMenu* cuiOptions_pMenu;
extern UiMenu* cuiOptionsControls_pMenu;
extern UiMenu* cuiOptionsGameplay_pMenu;
extern UiMenu* cuiOptionsSound_pMenu;
extern UiTextListBox* cuiOptionsSound_pProviders;
extern UiMenu* cuiOptionsDisplay_pMenu;
extern UiTextListBox* cuiOptionsDisplay_pDevices;
extern UiTextListBox* cuiOptionsDisplay_pModes;
extern UiScrollBar* cuiOptionsDisplay_pGamma;
extern uint32_t cuiOptionsDisplay_pendingLevel;
extern uint32_t cuiOptionsDisplay_bCustomChanged;
extern UiMenu* cuiOptionsDisplayAdv_pMenu;
