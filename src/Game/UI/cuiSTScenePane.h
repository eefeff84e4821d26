#pragma once
// The storyteller's scene pane: the chronicle's scenes from its scene list,
// with buttons that advance the story scene by scene or skip to a scene.
// Each step raises the scripts' advance event with the scene's two numbers,
// whose meaning is the scripts' own.
//
// The scene list is data of the chronicle, emptied when it loads and filled
// from the list its metafile names, whether or not the pane is shown.

#include <cstdint>

#include "Game/Services/cuiServices.h"

class UiElement;
class UiMenu;
class UiTextListBox;

constexpr uint32_t CUISTSCENE_MAX_ENTRIES = 64;
constexpr int CUISTSCENE_NAMELEN = 32;
// Rows of scenes already played.
constexpr uint32_t CUISTSCENE_DONE_COLOR = 0xFF949494;

struct CuiSTSceneEntry {
    int32_t a = 0;
    int32_t b = 0;
    char name[CUISTSCENE_NAMELEN] = {};  // a string key
};

// The scripts' view of the current scene: -1 on a machine that is not a
// network host; setting takes an index of the list only.
int32_t cuiSTScenePane_GetIndex();
void cuiSTScenePane_SetIndex(int32_t index);
// The pane's two buttons: the next scene, or the scene of the selected row.
// 1 when the advance event was raised.
int cuiSTScenePane_Advance();
int cuiSTScenePane_SkipTo();
// Fills the list: scenes up to the current one greyed and not selectable.
void cuiSTScenePane_Refresh();

int cuiSTScenePane_Startup();
void cuiSTScenePane_Shutdown();
void cuiSTScenePane_Open();
void cuiSTScenePane_Close();
bool cuiSTScenePane_IsOpen();

extern UiMenu* cuiSTScenePane_pMenu;
extern int cuiSTScenePane_bLoaded;
extern UiTextListBox* cuiSTScenePane_pListBox;
extern UiElement* cuiSTScenePane_pSkipTo;
extern UiElement* cuiSTScenePane_pAdvance;
extern CuiSTSceneEntry cuiSTScenePane_aScenes[CUISTSCENE_MAX_ENTRIES];
extern uint32_t cuiSTScenePane_numSceneEntries;
extern int32_t cuiSTScenePane_curScene;
