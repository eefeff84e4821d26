#pragma once
// The storyteller's bar, on the host of a game that allows storyteller
// moderation: the thing in focus, possessing characters and giving control
// back, reviving, deleting and relocating things, a character's attitude
// (talk, neutral, enemy), the pause of the whole game, advancement for the
// players, and the boxes of the storyteller's five panes. Every action runs
// on the host; clients learn the results through the session's messages.

#include <cstdint>

class GameActor;
class GameThing;
class UiButton;
class UiCheckBox;
class UiMenu;
class UiTextBox;

// A character's attitude, from its flags: talk (0x80), neutral (0x40000
// without 0x80), enemy (neither).
enum : int {
    CUISTATUSBARST_MODE_TALK = 0,
    CUISTATUSBARST_MODE_NEUTRAL = 1,
    CUISTATUSBARST_MODE_ENEMY = 2,
    CUISTATUSBARST_NUMMODES = 3,
};
constexpr uint32_t CUISTATUSBARST_FLAG_TALK = 0x80;
constexpr uint32_t CUISTATUSBARST_FLAG_NEUTRAL = 0x40000;
// Data or scripts protect a thing from the storyteller's delete.
constexpr uint32_t CUISTATUSBARST_FLAG_PROTECTED = 0x200000;
// The UI sound of a possession.
constexpr uint32_t CUISTATUSBARST_SOUND_POSSESS = 20;

extern UiMenu* cuiStatusBarST_pMenu;
extern UiCheckBox* cuiStatusBarST_pPauseCheck;
extern UiCheckBox* cuiStatusBarST_pPossessCheck;
extern UiTextBox* cuiStatusBarST_pTargetDescription;
extern UiButton* cuiStatusBarST_pCharModeButton;

UiMenu* cuiStatusBarST_Open();
void cuiStatusBarST_Close();

// Takes the actor over, or, for the actor under control, gives control back
// to the host's own character: 1, or 0 when refused.
int cuiStatusBarST_Possess(GameActor* pActor);
// 1 when the thing was deleted (the controlled actor stays); 0 for none or
// a character of a player in the session.
int cuiStatusBarST_DeleteThing(GameThing* pThing);
// Revives the actor with full health and blood: 1.
int cuiStatusBarST_Revive(GameActor* pActor);

int cuiStatusBarST_GetCharMode(const GameActor* pActor);
// Sets the attitude, tells the message box and sends the actor's status.
void cuiStatusBarST_SetCharMode(GameActor* pActor, int mode);
// The button (null: the bar's own) shows the actor's attitude.
void cuiStatusBarST_ShowCharMode(const GameActor* pActor, UiButton* pButton);
