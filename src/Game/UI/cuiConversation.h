#pragma once
// The conversation pane: the player's possible answers, listed while the
// conversation runner waits for a choice; the spoken lines themselves run in
// the subtitle box low on the screen. A click on an answer, or its number
// key, gives the choice back to the runner.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class UiMenu;
class UiTextListBox;

extern UiMenu* cuiConv_pMenu;
extern UiTextListBox* cuiConversation_pResponse;
extern int cuiConversation_bLoaded;

// True while answers wait in the shown pane.
bool cuiConversation_IsShown();
