/*
 * Gives the storyteller the session's switches, a list of connected players, the elapsed game time
 * and a way to remove a player. The checkboxes change netGame.gameFlags or the AI state directly
 * and are set from those values again at each opening. Kicking takes two steps: Kick notes the
 * player's slot and id and puts up a question, and KickAnswered acts on that note once the answer
 * arrives. Rows in the cast list carry the slot number as their data, which both selection and
 * kicking rely on.
 */
#include "Game/UI/cuiSTControlsPane.h"

#include <cstring>

#include "Game/AI/aiMain.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiSTPane.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiButton.h"
#include "UI/uiCheckBox.h"
#include "UI/uiMenu.h"
#include "UI/uiTextListBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

UiMenu* cuiSTControlsPane_pMenu = nullptr;
UiTextListBox* cuiSTControlsPane_pCastList = nullptr;
UiTextBox* cuiSTControlsPane_pSelected = nullptr;
UiTextBox* cuiSTControlsPane_pElapsed = nullptr;

namespace {

constexpr const char* LAYOUT = "ui\\stControlPane.kui";
constexpr const char* BAR_CHECK = "sbControlsPaneCheck";
// Seconds never shown: the first frame after an open always shows the time.
constexpr uint32_t NO_SECONDS = 100;

bool g_bLoaded = false;
UiCheckBox* g_pAutoST = nullptr;
UiCheckBox* g_pAI = nullptr;
UiCheckBox* g_pGameLock = nullptr;
UiCheckBox* g_pCommLock = nullptr;
uint32_t g_lastSeconds = NO_SECONDS;
// The player a kick was asked for: its slot and transport id then.
int32_t g_kickSlot = -1;
uint32_t g_kickId = 0;

// A checkbox missing from the layout is null and reads as unchecked.
bool Checked(const UiCheckBox* c) { return c && c->checked; }

void OnOpen(UiMenu*)
{
    cuiSTPane_Opened(BAR_CHECK);
    if (g_pAutoST) g_pAutoST->SetChecked((netGame.gameFlags & NETGAME_FLAG_AUTOSTORYTELLER) ? 1 : 0);
    if (g_pGameLock) g_pGameLock->SetChecked((netGame.gameFlags & NETGAME_FLAG_LOCKED) ? 1 : 0);
    if (g_pCommLock) g_pCommLock->SetChecked((netGame.gameFlags & NETGAME_FLAG_COMMSLOCKED) ? 1 : 0);
    // This one is inverted: the flag says the AI is disabled, so the box is checked when the flag
    // is clear.
    if (g_pAI) g_pAI->SetChecked((aiMain_dwMainFlags & AIMAIN_STDISABLED) ? 0 : 1);
    cuiSTControlsPane_RefreshCastList();
    g_lastSeconds = NO_SECONDS;
}

void OnClose(UiMenu*) { cuiSTPane_Closed(BAR_CHECK); }

void OnFrame(UiMenu*) { cuiSTControlsPane_Update(); }

void OnSelect(int32_t, const char*, uint32_t data)
{
    // A slot number out of range gives null, and the assertion below then returns before the name
    // is read.
    const NetPlayer* p = data < NETGAME_MAXPLAYERS ? &netGame.aPlayers[data] : nullptr;
    if (!STD_ASSERT(p) || !cuiSTControlsPane_pSelected) return;
    cuiSTControlsPane_pSelected->Clear();
    UiTextBox::Printf(cuiSTControlsPane_pSelected, "%s", p->name);
}

// A switch of the session's option word, with its message either way.
void SwitchOption(uint32_t bit, int bOn, const char* pOnKey, const char* pOffKey)
{
    // Only the given bit changes. With flags 0x1 and bit 0x4, switching on gives 0x5 and switching
    // off gives 0x1 again.
    if (bOn) netGame.gameFlags |= bit;
    else netGame.gameFlags &= ~bit;
    cuiSTPane_Message(bOn ? pOnKey : pOffKey);
}

void OnCheck(UiElement* pElement, int)
{
    // The state is read from the checkbox itself, so this relies on the control having already
    // flipped when the callback runs.
    const int on = Checked(static_cast<UiCheckBox*>(pElement)) ? 1 : 0;
    if (pElement == g_pAutoST) {
        SwitchOption(NETGAME_FLAG_AUTOSTORYTELLER, on, "UI_STCPENABLEAUTOST", "UI_STCPDISABLEAUTOST");
    } else if (pElement == g_pGameLock) {
        SwitchOption(NETGAME_FLAG_LOCKED, on, "UI_STCPLOCKED", "UI_STCPUNLOCKED");
    } else if (pElement == g_pCommLock) {
        SwitchOption(NETGAME_FLAG_COMMSLOCKED, on, "UI_STCPCOMMSLOCKED", "UI_STCPCOMMSUNLOCKED");
    } else if (pElement == g_pAI) {
        if (on) aiMain_STEnable();
        else aiMain_STDisable();
        cuiSTPane_Message(on ? "UI_STCPAIENABLED" : "UI_STCPAIDISABLED");
    }
}

void OnKickButton(UiElement*, int) { cuiSTControlsPane_Kick(); }

void OnKickAnswer(CuiDialog* pDialog)
{
    if (!STD_ASSERT(pDialog)) return;
    // Any result other than OK counts as a refusal, and the answer is passed on either way so that
    // the pending request gets cleared.
    cuiSTControlsPane_KickAnswered(pDialog->result == CUIDIALOG_RESULT_OK);
}

}  // namespace

int cuiSTControlsPane_Startup()
{
    if (!STD_ASSERT(!g_bLoaded)) return 1;
    UiMenu* m = cuiSTPane_Load(LAYOUT, OnOpen, OnClose);
    if (!m) return 0;
    cuiSTControlsPane_pMenu = m;
    m->pfnFrame = OnFrame;
    cuiSTControlsPane_pCastList = m->FindTextListBox("stcpCastList");
    if (cuiSTControlsPane_pCastList) cuiSTControlsPane_pCastList->pfnSelect = OnSelect;
    cuiSTControlsPane_pSelected = m->FindTextBox("stcpSelectedBox");
    cuiSTControlsPane_pElapsed = m->FindTextBox("stcpElapsedTime");
    g_pAutoST = m->FindCheckBox("stcpAutoST");
    g_pAI = m->FindCheckBox("stcpAICheck");
    g_pGameLock = m->FindCheckBox("stcpGameLock");
    g_pCommLock = m->FindCheckBox("stcpCommLock");
    // The list may hold nulls, since a layout can lack some of these boxes; the handler is set
    // only on those found.
    for (UiCheckBox* c : {g_pAutoST, g_pAI, g_pGameLock, g_pCommLock})
        if (c) c->SetCallback(UICALLBACK_LEFTPRESS, OnCheck);
    m->SetElementCallback("stcpKickButton", UICALLBACK_LEFTCLICK, OnKickButton);
    m->Close();
    g_bLoaded = true;
    return 1;
}

void cuiSTControlsPane_Shutdown()
{
    cuiSTPane_Release(&cuiSTControlsPane_pMenu);
    cuiSTControlsPane_pCastList = nullptr;
    cuiSTControlsPane_pSelected = nullptr;
    cuiSTControlsPane_pElapsed = nullptr;
    g_pAutoST = g_pAI = g_pGameLock = g_pCommLock = nullptr;
    g_lastSeconds = NO_SECONDS;
    // Dropping the pending kick means an answer that arrives after shutdown finds slot -1 and
    // removes nobody.
    g_kickSlot = -1;
    g_kickId = 0;
    g_bLoaded = false;
}

void cuiSTControlsPane_RefreshCastList()
{
    UiTextListBox* list = cuiSTControlsPane_pCastList;
    if (!g_bLoaded || !list) return;
    list->Clear();
    if (cuiSTControlsPane_pSelected) cuiSTControlsPane_pSelected->Clear();
    for (uint32_t s = 0; s < NETGAME_MAXPLAYERS; ++s) {
        const NetPlayer& p = netGame.aPlayers[s];
        if (!p.IsConnected()) continue;
        // A hostId of 0 is taken as no known host. The host's own row is greyed and disabled and
        // gets no slot number.
        if (netGame.hostId && p.id == netGame.hostId) {
            const int32_t index = UiTextBox::PrintfColor(list, CUISTCONTROLSPANE_GREY, "%s (%s)", p.name,
                                                         gameString_Get("UI_STCPSERVER"));
            list->DisableItem(index);
            continue;
        }
        const int32_t index = UiTextBox::Printf(list, "%s", p.name);
        if (!STD_ASSERT(index != -1)) continue;
        // Empty slots are skipped, so a row's index is not its slot. With the host in slot 0 and
        // players in slots 1 and 3, rows 1 and 2 carry 1 and 3.
        list->AssignItemData(index, s);
    }
    list->Select(0, 0);
}

void cuiSTControlsPane_Update()
{
    if (!g_bLoaded || !cuiSTControlsPane_pElapsed) return;
    uint32_t h = 0, m = 0, s = 0, ms = 0;
    stdClock.GetGameHMS(&h, &m, &s, &ms);
    // This runs every frame, so the text is rewritten only when the seconds differ from those last
    // shown. A game time of 3725 seconds reads "01 : 02 : 05".
    if (s == g_lastSeconds) return;
    cuiSTControlsPane_pElapsed->Clear();
    UiTextBox::Printf(cuiSTControlsPane_pElapsed, "%02u : %02u : %02u", h, m, s);
    g_lastSeconds = s;
}

// Returns 1 once the question is on screen, not once the player is gone; the removal waits for
// KickAnswered.
int cuiSTControlsPane_Kick()
{
    UiTextListBox* list = cuiSTControlsPane_pCastList;
    if (!list || list->GetSelectedIndex() < 0) return 0;
    const uint32_t slot = list->GetSelectedData();
    // The list may be older than the session, so the slot is checked again for a connected player
    // before asking.
    if (slot >= NETGAME_MAXPLAYERS || !netGame.aPlayers[slot].IsConnected()) return 0;
    CuiDialog* pMB = cuiDialog_MessageBox(gameString_Get("UI_WARNING"), 1, 1, OnKickAnswer);
    if (!pMB) return 0;
    // The request is noted only after the message box exists, so a failed dialog leaves nothing
    // pending. The id is kept beside the slot because the slot could have a new owner by the time
    // of the answer.
    g_kickSlot = static_cast<int32_t>(slot);
    g_kickId = netGame.aPlayers[slot].id;
    if (pMB->pTextBox)
        UiTextBox::Printf(pMB->pTextBox, "%s %s?", gameString_Get("UI_STCPKICKQUESTION"), netGame.aPlayers[slot].name);
    return 1;
}

void cuiSTControlsPane_KickAnswered(int bOk)
{
    // The request is taken and cleared before it is acted on, so one question leads to at most one
    // kick; a second answer would find -1.
    const int32_t asked = g_kickSlot;
    const uint32_t id = g_kickId;
    g_kickSlot = -1;
    g_kickId = 0;
    if (bOk && asked >= 0) {
        // Only the player asked about, and never the host's own slot: the
        // slot may have been let go, or taken by another, since.
        const int slot = netGame.FindSlotById(id);
        // The kicked player leaves as one who goes does: every client lets
        // the slot go, and the host's boxes say why.
        if (slot > 0 && static_cast<uint32_t>(slot) != netGame.localSlot && id != netGame.hostId)
            netGame.DepartSlot(static_cast<uint32_t>(slot), "UI_NET_KICKED");
    }
    // The list is rebuilt after a refusal too, as players may have joined or left while the
    // question was up.
    cuiSTControlsPane_RefreshCastList();
}
