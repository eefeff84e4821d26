#pragma once
// The reading box: a text document (a letter, a note, a sign) shown with its
// title and its paragraphs in their colours, read aloud by its narration
// sound when it has one. Game time stands still while it is open in single
// play; closing it (OK, Enter or Escape) tells the text module the reading
// ended.

#include <cstdint>

#include "Game/Services/cuiServices.h"

struct GameSound;
class UiMenu;
class UiTextBox;

extern UiMenu* cuiRead_pMenu;
extern UiTextBox* cuiRead_pTextBox;
extern UiTextBox* cuiRead_pTitle;
extern GameSound* cuiRead_pSound;
extern uint32_t cuiRead_channel;

// Closes the box (the script's end, a new game); nothing when none is open.
void cuiRead_Close();
bool cuiRead_IsOpen();
