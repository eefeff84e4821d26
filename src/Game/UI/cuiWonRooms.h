#pragma once
// The online room list: the message of the day, the server's chat rooms,
// the warning of an outdated version; the player enters a room, makes one or
// logs out. Once a room is entered the lobby screen takes over.

#include <cstdint>

class UiMenu;

constexpr uint32_t CUIWONROOMS_OLDVERSION_COLOR = 0xFFFFA0A0;
constexpr int CUIWONROOMS_MOTDLINE = 512;

void cuiWonRooms_Open(int bSelectCharacter);
void cuiWonRooms_Close();
void cuiWonRooms_Shutdown();
// The enter button (and Enter): the selected room. 1 when the lobby screen took over.
int cuiWonRooms_JoinSelected();
// The room list takes the lobby's room list pane back (from the create-room
// screen, when that goes) and redraws it.
void cuiWonRooms_TakeRoomListPane();

extern UiMenu* cuiWonRooms_pMenu;
