#pragma once
// The multiplayer characters: the selection screen lists the character
// files in "Crypt", shows the chosen one in a turning 3D preview with its
// details, deletes one, or opens the creation screen; its choice becomes the
// local network player. The creation screen makes a new character from a
// model, a creature kind and a clan and hands it to advancement mode, at
// whose end its file is written. Both sit in a menu layer of their own.

#include <cstdint>

#include "Game/Net/netPlayer.h"
#include "Game/Services/cuiServices.h"
#include "math/mathMatrix.h"

class GamePlayer;
class UiMenu;
class UiTextBox;
class UiTextListBox;

// The preview's rectangle in 640 by 480 layout units, y downward.
constexpr float CUIMPPLAYER_PREVIEW_X0 = 46.0f;
constexpr float CUIMPPLAYER_PREVIEW_Y0 = 43.0f;
constexpr float CUIMPPLAYER_PREVIEW_X1 = 302.0f;
constexpr float CUIMPPLAYER_PREVIEW_Y1 = 281.0f;
// Degrees a second the preview turns while Left or Right is held.
constexpr float CUIMPPLAYER_TURN_RATE = 90.0f;

// Creature kinds of a new character.
constexpr uint8_t CUIMPPLAYER_KIND_CORVANE = 0;
constexpr uint8_t CUIMPPLAYER_KIND_GHOUL = 1;
constexpr uint8_t CUIMPPLAYER_KIND_HUMAN = 2;

void cuiMpPlayerSelect_Open();
void cuiMpPlayerSelect_ResetPreview();
void cuiMpPlayerSelect_Shutdown();
int cuiMpPlayerSelect_LoadCharacter(const char* pFileName);
int cuiMpPlayerSelect_FillList();
// The OK button (and Enter): the choice is kept under "lastplayer" and the
// lobby hears of it.
void cuiMpPlayerSelect_Choose();
// The local player's details in a screen's six text boxes (either screen's).
void cuiMpPlayerSelect_ShowPlayer(UiTextBox* pName, UiTextBox* pType, UiTextBox* pClan, UiTextBox* pStatus,
                                  UiTextBox* pGeneration, UiTextBox* pExperience);
// The draw callback of both screens: the local player turning in the preview.
void cuiMpPlayerSelect_DrawPreview(UiMenu* pMenu);
void cuiMpPlayerSelect_ResetMatrix();
// The name a network character goes by before any session: its player name
// (the thing's own name is the template's until a session is open).
const char* cuiMpPlayerSelect_DisplayName(const GamePlayer* pPlayer);

void cuiMpPlayerCreate_Open();
void cuiMpPlayerCreate_Shutdown();
// The create button (and Enter in the name): 1 when advancement began.
int cuiMpPlayerCreate_Create();
void cuiMpPlayerCreate_Cancel();
// Reads one model list file's text: each usable line a template and a key.
int cuiMpPlayerCreate_ReadModelList(const char* pText, UiTextListBox* pList);
// Reads a model list file (data category misc) into the list; the rows added.
int cuiMpPlayerCreate_ReadModelFile(const char* pName, UiTextListBox* pList);

extern UiMenu* cuiMpPlayerSelect_pMenu;
extern UiTextListBox* cuiMpPlayerSelect_pList;
extern Matrix34 cuiMpPlayerSelect_previewMatrix;
extern UiMenu* cuiMpPlayerCreate_pMenu;
extern UiTextListBox* cuiMpPlayerCreate_pModelList;
extern UiTextListBox* cuiMpPlayerCreate_pClanList;
// The character that was the local player when creation began.
extern GamePlayer* cuiMpPlayerCreate_pKeptPlayer;
extern uint8_t cuiMpPlayerCreate_kind;
extern char cuiMpPlayerCreate_szFileName[32];
