#include "Game/UI/cuiMpChat.h"

#include "Game/UI/cuiMpSelect.h"

UiMenu* cuiMpChat_pMenu = nullptr;
int cuiMpChat_bLanLobby = 1;
int32_t cuiMpChat_view = 0;

// Until the lobby exists, a chosen character leads back to the selection.
void cuiMpChat_OnPlayerChosen() { cuiMpSelect_Open(); }
