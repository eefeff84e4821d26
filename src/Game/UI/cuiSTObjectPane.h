#pragma once
// The storyteller's object pane: every template of the running chronicle by
// kind (items, actors, props), optionally only those on the chronicle's
// short list, and a button that makes the chosen one where the controlled
// character stands.
//
// The template tree and the short-list marks are data of the chronicle, built
// when it loads whether or not the pane is shown; the pane only reads them.

#include <cstdint>
#include <string>

#include "Game/Services/cuiServices.h"
#include "Gameutil/gameutilTemplate.h"

class UiCheckBox;
class UiElement;
class UiMenu;
class UiTextBox;
class UiTextListBox;

// Kinds the pane lists; the radio buttons remember one.
enum : uint32_t {
    CUISTOBJECT_KIND_ITEMS = 1,
    CUISTOBJECT_KIND_ACTORS = 2,
    CUISTOBJECT_KIND_PROPS = 3,
};

// Modifier ids the tree reads of each template.
constexpr uint32_t CUISTOBJECT_MOD_EDITORCATEGORY = 5;
constexpr uint32_t CUISTOBJECT_MOD_DESCRIPTIONID = 82;
// The short list's lines are read up to this long; a longer one is skipped.
constexpr int CUISTOBJECT_LINE_LEN = 511;
// Longest short-list file name the metafile may give.
constexpr size_t CUISTOBJECT_FILENAME_LEN = 32;

// One template of the tree.
struct CuiSTTemplateEntry {
    GameTemplateRef pTemplate;
    std::string description;  // the localized "DESCRIPTIONID" text, empty when none
    uint32_t category = 0;     // "editorcategory", 0 when none
    uint32_t bShortList = 0;   // named by the chronicle's short list

    // The description, or the template's name when it has none.
    const char* Label() const;
};

// The kind a template of an editor category is listed under, 0 for none.
uint32_t cuiSTObjectPane_KindOfCategory(uint32_t category);

// The entries of the tree, in name order without regard to case; a name is
// there once.
uint32_t cuiSTObjectPane_NumTemplates();
const CuiSTTemplateEntry* cuiSTObjectPane_FindTemplate(const char* pName);

// Reads a storyteller list file of the chronicles' folder line by line: the
// name must be a plain file name; pExt is added when the name has no
// extension, or put in place of it with bReplaceExt. Each line of at most 511
// characters that is not a comment (";" or "#" first) goes to pfnLine; a
// longer one is skipped with a log line. 1 when the file opened.
int cuiSTObjectPane_ReadListFile(const char* pName, const char* pExt, bool bReplaceExt,
                                 void (*pfnLine)(const char* pLine, const char* pFile, int number, void* pArg),
                                 void* pArg);

int cuiSTObjectPane_Startup();
void cuiSTObjectPane_Shutdown();
void cuiSTObjectPane_Open();
void cuiSTObjectPane_Close();
bool cuiSTObjectPane_IsOpen();
// Fills the list from the tree for the remembered kind and toggle.
void cuiSTObjectPane_FillList();
// Makes the selected template at the controlled character's place and
// reports it in the message box; 1 when a thing was made.
int cuiSTObjectPane_Create();

extern UiMenu* cuiSTObjectPane_pMenu;
extern int cuiSTObjectPane_bLoaded;
extern UiTextListBox* cuiSTObjectPane_pListBox;
extern UiCheckBox* cuiSTObjectPane_pItemRadio;
extern UiCheckBox* cuiSTObjectPane_pActorRadio;
extern UiCheckBox* cuiSTObjectPane_pPropRadio;
extern UiCheckBox* cuiSTObjectPane_pShortListToggle;
extern UiElement* cuiSTObjectPane_pCreate;
extern UiTextBox* cuiSTObjectPane_pItemName;
// Kept across closing and opening the pane (and across its shutdown, for the
// next bar the storyteller gets).
extern uint32_t cuiSTObjectPane_kind;
extern int cuiSTObjectPane_bShortList;
