/*
 * Runs the options hub and its controls, gameplay and sound screens. The hub holds the game paused
 * while it is up; each screen is loaded on first use, pushed as a layer above the hub and left by
 * popping that layer. Controls and gameplay copy option bits into check boxes on opening and back
 * only on OK, while the sound screen writes to the mixer as its controls move. Closing the hub
 * also destroys the screens, so their menu pointers stay null until the next open loads them anew.
 */
#include "Game/UI/cuiOptions.h"

#include "Game/Gamelib/gameMixer.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiSound.h"
#include "Gameutil/gameString.h"
#include "UI/uiCheckBox.h"
#include "UI/uiElement.h"
#include "UI/uiMenu.h"
#include "UI/uiScrollBar.h"
#include "UI/uiTextBox.h"
#include "UI/uiTextListBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

UiMenu* cuiOptions_pMenu = nullptr;
UiMenu* cuiOptionsControls_pMenu = nullptr;
UiMenu* cuiOptionsGameplay_pMenu = nullptr;
UiMenu* cuiOptionsSound_pMenu = nullptr;
UiTextListBox* cuiOptionsSound_pProviders = nullptr;

namespace {

// One check box and the option bit it shows: word picks the entry of gameOptions.flags, bit the
// mask inside it. opConQuickDisc, for example, is held in flags[1] and opConCameraSlew in
// flags[0].
struct OptionBox {
    const char* pName;
    uint32_t word;
    uint32_t bit;
};

const OptionBox kControlBoxes[] = {
    {"opConRepeatAttack", 0, GAMEOPTIONS_REPEATATTACK}, {"opConCameraSlew", 0, GAMEOPTIONS_AUTOSLEW},
    {"opConMousePitch", 0, GAMEOPTIONS_MOUSEPITCH},     {"opConAutoQuickSlot", 0, GAMEOPTIONS_BACKPACKAUTOLOAD},
    {"opConQuickDisc", 1, GAMEOPTIONS_USEQUICKDISC},    {"opConQuickItems", 1, GAMEOPTIONS_USEQUICKITEMS},
    {"opConHealing", 1, GAMEOPTIONS_CASTHEALING},       {"opConBuff", 1, GAMEOPTIONS_CASTBUFF},
    {"opConDamage", 1, GAMEOPTIONS_CASTDAMAGE},         {"opConSpecial", 1, GAMEOPTIONS_CASTSPECIAL},
};
const OptionBox kGameplayBoxes[] = {
    {"opgpSubtitling", 0, GAMEOPTIONS_FORCESUBTITLES},
    {"opgpBloodOn", 0, GAMEOPTIONS_NOBLOOD},
};

// The speaker boxes of the sound screen, in speaker-type order.
const char* const kSpeakerBoxes[GAMEMIXER_SPEAKER_NUMTYPES] = {"opso2Speakers", "opsoHeadphones", "opsoSurround",
                                                               "opso4Speakers"};

// A screen over the hub: its layout is read once, it opens into a layer of
// its own and leaves by popping it.
UiMenu* LoadScreen(UiMenu** ppMenu, const char* pLayout)
{
    // A failed load leaves *ppMenu null, so callers must test the result, and the next open tries
    // the load again.
    if (!*ppMenu) {
        *ppMenu = cui_LoadMenu(pLayout, cui_bAltSkin);
        STD_ASSERT(*ppMenu);
    }
    return *ppMenu;
}

void OpenScreen(UiMenu* pMenu)
{
    if (!pMenu) return;
    // The push comes first so that the menu opens into the new layer; ScreenKeys and the screens'
    // buttons undo it with cui_PopLayer.
    uiMenu_PushLayer();
    pMenu->Open();
}

void ReleaseScreen(UiMenu** ppMenu)
{
    if (*ppMenu) (*ppMenu)->Destroy();
    *ppMenu = nullptr;
}

bool EscapePressed() { return cui_KeyPressed(CUI_KEY_ESCAPE); }

template <size_t N>
void BoxesFromOptions(UiMenu* pMenu, const OptionBox (&boxes)[N])
{
    for (const OptionBox& b : boxes) {
        if (UiCheckBox* c = pMenu->FindCheckBox(b.pName)) c->SetChecked((gameOptions.flags[b.word] & b.bit) != 0);
    }
}

template <size_t N>
void OptionsFromBoxes(UiMenu* pMenu, const OptionBox (&boxes)[N])
{
    for (const OptionBox& b : boxes) {
        UiCheckBox* c = pMenu->FindCheckBox(b.pName);
        // A hidden box is not read, so its bit keeps its value: with GAMEOPTIONS_BLOODLOCK set,
        // OnGameplayOpen hides opgpBloodOn, and OK then cannot alter GAMEOPTIONS_NOBLOOD.
        if (!c || c->IsHidden()) continue;
        if (c->checked) gameOptions.flags[b.word] |= b.bit;
        else gameOptions.flags[b.word] &= ~b.bit;
    }
}

// --- hub ----------------------------------------------------------------------------

void OnHubGameplay(UiElement*, int) { cuiOptionsGameplay_Open(); }
void OnHubControls(UiElement*, int) { cuiOptionsControls_Open(); }
void OnHubDisplay(UiElement*, int) { cuiOptionsDisplay_Open(); }
void OnHubSound(UiElement*, int) { cuiOptionsSound_Open(); }
void OnHubDone(UiElement*, int) { cuiOptions_Close(); }
void HubKeys(UiMenu*)
{
    if (EscapePressed()) cuiOptions_Close();
}

// --- controls and gameplay ------------------------------------------------------------

void OnControlsOpen(UiMenu* pMenu) { BoxesFromOptions(pMenu, kControlBoxes); }
void OnControlsOk(UiElement*, int)
{
    if (cuiOptionsControls_pMenu) OptionsFromBoxes(cuiOptionsControls_pMenu, kControlBoxes);
    gameOptions.ApplyControls();
    cui_PopLayer();
}
// Cancel writes nothing back; edits to the boxes are lost when the open handler fills them again
// from the options. The sound screen's exit button comes here too, its changes being already with
// the mixer.
void OnScreenCancel(UiElement*, int) { cui_PopLayer(); }
void ScreenKeys(UiMenu*)
{
    if (EscapePressed()) cui_PopLayer();
}

void OnGameplayOpen(UiMenu* pMenu)
{
    BoxesFromOptions(pMenu, kGameplayBoxes);
    if (UiCheckBox* c = pMenu->FindCheckBox("opgpBloodOn")) {
        if (gameOptions.flags[0] & GAMEOPTIONS_BLOODLOCK) c->Hide();
        else c->Show();
    }
}
void OnGameplayOk(UiElement*, int)
{
    if (cuiOptionsGameplay_pMenu) OptionsFromBoxes(cuiOptionsGameplay_pMenu, kGameplayBoxes);
    cui_PopLayer();
}

// --- sound --------------------------------------------------------------------------

void OnSoundOpen(UiMenu* pMenu)
{
    cuiOptionsSound_FillProviders();
    // Without a mixer the screen shows speaker type 0.
    const uint32_t type = gameMixer_pMixer ? gameMixer_pMixer->GetSpeakerType() : 0;
    STD_ASSERT(type < GAMEMIXER_SPEAKER_NUMTYPES);
    // The assertion's result is not used here, so this test is what keeps a bad type from indexing
    // past kSpeakerBoxes.
    if (type < GAMEMIXER_SPEAKER_NUMTYPES) {
        if (UiCheckBox* c = pMenu->FindCheckBox(kSpeakerBoxes[type])) c->SetChecked(1);
    }
    // Levels are fractions and the bars run from 0 to 100; adding 0.5 rounds before the cast cuts,
    // so 28.99 shows as 29 and not 28.
    if (UiScrollBar* s = pMenu->FindScrollBar("opsoMusicScroll"))
        s->SetValue(static_cast<int32_t>(gameMixer_GetMusicLevel() * 100.0f + 0.5f));
    if (UiScrollBar* s = pMenu->FindScrollBar("opsoSoundScroll"))
        s->SetValue(static_cast<int32_t>((gameMixer_pMixer ? gameMixer_pMixer->effectsVolume : 0.0f) * 100.0f + 0.5f));
}

void OnMusicScroll(UiScrollBar*, int32_t value) { gameMixer_SetMusicLevel(static_cast<float>(value) * 0.01f); }

void OnSoundScroll(UiScrollBar*, int32_t value)
{
    if (gameMixer_pMixer) gameMixer_pMixer->SetEffectsVolume(static_cast<float>(value) * 0.01f);
    // The player hears the new level at once.
    cuiSound_Play(CUISOUND_VOLUMETEST);
}

void OnSpeakerBox(UiElement* pElement, int)
{
    // The out-of-range start value means no match. One handler serves the speaker boxes, and the
    // table index of the box pressed is the type given to the mixer.
    uint32_t type = GAMEMIXER_SPEAKER_NUMTYPES;
    for (uint32_t i = 0; i < GAMEMIXER_SPEAKER_NUMTYPES; ++i) {
        if (pElement && pElement->pMenu && pElement->pMenu->FindElement(kSpeakerBoxes[i]) == pElement) type = i;
    }
    if (!STD_ASSERT(type < GAMEMIXER_SPEAKER_NUMTYPES)) return;
    if (gameMixer_pMixer) gameMixer_pMixer->SetSpeakerType(type);
}

}  // namespace

// --- hub ----------------------------------------------------------------------------

void cuiOptions_Open()
{
    // A second open while the hub is up would take the pause again and push another layer, though
    // a close pops just one.
    if (cuiOptions_pMenu && cuiOptions_pMenu->IsOpen()) return;
    if (!cuiOptions_pMenu) {
        cuiOptions_pMenu = cui_LoadMenu("ui\\Options.kui", cui_bAltSkin);
        if (!STD_ASSERT(cuiOptions_pMenu)) return;
        cuiOptions_pMenu->SetElementCallback("opGameplayButton", UICALLBACK_LEFTCLICK, OnHubGameplay);
        cuiOptions_pMenu->SetElementCallback("opControlsButton", UICALLBACK_LEFTCLICK, OnHubControls);
        cuiOptions_pMenu->SetElementCallback("opDisplayButton", UICALLBACK_LEFTCLICK, OnHubDisplay);
        cuiOptions_pMenu->SetElementCallback("opSoundButton", UICALLBACK_LEFTCLICK, OnHubSound);
        cuiOptions_pMenu->SetElementCallback("opDoneButton", UICALLBACK_LEFTCLICK, OnHubDone);
        cuiOptions_pMenu->pfnKeyHandler = HubKeys;
    }
    cui_CloseGamePanes();
    cui_ResetCursor();
    cui_HoldPause(CUIPAUSE_OPTIONS);
    mainSequence.Pause();
    uiMenu_PushLayer();
    cuiOptions_pMenu->Open();
}

void cuiOptions_Close()
{
    // The menu pointer doubles as the mark that the hub's pause and layer are held. Once it is
    // null a repeated close does nothing, so the pause is not released twice and no foreign layer
    // is popped.
    if (!cuiOptions_pMenu) return;
    cuiOptions_pMenu->Destroy();
    cuiOptions_pMenu = nullptr;
    cuiOptionsControls_Close();
    cuiOptionsGameplay_Close();
    cuiOptionsDisplay_Close();
    cuiOptionsSound_Close();
    cui_ReleasePause(CUIPAUSE_OPTIONS);
    mainSequence.Resume();
    uiMenu_PopLayer();
    cui_ResetCursor();
    cui_UpdateViewport();
}

void cuiOptions_Release()
{
    // Unlike cuiOptions_Close this neither pops a layer nor resumes mainSequence. The pause is
    // released only if the hub exists, since the hub took it; the screens are released either way,
    // as each release accepts a null menu.
    if (cuiOptions_pMenu) {
        cuiOptions_pMenu->Destroy();
        cuiOptions_pMenu = nullptr;
        cui_ReleasePause(CUIPAUSE_OPTIONS);
    }
    cuiOptionsControls_Close();
    cuiOptionsGameplay_Close();
    cuiOptionsDisplay_Close();
    cuiOptionsDisplayAdv_Close();
    cuiOptionsSound_Close();
}

// --- controls -----------------------------------------------------------------------

void cuiOptionsControls_Open()
{
    // Noted before LoadScreen fills the pointer, since afterwards a fresh menu cannot be told from
    // a kept one; the callbacks are set only on a fresh one.
    const bool bNew = !cuiOptionsControls_pMenu;
    UiMenu* m = LoadScreen(&cuiOptionsControls_pMenu, "ui\\OptionsControls.kui");
    if (!m) return;
    if (bNew) {
        m->pfnOpen = OnControlsOpen;
        m->pfnKeyHandler = ScreenKeys;
        m->SetElementCallback("opConOkButton", UICALLBACK_LEFTCLICK, OnControlsOk);
        m->SetElementCallback("opConCancelButton", UICALLBACK_LEFTCLICK, OnScreenCancel);
    }
    OpenScreen(m);
}

void cuiOptionsControls_Close() { ReleaseScreen(&cuiOptionsControls_pMenu); }

// --- gameplay -----------------------------------------------------------------------

void cuiOptionsGameplay_Open()
{
    const bool bNew = !cuiOptionsGameplay_pMenu;
    UiMenu* m = LoadScreen(&cuiOptionsGameplay_pMenu, "ui\\OptionsGameplay.kui");
    if (!m) return;
    if (bNew) {
        m->pfnOpen = OnGameplayOpen;
        m->pfnKeyHandler = ScreenKeys;
        m->SetElementCallback("opgpOkButton", UICALLBACK_LEFTCLICK, OnGameplayOk);
        m->SetElementCallback("opgpCancelButton", UICALLBACK_LEFTCLICK, OnScreenCancel);
    }
    OpenScreen(m);
}

void cuiOptionsGameplay_Close() { ReleaseScreen(&cuiOptionsGameplay_pMenu); }

// --- sound --------------------------------------------------------------------------

void cuiOptionsSound_Open()
{
    const bool bNew = !cuiOptionsSound_pMenu;
    UiMenu* m = LoadScreen(&cuiOptionsSound_pMenu, "ui\\OptionsSound.kui");
    if (!m) return;
    if (bNew) {
        m->pfnOpen = OnSoundOpen;
        m->pfnKeyHandler = ScreenKeys;
        m->SetElementCallback("opsoExitButton", UICALLBACK_LEFTCLICK, OnScreenCancel);
        for (const char* pName : kSpeakerBoxes) m->SetElementCallback(pName, UICALLBACK_LEFTPRESS, OnSpeakerBox);
        if (UiScrollBar* s = m->FindScrollBar("opsoMusicScroll")) {
            s->SetRange(0, 100);
            s->pfnChange = OnMusicScroll;
        }
        if (UiScrollBar* s = m->FindScrollBar("opsoSoundScroll")) {
            s->SetRange(0, 100);
            s->pfnChange = OnSoundScroll;
        }
        // The list was found in this menu, so the pointer is good only until the menu is
        // destroyed; cuiOptionsSound_Close clears it, and cuiOptionsSound_FillProviders then does
        // nothing.
        cuiOptionsSound_pProviders = m->FindTextListBox("opso3dProviderList");
        if (cuiOptionsSound_pProviders) cuiOptionsSound_pProviders->pfnSelect = cuiOptionsSound_OnProvider;
    }
    OpenScreen(m);
}

void cuiOptionsSound_Close()
{
    ReleaseScreen(&cuiOptionsSound_pMenu);
    cuiOptionsSound_pProviders = nullptr;
}

void cuiOptionsSound_FillProviders()
{
    UiTextListBox* pList = cuiOptionsSound_pProviders;
    if (!pList) return;
    // Filling selects lines; the choice callback is for the player's picks.
    const UiTextListCallback pfn = pList->pfnSelect;
    pList->pfnSelect = nullptr;
    pList->Clear();
    GameMixer* m = gameMixer_pMixer;
    int32_t line = 0, current = -1;
    for (uint32_t i = 0; m && i < m->numProviders && i < GAMEMIXER_MAX_3D_PROVIDERS; ++i) {
        const GameMixerProvider& p = m->aProviders[i];
        // Disabled providers get no line, so line numbers and provider indices drift apart, and
        // the item's data carries the index. With provider 1 of three disabled and provider 2
        // open, the lines carry 0 and 2, and current becomes 1.
        if (p.disabled == 1) continue;
        pList->AddItem(p.name, i, pList->defaultColor);
        if (&p == m->pOpenProvider) current = line;
        ++line;
    }
    if (current >= 0) pList->Select(current, 0);
    pList->pfnSelect = pfn;
}

void cuiOptionsSound_OnProvider(int32_t, const char*, uint32_t data)
{
    GameMixer* m = gameMixer_pMixer;
    // The index must lie inside both the mixer's count and the table's size before it may index
    // aProviders.
    if (!m || data >= m->numProviders || data >= GAMEMIXER_MAX_3D_PROVIDERS) return;
    GameMixerProvider* pChosen = &m->aProviders[data];
    // Read before Open3DProvider is tried, so that the provider in use can still be named when the
    // new one fails.
    GameMixerProvider* pPrevious = m->pOpenProvider;
    if (pChosen == pPrevious) return;
    if (m->Open3DProvider(pChosen)) return;
    if (pPrevious) {
        const int bResult = m->Open3DProvider(pPrevious);
        STD_ASSERT(bResult);
    }
    // The list still marks the line the player picked; refilling moves the selection back to the
    // provider the mixer has open.
    cuiOptionsSound_FillProviders();
    CuiDialog* d = cuiDialog_MessageBox(gameString_Get("UI_GENERAL_ERROR"), 1, 0, nullptr);
    if (d && d->pTextBox) d->pTextBox->AddText(gameString_Get("UI_SOUND_PROVNOTSUPPORTED"), 0);
}
