/*
 * Shows the login menu and turns its two edits into a netLobby login. Opening first makes sure the
 * online lobby is open, then loads the menu once and fills in the remembered name. The login
 * button and Enter in the password edit share one path, which on success closes this screen and
 * opens the room list. Quitting closes the lobby and returns to the multiplayer selection.
 */
#include "Game/UI/cuiWonLogin.h"

#include <string>

#include "Game/Net/netLobby.h"
#include "Game/Net/netWON.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiMpSelect.h"
#include "Game/UI/cuiWonRooms.h"
#include "Gameutil/gameString.h"
#include "UI/uiEdit.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "base/stdIni.h"
#include "platform/platShell.h"

UiMenu* cuiWonLogin_pMenu = nullptr;

namespace {

UiEdit* g_pName = nullptr;
UiEdit* g_pPassword = nullptr;

void OnChangePassword(UiElement*, int) { platShell_OpenUrl(netWON_GetPage(NETWON_PAGE_CHANGEPASSWORD)); }
void OnNewAccount(UiElement*, int) { platShell_OpenUrl(netWON_GetPage(NETWON_PAGE_NEWACCOUNT)); }

void OnQuit(UiElement*, int)
{
    netLobby.Close();
    cuiWonLogin_Close();
    cuiMpSelect_Open();
}

void OnLoginButton(UiElement*, int) { cuiWonLogin_Login(); }
void OnPasswordEnter(const char*) { cuiWonLogin_Login(); }

}  // namespace

void cuiWonLogin_Open()
{
    if (!cui_bStartup) return;
    // A lobby that is already open is used as it is. When opening fails, the selection screen is
    // opened before the message box, so the message comes up last.
    if (!netLobby.IsOpen() && !netLobby.OpenOnline()) {
        cuiMpSelect_Open();
        CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_NET_WONERROR"), 1, 0, nullptr);
        if (d && d->pTextBox) d->pTextBox->AddText(gameString_Get("UI_NET_CANTOPENWON"), 0);
        return;
    }
    STD_ASSERT(netLobby.IsOpen());
    if (!cuiWonLogin_pMenu) {
        cuiWonLogin_pMenu = cui_LoadMenu("ui\\WonLogin.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiWonLogin_pMenu)) return;
        UiMenu* m = cuiWonLogin_pMenu;
        m->SetElementCallback("WLchangePWButton", UICALLBACK_LEFTCLICK, OnChangePassword);
        m->SetElementCallback("WLnewAccountButton", UICALLBACK_LEFTCLICK, OnNewAccount);
        m->SetElementCallback("WLquitButton", UICALLBACK_LEFTCLICK, OnQuit);
        m->SetElementCallback("WLloginButton", UICALLBACK_LEFTCLICK, OnLoginButton);
        g_pName = m->FindEdit("WLNameEdit");
        g_pPassword = m->FindEdit("WLPasswordEdit");
        for (UiEdit* e : {g_pName, g_pPassword})
            if (e) e->SetMaxLength(CUIWONLOGIN_NAMELEN);
        if (g_pPassword) {
            g_pPassword->editFlags |= UIEDIT_PASSWORD;
            g_pPassword->SetEnterCallback(OnPasswordEnter);
        }
    }
    STD_ASSERT(g_pPassword);
    STD_ASSERT(g_pName);
    if (g_pName) g_pName->SetText("");
    if (g_pPassword) g_pPassword->SetText("");
    cuiWonLogin_pMenu->Open();
    // One byte more than the edits accept, which leaves room for the terminating zero.
    char name[CUIWONLOGIN_NAMELEN + 1] = {};
    StdIni("multiplayer").GetString("wonLogin", name, sizeof name, "");
    // With a remembered name the focus goes to the password, the only thing left to type; without
    // one it goes to the name.
    if (name[0] && g_pName) {
        g_pName->SetText(name);
        if (g_pPassword) {
            g_pPassword->SetText("");
            cuiWonLogin_pMenu->SetFocus(g_pPassword);
        }
    } else if (g_pName) {
        cuiWonLogin_pMenu->SetFocus(g_pName);
    }
}

int cuiWonLogin_Login()
{
    if (!cuiWonLogin_pMenu || !g_pName || !g_pPassword) return 0;
    const std::string name = g_pName->GetText();
    const std::string password = g_pPassword->GetText();
    // The password is not kept on the screen once it has been used.
    g_pPassword->SetText("");
    // On failure the screen stays open with the name still in it, and only the password has to be
    // typed again.
    if (!netLobby.Login(name.c_str(), password.c_str())) return 0;
    // Reached only after a successful login, so a mistyped name never replaces the remembered one.
    if (!name.empty()) StdIni("multiplayer").SetString("wonLogin", name.c_str());
    cuiWonLogin_Close();
    cuiWonRooms_Open(1);
    return 1;
}

void cuiWonLogin_Close()
{
    // The menu stays loaded and the cached edits stay usable for the next opening;
    // cuiWonLogin_Shutdown is what destroys them.
    if (cuiWonLogin_pMenu) cuiWonLogin_pMenu->Close();
}

void cuiWonLogin_Shutdown()
{
    if (cuiWonLogin_pMenu) cuiWonLogin_pMenu->Destroy();
    cuiWonLogin_pMenu = nullptr;
    g_pName = g_pPassword = nullptr;
}
