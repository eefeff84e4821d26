/*
 * Keeps a sorted tree of the chronicle's templates and shows a filtered view of it from which the
 * storyteller spawns things. BuildTemplateTree fills g_tree, ReadShortList then marks entries in
 * it, and FillList copies pointers to the matching entries into g_rows, whose indices are the
 * list's row data. The row callbacks and Create go back from row data to entry through RowEntry.
 * Because g_rows points into g_tree, the rows must be dropped before the tree is cleared. The tree
 * does not depend on the menu, so it can be built and marked with no pane loaded.
 */
#include "Game/UI/cuiSTObjectPane.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiSound.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiCheckBox.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdPath.h"
#include "base/stdString.h"

UiMenu* cuiSTObjectPane_pMenu = nullptr;
int cuiSTObjectPane_bLoaded = 0;
UiTextListBox* cuiSTObjectPane_pListBox = nullptr;
UiCheckBox* cuiSTObjectPane_pItemRadio = nullptr;
UiCheckBox* cuiSTObjectPane_pActorRadio = nullptr;
UiCheckBox* cuiSTObjectPane_pPropRadio = nullptr;
UiCheckBox* cuiSTObjectPane_pShortListToggle = nullptr;
UiElement* cuiSTObjectPane_pCreate = nullptr;
UiTextBox* cuiSTObjectPane_pItemName = nullptr;
// The kind FillList compares against; OnRadio sets it from the pressed radio button.
uint32_t cuiSTObjectPane_kind = CUISTOBJECT_KIND_ITEMS;
int cuiSTObjectPane_bShortList = 1;

namespace {

constexpr const char* LAYOUT = "ui\\stObjectPane.kui";
constexpr uint32_t SOUND_CREATED = 21;

// The tree, by name folded to lower case: in order, each name once.
std::map<std::string, CuiSTTemplateEntry> g_tree;
// The entries the list shows; a row's data is its index here.
std::vector<const CuiSTTemplateEntry*> g_rows;

// Makes the key used for both storing and finding, so lookups ignore case. A null name gives an
// empty key, and a name is cut at GAMETEMPLATE_NAMELEN - 1 characters.
std::string Fold(const char* s)
{
    std::string k;
    for (size_t i = 0; s && i < GAMETEMPLATE_NAMELEN - 1 && s[i]; ++i) k.push_back(stdString_FoldChar(s[i]));
    return k;
}

// Row data past the end gives null, so a row number that outlived its g_rows is not followed.
const CuiSTTemplateEntry* RowEntry(uint32_t data) { return data < g_rows.size() ? g_rows[data] : nullptr; }

// The pane's view of the tree is gone when the tree changes.
void ForgetRows()
{
    g_rows.clear();
    if (cuiSTObjectPane_pListBox) cuiSTObjectPane_pListBox->Clear();
}

// Callback for gameutilTemplate_ForEach. It works out category and description once, here, so that
// filling the list needs no modifier lookups.
void AddTemplate(GameTemplate* pTemplate, void*)
{
    if (!pTemplate) return;
    std::string key = Fold(pTemplate->name);
    // A name already in the tree keeps its first template.
    if (g_tree.count(key)) return;
    CuiSTTemplateEntry e;
    e.pTemplate = pTemplate;
    const GameTemplateModifier* merged[MAX_TEMPLATE_MODIFIERS] = {};
    // The merge gathers the modifiers that count for this template, inherited ones included; a
    // total of 0 means it gave no result.
    uint32_t total = gameTemplate_MergeModifiers(pTemplate->aModifiers, merged, pTemplate->numModifiers, 0);
    const GameTemplateModifier* pCategory = nullptr;
    const GameTemplateModifier* pDescription = nullptr;
    if (total) {
        pCategory = gameTemplate_FindModifier(CUISTOBJECT_MOD_EDITORCATEGORY, merged, total);
        pDescription = gameTemplate_FindModifier(CUISTOBJECT_MOD_DESCRIPTIONID, merged, total);
    } else {
        // The merge refuses a chain with a missing or looping ancestor: the
        // template's own modifiers still say what it is.
        pCategory = pTemplate->GetModifier(CUISTOBJECT_MOD_EDITORCATEGORY);
        pDescription = pTemplate->GetModifier(CUISTOBJECT_MOD_DESCRIPTIONID);
    }
    if (pCategory) e.category = pCategory->RawValue();
    if (pDescription) {
        char id[GAMETEMPLATE_NAMELEN];
        pDescription->StringValue(id);
        // The text is copied into the entry's own string, so the entry does not lean on the id
        // buffer or on the string table's storage.
        e.description = gameString_Get(id);
    }
    g_tree.emplace(std::move(key), std::move(e));
}

void SetPaneCheck(int bChecked)
{
    UiMenu* pBar = pStatusBar ? pStatusBar->pSTMenu : nullptr;
    if (UiCheckBox* pCheck = pBar ? pBar->FindCheckBox("sbObjectPaneCheck") : nullptr) pCheck->SetChecked(bChecked);
}

UiCheckBox* RadioOf(uint32_t kind)
{
    switch (kind) {
        case CUISTOBJECT_KIND_ACTORS: return cuiSTObjectPane_pActorRadio;
        case CUISTOBJECT_KIND_PROPS: return cuiSTObjectPane_pPropRadio;
        default: return cuiSTObjectPane_pItemRadio;
    }
}

void OnOpen(UiMenu*)
{
    UiMenu* pBar = pStatusBar ? pStatusBar->pSTMenu : nullptr;
    if (pBar && !pBar->IsOpen()) pBar->Open();
    SetPaneCheck(1);
    if (cuiSTObjectPane_pShortListToggle) cuiSTObjectPane_pShortListToggle->SetChecked(cuiSTObjectPane_bShortList);
    // OnRadio is registered for the left press and fills the list, so pressing the remembered
    // radio both shows the choice and fills the rows. Only a layout without that radio needs the
    // direct call.
    if (UiCheckBox* pRadio = RadioOf(cuiSTObjectPane_kind)) pRadio->OnLeftPress();
    else cuiSTObjectPane_FillList();
    cui_UpdateViewport();
}

void OnClose(UiMenu*)
{
    SetPaneCheck(0);
    cui_UpdateViewport();
}

void OnRadio(UiElement* pElement, int)
{
    // A press on neither the actor nor the prop radio counts as items, the same default RadioOf
    // uses.
    if (pElement == cuiSTObjectPane_pActorRadio) cuiSTObjectPane_kind = CUISTOBJECT_KIND_ACTORS;
    else if (pElement == cuiSTObjectPane_pPropRadio) cuiSTObjectPane_kind = CUISTOBJECT_KIND_PROPS;
    else cuiSTObjectPane_kind = CUISTOBJECT_KIND_ITEMS;
    cuiSTObjectPane_FillList();
}

void OnShortListToggle(UiElement*, int)
{
    // Read back from the check box, so the flag follows what is shown; without the widget it
    // becomes 0 and the whole kind is listed.
    cuiSTObjectPane_bShortList = cuiSTObjectPane_pShortListToggle && cuiSTObjectPane_pShortListToggle->checked ? 1 : 0;
    cuiSTObjectPane_FillList();
}

void OnRowSelected(int32_t, const char*, uint32_t data)
{
    const CuiSTTemplateEntry* e = RowEntry(data);
    if (!cuiSTObjectPane_pItemName || !e) return;
    cuiSTObjectPane_pItemName->Clear();
    cuiSTObjectPane_pItemName->AddText(e->Label(), 0);
}

void OnRowCursor(int32_t, const char*, uint32_t) { cui_RefreshRollover(); }

// Shows the label of the row under the cursor, which need not be the selected row. With no such
// row, or no text box to write to, the description is hidden so that no old text stays up.
void ListHint(UiElement*, UiTextBox* pSmall, int)
{
    if (!pStatusBar) return;
    const CuiSTTemplateEntry* e = nullptr;
    if (cuiSTObjectPane_pListBox && cuiSTObjectPane_pListBox->pCursorItem)
        e = RowEntry(cuiSTObjectPane_pListBox->GetCursorData());
    if (!e || !pSmall) {
        pStatusBar->HideDescription(0);
        return;
    }
    pStatusBar->ShowDescription(CUI_DESC_SMALL);
    pSmall->Clear();
    pSmall->AddText(e->Label(), 0);
}

void OnCreate(UiElement*, int) { cuiSTObjectPane_Create(); }

// The localized text of a key with its "%s" replaced by a name; the text is
// data, never a format.
void Report(const char* pKey, const char* pName)
{
    if (!cuiStatusBar_pOutput) return;
    std::string text = gameString_Get(pKey);
    size_t at = text.find("%s");
    // Only the first "%s" is replaced. The result is then printed through a "%s" format, so a
    // percent sign in the text or in the template's name is printed as it stands.
    if (at != std::string::npos) text.replace(at, 2, pName ? pName : "");
    UiTextBox::Printf(cuiStatusBar_pOutput, "%s", text.c_str());
}

}  // namespace

// The returned pointer belongs to the entry or its template and lasts no longer than they do.
const char* CuiSTTemplateEntry::Label() const
{
    if (!description.empty()) return description.c_str();
    return pTemplate ? pTemplate->name : "";
}

// The result 0 equals none of the kinds, which start at 1, so such templates stay in the tree but
// are not listed. For example category 7 gives items, 12 gives actors, 15 gives props, and 1 or a
// missing category gives 0.
uint32_t cuiSTObjectPane_KindOfCategory(uint32_t category)
{
    switch (category) {
        case 2: case 3: case 6: case 7: case 8: case 9: case 10: case 19: case 20: case 21: case 22: case 23:
            return CUISTOBJECT_KIND_ITEMS;
        case 4: case 5: case 12: case 14: return CUISTOBJECT_KIND_ACTORS;
        case 11: case 15: case 16: return CUISTOBJECT_KIND_PROPS;
        default: return 0;
    }
}

void cuiSTObjectPane_FreeTemplateTree()
{
    // The rows go first because they point into the tree cleared next.
    ForgetRows();
    g_tree.clear();
}

// Starts from an empty tree, so new entries carry no short-list mark: ReadShortList has to run
// after this, not before. An open pane is refilled at once because its rows were just dropped.
void cuiSTObjectPane_BuildTemplateTree()
{
    cuiSTObjectPane_FreeTemplateTree();
    gameutilTemplate_ForEach(AddTemplate, nullptr);
    if (cuiSTObjectPane_IsOpen()) cuiSTObjectPane_FillList();
}

uint32_t cuiSTObjectPane_NumTemplates() { return static_cast<uint32_t>(g_tree.size()); }

// The entry stays valid until the tree is freed or built again; do not keep the pointer across
// either.
const CuiSTTemplateEntry* cuiSTObjectPane_FindTemplate(const char* pName)
{
    auto it = g_tree.find(Fold(pName));
    return it == g_tree.end() ? nullptr : &it->second;
}

int cuiSTObjectPane_ReadListFile(const char* pName, const char* pExt, bool bReplaceExt,
                                 void (*pfnLine)(const char* pLine, const char* pFile, int number, void* pArg),
                                 void* pArg)
{
    if (!pName || !pName[0] || !pfnLine) return 0;
    // Room for the longest accepted name, 31 characters, plus a dot and a three-letter extension:
    // 35 characters and the terminator fit in 40 bytes.
    char fileName[CUISTOBJECT_FILENAME_LEN + 8];
    stdString_Copy(fileName, sizeof fileName, pName);
    char* dot = std::strrchr(fileName, '.');
    if (dot && bReplaceExt) *dot = 0;
    // Given "kst", the name "list" becomes "list.kst" either way, while "list.txt" stays as it is
    // without bReplaceExt and becomes "list.kst" with it.
    if (!dot || bReplaceExt) {
        const size_t n = std::strlen(fileName);
        std::snprintf(fileName + n, sizeof fileName - n, ".%s", pExt);
    }
    // The metafile names a file beside it, never a path out of its folder.
    if (std::strlen(pName) >= CUISTOBJECT_FILENAME_LEN || !stdPath_IsPlainName(fileName, CUISTOBJECT_FILENAME_LEN + 4)) {
        // The length test looks at pName itself, since fileName is a bounded copy and could not
        // show that the name was too long. The log prints at most 40 characters of it.
        stdDebug_Printf(nullptr, 0, "storyteller list \"%.40s\" refused: not a plain file name\n", pName);
        return 0;
    }
    StdFileHandle h = stdFile_Open(fileName, "rb", FILE_CATEGORY_CHRONICLES);
    if (!h) {
        stdDebug_Printf(fileName, 0, "the storyteller list does not open\n");
        return 0;
    }
    // Holds 511 characters, the newline and the terminator.
    char line[CUISTOBJECT_LINE_LEN + 2];
    int number = 0;
    while (stdFile_Gets(line, sizeof line, h)) {
        // Counts lines of the file, so skipped and comment lines are included and logged numbers
        // match a text editor.
        ++number;
        size_t n = std::strlen(line);
        const bool bEnded = n > 0 && line[n - 1] == '\n';
        // A read of 512 characters with no newline at the end means an overlong line. A line of
        // 511 characters plus its newline also reads as 512, but it ends in a newline and is kept;
        // a short last line without a newline is kept too.
        if (!bEnded && n > CUISTOBJECT_LINE_LEN) {
            // The rest of an overlong line is read over, never taken as lines.
            char rest[128];
            while (stdFile_Gets(rest, sizeof rest, h)) {
                const size_t m = std::strlen(rest);
                if (m > 0 && rest[m - 1] == '\n') break;
            }
            stdDebug_Printf(fileName, number, "line longer than %d characters skipped\n", CUISTOBJECT_LINE_LEN);
            continue;
        }
        // Only the first character is tested. Other lines are passed on with their line ending, so
        // the callbacks treat "\r" and "\n" as separators.
        if (line[0] == ';' || line[0] == '#') continue;
        pfnLine(line, fileName, number, pArg);
    }
    stdFile_Close(h);
    return 1;
}

// Marks the templates named in the file, one per line. Marks from an earlier list are wiped first,
// so they are gone even when no name is given or the file does not open. The result tells whether
// the file opened, not whether its names were found.
int cuiSTObjectPane_ReadShortList(const char* pName)
{
    for (auto& [key, e] : g_tree) e.bShortList = 0;
    if (!pName || !pName[0] || g_tree.empty()) return 0;
    // The callback is a plain function pointer, so the lambda captures nothing and reaches the
    // tree through g_tree.
    const int ok = cuiSTObjectPane_ReadListFile(pName, "kst", false, [](const char* pLine, const char* pFile,
                                                                          int number, void*) {
        // Takes the first word and ignores the rest of the line; a blank line gives length 0 and
        // is passed over without a log line.
        const char* p = pLine + std::strspn(pLine, " \t\r\n");
        const size_t n = std::strcspn(p, " \t\r\n");
        if (n == 0) return;
        std::string word(p, n);
        // Fold would cut an overlong word, which could then match a different, shorter name, so
        // such a word counts as not found.
        auto it = word.size() < GAMETEMPLATE_NAMELEN ? g_tree.find(Fold(word.c_str())) : g_tree.end();
        if (it == g_tree.end()) {
            stdDebug_Printf(pFile, number, "no template \"%.40s\" for the short list\n", word.c_str());
            return;
        }
        it->second.bShortList = 1;
    }, nullptr);
    if (cuiSTObjectPane_IsOpen()) cuiSTObjectPane_FillList();
    return ok;
}

// Rebuilds g_rows and the list together, so that row data n is always the entry at g_rows[n]. Rows
// come out in name order because the map is walked in key order. With the short-list toggle on and
// no entry marked, the list stays empty.
void cuiSTObjectPane_FillList()
{
    UiTextListBox* pList = cuiSTObjectPane_pListBox;
    ForgetRows();
    if (cuiSTObjectPane_pItemName) cuiSTObjectPane_pItemName->Clear();
    if (!pList) return;
    for (const auto& [key, e] : g_tree) {
        if (cuiSTObjectPane_bShortList && !e.bShortList) continue;
        if (cuiSTObjectPane_KindOfCategory(e.category) != cuiSTObjectPane_kind) continue;
        // Taken before the push, so it is the index the new entry is about to get.
        const uint32_t row = static_cast<uint32_t>(g_rows.size());
        g_rows.push_back(&e);
        char text[GAMETEMPLATE_NAMELEN + 4];
        std::snprintf(text, sizeof text, "%s", e.pTemplate->name);
        pList->AddText(text, row);
    }
    pList->Select(0, 0);
}

int cuiSTObjectPane_Create()
{
    UiTextListBox* pList = cuiSTObjectPane_pListBox;
    const CuiSTTemplateEntry* e = pList && pList->pSelected ? RowEntry(pList->GetSelectedData()) : nullptr;
    // Nothing selected ends here without a message; a missing controlled character goes on and is
    // reported as a failed creation.
    if (!e || !e->pTemplate) return 0;
    GameActor* pActor = GetCurrentControl();
    GameThing* t = pActor ? gameThing_Spawn(pActor, e->pTemplate, 1) : nullptr;
    Report(t ? "UI_STOPCREATEDOBJECT" : "UI_STOPCOULDNTCREATEOBJECT", e->Label());
    cuiSound_Play(SOUND_CREATED);
    return t ? 1 : 0;
}

// A layout may lack some widgets: each lookup result is tested before use here, and the other
// functions test the pointers again. Only a missing menu makes it fail.
int cuiSTObjectPane_Startup()
{
    if (!STD_ASSERT(!cuiSTObjectPane_bLoaded)) return 1;
    UiMenu* m = cui_LoadMenu(LAYOUT, cui_bAltSkin);
    if (!m) {
        stdDebug_ReportMissingFile(LAYOUT, "ui");
        return 0;
    }
    cuiSTObjectPane_pMenu = m;
    m->pfnOpen = OnOpen;
    m->pfnClose = OnClose;
    m->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    cuiSTObjectPane_pListBox = m->FindTextListBox("stopListBox");
    if (cuiSTObjectPane_pListBox) {
        cuiSTObjectPane_pListBox->pfnSelect = OnRowSelected;
        cuiSTObjectPane_pListBox->pfnCursor = OnRowCursor;
        cuiSTObjectPane_pListBox->pfnHint = ListHint;
    }
    cuiSTObjectPane_pItemRadio = m->FindCheckBox("stopItemRadio");
    cuiSTObjectPane_pActorRadio = m->FindCheckBox("stopActorRadio");
    cuiSTObjectPane_pPropRadio = m->FindCheckBox("stopPropRadio");
    for (UiCheckBox* pRadio : {cuiSTObjectPane_pItemRadio, cuiSTObjectPane_pActorRadio, cuiSTObjectPane_pPropRadio})
        if (pRadio) pRadio->SetCallback(UICALLBACK_LEFTPRESS, OnRadio);
    cuiSTObjectPane_pShortListToggle = m->FindCheckBox("stopShortListToggle");
    if (cuiSTObjectPane_pShortListToggle)
        cuiSTObjectPane_pShortListToggle->SetCallback(UICALLBACK_LEFTPRESS, OnShortListToggle);
    cuiSTObjectPane_pCreate = m->FindElement("stopCreate");
    if (cuiSTObjectPane_pCreate) cuiSTObjectPane_pCreate->SetCallback(UICALLBACK_LEFTCLICK, OnCreate);
    cuiSTObjectPane_pItemName = m->FindTextBox("stopItemName");
    cuiSTObjectPane_bLoaded = 1;
    return 1;
}

void cuiSTObjectPane_Shutdown()
{
    STD_ASSERT(cuiSTObjectPane_bLoaded);
    // Done while the list box still exists, because ForgetRows clears it through the pointer.
    cuiSTObjectPane_FreeTemplateTree();
    if (cuiSTObjectPane_pMenu) {
        // Without the callback, closing does not run OnClose, which would reach for the status bar
        // and the viewport.
        cuiSTObjectPane_pMenu->pfnClose = nullptr;
        cuiSTObjectPane_pMenu->Close();
        cuiSTObjectPane_pMenu->Destroy();
    }
    cuiSTObjectPane_pMenu = nullptr;
    cuiSTObjectPane_pListBox = nullptr;
    cuiSTObjectPane_pItemRadio = cuiSTObjectPane_pActorRadio = cuiSTObjectPane_pPropRadio = nullptr;
    cuiSTObjectPane_pShortListToggle = nullptr;
    cuiSTObjectPane_pCreate = nullptr;
    cuiSTObjectPane_pItemName = nullptr;
    cuiSTObjectPane_kind = CUISTOBJECT_KIND_ITEMS;
    cuiSTObjectPane_bShortList = 1;
    cuiSTObjectPane_bLoaded = 0;
}

bool cuiSTObjectPane_IsOpen() { return cuiSTObjectPane_pMenu && cuiSTObjectPane_pMenu->IsOpen(); }

void cuiSTObjectPane_Open()
{
    // An open pane is left alone, so its list and selection are not reset by a second call.
    if (cuiSTObjectPane_pMenu && !cuiSTObjectPane_IsOpen()) cuiSTObjectPane_pMenu->Open();
}

void cuiSTObjectPane_Close()
{
    if (cuiSTObjectPane_IsOpen()) cuiSTObjectPane_pMenu->Close();
}
