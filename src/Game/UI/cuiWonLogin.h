#pragma once
// The online login screen: opens the online lobby and logs the player in to
// the chat server, then hands over to the room list with the character
// selection on top. The last name used is kept in the options file.

class UiMenu;

constexpr int CUIWONLOGIN_NAMELEN = 32;

void cuiWonLogin_Open();
void cuiWonLogin_Close();
void cuiWonLogin_Shutdown();
// The log-in button and Enter in the password edit.
int cuiWonLogin_Login();

extern UiMenu* cuiWonLogin_pMenu;
