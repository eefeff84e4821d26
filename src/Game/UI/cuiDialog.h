#pragma once
// The modal message box and input box any screen can raise. One of each may
// be open at a time: a second request while one is open is refused (null) and
// leaves the open box as it was. A box ends with OK or Cancel (a click, or
// Enter and Escape while it has the focus); its callback then runs once with
// the dialog, after which the box's menu and the record are gone, so the
// callback must not keep the pointer.

class UiButton;
class UiEdit;
class UiMenu;
class UiTextBox;
struct CuiDialog;

using CuiDialogCallback = void (*)(CuiDialog* pDialog);

constexpr int DIALOG_TYPE_MESSAGEBOX = 0;
constexpr int DIALOG_TYPE_INPUTBOX = 1;
constexpr int CUIDIALOG_RESULT_OK = 1;
constexpr int CUIDIALOG_RESULT_CANCEL = 2;

struct CuiDialog {
    int type = DIALOG_TYPE_MESSAGEBOX;
    UiMenu* pMenu = nullptr;
    UiButton* pOkButton = nullptr;
    UiTextBox* pTitle = nullptr;
    CuiDialogCallback pCallback = nullptr;
    int result = 0;
    UiButton* pCancelButton = nullptr;
    UiTextBox* pTextBox = nullptr;  // message box: the caller writes its message here
    UiEdit* pEdit = nullptr;        // input box: the caller sets its mode and length, reads it in the callback
};

extern CuiDialog* cuiDialog_pMessageBox;
extern CuiDialog* cuiDialog_pInputBox;

// Opens "ui\messageBox.kui"; null when a message box is open already or the
// layout lacks its text box or buttons. A button whose flag is 0 is hidden.
CuiDialog* cuiDialog_MessageBox(const char* pTitle, int bShowOk, int bShowCancel, CuiDialogCallback pCallback);
// Opens "ui\inputBox.kui" with its edit line focused; null when an input box
// is open already or the layout lacks its edit line or buttons.
CuiDialog* cuiDialog_InputBox(const char* pTitle, int bShowOk, int bShowCancel, CuiDialogCallback pCallback);
// Ends the box with the result (OK or Cancel) as its buttons do.
void cuiDialog_End(CuiDialog* pDialog, int result);
// Ends any open box with Cancel, without its callback (leaving the game).
void cuiDialog_Shutdown();
