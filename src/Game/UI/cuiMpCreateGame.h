#pragma once
// The create-game screen: a player hosts a game from the lobby under a name
// and an optional password, of a chronicle marked for network play, with
// four options written into the session's option word. A saved network game
// is hosted through the same screen from the load screen.

#include <cstdint>

class UiMenu;
class UiTextListBox;

// A chronicle's flag that offers it for network play.
constexpr uint32_t CUIMPCREATEGAME_CHRONICLE_MULTIPLAYER = 0x2;
constexpr int32_t CUIMPCREATEGAME_NAMELEN = 32;

void cuiMpCreateGame_Open();
void cuiMpCreateGame_Destroy();
// The create button (and Enter): 1 when the game is hosted.
int cuiMpCreateGame_Host();
// The load screen restored a saved game while a lobby is open: 1 when it is hosted.
int cuiMpCreateGame_HostSavedGame();
// Rebuilds the chronicle list.
void cuiMpCreateGame_FillChronicles(UiMenu* pMenu);
void cuiMpCreateGame_Update(UiMenu* pMenu);

extern UiMenu* cuiMpCreateGame_pMenu;
extern UiTextListBox* cuiMpCreateGame_pChronicleList;
