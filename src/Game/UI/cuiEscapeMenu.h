#pragma once
// The escape menu of the running game: resume, options, save, load and quit
// in single player, where it stops game time while it is open; save, revive
// and quit in a network game, where time runs on.

extern class UiMenu* cuiEscapeMenu_pMenu;
extern int cuiEscapeMenu_bMPMenuLoaded;

// Loads the single-player variant ("ui\escapeMenu.kui").
void cuiEscapeMenu_Startup();
void cuiEscapeMenu_Shutdown();
// Loads the variant of the session ("ui\escapeMenuMP.kui" in a network
// game), stops game time in single player and opens the menu.
void cuiEscapeMenu_Open();
// Closes the menu when it is open, restarting game time in single player.
void cuiEscapeMenu_Close();
bool cuiEscapeMenu_IsOpen();
