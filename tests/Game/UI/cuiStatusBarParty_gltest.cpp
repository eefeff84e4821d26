// The single-player bar's party controls in the running sample game, pressed
// through the input layer: the stance radios set the party's mode, a party
// box selects and deselects its member, the regroup button selects everyone,
// a portrait click hands control (or the held item) to that member, a right
// click casts on them, and a portrait's hint tells the member's name and
// vitals.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <string>
#include <tuple>

#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgParty.h"
#include "Gameutil/gameutilTemplate.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiCheckBox.h"
#include "UI/uiProgressBar.h"
#include "UI/uiTextBox.h"

#include "Game/UI/cuiScreensFixture.h"

namespace {

class StatusBarParty : public Screens {
protected:
    void ClickOn(const UiElement* e, uint8_t button = SDL_BUTTON_LEFT)
    {
        ASSERT_NE(e, nullptr);
        Click(e->pMenu->x + e->x + e->width / 2, e->pMenu->y + e->y + e->height / 2, button);
    }
    // A second member beside the lead, standing next to her.
    GamePlayer* Companion()
    {
        GameTemplate* t = gameutilTemplate_Find(lead->templateName);
        GameThing* thing = t ? gameThing_CreateFromTemplate(t) : nullptr;
        if (!thing) return nullptr;
        thing->Finalize();
        if (!thing->IsPlayer()) return nullptr;
        GamePlayer* p = static_cast<GamePlayer*>(thing);
        if (lead->pWorld) p->AddToWorld(lead->pWorld);
        if (!rpgParty.Add(p)) return nullptr;
        p->actorState |= ACTOR_STATE_SELECTED;
        pStatusBar->RefreshPartySlots();
        return p;
    }
};

std::string AllText(const UiTextBox* p)
{
    std::string s;
    for (const UiTextItem* i = p ? p->pFirstItem : nullptr; i; i = i->pNext)
        if (i->pText) s += std::string(i->pText) + "\n";
    return s;
}

}  // namespace

TEST_F(StatusBarParty, TheStanceRadiosSetThePartysModeOneChecked)
{
    EnterGame();
    ASSERT_NE(cuiStatusBarSP_pAttackRadio, nullptr);
    ASSERT_NE(cuiStatusBarSP_pNeutralRadio, nullptr);
    ASSERT_NE(cuiStatusBarSP_pDefenseRadio, nullptr);
    const struct {
        UiCheckBox* radio;
        uint32_t mode;
    } cases[] = {{cuiStatusBarSP_pAttackRadio, PARTYMODE_ATTACK},
                 {cuiStatusBarSP_pDefenseRadio, PARTYMODE_DEFENSE},
                 {cuiStatusBarSP_pNeutralRadio, PARTYMODE_NEUTRAL}};
    for (const auto& c : cases) {
        ClickOn(c.radio);
        EXPECT_EQ(rpgParty.GetPartyMode(lead), c.mode);
        for (UiCheckBox* r : {cuiStatusBarSP_pAttackRadio, cuiStatusBarSP_pNeutralRadio, cuiStatusBarSP_pDefenseRadio})
            EXPECT_EQ(r->checked, r == c.radio ? 1 : 0) << c.mode;
    }
    // The bar follows a mode set elsewhere.
    rpgParty.SetPartyMode(PARTYMODE_ATTACK, nullptr, 0);
    pStatusBar->RefreshParty(lead);
    EXPECT_EQ(cuiStatusBarSP_pAttackRadio->checked, 1);
    EXPECT_EQ(cuiStatusBarSP_pNeutralRadio->checked, 0);
}

TEST_F(StatusBarParty, PartyBoxesRegroupAndPortraitsSelectAndHandOverControl)
{
    EnterGame();
    GamePlayer* other = Companion();
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(rpgParty.numMembers, 2u);
    const int slot = rpgParty.IndexOf(other);
    ASSERT_GE(slot, 0);
    UiCheckBox* box = pStatusBar->apParty[slot];
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(rpgParty.IsSelected(other));

    ClickOn(box);
    EXPECT_FALSE(rpgParty.IsSelected(other));
    EXPECT_EQ(box->checked, 0);
    ClickOn(box);
    EXPECT_TRUE(rpgParty.IsSelected(other));
    EXPECT_EQ(box->checked, 1);

    // Regroup selects the whole party.
    rpgParty.DeselectAll();
    ClickOn(cuiStatusBarSP_pRegroupButton);
    EXPECT_TRUE(rpgParty.IsSelected(lead));
    EXPECT_TRUE(rpgParty.IsSelected(other));

    // Held off while a store or the vault keeps the buttons disabled.
    UiElement* portrait = pStatusBar->apHotspot[slot];
    ASSERT_NE(portrait, nullptr);
    pStatusBar->DisableButtons(2);
    ClickOn(portrait);
    EXPECT_EQ(rpgParty.pCurrent, lead);
    pStatusBar->EnableButtons();
    ClickOn(portrait);
    EXPECT_EQ(rpgParty.pCurrent, other);
    EXPECT_EQ(GetCurrentControl(), other);
}

// A member who joins moves the lead's frame aside, and one who leaves takes
// his frame with him: where no frame stands now the bar shows its panel.
TEST_F(StatusBarParty, AFrameThatMovesAsideOrGoesLeavesThePanelBehind)
{
    // The panel's two checker colours and the frames' (data/gen_ui.cmake).
    const auto bPanel = [](uint32_t c) { return Near(c, 0x4C443A) || Near(c, 0x443C32); };
    EnterGame();
    MoveTo(320, 300);
    Frames(1);
    ASSERT_EQ(rpgParty.numMembers, 1u);
    // The lead's frame alone spans 288 to 352.
    EXPECT_FALSE(bPanel(ColourAt(ReadFrame(), 320, 3)));

    GamePlayer* other = Companion();
    ASSERT_NE(other, nullptr);
    Frames(1);
    // Two frames, 248 to 312 and 328 to 392: the middle is bare again.
    uint32_t c = ColourAt(ReadFrame(), 320, 3);
    EXPECT_TRUE(bPanel(c)) << std::hex << c;
    c = ColourAt(ReadFrame(), 390, 3);
    EXPECT_FALSE(bPanel(c)) << std::hex << c;

    ASSERT_EQ(rpgParty.Remove(other, 0), 1);
    pStatusBar->RefreshPartySlots();
    Frames(1);
    // The lead's frame is back in the middle; the other's place is bare, and
    // so are the places of his bars.
    c = ColourAt(ReadFrame(), 390, 3);
    EXPECT_TRUE(bPanel(c)) << std::hex << c;
    for (const UiProgressBar* bar : {pStatusBar->apHealth[1], pStatusBar->apBlood[1]}) {
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(bar->IsHidden());
        c = ColourAt(ReadFrame(), bar->pMenu->x + bar->x + 2, bar->pMenu->y + bar->y + bar->height / 2);
        EXPECT_TRUE(bPanel(c)) << bar->name << std::hex << " " << c;
    }
    c = ColourAt(ReadFrame(), 250, 3);
    EXPECT_TRUE(bPanel(c)) << std::hex << c;
    EXPECT_FALSE(bPanel(ColourAt(ReadFrame(), 320, 3)));
}

TEST_F(StatusBarParty, APortraitsHintTellsTheMembersNameAndVitals)
{
    EnterGame();
    UiElement* portrait = pStatusBar->apHotspot[0];
    ASSERT_NE(portrait, nullptr);
    ASSERT_NE(portrait->pfnHint, nullptr);
    ASSERT_NE(pStatusBar->pDescription0, nullptr);
    pStatusBar->pDescription0->Clear();
    portrait->pfnHint(portrait, pStatusBar->pDescription0, 0);
    const std::string text = AllText(pStatusBar->pDescription0);
    EXPECT_NE(text.find(lead->GetName()), std::string::npos) << text;
    EXPECT_NE(text.find(std::to_string(static_cast<int>(lead->health))), std::string::npos) << text;
    EXPECT_EQ(pStatusBar->bDescShown, 1);
}

TEST_F(StatusBarParty, KeyRRegroupsAndF11HidesAndShowsTheBar)
{
    EnterGame();
    GamePlayer* other = Companion();
    ASSERT_NE(other, nullptr);
    rpgParty.DeselectAll();
    GameKey(SDL_SCANCODE_R);
    EXPECT_TRUE(rpgParty.IsSelected(lead));
    EXPECT_TRUE(rpgParty.IsSelected(other));

    UiMenu* bar = pStatusBar->pCurMenu;
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->IsOpen());
    GameKey(SDL_SCANCODE_F11);
    EXPECT_FALSE(bar->IsOpen());
    GameKey(SDL_SCANCODE_F11);
    EXPECT_TRUE(bar->IsOpen());
}

TEST_F(StatusBarParty, TheStanceKeysCheckTheirRadio)
{
    EnterGame();
    for (const auto& [key, radio, mode] :
         {std::tuple{SDL_SCANCODE_A, cuiStatusBarSP_pAttackRadio, PARTYMODE_ATTACK},
          std::tuple{SDL_SCANCODE_E, cuiStatusBarSP_pDefenseRadio, PARTYMODE_DEFENSE},
          std::tuple{SDL_SCANCODE_N, cuiStatusBarSP_pNeutralRadio, PARTYMODE_NEUTRAL}}) {
        GameKey(key);
        EXPECT_EQ(rpgParty.GetPartyMode(lead), mode);
        for (UiCheckBox* r : {cuiStatusBarSP_pAttackRadio, cuiStatusBarSP_pNeutralRadio, cuiStatusBarSP_pDefenseRadio})
            EXPECT_EQ(r->checked, r == radio ? 1 : 0) << mode;
    }
}

TEST_F(StatusBarParty, TheCharacterSheetFollowsTheMemberTakenUp)
{
    EnterGame();
    GamePlayer* other = Companion();
    ASSERT_NE(other, nullptr);
    GameKey(SDL_SCANCODE_C);
    ASSERT_TRUE(cuiChar_IsOpen());
    EXPECT_EQ(cuiChar_GetDisplayedActor(), lead);
    GameKey(SDL_SCANCODE_TAB);
    ASSERT_EQ(GetCurrentControl(), other);
    EXPECT_EQ(cuiChar_GetDisplayedActor(), other);
    GameKey(SDL_SCANCODE_F6);
    ASSERT_EQ(GetCurrentControl(), lead);
    EXPECT_EQ(cuiChar_GetDisplayedActor(), lead);
}

TEST_F(StatusBarParty, APortraitClickHandsTheHeldItemToANearMemberOnly)
{
    EnterGame();
    GamePlayer* other = Companion();
    ASSERT_NE(other, nullptr);
    UiElement* portrait = pStatusBar->apHotspot[rpgParty.IndexOf(other)];
    ASSERT_NE(portrait, nullptr);
    GameThing* t = gameThing_CreateFromTemplate(gameutilTemplate_Find("sword"));
    ASSERT_TRUE(t && t->IsItem());
    auto* sword = static_cast<GameItem*>(t);
    ASSERT_EQ(lead->PickUpItem(sword, 1), 1);
    ASSERT_EQ(lead->SetHeldItem(sword), 1);

    // Too far: the item stays in the hand and control stays.
    other->matrix.pos = {lead->matrix.pos.x + 600.0f, lead->matrix.pos.y, lead->matrix.pos.z};
    ClickOn(portrait);
    EXPECT_EQ(lead->pHandItem, sword);
    EXPECT_EQ(rpgParty.pCurrent, lead);

    // Near: the member takes it; control stays with the giver.
    other->matrix.pos = {lead->matrix.pos.x + 40.0f, lead->matrix.pos.y, lead->matrix.pos.z};
    ClickOn(portrait);
    EXPECT_EQ(lead->pHandItem, nullptr);
    EXPECT_EQ(sword->pOwner, other);
    EXPECT_EQ(rpgParty.pCurrent, lead);
    EXPECT_EQ(GetCurrentControl(), lead);
}

TEST_F(StatusBarParty, ARightClickOnAPortraitCastsOnThatMemberWhatMayTargetTheParty)
{
    EnterGame();
    GamePlayer* other = Companion();
    ASSERT_NE(other, nullptr);
    other->matrix.pos = {lead->matrix.pos.x + 40.0f, lead->matrix.pos.y, lead->matrix.pos.z};
    UiElement* portrait = pStatusBar->apHotspot[rpgParty.IndexOf(other)];
    ASSERT_NE(portrait, nullptr);
    // A discipline for the party's members and one for oneself alone.
    static const char kEntries[] =
        "sharedmend\tblood discMend DiscBloodMend - 90 0 0 300 0 0 100 0 0 0 0 0 100 100 100 100 100 - - - - - -\n"
        "selfmend\tblood discMend DiscBloodMend - 1 0 0 0 0 0 100 0 0 0 0 0 100 100 100 100 100 - - - - - -\n";
    ASSERT_GT(rpgDiscipline_LoadEntriesText(kEntries, sizeof kEntries - 1), 0);
    struct {
        const char* name;
        bool casts;
    } cases[] = {{"selfmend", false}, {"sharedmend", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        lead->CancelAction(1, 0);
        lead->SetActionTarget(nullptr);
        ASSERT_EQ(lead->SetDisciplineLevel(c.name, 1, 0), 1);
        RpgDisciplineInstance* d = lead->FindDiscipline(c.name);
        ASSERT_NE(d, nullptr);
        ASSERT_EQ(lead->SetCurrentDiscipline(d), 1);
        ClickOn(portrait, SDL_BUTTON_RIGHT);
        EXPECT_EQ(lead->actionTarget == other->GetGUID(), c.casts);
        // Control stays with the caster.
        EXPECT_EQ(rpgParty.pCurrent, lead);
    }
}
