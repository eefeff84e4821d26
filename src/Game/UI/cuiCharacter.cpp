/*
 * Shows one actor's numbers in the character pane and keeps them current. cuiChar_Startup loads
 * the layout and collects its elements in g; cuiChar_Refresh notes the actor's GUID in g_shownGuid
 * and then runs the refreshers for health, stats, soaks, weapon and experience. Other code can
 * call a refresher alone when one number changes, and the pane is touched only if ShownOn finds
 * that actor on it. In advancement mode the same pane shows rpgAdvance_pPlayer with raise buttons,
 * whose clicks go to the advancement rules and come back as a refresh.
 */
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiCharacter.h"

#include <cstdio>
#include <cstdlib>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Main/mainSequence.h"
#include "Game/Net/netGame.h"
#include "Game/RPG/rpgActor.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgClan.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cui.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiElements.h"
#include "Game/UI/cuiHeads.h"
#include "Game/UI/cuiSTActorPane.h"
#include "Game/UI/cuiStatusBar.h"
#include "Gameutil/gameString.h"
#include "UI/uiCheckBox.h"
#include "UI/uiEdit.h"
#include "UI/uiImageArray.h"
#include "UI/uiMenu.h"
#include "UI/uiProgressBar.h"
#include "UI/uiTextBox.h"
#include "base/stdClock.h"
#include "base/stdDebug.h"

UiMenu* cuiChar_pMenu = nullptr;
int cuiChar_bAltSkin = 0;
// Indexed by stat, not by the order of the buttons; a stat without a button stays null, which
// SetShown accepts.
UiElement* cuiChar_apAdvButtons[CUICHAR_NUMSTATS] = {};

extern int cuiChar_bAltSkinSlices;

namespace {

// The shown actor by its GUID: a pane whose actor is deleted shows nothing
// and closes.
uint32_t g_shownGuid = 0;

// Values of actorType. Type 0 is the one whose generation is written as a number.
constexpr int kCreatureHuman = 2;
constexpr int kCreatureGhoul = 1;

struct Attribute {
    int stat;
    const char* pName;  // the element names: "char" + name, "charBase" + name, "adv" + name
};
// Each row carries its stat, which is the index into apStat and apBase, so the order of the rows
// does not matter.
const Attribute kAttributes[9] = {
    {RPG_STAT_STRENGTH, "Strength"},   {RPG_STAT_DEXTERITY, "Dexterity"},       {RPG_STAT_STAMINA, "Stamina"},
    {RPG_STAT_PERCEPTION, "Perception"}, {RPG_STAT_INTELLIGENCE, "Intelligence"}, {RPG_STAT_WITS, "Wits"},
    {RPG_STAT_CHARISMA, "Charisma"},   {RPG_STAT_MANIPULATION, "Manipulation"}, {RPG_STAT_APPEARANCE, "Appearance"},
};

// Pointers into the loaded menu, valid as long as it is. Any of them may be null when the layout
// lacks the element, so the helpers below test before they write.
struct Elements {
    UiTextBox* pName = nullptr;
    UiTextBox* pClan = nullptr;
    UiImageArray* pClanBox = nullptr;
    UiTextBox* pStatus = nullptr;
    UiTextBox* pExperience = nullptr;
    UiTextBox* pEarnedExp = nullptr;
    UiTextBox* pHealth = nullptr;
    UiTextBox* pMaxHealth = nullptr;
    UiProgressBar* pHealthBar = nullptr;
    // Shared by two pairs: blood and its pool for most actors, mana and its pool for a human.
    UiTextBox* pBlood = nullptr;
    UiTextBox* pMaxBlood = nullptr;
    UiProgressBar* pBloodBar = nullptr;
    UiProgressBar* pManaBar = nullptr;
    UiElement* pBloodLabel = nullptr;
    UiElement* pManaLabel = nullptr;
    // Shared as well: frenzy, or faith for a human.
    UiTextBox* pFrenzy = nullptr;
    UiTextBox* pMaxFrenzy = nullptr;
    UiProgressBar* pFrenzyBar = nullptr;
    UiProgressBar* pFaithBar = nullptr;
    UiElement* pFrenzyLabel = nullptr;
    UiElement* pFaithLabel = nullptr;
    UiTextBox* pHumanity = nullptr;
    UiTextBox* pMaxHumanity = nullptr;
    UiProgressBar* pHumanityBar = nullptr;
    // Only the nine attributes get entries; cuiChar_RefreshStat takes a null here as the sign to
    // look at humanity and generation.
    UiTextBox* apStat[CUICHAR_NUMSTATS] = {};
    UiTextBox* apBase[CUICHAR_NUMSTATS] = {};
    UiTextBox* pGeneration = nullptr;
    UiTextBox* apSoak[3] = {};
    UiTextBox* apBaseSoak[3] = {};
    // Indexed by the full soak number. Slots 0 to 2 stay null because those soaks are shown in the
    // text boxes above.
    soakslice* apSoakSlices[CUICHAR_NUMSOAKS] = {};
    UiTextBox* pDamage = nullptr;
    UiImageArray* pDamageIcon = nullptr;
    UiElement* pExperienceButton = nullptr;
    UiElement* pGenerationButton = nullptr;
};
Elements g;

const char* const kSoakTexts[3][2] = {
    {"charBash", "charBaseBash"}, {"charLethal", "charBaseLethal"}, {"charAggravated", "charBaseAggravated"}};
// The order counts: entry i stands for soak 3 + i.
const char* const kSoakSlices[5] = {"charSoakElectric", "charSoakFire", "charSoakSun", "charSoakHoly", "charSoakIce"};
// The order counts: the position is the weapon's damageType, used as the image index.
const char* const kDamageIcons[8] = {"bashIcon", "lethalIcon", "aggravatedIcon", "electricIcon",
                                     "fireIcon", "sunIcon",    "holyIcon",       "iceIcon"};

// The raise buttons by stat: the nine attributes and faith.
struct RaiseButton {
    int stat;
    const char* pName;
};
const RaiseButton kRaiseButtons[10] = {
    {RPG_STAT_STRENGTH, "advStrength"},   {RPG_STAT_DEXTERITY, "advDexterity"},
    {RPG_STAT_STAMINA, "advStamina"},     {RPG_STAT_PERCEPTION, "advPerception"},
    {RPG_STAT_INTELLIGENCE, "advIntelligence"}, {RPG_STAT_WITS, "advWits"},
    {RPG_STAT_FAITH, "advFaith"},         {RPG_STAT_CHARISMA, "advCharisma"},
    {RPG_STAT_MANIPULATION, "advManipulation"}, {RPG_STAT_APPEARANCE, "advAppearance"},
};

// Drops the fraction and keeps the value within what an int can hold, as converting a float
// outside that range is undefined in C++. 7.9 gives 7, 3e9 gives 2000000000. The first test is
// written with a negation so that a NaN enters it too and comes out as 0.
int Whole(float v)
{
    if (!(v > -2.0e9f)) return v != v ? 0 : -2000000000;
    if (v > 2.0e9f) return 2000000000;
    return static_cast<int>(v);
}

void Write(UiTextBox* p, float v)
{
    if (!p) return;
    p->Clear();
    UiTextBox::Printf(p, "%d", Whole(v));
}

// Null or empty text just clears the box. The text goes through "%s", so a percent sign in a
// player's name is not read as a format.
void WriteText(UiTextBox* p, const char* pText)
{
    if (!p) return;
    p->Clear();
    if (pText && pText[0]) UiTextBox::Printf(p, "%s", pText);
}

// A maximum of 0 or less becomes 1, so the range never is empty: 0 of 0 is drawn on a range from 0
// to 1. The range is set first so that the value is measured against the new one.
void Bar(UiProgressBar* p, float value, float maximum)
{
    if (!p) return;
    p->SetRange(0.0f, maximum > 0.0f ? maximum : 1.0f);
    p->SetValue(value);
}

// A hidden element that keeps the panel under it (its hide image) gives it
// back, or its last picture would stay on the sheet.
void SetShown(UiElement* p, bool bShown)
{
    if (!p) return;
    // Acts only on a change, so the refreshers can call this for every stat without showing or
    // restoring an element over and over.
    if (bShown && p->IsHidden()) p->Show();
    else if (!bShown && !p->IsHidden()) p->HideAndRestore();
}

// A human's label (mana, faith) lies over the vampire's (blood, frenzy) in
// the same place; going, it has the one under it drawn again, or its own
// picture would stay on the sheet.
void HideOver(UiElement* pOver, UiElement* pUnder)
{
    if (!pOver || pOver->IsHidden()) return;
    SetShown(pOver, false);
    // Has to follow the hiding: the panel given back there would otherwise cover the label just
    // drawn.
    if (pUnder) pUnder->Redraw();
}

bool IsHuman(const GameActor* a) { return a->actorType == kCreatureHuman; }

// The gate of the refreshers, which may be called for any actor. Besides an open pane and an equal
// GUID it wants the lookup to return this very object.
bool ShownOn(const GameActor* a)
{
    return a && cuiChar_IsOpen() && g_shownGuid == a->GetGUID() && gameThing_FindByGUID(g_shownGuid) == a;
}

GamePlayer* AsPlayer(GameActor* a) { return a && a->IsPlayer() ? static_cast<GamePlayer*>(a) : nullptr; }

// Kept apart from cuiChar_RefreshHealth so that the frame handler can call it without also
// refreshing the status bar and the storyteller's list each frame.
void ShowHealth(const GameActor* pActor)
{
    if (!ShownOn(pActor)) return;
    Write(g.pHealth, pActor->health);
    Write(g.pMaxHealth, pActor->maxHealth);
    Bar(g.pHealthBar, pActor->health, pActor->maxHealth);
}

void HideRaiseButtons()
{
    for (UiElement* p : cuiChar_apAdvButtons) SetShown(p, false);
    SetShown(g.pExperienceButton, false);
    SetShown(g.pGenerationButton, false);
}

// In advancement mode the advancing player's raise buttons show (faith only
// for a human); the storyteller's own buttons only with its moderation.
void ShowRaiseButtons()
{
    // Starting from all hidden, the two storyteller buttons need no branch of their own for when
    // moderation is off.
    HideRaiseButtons();
    GamePlayer* p = rpgAdvance_pPlayer;
    if (!STD_ASSERT(p)) return;
    for (const RaiseButton& b : kRaiseButtons)
        SetShown(cuiChar_apAdvButtons[b.stat], b.stat != RPG_STAT_FAITH || IsHuman(p));
    if (netGame.bStorytellerMode && (netGame.gameFlags & NETGAME_FLAG_STMODERATION)) {
        SetShown(g.pExperienceButton, true);
        SetShown(g.pGenerationButton, true);
    }
}

void OnRaiseStat(UiElement* pElement, int)
{
    if (!STD_ASSERT(cuiAdvancement_bOpen) || !STD_ASSERT(rpgAdvance_pPlayer) || !pElement) return;
    // cuiChar_Startup stored the stat in the button, so one handler serves all ten.
    const int stat = static_cast<int>(pElement->userWord);
    if (rpgAdvance_RaiseStat(rpgAdvance_pPlayer, stat)) cuiChar_Refresh(rpgAdvance_pPlayer);
    // The button's hint under the mouse tells the next raise's cost.
    cui_RefreshRollover();
}

// Runs when the input box is answered, by which time advancement may have ended, so the player is
// tested again. Text without a number reads as 0 and awards nothing.
void OnAddExperienceEntered(CuiDialog* pDialog)
{
    if (!pDialog || pDialog->result != CUIDIALOG_RESULT_OK || !pDialog->pEdit || !rpgAdvance_pPlayer) return;
    if (!STD_ASSERT(cuiChar_GetDisplayedActor() == rpgAdvance_pPlayer)) return;
    const int amount = std::atoi(pDialog->pEdit->GetText());
    if (amount > 0) rpgAdvance_pPlayer->AwardExperience(amount);
    cuiChar_Refresh(rpgAdvance_pPlayer);
}

void OnAddExperience(UiElement*, int)
{
    if (!STD_ASSERT(cuiAdvancement_bOpen)) return;
    CuiDialog* pInputBox = cuiDialog_InputBox(gameString_Get("UI_CHAR_ADDXP"), 1, 1, OnAddExperienceEntered);
    if (!STD_ASSERT(pInputBox) || !pInputBox->pEdit) return;
    pInputBox->pEdit->SetInputMode(UIEDIT_MODE_DIGITS);
    // Six digits allow at most 999999, which atoi and an int hold with ease.
    pInputBox->pEdit->SetMaxLength(6);
}

// Only a server with storyteller moderation may change it. A plain click takes generation 8 to 7,
// a click with shift held takes it to 9.
void OnGeneration(UiElement*, int)
{
    GamePlayer* p = rpgAdvance_pPlayer;
    if (!STD_ASSERT(cuiAdvancement_bOpen) || !STD_ASSERT(p)) return;
    if (!netGame.IsServer() || !(netGame.gameFlags & NETGAME_FLAG_STMODERATION)) return;
    const int gen = cuiChar_StepGeneration(Whole(p->baseStats[RPG_STAT_GENERATION]), simControl_bShiftDown != 0);
    p->SetBaseStat(RPG_STAT_GENERATION, static_cast<float>(gen), 0);
    p->ApplyEffectType(3, RPG_STAT_GENERATION);
    // Comes last because the pane shows the value in stats, not the base value set above.
    cuiChar_RefreshStat(p, RPG_STAT_GENERATION);
}

void OnCharOpen(UiMenu*)
{
    // The button is cast only after its type is checked, since the pointer is to a general
    // element.
    if (pStatusBar && pStatusBar->pCharacterButton && pStatusBar->pCharacterButton->type == UIELEMENTTYPE_CHECKBOX)
        static_cast<UiCheckBox*>(pStatusBar->pCharacterButton)->SetChecked(1);
    if (cuiAdvancement_bOpen) {
        ShowRaiseButtons();
        cuiChar_Refresh(rpgAdvance_pPlayer);
    } else {
        cuiChar_Refresh(GetCurrentControl());
        if (pStatusBar && pStatusBar->pCurMenu && !pStatusBar->pCurMenu->IsOpen()) pStatusBar->pCurMenu->Open();
    }
    cui_UpdateViewport();
}

// While the advancement flag is up, closing only hides the raise buttons. cuiAdvancement_Close
// lowers the flag before it pops the layer, so a pane closed from there on takes the ordinary way,
// unchecks its button and has the world view fitted.
void OnCharClose(UiMenu*)
{
    if (cuiAdvancement_bOpen) {
        HideRaiseButtons();
        return;
    }
    if (pStatusBar && pStatusBar->pCharacterButton && pStatusBar->pCharacterButton->type == UIELEMENTTYPE_CHECKBOX)
        static_cast<UiCheckBox*>(pStatusBar->pCharacterButton)->SetChecked(0);
    cui_UpdateViewport();
}

// Each frame: a pane whose actor is gone closes; the shown numbers follow
// the actor's health and stats as they change.
void OnCharFrame(UiMenu* pMenu)
{
    // Looked up every frame and not kept as a pointer, since the actor can be deleted at any time.
    GameThing* t = g_shownGuid ? gameThing_FindByGUID(g_shownGuid) : nullptr;
    if (!t || !t->IsActor()) {
        g_shownGuid = 0;
        // In advancement mode the pane stays up, because the mode itself decides when its panes
        // go.
        if (!cuiAdvancement_bOpen) pMenu->Close();
        return;
    }
    // Health alone is written every frame; the other numbers change when their refreshers are
    // called.
    ShowHealth(static_cast<GameActor*>(t));
}

}  // namespace

void cuiChar_HideRaiseButtons() { HideRaiseButtons(); }

// --- the character pane -----------------------------------------------------------

int cuiChar_Startup(int bSkin)
{
    // A second call keeps the loaded pane even if another skin is asked for, so changing the skin
    // needs cuiChar_Shutdown first.
    if (cuiChar_pMenu) return 1;
    cuiChar_bAltSkin = bSkin;
    // Raised only around the load and lowered before the result is tested, so a failed load does
    // not leave it set.
    cuiChar_bAltSkinSlices = bSkin;
    UiMenu* pMenu = cui_LoadMenu("ui\\characterPane.kui", bSkin);
    cuiChar_bAltSkinSlices = 0;
    if (!pMenu) {
        stdDebug_ReportMissingFile("ui\\characterPane.kui", "ui");
        return 0;
    }
    cuiChar_pMenu = pMenu;
    pMenu->pfnOpen = OnCharOpen;
    pMenu->pfnClose = OnCharClose;
    pMenu->pfnFrame = OnCharFrame;
    pMenu->pfnKeyHandler = cuiStatusBar_PaneKeyHandler;
    g = Elements{};
    g.pName = pMenu->FindTextBox("charName");
    g.pClan = pMenu->FindTextBox("charClan");
    g.pClanBox = pMenu->FindImageArray("charClanBox");
    g.pStatus = pMenu->FindTextBox("charStatus");
    g.pExperience = pMenu->FindTextBox("charExperience");
    g.pEarnedExp = pMenu->FindTextBox("charEarnedExp");
    g.pHealth = pMenu->FindTextBox("charHealth");
    g.pMaxHealth = pMenu->FindTextBox("charMaxHealth");
    g.pHealthBar = pMenu->FindProgressBar("charHealthBar");
    g.pBlood = pMenu->FindTextBox("charBlood");
    g.pMaxBlood = pMenu->FindTextBox("charMaxBlood");
    g.pBloodBar = pMenu->FindProgressBar("charBloodBar");
    g.pManaBar = pMenu->FindProgressBar("charManaBar");
    g.pBloodLabel = pMenu->FindElement("charBloodLabel");
    g.pManaLabel = pMenu->FindElement("charManaLabel");
    g.pFrenzy = pMenu->FindTextBox("charFrenzy");
    g.pMaxFrenzy = pMenu->FindTextBox("charMaxFrenzy");
    g.pFrenzyBar = pMenu->FindProgressBar("charFrenzyBar");
    g.pFaithBar = pMenu->FindProgressBar("charFaithBar");
    g.pFrenzyLabel = pMenu->FindElement("charFrenzyLabel");
    g.pFaithLabel = pMenu->FindElement("charFaithLabel");
    g.pHumanity = pMenu->FindTextBox("charHumanity");
    g.pMaxHumanity = pMenu->FindTextBox("charMaxHumanity");
    g.pHumanityBar = pMenu->FindProgressBar("charHumanityBar");
    for (const Attribute& at : kAttributes) {
        char name[UIELEMENT_NAME_LEN];
        std::snprintf(name, sizeof name, "char%s", at.pName);
        // The row "Strength" finds "charStrength" for the present value and, below,
        // "charBaseStrength" for the base.
        g.apStat[at.stat] = pMenu->FindTextBox(name);
        std::snprintf(name, sizeof name, "charBase%s", at.pName);
        g.apBase[at.stat] = pMenu->FindTextBox(name);
    }
    g.pGeneration = pMenu->FindTextBox("charGeneration");
    for (int i = 0; i < 3; ++i) {
        g.apSoak[i] = pMenu->FindTextBox(kSoakTexts[i][0]);
        g.apBaseSoak[i] = pMenu->FindTextBox(kSoakTexts[i][1]);
    }
    for (int i = 0; i < 5; ++i) {
        // For i = 1, "charSoakFire" goes to slot 4 and its number box is "charSoakFireValue". The
        // cast is unchecked, so the layout must give these names to soakslice elements.
        soakslice* s = static_cast<soakslice*>(pMenu->FindElement(kSoakSlices[i]));
        g.apSoakSlices[3 + i] = s;
        char name[UIELEMENT_NAME_LEN];
        std::snprintf(name, sizeof name, "%sValue", kSoakSlices[i]);
        if (s) s->pNumericValue = pMenu->FindTextBox(name);
    }
    g.pDamage = pMenu->FindTextBox("charDamage");
    g.pDamageIcon = pMenu->FindImageArray("charDamageIcon");
    if (g.pDamageIcon)
        for (int i = 0; i < 8; ++i) g.pDamageIcon->LoadImage(i, kDamageIcons[i]);
    // Every clan's picture under its id.
    if (g.pClanBox)
        for (RpgClan* c = rpgClan_pList; c; c = c->pNext)
            if (c->pIcon) g.pClanBox->SetImageBitmap(static_cast<int32_t>(c->id), c->pIcon);
    for (const RaiseButton& b : kRaiseButtons) {
        UiElement* p = pMenu->FindElement(b.pName);
        cuiChar_apAdvButtons[b.stat] = p;
        if (!p) continue;
        // Read back by OnRaiseStat and by the hint to learn which stat the button raises.
        p->userWord = static_cast<uintptr_t>(b.stat);
        p->SetCallback(UICALLBACK_LEFTCLICK, OnRaiseStat);
        p->pfnHint = cuiChar_RaiseStatHint;
        p->Hide();
    }
    g.pExperienceButton = pMenu->FindElement("advExperience");
    g.pGenerationButton = pMenu->FindElement("advGeneration");
    if (g.pExperienceButton) {
        g.pExperienceButton->SetCallback(UICALLBACK_LEFTCLICK, OnAddExperience);
        g.pExperienceButton->Hide();
    }
    if (g.pGenerationButton) {
        g.pGenerationButton->SetCallback(UICALLBACK_LEFTCLICK, OnGeneration);
        g.pGenerationButton->Hide();
    }
    return 1;
}

void cuiChar_Shutdown()
{
    if (cuiChar_pMenu) {
        // Taken off so that closing does not run OnCharClose, which would reach for the status bar
        // and the world view during the teardown.
        cuiChar_pMenu->pfnClose = nullptr;
        cuiChar_pMenu->Close();
    }
    delete cuiChar_pMenu;
    cuiChar_pMenu = nullptr;
    // Everything in g pointed into the deleted menu; once null, the helpers skip it.
    g = Elements{};
    for (UiElement*& p : cuiChar_apAdvButtons) p = nullptr;
    g_shownGuid = 0;
    cuiChar_bAltSkin = 0;
}

bool cuiChar_IsOpen() { return cuiChar_pMenu && (cuiChar_pMenu->flags & UIMENU_OPEN) && cuiChar_pMenu->IsOpen(); }

// Opens only with someone to show: a controlled actor, or the advancing player in advancement
// mode.
void cuiChar_Open()
{
    if (cuiChar_pMenu && !(cuiChar_pMenu->flags & UIMENU_OPEN) && (GetCurrentControl() || cuiAdvancement_bOpen))
        cuiChar_pMenu->Open();
}

void cuiChar_Close()
{
    if (cuiChar_pMenu && (cuiChar_pMenu->flags & UIMENU_OPEN)) cuiChar_pMenu->Close();
}

void cuiChar_Toggle()
{
    if (cuiChar_IsOpen()) cuiChar_Close();
    else cuiChar_Open();
}

// Null once the actor is deleted. It does not tell that the pane is open, because closing leaves
// g_shownGuid as it is.
GameActor* cuiChar_GetDisplayedActor()
{
    GameThing* t = g_shownGuid ? gameThing_FindByGUID(g_shownGuid) : nullptr;
    return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr;
}

void cuiChar_Refresh(GameActor* pActor)
{
    if (!pActor || !cuiChar_pMenu) return;
    if (cuiAdvancement_bOpen) ShowRaiseButtons();
    // Must be set before the refreshers run: ShownOn compares against it, and they would skip an
    // actor that is new to the pane.
    g_shownGuid = pActor->GetGUID();
    const RpgClan* c = pActor->pClan;
    if (!IsHuman(pActor) && c) {
        if (g.pClanBox) {
            // Clan 16 gets its picture again at each refresh, so an icon replaced since start-up
            // is shown; the other clans keep the picture loaded by cuiChar_Startup.
            if (c->id == 16 && c->pIcon) g.pClanBox->SetImageBitmap(16, c->pIcon);
            g.pClanBox->SetImage(static_cast<int32_t>(c->id));
            SetShown(g.pClanBox, true);
        }
        WriteText(g.pClan, c->pText ? c->pText : c->name);
    } else {
        SetShown(g.pClanBox, false);
        WriteText(g.pClan, nullptr);
    }
    const GamePlayer* pPlayer = AsPlayer(pActor);
    // A player with an empty playerName is shown under the actor's own name.
    WriteText(g.pName, pPlayer && pPlayer->playerName[0] ? pPlayer->playerName : pActor->GetName());
    if (AsPlayer(pActor)) {
        cuiChar_RefreshExperience(pActor);
    } else {
        // Cleared, or the boxes would keep the figures of the player shown before.
        WriteText(g.pStatus, nullptr);
        WriteText(g.pExperience, nullptr);
        WriteText(g.pEarnedExp, nullptr);
    }
    cuiChar_RefreshHealth(pActor);
    for (int i = 0; i < CUICHAR_NUMSTATS; ++i) cuiChar_RefreshStat(pActor, i);
    for (int i = 0; i < CUICHAR_NUMSOAKS; ++i) cuiChar_RefreshSoak(pActor, i);
    cuiChar_RefreshWeapon(pActor);
}

void cuiChar_RefreshHealth(GameActor* pActor)
{
    if (!STD_ASSERT(pActor)) return;
    // Runs for any actor, before the test of whether the pane shows it.
    cuiStatusBar_RefreshVitals();
    ShowHealth(pActor);
    // The storyteller's list of the focus's location shows every health.
    if (netGame.bStorytellerMode && cuiSTActorPane_pMenu && cuiSTActorPane_pMenu->IsOpen()) {
        const GameThing* pFocus = GetCurrentFocus();
        // Needed only when both stand in the same world; a focus without a world is ruled out
        // first, so two nulls do not count as equal.
        if (pFocus && pFocus->GetWorld() && pFocus->GetWorld() == pActor->GetWorld()) cuiSTActorPane_Refresh();
    }
}

// Works in two steps: first the bars and text boxes that humans and others share, then the boxes
// that belong to the stat alone. A human's blood stats match no branch and write nothing, so they
// cannot overwrite the mana shown in the same boxes.
void cuiChar_RefreshStat(GameActor* pActor, int statIndex)
{
    if (!STD_ASSERT(pActor) || !STD_ASSERT(statIndex >= 0 && statIndex < CUICHAR_NUMSTATS)) return;
    if (!ShownOn(pActor)) return;
    const float* s = pActor->stats;
    if (!IsHuman(pActor)) {
        SetShown(g.pFaithBar, false);
        SetShown(g.pFrenzyBar, true);
        // Either one rewrites both numbers and the bar, since the bar needs the value together
        // with its maximum.
        if (statIndex == RPG_STAT_BLOOD || statIndex == RPG_STAT_BLOODPOOL) {
            SetShown(g.pBloodBar, true);
            SetShown(g.pManaBar, false);
            HideOver(g.pManaLabel, g.pBloodLabel);
            Write(g.pBlood, s[RPG_STAT_BLOOD]);
            Write(g.pMaxBlood, s[RPG_STAT_BLOODPOOL]);
            Bar(g.pBloodBar, s[RPG_STAT_BLOOD], s[RPG_STAT_BLOODPOOL]);
        } else if (statIndex == RPG_STAT_FRENZY) {
            Write(g.pFrenzy, s[RPG_STAT_FRENZY]);
            Write(g.pMaxFrenzy, 100.0f);
            Bar(g.pFrenzyBar, s[RPG_STAT_FRENZY], 100.0f);
            HideOver(g.pFaithLabel, g.pFrenzyLabel);
        }
    } else if (statIndex == RPG_STAT_MANA || statIndex == RPG_STAT_MANAPOOL) {
        // The reverse of the branch for other actors: the human's label and bar come up and the
        // blood bar goes.
        SetShown(g.pManaLabel, true);
        SetShown(g.pManaBar, true);
        SetShown(g.pBloodBar, false);
        Write(g.pBlood, s[RPG_STAT_MANA]);
        Write(g.pMaxBlood, s[RPG_STAT_MANAPOOL]);
        Bar(g.pManaBar, s[RPG_STAT_MANA], s[RPG_STAT_MANAPOOL]);
    } else if (statIndex == RPG_STAT_FAITH) {
        // Faith takes the place of frenzy in the same way and is likewise measured against 100.
        SetShown(g.pFaithLabel, true);
        SetShown(g.pFaithBar, true);
        SetShown(g.pFrenzyBar, false);
        Write(g.pFrenzy, s[RPG_STAT_FAITH]);
        Write(g.pMaxFrenzy, 100.0f);
        Bar(g.pFaithBar, s[RPG_STAT_FAITH], 100.0f);
    }
    if (g.apStat[statIndex]) {
        Write(g.apStat[statIndex], s[statIndex]);
        Write(g.apBase[statIndex], pActor->baseStats[statIndex]);
    } else if (statIndex == RPG_STAT_HUMANITY) {
        Write(g.pHumanity, s[RPG_STAT_HUMANITY]);
        Write(g.pMaxHumanity, 100.0f);
        Bar(g.pHumanityBar, s[RPG_STAT_HUMANITY], 100.0f);
    } else if (statIndex == RPG_STAT_GENERATION) {
        // Only type 0 shows the number; ghouls and humans get a word, and any other type an empty
        // box.
        if (pActor->actorType == 0) Write(g.pGeneration, s[RPG_STAT_GENERATION]);
        else if (pActor->actorType == kCreatureGhoul) WriteText(g.pGeneration, gameString_Get("UI_GENERAL_GHOUL"));
        else if (pActor->actorType == kCreatureHuman) WriteText(g.pGeneration, gameString_Get("UI_GENERAL_HUMAN"));
        else WriteText(g.pGeneration, nullptr);
    }
}

// Soaks 0 to 2 show the present and the base value as text. Soaks 3 to 7 show just the present
// value on a slice, and a slice without its number box is left alone.
void cuiChar_RefreshSoak(GameActor* pActor, int soakIndex)
{
    if (!STD_ASSERT(pActor) || !STD_ASSERT(soakIndex >= 0 && soakIndex < CUICHAR_NUMSOAKS)) return;
    if (!ShownOn(pActor)) return;
    if (soakIndex < 3) {
        Write(g.apSoak[soakIndex], pActor->soaks[soakIndex]);
        Write(g.apBaseSoak[soakIndex], pActor->baseSoaks[soakIndex]);
    } else if (soakIndex < 8 && g.apSoakSlices[soakIndex] && g.apSoakSlices[soakIndex]->pNumericValue) {
        g.apSoakSlices[soakIndex]->SetValue(pActor->soaks[soakIndex]);
    }
}

// Without a weapon the pane shows 0 damage and the icon of type 0; a damage type of 8 or more also
// falls back to that icon, as there are only eight.
void cuiChar_RefreshWeapon(GameActor* pActor)
{
    if (!STD_ASSERT(pActor) || !ShownOn(pActor)) return;
    const GameWeapon* w = pActor->pWeapon;
    const uint32_t type = w ? w->CurMode().damageType : 0;
    Write(g.pDamage, w ? static_cast<float>(w->CurMode().damage) : 0.0f);
    if (g.pDamageIcon) g.pDamageIcon->SetImage(static_cast<int32_t>(type < 8 ? type : 0));
}

void cuiChar_RefreshExperience(GameActor* pActor)
{
    GamePlayer* p = AsPlayer(pActor);
    if (!p || !ShownOn(p)) return;
    WriteText(g.pStatus, p->GetRankTitle(p->GetRank()));
    Write(g.pExperience, static_cast<float>(p->totalExperience));
    // The part still to be spent: cuiChar_RaiseStatHint weighs the cost of a raise against this
    // same field.
    Write(g.pEarnedExp, static_cast<float>(p->experience));
}

void cuiChar_RaiseStatHint(UiElement* pElement, UiTextBox* pTextBox, int)
{
    if (!STD_ASSERT(pElement) || !STD_ASSERT(pTextBox) || !STD_ASSERT(cuiAdvancement_bOpen)) return;
    GamePlayer* p = rpgAdvance_pPlayer;
    if (!STD_ASSERT(p)) return;
    const int stat = static_cast<int>(pElement->userWord);
    const int32_t cost = rpgAdvance_GetStatCost(p, stat);
    // A negative cost means there is no raise to price. Leaving here also keeps the unsigned cast
    // below right, where -1 would turn into 4294967295.
    if (cost < 0) {
        if (pStatusBar) pStatusBar->HideDescription(0);
        return;
    }
    if (pStatusBar) pStatusBar->ShowDescription(1);
    // The stat's name as the string tables give it.
    const char* pName = rpgActor_GetStatText(stat);
    if (!pName) pName = "";
    char cost10[16];
    std::snprintf(cost10, sizeof cost10, "%d", static_cast<int>(cost));
    char args[96] = "";
    // The name goes in first and the cost second, the order in which the string's text receives
    // them.
    gameString_AppendArgument(args, sizeof args, 's', pName);
    gameString_AppendArgument(args, sizeof args, 'd', cost10);
    const char* pText = gameString_Format("UI_ADVANCEMENT_STATCOST", args);
    // Having exactly the cost is enough: with 12 points, a cost of 12 is white and a cost of 13
    // red.
    const uint32_t colour = p->experience < static_cast<uint32_t>(cost) ? 0xffff0000u : 0xffffffffu;
    pTextBox->Clear();
    UiTextBox::PrintfColor(pTextBox, colour, "%s", pText ? pText : "");
}

// Moves by one and keeps the result between 2 and 13: 13 stepped up stays 13, 2 stepped down stays
// 2, and a value outside comes back to the nearer end, so 20 gives 13 either way.
int cuiChar_StepGeneration(int generation, int bUp)
{
    const int next = generation + (bUp ? 1 : -1);
    return next < 2 ? 2 : next > 13 ? 13 : next;
}
