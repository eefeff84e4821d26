#pragma once
// Advancement mode, in which a player spends experience with a raise button
// beside each attribute of the character pane, an OK that accepts and a reset
// that undoes, through the advancement rules; game time stands meanwhile.

#include "Game/Services/cuiServices.h"

class UiMenu;

extern UiMenu* cuiAdvancement_pMenu;
extern int cuiAdvancement_bOpen;
void cuiAdvancement_Accept();
void cuiAdvancement_Shutdown();
