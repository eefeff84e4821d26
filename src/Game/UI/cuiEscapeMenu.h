#pragma once
// The escape menu of the running game: resume, options, save, load and quit
// in single player, where it stops game time while it is open; save, revive
// and quit in a network game, where time runs on.

#include "Game/Services/cuiServices.h"

extern class UiMenu* cuiEscapeMenu_pMenu;
extern int cuiEscapeMenu_bMPMenuLoaded;

// Loads the single-player variant ("ui\escapeMenu.kui").
void cuiEscapeMenu_Startup();
void cuiEscapeMenu_Shutdown();
