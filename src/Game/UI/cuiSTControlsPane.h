#pragma once
// The storyteller's controls pane: the session's players (the host's own
// row greyed, so it cannot be kicked), the elapsed game time, the
// storyteller's switches (automatic storyteller, AI, game lock, chat lock)
// and the kick of the selected player.

#include <cstdint>

class UiCheckBox;
class UiMenu;
class UiTextBox;
class UiTextListBox;

// The row colour of the host's own, unselectable row.
constexpr uint32_t CUISTCONTROLSPANE_GREY = 0xFF808080;

extern UiMenu* cuiSTControlsPane_pMenu;
extern UiTextListBox* cuiSTControlsPane_pCastList;
extern UiTextBox* cuiSTControlsPane_pSelected;
extern UiTextBox* cuiSTControlsPane_pElapsed;

// Loads "ui\stControlPane.kui" closed; 0 when it cannot be read.
int cuiSTControlsPane_Startup();
void cuiSTControlsPane_Shutdown();
// Draws the player list again (row data: the slot); row 0 is selected.
void cuiSTControlsPane_RefreshCastList();
// The per-frame step: the elapsed time line, once a second of game time.
void cuiSTControlsPane_Update();
// Asks to kick the selected player; 0 with none selected or a box open.
int cuiSTControlsPane_Kick();
// The kick's answer: on OK the player is let go when it still plays there.
void cuiSTControlsPane_KickAnswered(int bOk);
