#pragma once
// The storyteller's actor pane: the characters of the location in focus,
// players of the session in their own colour, and the storyteller's
// actions on the one selected (select, possess, revive, delete, kill, and
// its character mode).

#include <cstdint>

#include "Game/Services/cuiServices.h"

class UiButton;
class UiMenu;
class UiTextBox;
class UiTextListBox;

// The row colour of a character that a player of the session plays.
constexpr uint32_t CUISTACTORPANE_PLAYERCOLOR = 0xFF317FF4;

extern UiMenu* cuiSTActorPane_pMenu;
extern UiTextListBox* cuiSTActorPane_pList;
extern UiTextBox* cuiSTActorPane_pCurrent;

// Loads "ui\stActorPane.kui" closed; 0 when it cannot be read.
int cuiSTActorPane_Startup();
void cuiSTActorPane_Shutdown();
// The GUID of the selected row's character (0 for none).
uint32_t cuiSTActorPane_Selected();
// The buttons' actions on the selected character.
void cuiSTActorPane_Select();
void cuiSTActorPane_Possess();
void cuiSTActorPane_Revive();
void cuiSTActorPane_Delete();
void cuiSTActorPane_Kill();
void cuiSTActorPane_NextCharMode();
