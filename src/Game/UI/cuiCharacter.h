#pragma once
// The character pane: one actor's name, clan, rank and experience, health,
// blood or mana, frenzy or faith, humanity, the nine attributes with their
// base values, generation, soaks and the wielded weapon's damage, and in
// advancement mode (cuiAdvancement) a raise button beside each attribute.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class GameActor;
class UiElement;
class UiMenu;
class UiTextBox;

constexpr int CUICHAR_NUMSTATS = 19;
constexpr int CUICHAR_NUMSOAKS = 10;

extern UiMenu* cuiChar_pMenu;
extern int cuiChar_bAltSkin;
extern UiElement* cuiChar_apAdvButtons[CUICHAR_NUMSTATS];

int cuiChar_Startup(int bSkin);
void cuiChar_Shutdown();
bool cuiChar_IsOpen();
void cuiChar_Open();
void cuiChar_Close();
// The actor the pane shows, or null (also when it has gone).
GameActor* cuiChar_GetDisplayedActor();
// The hint of a raise button: the raise's cost, red when the player cannot
// pay it.
void cuiChar_RaiseStatHint(UiElement* pElement, UiTextBox* pTextBox, int argument);
// The storyteller's generation button: one down, or one up with Shift,
// within 2 to 13.
int cuiChar_StepGeneration(int generation, int bUp);
// Hides the raise buttons and the storyteller's own (advancement mode ends).
void cuiChar_HideRaiseButtons();
