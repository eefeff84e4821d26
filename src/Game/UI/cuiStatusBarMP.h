#pragma once
// The multiplayer status bar: the game's message box, the chat box with the
// edit through which the player talks to the session, the controlled
// player's head view with its status hint, and on the host the button that
// switches to the storyteller's bar. The status bar object makes it in its
// network modes and moves its shared elements between the bars.

class UiEdit;
class UiElement;
class UiMenu;
class UiTextBox;

extern UiMenu* cuiStatusBarMP_pMenu;
// The shared elements: they live in whichever bar is shown.
extern UiTextBox* cuiStatusBarMP_pTextBox;
extern UiElement* cuiStatusBarMP_pTextScroll;
extern UiTextBox* cuiStatusBarMP_pChatBox;
extern UiElement* cuiStatusBarMP_pChatScroll;
extern UiEdit* cuiStatusBarMP_pChatEdit;
extern UiElement* cuiStatusBarMP_pSTButton;
extern UiElement* cuiStatusBarMP_pHeadHotSpot;

// What a client pressing the storyteller button is told.
constexpr const char* CUISTATUSBARMP_STREFUSED = "Only the server can switch to Storyteller mode.";

UiMenu* cuiStatusBarMP_Open();
void cuiStatusBarMP_Close();
// The box chat lines go to: the bar's chat box while it exists, else the
// message box (null when neither does).
UiTextBox* cuiStatusBarMP_ChatOutput();
