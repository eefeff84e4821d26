/*
 * Runs the create-room menu from loading to destruction, keeping its widget pointers together in
 * one struct. While the menu is open, its frame handler drives netLobby, which fills this screen's
 * room list. Cancelling destroys the menu and gives the list role back to the room screen below; a
 * successful creation destroys it too, but then closes that screen and opens the chat.
 */
#include "Game/UI/cuiWonCreateRoom.h"

#include <string>

#include "Game/Net/netLobby.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMpChat.h"
#include "Game/UI/cuiWonRooms.h"
#include "Gameutil/gameString.h"
#include "UI/uiCheckBox.h"
#include "UI/uiEdit.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdDebug.h"

UiMenu* cuiWonCreateRoom_pMenu = nullptr;

namespace {

struct Elements {
    UiEdit* pName = nullptr;
    UiEdit* pPassword = nullptr;
    UiEdit* pConfirm = nullptr;
    UiTextListBox* pRooms = nullptr;
    UiCheckBox* pProtect = nullptr;
    UiCheckBox* pFilter = nullptr;
};
Elements g_el;

bool EnterPressed() { return cui_KeyPressed(CUI_KEY_RETURN) || cui_KeyPressed(CUI_KEY_NUMPADENTER); }
bool Checked(const UiCheckBox* b) { return b && b->checked; }

void Delete()
{
    // The lobby has to let go of the list before the menu holding it is destroyed. The comparison
    // leaves the pointer alone when another screen's list has been set in the meantime.
    if (netLobby.pRoomList == g_el.pRooms) netLobby.pRoomList = nullptr;
    if (g_el.pRooms) g_el.pRooms->Clear();
    cuiWonCreateRoom_Shutdown();
}

void OnCreate(UiElement*, int) { cuiWonCreateRoom_Create(); }

// Back to the room list, which lists the rooms again as they come.
void Cancel()
{
    Delete();
    cuiWonRooms_TakeRoomListPane();
}

void OnCancel(UiElement*, int) { Cancel(); }

void OnKey(UiMenu*)
{
    if (EnterPressed()) cuiWonCreateRoom_Create();
    else if (cui_KeyPressed(CUI_KEY_ESCAPE)) Cancel();
}

void OnOpen(UiMenu*)
{
    netLobby.pRoomList = g_el.pRooms;
    netLobby.FillRoomList();
}

void OnFrame(UiMenu*) { netLobby.Update(); }

}  // namespace

void cuiWonCreateRoom_Open()
{
    if (!cui_bStartup) return;
    if (!cuiWonCreateRoom_pMenu) {
        cuiWonCreateRoom_pMenu = cui_LoadMenu("ui\\wonCreateRoom.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiWonCreateRoom_pMenu)) return;
        UiMenu* m = cuiWonCreateRoom_pMenu;
        m->pfnOpen = OnOpen;
        m->pfnFrame = OnFrame;
        m->pfnKeyHandler = OnKey;
        g_el.pName = m->FindEdit("woncrNameEdit");
        g_el.pPassword = m->FindEdit("woncrPW");
        g_el.pConfirm = m->FindEdit("woncrPWConfirm");
        g_el.pRooms = m->FindTextListBox("woncrRoomsList");
        g_el.pProtect = m->FindCheckBox("woncrPWProtectCheck");
        g_el.pFilter = m->FindCheckBox("woncrProfanityFilter");
        for (UiEdit* e : {g_el.pName, g_el.pPassword, g_el.pConfirm})
            if (e) e->SetMaxLength(CUIWONCREATEROOM_NAMELEN);
        for (UiEdit* e : {g_el.pPassword, g_el.pConfirm})
            if (e) e->editFlags |= UIEDIT_PASSWORD;
        m->SetElementCallback("woncrCreateRoomButton", UICALLBACK_LEFTCLICK, OnCreate);
        m->SetElementCallback("woncrCancelButton", UICALLBACK_LEFTCLICK, OnCancel);
    }
    // Done on every call, even when the menu is already open, so a room is unprotected until the
    // player ticks the box again.
    if (g_el.pProtect) g_el.pProtect->SetChecked(0);
    if (cuiWonCreateRoom_pMenu->IsOpen()) return;
    // Over the room list, whose lobby step it runs while it is open.
    uiMenu_PushLayer();
    cuiWonCreateRoom_pMenu->Open();
    if (g_el.pName) cuiWonCreateRoom_pMenu->SetFocus(g_el.pName);
}

int cuiWonCreateRoom_Create()
{
    if (!cuiWonCreateRoom_pMenu || !g_el.pName) return 0;
    // Null is passed on when the box is not ticked, whatever the password edits hold. The string
    // sits outside the block below so that its characters are still alive when CreateRoom reads
    // them.
    const char* pPassword = nullptr;
    std::string password;
    if (Checked(g_el.pProtect)) {
        password = g_el.pPassword ? g_el.pPassword->GetText() : "";
        const std::string confirm = g_el.pConfirm ? g_el.pConfirm->GetText() : "";
        if (password != confirm) {
            CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_GENERAL_ERROR"), 1, 0, nullptr);
            if (d && d->pTextBox) d->pTextBox->AddText(gameString_Get("UI_NET_PWMISMATCH"), 0);
            return 0;
        }
        pPassword = password.c_str();
    }
    const std::string name = g_el.pName->GetText();
    // A refusal leaves the screen and the typed text in place for another try.
    if (!netLobby.CreateRoom(name.c_str(), pPassword, Checked(g_el.pFilter))) return 0;
    Delete();
    cuiWonRooms_Close();
    cuiMpChat_Open(0);
    return 1;
}

void cuiWonCreateRoom_Shutdown()
{
    if (cuiWonCreateRoom_pMenu) {
        // Takes away the layer pushed by cuiWonCreateRoom_Open. A menu that was loaded but is not
        // open has no layer to pop.
        if (cuiWonCreateRoom_pMenu->IsOpen()) cui_PopLayer();
        cuiWonCreateRoom_pMenu->Destroy();
    }
    cuiWonCreateRoom_pMenu = nullptr;
    // These pointers led into the destroyed menu; the null checks elsewhere depend on their being
    // cleared.
    g_el = Elements{};
}
