// The talking heads and the effect icons in the running sample game, read
// back from the frame: Anna's head model in her portrait frame, her flat
// portrait when the display options turn the 3D heads off (grey once she
// is dead), Brother Ivo's head and portrait beside hers, nothing with the heads off, her head beside the advancement bar
// in advancement mode and gone with the bar while she talks; her effect icons hidden while the inventory or the
// discipline pane is open and shown again when it closes.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <functional>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgParty.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiAdvancement.h"
#include "Game/UI/cuiCharacter.h"
#include "Game/UI/cuiDialog.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiEffects.h"
#include "Game/UI/cuiHeads.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiStatusBar.h"
#include "Game/UI/cuiMainMenu.h"
#include "Game/UI/cuiOptions.h"
#include "Gameutil/gameutilTemplate.h"
#include "Render/renderKeyframe.h"
#include "Render/renderModel.h"
#include "Render/renderOptions.h"
#include "UI/uiCheckBox.h"

#include "Game/UI/cuiScreensFixture.h"

namespace {

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Pixels of a box of the layout space (y upward) that pass the test.
int CountIn(const Frame& f, int x0, int y0, int x1, int y1, const std::function<bool(uint32_t)>& test)
{
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) n += test(ColourAt(f, x, y)) ? 1 : 0;
    return n;
}

// Anna's clothes (data/gen_materials.cmake) under the heads' lights: red.
bool Cloth(uint32_t c)
{
    return Channel(c, 16) > 40 && Channel(c, 16) > 2 * Channel(c, 8) && Channel(c, 16) > 2 * Channel(c, 0);
}
// Brother Ivo's habit under the same lights: blue.
bool IvoCloth(uint32_t c)
{
    return Channel(c, 0) >= 28 && 2 * Channel(c, 0) > 3 * Channel(c, 16) && Channel(c, 0) > Channel(c, 8) + 4;
}
// Her flat portrait's two colours.
bool Portrait(uint32_t c) { return Near(c, 0xC89878) || Near(c, 0xB08060); }
// His flat portrait's two colours.
bool IvoPortrait(uint32_t c) { return Near(c, 0x9A6E54) || Near(c, 0x845A42); }
// Hers darkened to the grey of the dead.
bool DeadPortrait(uint32_t c) { return Near(c, 0x4B392D) || Near(c, 0x42301F); }
// The poison icon.
bool Green(uint32_t c) { return Channel(c, 8) > Channel(c, 16) + 50 && Channel(c, 8) > Channel(c, 0) + 50; }

// The render options and presets as a test found them, put back however it
// ends: the option screens and the tests change them for the whole process.
struct KeepRenderOptions {
    RenderOptions options = renderOptions;
    RenderPreset presets[RENDER_NUM_PRESETS];
    KeepRenderOptions() { std::copy(renderOptions_aPresets, renderOptions_aPresets + RENDER_NUM_PRESETS, presets); }
    ~KeepRenderOptions()
    {
        renderOptions = options;
        std::copy(presets, presets + RENDER_NUM_PRESETS, renderOptions_aPresets);
    }
};

class Heads : public Screens {
protected:
    // The frame with the mouse aside, off the bar.
    Frame Look()
    {
        MoveTo(320, 300);
        Frames(1);
        return ReadFrame();
    }

    KeepRenderOptions keep;
};

}  // namespace

// Her portrait frame (64 units square at x 288, y 2 of the bar) shows her
// head: in 3D, her red shoulders across its foot, centred on it; flat, the
// 80-unit picture over the whole frame and past its top; grey once she is
// dead; nothing over the frame with the heads off. In advancement mode it
// stands at the left of the advancement bar and comes back when that closes.
TEST_F(Heads, AnnasHeadShowsInHerPortraitFrameIn3DOrFlatAndBesideTheAdvancementBar)
{
    EnterGame();
    ASSERT_NE(lead->pHeadModel, nullptr);
    ASSERT_NE(lead->pHeadModel->pMixer, nullptr);
    ASSERT_NE(lead->pHeadMotionSet, nullptr);
    ASSERT_NE(lead->pPortrait, nullptr);
    EXPECT_EQ(cuiHeads_mode, CUIHEADS_MODE_SP);

    Frame f = Look();
    const int cloth = CountIn(f, 280, 2, 360, 82, Cloth);
    EXPECT_GT(cloth, 300);
    // One head, its shoulders centred on 320 and about 70 units across.
    int x0 = 640, x1 = -1;
    for (int x = 260; x < 380; ++x)
        if (CountIn(f, x, 2, x + 1, 82, Cloth) > 2) x0 = std::min(x0, x), x1 = std::max(x1, x);
    EXPECT_NEAR((x0 + x1) * 0.5, 320.0, 4.0) << x0 << " " << x1;
    EXPECT_NEAR(x1 - x0, 70, 8);
    EXPECT_EQ(CountIn(f, 280, 2, 360, 82, Portrait), 0);
    // The idle motion turns her head: the pose changes from frame to frame.
    const float yaw0 = lead->pHeadModel->pMixer->aCurRotation[1][2];
    for (int i = 0; i < 10; ++i) Frames(1);
    EXPECT_NE(lead->pHeadModel->pMixer->aCurRotation[1][2], yaw0);
    // In torpor the head sinks forward and stays; the idle look comes back.
    ASSERT_GT(lead->PlayHeadMotion(3, 0), 0);
    for (int i = 0; i < 300 && lead->pHeadModel->pMixer->aCurRotation[1][0] < 30.0f; ++i) Frames(1);
    EXPECT_GE(lead->pHeadModel->pMixer->aCurRotation[1][0], 30.0f);
    lead->PlayHeadIdle();

    renderOptions.detailFlags |= RENDER_DETAIL_NO3DHEADS;
    f = Look();
    EXPECT_GT(CountIn(f, 288, 2, 352, 66, Portrait), 3500);
    // The picture is larger than the frame: it stands above its top too.
    EXPECT_GT(CountIn(f, 282, 70, 358, 80, Portrait), 600);
    EXPECT_EQ(CountIn(f, 280, 2, 360, 82, Cloth), 0);
    lead->actorFlags |= ACTOR_FLAG_DEAD;
    f = Look();
    EXPECT_GT(CountIn(f, 288, 2, 352, 66, DeadPortrait), 3500);
    lead->actorFlags &= ~ACTOR_FLAG_DEAD;
    renderOptions.detailFlags &= ~RENDER_DETAIL_NO3DHEADS;

    renderOptions.detailFlags |= RENDER_DETAIL_NOHEADS;
    f = Look();
    EXPECT_EQ(CountIn(f, 280, 2, 360, 82, Cloth), 0);
    EXPECT_EQ(CountIn(f, 280, 2, 360, 82, Portrait), 0);
    renderOptions.detailFlags &= ~RENDER_DETAIL_NOHEADS;

    // Advancement mode: the head stands at the left of the advancement bar
    // (x 72 to 152, its foot at 32 from the bottom).
    lead->experience = 5000;
    mainSequence.Advance(lead->GetGUID());
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 1);
    EXPECT_EQ(cuiHeads_mode, CUIHEADS_MODE_ADVANCEMENT);
    f = Look();
    EXPECT_GT(CountIn(f, 72, 32, 152, 120, Cloth), 30);
    EXPECT_EQ(CountIn(f, 280, 2, 360, 82, Cloth), 0);
    ClickElement(cuiAdvancement_pMenu, "ADVokButton");
    Frames(2);
    ASSERT_EQ(cuiAdvancement_bOpen, 0);
    EXPECT_EQ(cuiHeads_mode, CUIHEADS_MODE_SP);
    f = Look();
    EXPECT_GT(CountIn(f, 280, 2, 360, 82, Cloth), 300);
}

// Her poison's icon stands at the right above the bar; it goes while the
// inventory pane or the discipline pane is open (the mouse over its place
// names nothing) and comes back when the pane closes.
TEST_F(Heads, EffectIconsHideWhileTheInventoryOrDisciplinePaneIsOpen)
{
    EnterGame();
    ASSERT_NE(lead->AddEffectByLevel("ef_poison", 60000, 0, 0, 0, 0, 0.0f), 0u);
    // The icon's box, 27 by 32 at x 609 and 305 down from the top.
    auto icon = [this]() { return CountIn(Look(), 609, 480 - 337, 636, 480 - 305, Green); };
    EXPECT_GT(icon(), 150);
    struct Pane {
        SDL_Scancode key;
        bool (*pfnOpen)();
    } panes[] = {{SDL_SCANCODE_I, cuiInv_IsOpen}, {SDL_SCANCODE_D, cuiDiscipline_IsOpen}};
    for (const Pane& p : panes) {
        SCOPED_TRACE(p.key);
        GameKey(p.key);
        ASSERT_TRUE(p.pfnOpen());
        EXPECT_EQ(icon(), 0);
        uiCursor_SetPosition(620.0f, 320.0f);
        EXPECT_EQ(cuiEffects_HitTest(), nullptr);
        GameKey(p.key);
        ASSERT_FALSE(p.pfnOpen());
        EXPECT_GT(icon(), 150);
        uiCursor_SetPosition(620.0f, 320.0f);
        EXPECT_NE(cuiEffects_HitTest(), nullptr);
    }
}

// The advanced display options' "3D heads" box chooses the kind of head: a
// player who clears it on the front end's option screens sees Anna's flat
// portrait in the new game in place of her head model.
TEST_F(Heads, TheAdvancedDisplayOptionChoosesTheFlatPortrait)
{
    ClickElement(cuiMainMenu_pMenu, "mmOptions");
    ClickElement(cuiOptions_pMenu, "opDisplayButton");
    ClickElement(cuiOptionsDisplay_pMenu, "opDisAdvancedOptionsButton");
    ASSERT_NE(cuiOptionsDisplayAdv_pMenu, nullptr);
    UiCheckBox* box = cuiOptionsDisplayAdv_pMenu->FindCheckBox("opda3dHeads");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(box->checked, 0);
    ClickElement(cuiOptionsDisplayAdv_pMenu, "opda3dHeads");
    EXPECT_EQ(box->checked, 0);
    ClickElement(cuiOptionsDisplayAdv_pMenu, "opdaOkButton");
    ClickElement(cuiOptionsDisplay_pMenu, "opDisOkButton");
    // A custom level's warning, when it shows, is put away with Enter.
    if (cuiDialog_pMessageBox) Key(SDL_SCANCODE_RETURN);
    ASSERT_EQ(cuiDialog_pMessageBox, nullptr);
    ClickElement(cuiOptions_pMenu, "opDoneButton");
    EXPECT_NE(renderOptions.detailFlags & RENDER_DETAIL_NO3DHEADS, 0u);
    EnterGame();
    const Frame f = Look();
    EXPECT_GT(CountIn(f, 288, 2, 352, 66, Portrait), 3500);
    EXPECT_EQ(CountIn(f, 280, 2, 360, 82, Cloth), 0);
}

// Brother Ivo has a head of his own: with him second in the party her head
// stands in the left frame (centred on 280) and his, in his blue habit, in the
// right one (centred on 360); flat, his own picture fills his frame. A member
// without a head model takes no frame's place: her head stays in her own
// frame, not between the two.
TEST_F(Heads, BrotherIvosHeadStandsInHisOwnFrameBesideHers)
{
    EnterGame();
    GamePlayer* ivo = AddCompanion();
    ASSERT_NE(ivo, nullptr);
    ASSERT_NE(ivo->pHeadModel, nullptr);
    ASSERT_NE(ivo->pHeadModel->pMixer, nullptr);
    ASSERT_NE(ivo->pHeadMotionSet, nullptr);
    ASSERT_NE(ivo->pPortrait, nullptr);
    pStatusBar->RefreshPartySlots();
    // The shoulders, below the hot slots' icons over the frames' tops.
    auto centre = [](const Frame& f, bool (*test)(uint32_t)) {
        int x0 = 640, x1 = -1;
        for (int x = 200; x < 440; ++x)
            if (CountIn(f, x, 2, x + 1, 60, test) > 2) x0 = std::min(x0, x), x1 = std::max(x1, x);
        return x1 >= x0 ? (x0 + x1) * 0.5 : -1.0;
    };
    Frame f = Look();
    EXPECT_NEAR(centre(f, Cloth), 280.0, 4.0);
    EXPECT_NEAR(centre(f, IvoCloth), 360.0, 4.0);
    EXPECT_GT(CountIn(f, 320, 2, 400, 60, IvoCloth), 200);

    renderOptions.detailFlags |= RENDER_DETAIL_NO3DHEADS;
    f = Look();
    EXPECT_GT(CountIn(f, 328, 2, 392, 66, IvoPortrait), 3500);
    EXPECT_EQ(CountIn(f, 328, 2, 392, 66, Portrait), 0);
    EXPECT_GT(CountIn(f, 248, 2, 312, 66, Portrait), 3500);
    renderOptions.detailFlags &= ~RENDER_DETAIL_NO3DHEADS;

    ivo->pHeadModel->Destroy(1);
    ivo->pHeadModel = nullptr;
    f = Look();
    EXPECT_NEAR(centre(f, Cloth), 280.0, 4.0);
    EXPECT_EQ(CountIn(f, 320, 2, 400, 60, IvoCloth), 0);
}

// The talk with the townsman closes the status bar and her head with it;
// when Escape ends the talk, the bar and her head come back.
TEST_F(Heads, HerHeadLeavesWithTheBarForTheTownsmansTalkAndComesBack)
{
    ASSERT_NO_FATAL_FAILURE(EnterGame());
    GameActor* townsman = nullptr;
    for (GameThing* t = lead->GetWorld()->pWorldThings; t && !townsman; t = t->pNextInWorld)
        if (t->type == THING_TYPE_ACTOR && (static_cast<GameActor*>(t)->actorFlags & ACTOR_FLAG_ACTIVATENPC))
            townsman = static_cast<GameActor*>(t);
    ASSERT_NE(townsman, nullptr);
    RpgConversation* talk = rpgConversation_FindOrLoad("sample", "townsman");
    ASSERT_NE(talk, nullptr);
    ASSERT_EQ(rpgConversation_Execute(lead->GetGUID(), townsman->GetGUID(), talk, CONVFLAG_ABORTABLE, nullptr, 0), 1);
    Frames(3);
    ASSERT_NE(rpgConversation_pCurrent, nullptr);
    EXPECT_FALSE(pStatusBar->pCurMenu->IsOpen());
    // With the bar closed the room shows there, and a lit wall or a fighter
    // can give a few reddish pixels; her head would give hundreds.
    EXPECT_LT(CountIn(Look(), 280, 2, 360, 82, Cloth), 40);
    for (int i = 0; i < 20 && rpgConversation_pCurrent; ++i) Key(SDL_SCANCODE_ESCAPE);
    for (int i = 0; i < 200 && rpgConversation_pCurrent; ++i) Frames(1);
    ASSERT_EQ(rpgConversation_pCurrent, nullptr);
    EXPECT_TRUE(pStatusBar->pCurMenu->IsOpen());
    EXPECT_GT(CountIn(Look(), 280, 2, 360, 82, Cloth), 300);
}
