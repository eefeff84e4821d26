#pragma once
// The storyteller's location pane: the running chronicle's locations (the
// current one marked " *") and the moves of the focus character, or of
// every player, to the one selected.

#include <cstdint>

class UiMenu;
class UiTextBox;
class UiTextListBox;

extern UiMenu* cuiSTLocationPane_pMenu;
extern UiTextListBox* cuiSTLocationPane_pList;
extern UiTextBox* cuiSTLocationPane_pName;

// Loads "ui\stLocationPane.kui" closed; 0 when it cannot be read.
int cuiSTLocationPane_Startup();
void cuiSTLocationPane_Shutdown();
// Fills the list again (row data: the location index) with the current
// location selected.
void cuiSTLocationPane_Fill();
// The focus character goes to the selected location unless it stands
// there already; 1 when it was sent.
int cuiSTLocationPane_Load();
// Every player goes to the selected location; 1 when they were sent.
int cuiSTLocationPane_JumpAll();
