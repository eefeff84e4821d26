#pragma once
// The single-player load and save screens: the list of saved games with
// slot 0 as the autosave, the list of the slots a player may save into, the
// overwrite question and the title asked for before a save.

#include <cstddef>
#include <cstdint>

#include "Game/Main/mainSave.h"

class UiElement;
class UiMenu;
class UiTextListBox;
struct CuiDialog;

void cuiSpLoad_Open();
void cuiSpLoad_Close();
void cuiSpLoad_Release();
void cuiSpLoad_OnLoad(UiElement* pElement, int argument);
void cuiSpLoad_OnCancel(UiElement* pElement, int argument);
void cuiSpLoad_OnKey(UiMenu* pMenu);

void cuiSpSave_Open();
void cuiSpSave_Close();
void cuiSpSave_Release();
void cuiSpSave_OnSave(UiElement* pElement, int argument);
void cuiSpSave_OnCancel(UiElement* pElement, int argument);
void cuiSpSave_OnKey(UiMenu* pMenu);
void cuiSpSave_OnOverwriteAnswer(CuiDialog* pDialog);
void cuiSpSave_OnTitleEntered(CuiDialog* pDialog);
// The save the screen asked for has run: the player is told how it went.
void cuiSpSave_ReportSave(int bSaved);

// The text of a slot's line: "slot n" (or the autosave's name) and the
// title of the saved game, or the unused-slot text for an empty one.
void cuiSpLoadSave_SlotText(char* pOut, size_t size, uint32_t slot, int bLoadList);
// The slot's name alone ("Autosave" for slot 0 of the load list, "Slot 3").
void cuiSpLoadSave_SlotName(char* pOut, size_t size, uint32_t slot, int bLoadList);

extern UiMenu* cuiSpLoad_pMenu;
extern UiTextListBox* cuiSpLoad_pList;
extern UiMenu* cuiSpSave_pMenu;
extern UiTextListBox* cuiSpSave_pList;
// The title typed for the next save; the saved-game writer stores it.
extern char cuiSpSave_szTitle[MAINSAVE_TITLE_SIZE];
