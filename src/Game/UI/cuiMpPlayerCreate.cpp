/*
 * Creates a network character by building it live: while the screen is open,
 * netPlayer_pLocalPlayer is the character being made, and the former one waits in
 * cuiMpPlayerCreate_pKeptPlayer. Choosing a model replaces the new character with one from that
 * template, and name, clan and kind are written straight to it. Creating checks the name, finds a
 * free file name, applies the starting values, deletes the kept player and goes on to
 * rpgAdvance_Begin. Cancelling deletes the new character and puts the kept one back. The two lists
 * carry indexes into g_models and g_clans as row data, so a list and its vector must be refilled
 * together.
 */
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMpPlayerSelect.h"
#include "Gameutil/gameString.h"
#include "Gameutil/gameutilTemplate.h"
#include "UI/uiCheckBox.h"
#include "UI/uiEdit.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdString.h"

UiMenu* cuiMpPlayerCreate_pMenu = nullptr;
UiTextListBox* cuiMpPlayerCreate_pModelList = nullptr;
UiTextListBox* cuiMpPlayerCreate_pClanList = nullptr;
// The local player from before the screen opened. While it is set this screen is responsible for
// it: cancelling and shutting down put it back, creating deletes it.
GamePlayer* cuiMpPlayerCreate_pKeptPlayer = nullptr;
// Held apart from the character because choosing another model makes a new one, to which
// OnModelSelected applies the kind again.
uint8_t cuiMpPlayerCreate_kind = CUIMPPLAYER_KIND_CORVANE;
// The bare name found by ReserveFileName, without folder or extension.
char cuiMpPlayerCreate_szFileName[32] = {};

namespace {

// Highest number a reserved file name may carry, exclusive.
constexpr uint32_t kMaxFileNumber = 999999;
constexpr size_t kModelLineLen = 511;
// A model list is a short file of one line a model; anything far longer (a
// stray file with the extension, say) is refused rather than read whole.
constexpr size_t kModelFileMaxBytes = 1u << 20;

struct CreateElements {
    UiEdit* pName = nullptr;
    UiTextBox* pType = nullptr;
    UiTextBox* pClan = nullptr;
    UiTextBox* pStatus = nullptr;
    UiTextBox* pGeneration = nullptr;
    UiTextBox* pExperience = nullptr;
    UiCheckBox* pUndying = nullptr;
    UiCheckBox* pGhoul = nullptr;
    UiCheckBox* pHuman = nullptr;
};
CreateElements g_el;
// The clan last chosen in the list. Like the kind, it outlives the character and is given to the
// next model chosen.
RpgClan* g_pClan = nullptr;
// Row data of the two lists: indexes into these.
std::vector<GameTemplate*> g_models;
std::vector<RpgClan*> g_clans;

void Refresh()
{
    cuiMpPlayerSelect_ShowPlayer(nullptr, g_el.pType, g_el.pClan, g_el.pStatus, g_el.pGeneration, g_el.pExperience);
    if (!cuiMpPlayerCreate_pClanList) return;
    // A human has no clan to choose.
    if (cuiMpPlayerCreate_kind == CUIMPPLAYER_KIND_HUMAN) cuiMpPlayerCreate_pClanList->DisableSelection();
    else cuiMpPlayerCreate_pClanList->EnableSelection();
}

// Does nothing without a player or a name edit. It is called on every typed character, for each
// new model and once more on create, so the character's name follows the edit.
void CopyName(GamePlayer* p)
{
    if (!p || !g_el.pName) return;
    stdString_Copy(p->playerName, sizeof p->playerName, g_el.pName->GetText());
}

void OnModelSelected(int32_t, const char*, uint32_t data)
{
    if (data >= g_models.size()) return;
    // The previous trial character is replaced, but the kept player must survive for a cancel. The
    // pointer is nulled right after, so the early returns below leave no local player and not a
    // deleted one.
    if (netPlayer_pLocalPlayer && netPlayer_pLocalPlayer != cuiMpPlayerCreate_pKeptPlayer)
        netPlayer_pLocalPlayer->Delete();
    netPlayer_pLocalPlayer = nullptr;
    GameThing* t = gameThing_CreateFromTemplate(g_models[data]);
    if (!STD_ASSERT(t)) return;
    if (!t->IsPlayer()) {
        // Only a template of a player makes a character.
        t->Delete();
        return;
    }
    GamePlayer* p = static_cast<GamePlayer*>(t);
    netPlayer_pLocalPlayer = p;
    CopyName(p);
    p->AssignGUID();
    p->Finalize();
    // A clan is expected here because cuiMpPlayerCreate_Open selects a clan row before a model
    // row.
    if (STD_ASSERT(g_pClan)) p->SetClan(g_pClan);
    p->actorType = cuiMpPlayerCreate_kind;
    Refresh();
    p->PlayMotion(49, 1, 30.0f);
    cuiMpPlayerSelect_ResetMatrix();
}

void OnClanSelected(int32_t, const char*, uint32_t data)
{
    if (data >= g_clans.size()) return;
    g_pClan = g_clans[data];
    if (netPlayer_pLocalPlayer) netPlayer_pLocalPlayer->SetClan(g_pClan);
    Refresh();
}

// Serves all three kind boxes and tells them apart by pointer; a box that is neither human nor
// ghoul counts as undying. The press is expected to have ticked the box already, so an unticked
// one is an assertion failure and changes nothing.
void OnKind(UiElement* pElement, int)
{
    auto* pCheckBox = static_cast<UiCheckBox*>(pElement);
    if (!STD_ASSERT(pCheckBox && pCheckBox->type == UIELEMENTTYPE_CHECKBOX) || !STD_ASSERT(pCheckBox->checked)) return;
    if (pCheckBox == g_el.pHuman) cuiMpPlayerCreate_kind = CUIMPPLAYER_KIND_HUMAN;
    else if (pCheckBox == g_el.pGhoul) cuiMpPlayerCreate_kind = CUIMPPLAYER_KIND_GHOUL;
    else cuiMpPlayerCreate_kind = CUIMPPLAYER_KIND_CORVANE;
    if (netPlayer_pLocalPlayer) netPlayer_pLocalPlayer->actorType = cuiMpPlayerCreate_kind;
    Refresh();
}

void OnNameChanged(UiElement*, int) { CopyName(netPlayer_pLocalPlayer); }

void OnNameEnter(const char*) { cuiMpPlayerCreate_Create(); }

void OnCreate(UiElement*, int) { cuiMpPlayerCreate_Create(); }

void OnCancel(UiElement*, int) { cuiMpPlayerCreate_Cancel(); }

void OnKey(UiMenu*)
{
    if (cui_KeyPressed(CUI_KEY_ESCAPE)) cuiMpPlayerCreate_Cancel();
}

void FillModels()
{
    g_models.clear();
    if (!cuiMpPlayerCreate_pModelList) return;
    cuiMpPlayerCreate_pModelList->Clear();
    // The fixed list is read first, so its models head the list; those of the .kpm files in misc
    // follow.
    cuiMpPlayerCreate_ReadModelFile("mpcharacters.txt", cuiMpPlayerCreate_pModelList);
    const int n = stdFile_ListByExtension("misc", "kpm");
    std::vector<std::string> names;
    // Copied out of the global listing before the files are opened, since another listing made
    // while reading would overwrite the names.
    for (int i = 0; i < n && i < static_cast<int>(STDFILE_MAX_LIST); ++i) names.emplace_back(stdFile_aListNames[i]);
    for (const std::string& name : names) cuiMpPlayerCreate_ReadModelFile(name.c_str(), cuiMpPlayerCreate_pModelList);
}

void FillClans()
{
    g_clans.clear();
    if (!cuiMpPlayerCreate_pClanList) return;
    cuiMpPlayerCreate_pClanList->Clear();
    // The list holds the newest first: the rows go in the table's order.
    std::vector<RpgClan*> all;
    // Inserting at the front turns the chain round: clans registered as A, B, C are linked C, B, A
    // and come out as A, B, C.
    for (RpgClan* c = rpgClan_pList; c; c = c->pNext) all.insert(all.begin(), c);
    for (RpgClan* c : all) {
        // A clan with this bit is not offered and takes no index, so a row's data counts only the
        // clans shown and not the position in the chain.
        if (c->flags & 0x1) continue;
        const uint32_t data = static_cast<uint32_t>(g_clans.size());
        g_clans.push_back(c);
        cuiMpPlayerCreate_pClanList->AddItem(c->pText ? c->pText : c->name, data,
                                             cuiMpPlayerCreate_pClanList->defaultColor);
    }
}

void ShowError(const char* pKey)
{
    CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_GENERAL_ERROR"), 1, 0, nullptr);
    if (d && d->pTextBox) d->pTextBox->AddText(gameString_Get(pKey), 0);
}

// The first "qem" number whose file does not exist yet; 0 when all are taken.
int ReserveFileName(char* pOut, size_t size)
{
    // Counts up from zero, so gaps left by deleted characters are used again: if qem000000 and
    // qem000002 exist, the result is qem000001. No file is created here; the name stays free until
    // something is saved under it.
    for (uint32_t i = 0; i < kMaxFileNumber; ++i) {
        char name[16], path[64];
        std::snprintf(name, sizeof name, "qem%06u", i);
        std::snprintf(path, sizeof path, "%s\\%s.%s", NETPLAYER_FOLDER, name, NETPLAYER_EXTENSION);
        if (stdFile_ExistsPath(path)) continue;
        stdString_Copy(pOut, size, name);
        return 1;
    }
    return 0;
}

// A null group, or one without a first entry, adds nothing, so callers can pass a clan's group
// slots unchecked.
void AddFirstDiscipline(GamePlayer* p, const RpgDisciplineGroup* g)
{
    if (const RpgDisciplineEntry* e = g ? g->GetEntry(0) : nullptr) p->AddDiscipline(e->name, 0);
}

// Turns the trial character into a finished one. cuiMpPlayerCreate_Create calls it only after all
// checks that can send the player back to the screen, so it runs once for a character.
void Finish(GamePlayer* p)
{
    p->SetCash(200);
    // Has to come before pClan is read: the lines below then follow the human clan, not the one
    // still selected in the list.
    if (cuiMpPlayerCreate_kind == CUIMPPLAYER_KIND_HUMAN) p->SetClanByName("human");
    const RpgClan* c = p->pClan;
    if (c && (c->flags3 & 0x4)) {
        // Base and current value are both set, so the stat starts at zero and has no higher base
        // behind it.
        p->SetBaseStat(RPG_STAT_APPEARANCE, 0.0f, 1);
        p->SetStat(RPG_STAT_APPEARANCE, 0.0f);
    }
    if (c) {
        for (const RpgDisciplineGroup* g : c->apGroups) AddFirstDiscipline(p, g);
        // Such a clan gets, besides the first discipline of each of its own groups, the first one
        // of every general group that lacks the 0x1 bit. The loop is held to DISCIPLINE_MAXGROUPS
        // as well as to the stored count.
        if ((c->flags2 & 0x1) && rpgDiscipline_pGroups) {
            for (uint32_t i = 0; i < rpgDiscipline_pGroups->numGroups && i < DISCIPLINE_MAXGROUPS; ++i) {
                const RpgDisciplineGroup& g = rpgDiscipline_pGroups->aGroups[i];
                if (!(g.flags & 0x1)) AddFirstDiscipline(p, &g);
            }
        }
        if (c->id == 14) {
            p->SetBaseStat(RPG_STAT_BLOODRATING, 0.6f, 1);
        } else if (c->id == 7) {
            p->SetBaseStat(RPG_STAT_BLOODRATING, 0.75f, 1);
            p->actorFlags |= ACTOR_FLAG_FEEDFAST;
        }
    }
    p->actorFlags |= ACTOR_FLAG_HUMANITYENDSGAME;
    // Takes off whatever the template brought along. Without this a human could keep
    // ef_decreasefrenzy, or another kind the two increase effects that only humans are given
    // below.
    for (const char* e : {"ef_increasemanaot", "ef_increasebloodot", "ef_decreasefrenzy"}) p->RemoveEffectByName(e);
    if (cuiMpPlayerCreate_kind == CUIMPPLAYER_KIND_HUMAN) {
        p->AddEffectByLevel("ef_increasemanaot", 0, 0, 0, 0, 0, 0.0f);
        p->AddEffectByLevel("ef_increasebloodot", 0, 0, 0, 0, 0, 0.0f);
    } else {
        // This branch covers ghouls as well as the undying; both get the two disciplines.
        p->AddEffectByLevel("ef_decreasefrenzy", 0, 0, 0, 0, 0, 0.0f);
        p->SetDisciplineLevel("feed", 0, 0);
        p->SetDisciplineLevel("bloodhealing", 0, 0);
    }
}

}  // namespace

// Reads one model a line, as a template name and the string key of its label; further words are
// ignored. Empty lines, comment lines, lines with fewer than two words and unknown templates are
// skipped without an error. Models are appended to g_models, so several files can fill one list,
// and the number added is returned. Null text counts as empty.
int cuiMpPlayerCreate_ReadModelList(const char* pText, UiTextListBox* pList)
{
    int added = 0;
    const char* p = pText ? pText : "";
    while (*p) {
        const char* pEnd = std::strchr(p, '\n');
        const size_t full = pEnd ? static_cast<size_t>(pEnd - p) : std::strlen(p);
        std::string line(p, full > kModelLineLen ? kModelLineLen : full);
        // Moves on by the line's full length, not the shortened one, so the tail of an overlong
        // line is not read as a line of its own. With 600 characters and a line break, 511 are
        // kept and p advances by 601.
        p += full + (pEnd ? 1 : 0);
        if (line.empty() || line[0] == ';' || line[0] == '#' || !line.compare(0, 2, "//")) continue;
        char templateName[64] = {}, key[64] = {};
        // The width of 63 leaves room for the terminator in the 64-byte arrays. A carriage return
        // before the line break is white space to %s, so it does not get into the key.
        if (std::sscanf(line.c_str(), "%63s %63s", templateName, key) != 2) continue;
        GameTemplate* t = gameutilTemplate_Find(templateName);
        if (!t || !pList) continue;
        const uint32_t data = static_cast<uint32_t>(g_models.size());
        g_models.push_back(t);
        pList->AddItem(gameString_Get(key), data, pList->defaultColor);
        ++added;
    }
    return added;
}

// A file that cannot be opened simply adds no models. One over the size limit is refused as a
// whole, so no half-read list is offered.
int cuiMpPlayerCreate_ReadModelFile(const char* pName, UiTextListBox* pList)
{
    const StdFileHandle h = stdFile_Open(pName, "rt", FILE_CATEGORY_MISC);
    if (!h) return 0;
    std::string text;
    const int whole = stdFile_ReadText(h, text, kModelFileMaxBytes);
    stdFile_Close(h);
    if (!whole) {
        stdDebug_Printf(pName, 0, "model list refused: longer than %zu bytes; none of its models is offered\n",
                        kModelFileMaxBytes);
        return 0;
    }
    return cuiMpPlayerCreate_ReadModelList(text.c_str(), pList);
}

void cuiMpPlayerCreate_Open()
{
    if (!cui_bStartup) return;
    if (!cuiMpPlayerCreate_pMenu) {
        cuiMpPlayerCreate_pMenu = cui_LoadMenu("ui\\MpPlayerCreate.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiMpPlayerCreate_pMenu)) return;
        UiMenu* m = cuiMpPlayerCreate_pMenu;
        m->SetElementCallback("mppcCreateButton", UICALLBACK_LEFTCLICK, OnCreate);
        m->SetElementCallback("mppcCancelButton", UICALLBACK_LEFTCLICK, OnCancel);
        for (const char* pBox : {"mppcHumanCheck", "mppcGhoulCheck", "mppcUndyingCheck"})
            m->SetElementCallback(pBox, UICALLBACK_LEFTPRESS, OnKind);
        m->SetElementCallback("mppcName", UICALLBACK_CHAR, OnNameChanged);
        m->pfnAfterDraw = cuiMpPlayerSelect_DrawPreview;
        m->pfnKeyHandler = OnKey;
        g_el.pName = m->FindEdit("mppcName");
        g_el.pType = m->FindTextBox("mppcType");
        g_el.pClan = m->FindTextBox("mppcClan");
        g_el.pStatus = m->FindTextBox("mppcStatus");
        g_el.pGeneration = m->FindTextBox("mppcGeneration");
        g_el.pExperience = m->FindTextBox("mppcExperience");
        g_el.pUndying = m->FindCheckBox("mppcUndyingCheck");
        g_el.pGhoul = m->FindCheckBox("mppcGhoulCheck");
        g_el.pHuman = m->FindCheckBox("mppcHumanCheck");
        cuiMpPlayerCreate_pModelList = m->FindTextListBox("mppcModelList");
        cuiMpPlayerCreate_pClanList = m->FindTextListBox("mppcClanList");
        STD_ASSERT(g_el.pName && g_el.pType && g_el.pClan && g_el.pStatus && g_el.pGeneration && g_el.pExperience);
        STD_ASSERT(g_el.pUndying && g_el.pGhoul && g_el.pHuman);
        if (g_el.pName) {
            g_el.pName->SetMaxLength(32);
            g_el.pName->SetEnterCallback(OnNameEnter);
        }
        if (STD_ASSERT(cuiMpPlayerCreate_pModelList)) cuiMpPlayerCreate_pModelList->pfnSelect = OnModelSelected;
        if (STD_ASSERT(cuiMpPlayerCreate_pClanList)) cuiMpPlayerCreate_pClanList->pfnSelect = OnClanSelected;
    }
    // An open screen stops here. Going on would store the character being made as the kept player
    // and lose the real one.
    if (cuiMpPlayerCreate_pMenu->IsOpen()) return;
    if (g_el.pName) g_el.pName->Clear();
    FillModels();
    FillClans();
    uiMenu_PushLayer();
    cuiMpPlayerCreate_pMenu->Open();
    cuiMpPlayerCreate_pKeptPlayer = netPlayer_pLocalPlayer;
    // Nulled before a model is selected, so OnModelSelected starts with no character to replace.
    netPlayer_pLocalPlayer = nullptr;
    if (g_el.pName) cuiMpPlayerCreate_pMenu->SetFocus(g_el.pName);
    g_pClan = nullptr;
    // The clan comes first because selecting a model creates the character and gives it g_pClan at
    // once.
    if (cuiMpPlayerCreate_pClanList) cuiMpPlayerCreate_pClanList->Select(0, 0);
    if (cuiMpPlayerCreate_pModelList) cuiMpPlayerCreate_pModelList->Select(0, 0);
    // Goes through the box's own press, so that the tick, cuiMpPlayerCreate_kind and the new
    // character agree from the start.
    if (g_el.pUndying) g_el.pUndying->OnLeftPress();
}

void cuiMpPlayerCreate_Cancel()
{
    if (!cuiMpPlayerCreate_pMenu || !cuiMpPlayerCreate_pMenu->IsOpen()) return;
    // Deletes only the character made here. If no model could be created the pointer is null, and
    // the kept player is put back all the same.
    if (netPlayer_pLocalPlayer && netPlayer_pLocalPlayer != cuiMpPlayerCreate_pKeptPlayer)
        netPlayer_pLocalPlayer->Delete();
    netPlayer_pLocalPlayer = cuiMpPlayerCreate_pKeptPlayer;
    cuiMpPlayerCreate_pKeptPlayer = nullptr;
    cuiMpPlayerSelect_ResetMatrix();
    cui_PopLayer();
}

// Everything that can refuse comes before Finish and before the kept player is deleted. A 0 for an
// empty name or for want of a free file name therefore leaves the screen open, and a cancel can
// still restore the old character.
int cuiMpPlayerCreate_Create()
{
    GamePlayer* p = netPlayer_pLocalPlayer;
    if (!cuiMpPlayerCreate_pMenu || !cuiMpPlayerCreate_pMenu->IsOpen() || !p) return 0;
    CopyName(p);
    if (!p->playerName[0]) {
        ShowError("UI_MPPC_NONAME");
        return 0;
    }
    if (!ReserveFileName(cuiMpPlayerCreate_szFileName, sizeof cuiMpPlayerCreate_szFileName)) {
        // Every number is taken: nothing is made, and the player may delete
        // a character first.
        stdDebug_Printf(NETPLAYER_FOLDER, 0, "no free character file name is left\n");
        return 0;
    }
    Finish(p);
    // From here there is no way back to the former character: the new one stays as local player.
    if (cuiMpPlayerCreate_pKeptPlayer) cuiMpPlayerCreate_pKeptPlayer->Delete();
    cuiMpPlayerCreate_pKeptPlayer = nullptr;
    cui_PopLayer();
    if (!STD_ASSERT(netPlayer_pLocalPlayer)) return 0;
    // The session is told the file name before the advance screen takes over the character.
    netGame.SetPlayerFilename(cuiMpPlayerCreate_szFileName);
    rpgAdvance_Begin(p);
    return 1;
}

void cuiMpPlayerCreate_Shutdown()
{
    // A character being made when the screens go is the screen's to free;
    // the one kept for a cancel becomes the local player again.
    if (cuiMpPlayerCreate_pMenu && cuiMpPlayerCreate_pMenu->IsOpen()) {
        // Only while the screen is open is the local player its concern; with the menu closed,
        // netPlayer_pLocalPlayer is left untouched.
        if (netPlayer_pLocalPlayer && netPlayer_pLocalPlayer != cuiMpPlayerCreate_pKeptPlayer)
            netPlayer_pLocalPlayer->Delete();
        netPlayer_pLocalPlayer = cuiMpPlayerCreate_pKeptPlayer;
    }
    if (cuiMpPlayerCreate_pMenu) cuiMpPlayerCreate_pMenu->Destroy();
    cuiMpPlayerCreate_pMenu = nullptr;
    cuiMpPlayerCreate_pModelList = nullptr;
    cuiMpPlayerCreate_pClanList = nullptr;
    cuiMpPlayerCreate_pKeptPlayer = nullptr;
    cuiMpPlayerCreate_kind = CUIMPPLAYER_KIND_CORVANE;
    cuiMpPlayerCreate_szFileName[0] = 0;
    g_el = CreateElements{};
    g_pClan = nullptr;
    g_models.clear();
    g_clans.clear();
}
