#pragma once
// The conversation pane: the player's possible answers, listed while the
// conversation runner waits for a choice; the spoken lines themselves run in
// the subtitle box low on the screen. A click on an answer, or its number
// key, gives the choice back to the runner.

#include <cstdint>

class UiMenu;
class UiTextListBox;

extern UiMenu* cuiConv_pMenu;
extern UiTextListBox* cuiConversation_pResponse;
extern int cuiConversation_bLoaded;

// Loads the pane (not yet shown), closes the escape menu and the status bar
// and opens the subtitle box low; 0 when it is loaded already.
int cuiConversation_Open();
// Deletes the pane, closes the subtitle box and gives the status bar back.
void cuiConversation_Close();
// Lists an answer with its data word (the runner's answer index) and shows
// the pane; 0 when the pane is not loaded.
int cuiConversation_AddResponse(const char* pText, uint32_t data);
int cuiConversation_AddSubtitle(const char* pText, uint32_t flags);
void cuiConversation_ClearResponses();
// True while answers wait in the shown pane.
bool cuiConversation_IsShown();
// The answer at that place of the list is chosen as a click on it would
// choose it (the number keys); 0 when no such answer is listed.
int cuiConversation_Choose(uint32_t index);
