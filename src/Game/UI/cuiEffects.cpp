/*
 * Lays out the icons of the controlled actor's effects in two rows that grow to the left, draws
 * them and finds the one under the cursor. Drawing and hit test each make an Icons, whose
 * constructor runs cuiEffects_Layout, so both use the same rules and no positions are kept between
 * calls.
 */
#include "Game/UI/cuiEffects.h"

#include "Game/Gamelib/gameActor.h"
#include "Game/RPG/rpgBuySell.h"
#include "Game/RPG/rpgConversation.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiStatusBar.h"
#include "Render/renderMain.h"
#include "UI/uiCursor.h"
#include "UI/uiMain.h"
#include "UI/uiMenu.h"
#include "base/stdDebug.h"

namespace {

constexpr uint32_t kDrawFlags = 11;
// The icon's picture is 27 units wide in a texture 32 wide.
constexpr float kUVs[8] = {0.0f, 0.0f, 0.84375f, 0.0f, 0.84375f, 1.0f, 0.0f, 1.0f};

// No icons while the discipline or inventory pane covers that corner, while
// a trade is open or while a conversation runs; they come back as the pane
// closes.
bool Shown()
{
    return GetCurrentControl() && !cuiDiscipline_IsOpen() && !cuiInv_IsOpen() && !rpgBuySell_pActive &&
           !rpgConversation_pCurrent;
}

}  // namespace

// Returns how many entries it wrote; the three arrays need room for max.
int cuiEffects_Layout(RpgEffectInstance** apInstances, float* pX, float* pY, int max)
{
    if (!Shown()) return 0;
    const bool bBar = pStatusBar && pStatusBar->pCurMenu && pStatusBar->pCurMenu->IsOpen();
    const float y0 = bBar ? CUIEFFECTS_Y_WITH_BAR : CUIEFFECTS_Y_WITHOUT_BAR;
    // Each row has its own next position, and effects skipped below do not advance it, so neither
    // row has gaps.
    float nextX[2] = {CUIEFFECTS_FIRST_X, CUIEFFECTS_FIRST_X};
    int n = 0;
    for (RpgEffectInstance* i = GetCurrentControl()->pEffects; i && n < max; i = i->pNext) {
        if (!STD_ASSERT(i->pEffect)) continue;
        if (!i->pEffect->pIcon || (i->flags & EFFECTINST_FLAG_REMOVED)) continue;
        const uint32_t row = i->pEffect->iconColumn ? 1 : 0;
        apInstances[n] = i;
        pX[n] = nextX[row];
        pY[n] = row ? y0 - CUIEFFECTS_ROW_STEP : y0;
        nextX[row] -= CUIEFFECTS_STEP;
        ++n;
    }
    return n;
}

namespace {

constexpr int kMaxIcons = 64;

// Members are initialized in the order they are declared, so n must stay last: its initializer
// fills the arrays, and zeroing them afterwards would wipe the layout.
struct Icons {
    RpgEffectInstance* ap[kMaxIcons];
    float x[kMaxIcons], y[kMaxIcons];
    int n;
    Icons() : ap{}, x{}, y{}, n(cuiEffects_Layout(ap, x, y, kMaxIcons)) {}
};

}  // namespace

void cuiEffects_Draw()
{
    const Icons icons;
    for (int k = 0; k < icons.n; ++k) {
        // Both edges are converted, so the icon's size scales with the screen.
        const float l = uiMain_ToScreenX(icons.x[k]), r = uiMain_ToScreenX(icons.x[k] + CUIEFFECTS_ICON_W);
        const float t = uiMain_ToScreenY(icons.y[k]), b = uiMain_ToScreenY(icons.y[k] + CUIEFFECTS_ICON_H);
        const float points[12] = {l, t, 0.0f, r, t, 0.0f, r, b, 0.0f, l, b, 0.0f};
        renderMain_DrawScreenFace(points, kUVs, 4, icons.ap[k]->pEffect->pIcon, kDrawFlags, icons.ap[k]->iconAlpha);
    }
}

// Compares in interface units, before any conversion to the screen. Edges count as inside, and the
// first match in layout order wins.
RpgEffectInstance* cuiEffects_HitTest()
{
    const Icons icons;
    const float cx = uiCursor_vPos.x, cy = uiCursor_vPos.y;
    for (int k = 0; k < icons.n; ++k)
        if (cx >= icons.x[k] && cx <= icons.x[k] + CUIEFFECTS_ICON_W && cy >= icons.y[k] &&
            cy <= icons.y[k] + CUIEFFECTS_ICON_H)
            return icons.ap[k];
    return nullptr;
}
