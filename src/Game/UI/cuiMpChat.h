#pragma once
// The lobby screen: one screen for the local-network lobby, an online room
// and the time between hosting or joining a game and playing it. It owns no
// lobby data: it hands its text and list boxes to the lobby as panes, shows
// one of four views, which it derives every frame from the lobby's mode and
// state, and turns its buttons into lobby operations.

#include <cstdint>

class UiMenu;

// The views.
constexpr int32_t CUIMPCHAT_VIEW_LAN = 1;        // the local-network lobby
constexpr int32_t CUIMPCHAT_VIEW_LANGAME = 2;    // a game on the local network
constexpr int32_t CUIMPCHAT_VIEW_ROOM = 3;       // an online room
constexpr int32_t CUIMPCHAT_VIEW_ONLINEGAME = 4; // a game found online
// Longest line of either chat edit.
constexpr int32_t CUIMPCHAT_CHATLEN = 120;
constexpr uint32_t CUIMPCHAT_WELCOME_COLOR = 0xFFFFFF00;

void cuiMpChat_Open(int bLan);
void cuiMpChat_SetMode(int32_t view);
void cuiMpChat_OnPlayerChosen();
void cuiMpChat_Close();
void cuiMpChat_Destroy();
// The screens' shutdown: the menu goes and everything is forgotten; the
// lobby is the lobby's own to close.
void cuiMpChat_Shutdown();
// The per-frame step.
void cuiMpChat_Update(UiMenu* pMenu);

extern UiMenu* cuiMpChat_pMenu;
extern int cuiMpChat_bLanLobby;
extern int32_t cuiMpChat_view;
