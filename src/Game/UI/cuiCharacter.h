#pragma once
// The character pane: one actor's name, clan, rank and experience, health,
// blood or mana, frenzy or faith, humanity, the nine attributes with their
// base values, generation, soaks and the wielded weapon's damage. And
// advancement mode, in which a player spends experience with a raise button
// beside each attribute, an OK that accepts and a reset that undoes, through
// the advancement rules.

#include <cstdint>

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
void cuiChar_Toggle();
// The actor the pane shows, or null (also when it has gone).
GameActor* cuiChar_GetDisplayedActor();
void cuiChar_Refresh(GameActor* pActor);
void cuiChar_RefreshHealth(GameActor* pActor);
void cuiChar_RefreshStat(GameActor* pActor, int statIndex);
void cuiChar_RefreshSoak(GameActor* pActor, int soakIndex);
void cuiChar_RefreshWeapon(GameActor* pActor);
void cuiChar_RefreshExperience(GameActor* pActor);
// The hint of a raise button: the raise's cost, red when the player cannot
// pay it.
void cuiChar_RaiseStatHint(UiElement* pElement, UiTextBox* pTextBox, int argument);
// The storyteller's generation button: one down, or one up with Shift,
// within 2 to 13.
int cuiChar_StepGeneration(int generation, int bUp);

extern UiMenu* cuiAdvancement_pMenu;
extern int cuiAdvancement_bOpen;
void cuiAdvancement_Open();
void cuiAdvancement_Close(int bFinish);
void cuiAdvancement_Accept();
void cuiAdvancement_Shutdown();
