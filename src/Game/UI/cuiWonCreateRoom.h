#pragma once
// The create-room screen: a new online room's name, an optional password
// given twice, and the profanity filter. It sits over the room list in a
// layer of its own and is deleted when it closes.

class UiMenu;

constexpr int CUIWONCREATEROOM_NAMELEN = 32;

void cuiWonCreateRoom_Open();
void cuiWonCreateRoom_Shutdown();
// The create button (and Enter): 1 when the room is being entered.
int cuiWonCreateRoom_Create();

extern UiMenu* cuiWonCreateRoom_pMenu;
