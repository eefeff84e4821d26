/*
 * Runs two modal-style boxes, a message box and a text entry box, with at most one of each kind at
 * a time. Both are built by the same loader and then recorded in a global pointer, through which
 * key and click callbacks find their box again. Every button or key answer goes through
 * cuiDialog_End, which stores the result, calls the owner's callback and frees the box. A pointer
 * returned to the caller is therefore good only until the box ends or the dialogs are shut down.
 */
#include "Game/UI/cuiDialog.h"

#include "Game/UI/cui.h"
#include "UI/uiButton.h"
#include "UI/uiEdit.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"
#include "base/stdInput.h"

CuiDialog* cuiDialog_pMessageBox = nullptr;
CuiDialog* cuiDialog_pInputBox = nullptr;

namespace {

// These index stdInput_aKeys. The keypad's Enter has an entry of its own, so it must be tested
// beside the main one.
constexpr int kKeyEscape = 0x01;
constexpr int kKeyReturn = 0x1C;
constexpr int kKeyPadEnter = 0x9C;

// A frame count of 0 means no press, because a key with a zero stamp would otherwise match it.
bool PressedNow(int key) { return stdInput_frameCount != 0 && stdInput_aKeys[key].pressFrame == stdInput_frameCount; }

// The callbacks receive only a menu or an element, so the box is found by comparing menus. Null
// means that neither open box owns it, which cuiDialog_End accepts.
CuiDialog* DialogOf(const UiMenu* pMenu)
{
    if (cuiDialog_pMessageBox && cuiDialog_pMessageBox->pMenu == pMenu) return cuiDialog_pMessageBox;
    if (cuiDialog_pInputBox && cuiDialog_pInputBox->pMenu == pMenu) return cuiDialog_pInputBox;
    return nullptr;
}

CuiDialog* DialogOfButton(const UiElement* pElement)
{
    return pElement ? DialogOf(pElement->pMenu) : nullptr;
}

void OnOk(UiElement* pElement, int) { cuiDialog_End(DialogOfButton(pElement), CUIDIALOG_RESULT_OK); }
void OnCancel(UiElement* pElement, int) { cuiDialog_End(DialogOfButton(pElement), CUIDIALOG_RESULT_CANCEL); }

// Enter ends the box with OK and Escape with Cancel, each only while its
// button is shown.
void Keys(UiMenu* pMenu)
{
    CuiDialog* d = DialogOf(pMenu);
    if (!d) return;
    // Only one branch may run, since ending the box frees d. With both keys pressed in one frame
    // OK wins if its button is shown; with OK hidden, Escape is still tested.
    if ((PressedNow(kKeyReturn) || PressedNow(kKeyPadEnter)) && d->pOkButton && !d->pOkButton->IsHidden())
        cuiDialog_End(d, CUIDIALOG_RESULT_OK);
    else if (PressedNow(kKeyEscape) && d->pCancelButton && !d->pCancelButton->IsHidden())
        cuiDialog_End(d, CUIDIALOG_RESULT_CANCEL);
}

void MessageBoxKeys(UiMenu* pMenu) { Keys(pMenu); }
void InputBoxKeys(UiMenu* pMenu) { Keys(pMenu); }

struct BoxNames {
    const char* pLayout;
    const char* pOk;
    const char* pCancel;
    const char* pTitle;
};

constexpr BoxNames kMessageBox = {"ui\\messageBox.kui", "mbOkButton", "mbCancelButton", "mbTitle"};
constexpr BoxNames kInputBox = {"ui\\inputBox.kui", "ibOkButton", "ibCancelButton", "ibTitle"};

// Loads the layout and finds its buttons and title; null (nothing left
// behind) when the layout or a button is missing.
CuiDialog* Load(const BoxNames& names, int type, const char* pTitle, int bShowOk, int bShowCancel,
                CuiDialogCallback pCallback)
{
    UiMenu* pMenu = cui_LoadMenu(names.pLayout, cui_bAltSkin);
    if (!pMenu) {
        stdDebug_Printf(names.pLayout, 0, "the box's layout cannot be loaded\n");
        return nullptr;
    }
    auto* d = new CuiDialog();
    d->type = type;
    d->pMenu = pMenu;
    d->pOkButton = pMenu->FindButton(names.pOk);
    d->pCancelButton = pMenu->FindButton(names.pCancel);
    d->pTitle = pMenu->FindTextBox(names.pTitle);
    if (type == DIALOG_TYPE_MESSAGEBOX) d->pTextBox = pMenu->FindTextBox("mbTextBox");
    else d->pEdit = pMenu->FindEdit("ibEdit");
    const bool bComplete = d->pOkButton && d->pCancelButton &&
                           (type == DIALOG_TYPE_MESSAGEBOX ? d->pTextBox != nullptr : d->pEdit != nullptr);
    // Both buttons must exist even if the caller wants one hidden, as they are used below without
    // a check. A missing title is accepted.
    if (!bComplete) {
        stdDebug_Printf(names.pLayout, 0, "the box lacks its buttons or its text\n");
        pMenu->Destroy();
        delete d;
        return nullptr;
    }
    pMenu->pfnKeyHandler = type == DIALOG_TYPE_MESSAGEBOX ? MessageBoxKeys : InputBoxKeys;
    d->pOkButton->SetCallback(UICALLBACK_LEFTCLICK, OnOk);
    d->pCancelButton->SetCallback(UICALLBACK_LEFTCLICK, OnCancel);
    if (!bShowOk) d->pOkButton->Hide();
    if (!bShowCancel) d->pCancelButton->Hide();
    if (d->pTitle && pTitle) d->pTitle->AddText(pTitle, 0);
    d->pCallback = pCallback;
    return d;
}

void Free(CuiDialog* d)
{
    // The global is cleared before the menu is destroyed, so DialogOf can no longer return this
    // box while that happens.
    if (d == cuiDialog_pMessageBox) cuiDialog_pMessageBox = nullptr;
    if (d == cuiDialog_pInputBox) cuiDialog_pInputBox = nullptr;
    if (d->pMenu) d->pMenu->Destroy();
    delete d;
}

}  // namespace

CuiDialog* cuiDialog_MessageBox(const char* pTitle, int bShowOk, int bShowCancel, CuiDialogCallback pCallback)
{
    // A second box is refused rather than stacked: the first one's callback
    // and result must stay the ones the open box reports.
    if (cuiDialog_pMessageBox) return nullptr;
    CuiDialog* d = Load(kMessageBox, DIALOG_TYPE_MESSAGEBOX, pTitle, bShowOk, bShowCancel, pCallback);
    if (!d) return nullptr;
    // Recorded before the menu opens, so its first key or click already finds the box. The body
    // text is not set here; pTextBox is reachable through the returned box.
    cuiDialog_pMessageBox = d;
    d->pMenu->Open();
    return d;
}

CuiDialog* cuiDialog_InputBox(const char* pTitle, int bShowOk, int bShowCancel, CuiDialogCallback pCallback)
{
    if (cuiDialog_pInputBox) return nullptr;
    CuiDialog* d = Load(kInputBox, DIALOG_TYPE_INPUTBOX, pTitle, bShowOk, bShowCancel, pCallback);
    if (!d) return nullptr;
    cuiDialog_pInputBox = d;
    d->pMenu->Open();
    d->pMenu->SetFocus(d->pEdit);
    return d;
}

void cuiDialog_End(CuiDialog* pDialog, int result)
{
    // The pointer is compared before its fields are read, so null or a pointer matching neither
    // open box does nothing.
    if (!pDialog || (pDialog != cuiDialog_pMessageBox && pDialog != cuiDialog_pInputBox)) return;
    pDialog->result = result;
    if (pDialog->type == DIALOG_TYPE_INPUTBOX) pDialog->pMenu->Close();
    // The box is still whole here, so the callback can read the result and the entry field. It is
    // also still recorded, so asking for another box of the same kind from the callback returns
    // null.
    if (pDialog->pCallback) pDialog->pCallback(pDialog);
    Free(pDialog);
}

void cuiDialog_Shutdown()
{
    // Boxes still open are freed without a result, and their callbacks are not called.
    if (cuiDialog_pMessageBox) Free(cuiDialog_pMessageBox);
    if (cuiDialog_pInputBox) Free(cuiDialog_pInputBox);
}
