/*
 * Shows one named text document at a time and reports back when the reading ends. Open finds the
 * document and its layout before it disturbs any other pane, then fills the box, starts the
 * narration and remembers the script and reader GUIDs. Close undoes this and hands both GUIDs to
 * rpgText_End. The menu pointer doubles as the open flag.
 */
#include "Game/UI/cuiRead.h"

#include <string>

#include "Game/Gamelib/gameMixer.h"
#include "Game/Gamelib/gameSound.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgText.h"
#include "Game/UI/cui.h"
#include "UI/uiMenu.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

UiMenu* cuiRead_pMenu = nullptr;
UiTextBox* cuiRead_pTextBox = nullptr;
UiTextBox* cuiRead_pTitle = nullptr;
GameSound* cuiRead_pSound = nullptr;
uint32_t cuiRead_channel = 0;

namespace {

uint32_t cuiRead_scriptGUID = 0;
uint32_t cuiRead_readerGUID = 0;
int32_t cuiRead_extra = 0;

bool SinglePlay() { return !netGame.Local().IsConnected(); }

void OnOk(UiElement*, int) { cuiRead_Close(); }

void Keys(UiMenu*)
{
    if (cui_KeyPressed(CUI_KEY_RETURN) || cui_KeyPressed(CUI_KEY_NUMPADENTER) || cui_KeyPressed(CUI_KEY_ESCAPE))
        cuiRead_Close();
}

}  // namespace

int cuiRead_Open(uint32_t scriptGUID, uint32_t readerGUID, int32_t extra, const char* pName)
{
    // A second document is refused while one is open; the caller gets 0 and the first stays up.
    if (cuiRead_pMenu) return 0;
    const RpgTextDocument* d = rpgText_bStartup && pName ? rpgText_Find(pName) : nullptr;
    if (!d) return 0;
    UiMenu* m = cui_LoadMenu("ui\\ReadTextBox.kui", 0);
    UiTextBox* pText = m ? m->FindTextBox("readTextBox") : nullptr;
    if (!pText) {
        stdDebug_Printf("ui\\ReadTextBox.kui", 0,
                        m ? "no text box \"readTextBox\": nothing is read\n" : "the reading box's layout cannot be loaded\n");
        // The menu has not been stored in cuiRead_pMenu yet, so cuiRead_Close could not destroy
        // it.
        if (m) m->Destroy();
        return 0;
    }
    cui_CloseGamePanes(1);
    cuiRead_pMenu = m;
    cuiRead_pTextBox = pText;
    cuiRead_pTitle = m->FindTextBox("mpReadTextTitle");
    m->pfnKeyHandler = Keys;
    if (UiElement* ok = m->FindElement("readOkButton")) ok->SetCallback(UICALLBACK_LEFTCLICK, OnOk);
    m->Open();
    if (cuiRead_pTitle && d->title[0]) UiTextBox::Printf(cuiRead_pTitle, "%s", d->title);
    for (const RpgTextParagraph& p : d->paragraphs) {
        // Paragraph colours are written without their alpha.
        const uint32_t colour = (p.colour & 0xFF000000u) ? p.colour : (p.colour | 0xFF000000u);
        // Trimming works on a copy and leaves the document as it was; "Hello\r\n\n" is printed as
        // "Hello".
        std::string text = p.text;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
        UiTextBox::PrintfColor(pText, colour, "%s", text.c_str());
    }
    pText->ScrollTo(0);
    if (d->soundName[0] && gameMixer_pMixer) {
        cuiRead_pSound = gameSound_Get(d->soundName, 0, 0);
        // If playing fails, the channel is zeroed so that Close has nothing to stop, but the sound
        // is still kept for Close to release.
        if (cuiRead_pSound && !gameMixer_pMixer->PlayLocal(cuiRead_pSound, 0.8f, 0.5f, 0, &cuiRead_channel, -1))
            cuiRead_channel = 0;
    }
    cuiRead_scriptGUID = scriptGUID;
    cuiRead_readerGUID = readerGUID;
    cuiRead_extra = extra;
    if (SinglePlay()) cui_HoldPause(CUIPAUSE_READ);
    return 1;
}

void cuiRead_Close()
{
    UiMenu* m = cuiRead_pMenu;
    if (!m) return;
    cui_ReleasePause(CUIPAUSE_READ);
    // The OK button's own click may be closing it.
    m->Close();
    m->Destroy();
    cuiRead_pMenu = nullptr;
    cuiRead_pTextBox = nullptr;
    cuiRead_pTitle = nullptr;
    if (cuiRead_channel && gameMixer_pMixer) gameMixer_pMixer->Stop(cuiRead_channel);
    cuiRead_channel = 0;
    if (cuiRead_pSound) gameSound_Release(cuiRead_pSound, 0);
    cuiRead_pSound = nullptr;
    // The GUIDs are copied and cleared before rpgText_End runs. Should that call open another
    // document, the new box's values are not wiped afterwards.
    const uint32_t script = cuiRead_scriptGUID, reader = cuiRead_readerGUID;
    cuiRead_scriptGUID = cuiRead_readerGUID = 0;
    cuiRead_extra = 0;
    if (rpgText_bStartup) rpgText_End(script, reader);
    cui_ResetCursor();
}

bool cuiRead_IsOpen() { return cuiRead_pMenu != nullptr; }
