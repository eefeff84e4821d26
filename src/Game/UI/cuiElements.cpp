/*
 * Draws and handles the mouse for three kinds of layout element: slots that show a discipline,
 * slots that hold a worn item, and a picture bar for a percentage. The slots keep plain pointers
 * to disciplines and items that live elsewhere, and read them again at each draw, so whoever
 * changes that state must also cause a redraw. Worn items enter through PlaceIcon and leave
 * through Remove, which keep a slot, its twin and the icon's curGrid in step. The percentage bar
 * loads its pictures while the layout is parsed, and SetValue then picks among them.
 */
#include "Game/UI/cuiElements.h"

#include <cstdio>
#include <cstring>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/UI/cuiInventory.h"
#include "Game/RPG/rpgAdvance.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiDiscipline.h"
#include "Game/UI/cuiSound.h"
#include "Game/UI/cuiStatusBar.h"
#include "UI/uiCursor.h"
#include "UI/uiMenu.h"
#include "UI/uiResource.h"
#include "UI/uiTextBox.h"
#include "base/stdBitmap.h"
#include "base/stdDebug.h"

// The alternate skin of the character pane picks the slices' "MD" images.
int cuiChar_bAltSkinSlices = 0;

disciplineslot::disciplineslot() { type = CUIELEMENTTYPE_DISCIPLINESLOT; }

void disciplineslot::DrawContent()
{
    if (!pDiscipline || !pDiscipline->pEntry || !pSurface) return;
    const RpgDisciplineEntry* e = pDiscipline->pEntry;
    const StdBitmap* pImage = nullptr;
    if (slotKind == DISCIPLINESLOT_CURRENT) {
        pImage = e->pLargeIcon;
    } else if (e->pIcon) {
        // The rollover picture doubles as the lit state. An entry without one looks the same
        // whether it is current or not.
        const bool bCurrent = pDiscipline->pOwner && pDiscipline->pOwner->pCurDiscipline == pDiscipline;
        pImage = bCurrent && e->pIcon->pRollover ? e->pIcon->pRollover : e->pIcon->pNormal;
    }
    if (pImage) uiElement_Blit(pSurface, 0, 0, width, height, pImage, 0, 0, true);
}

void disciplineslot::OnLeftClick()
{
    UiElement::OnLeftClick();
    // Clicks select nothing while rpgAdvance_pPlayer is set, and the current slot is for display
    // only.
    if (rpgAdvance_pPlayer || slotKind == DISCIPLINESLOT_CURRENT || !pDiscipline) return;
    GameActor* pControl = GetCurrentControl();
    if (!STD_ASSERT(pControl)) return;
    // Only the controlled actor's own disciplines are made current.
    if (pDiscipline->pOwner != pControl) return;
    cuiSound_Play(CUISOUND_DISCIPLINESELECT);
    pControl->SetCurrentDiscipline(pDiscipline);
    // Refreshing has to follow SetCurrentDiscipline, because DrawContent decides what is lit by
    // comparing with the owner's pCurDiscipline.
    cuiDiscipline_RefreshSlots();
    if (pStatusBar) pStatusBar->SetDisciplines(pControl);
}

void disciplineslot::OnDragStart()
{
    UiElement::OnDragStart();
    if (rpgAdvance_pPlayer || slotKind == DISCIPLINESLOT_CURRENT || !pDiscipline || !pDiscipline->pEntry) return;
    UiIcon* pIcon = pDiscipline->pEntry->pIcon;
    if (pIcon && pIcon->pDragCursor) uiCursor_TryAttachIcon(pIcon);
}

// --- weargrid ------------------------------------------------------------------

namespace {

GameItem* ItemOf(const UiIcon* pIcon)
{
    // The cast is unchecked: an icon's pItemThing must be null or point to a GameItem.
    return pIcon ? static_cast<GameItem*>(pIcon->pItemThing) : nullptr;
}

bool IsTwoHanded(const GameItem* pItem) { return pItem && (pItem->itemFlags & CUI_ITEM_TWOHANDED); }

// Twin links may form a ring; walking one never takes more steps than this.
constexpr int kMaxTwinSteps = 8;

}  // namespace

weargrid::weargrid() { type = CUIELEMENTTYPE_WEARGRID; }

weargrid::~weargrid()
{
    // The item may be gone already (slots go with their menu at shutdown):
    // only the slots' own links are undone.
    if (pTwin && pTwin->pItem == pItem) pTwin->pItem = nullptr;
    // The back link is cut only if it still points here; LinkTwin may have joined the twin to
    // another slot since.
    if (pTwin && pTwin->pTwin == this) pTwin->pTwin = nullptr;
    pItem = nullptr;
}

void weargrid::LinkTwin(weargrid* pOther)
{
    pTwin = pOther;
    // Sets both directions at once. A null argument clears this slot's link only.
    if (pOther) pOther->pTwin = this;
}

int weargrid::PlaceIcon(UiIcon* pIcon, int32_t, int32_t)
{
    // Refuses with 0, before anything is changed, when the icon belongs to another kind of grid or
    // the slot is taken. An occupant must be removed first; nothing is swapped here.
    if (!pIcon || !(iconGridId & pIcon->iconGrids) || pItem) return 0;
    GameItem* pNew = ItemOf(pIcon);
    if (!pNew) return 0;
    pIcon->column = 0;
    pIcon->row = 0;
    pIcon->curGrid = iconGridId;
    pItem = pNew;
    if (IsTwoHanded(pNew)) {
        weargrid* p = pTwin;
        // With a plain pair, the first step fills the twin and the second arrives back at this
        // slot and stops. A slot that already holds an item also ends the walk.
        for (int i = 0; p && p != this && !p->pItem && i < kMaxTwinSteps; ++i, p = p->pTwin) {
            p->pItem = pNew;
            p->Redraw();
        }
    }
    Redraw();
    return 1;
}

void weargrid::Remove()
{
    if (!pItem) return;
    // The twin is compared while pItem is still set, as that is the only sign that both slots
    // share one item.
    if (pTwin && pTwin->pItem == pItem) {
        pTwin->pItem = nullptr;
        pTwin->bHighlight = 0;
        pTwin->Redraw();
    }
    if (pItem->pIcon) pItem->pIcon->curGrid = 0;
    pItem = nullptr;
    bHighlight = 0;
    Redraw();
}

void weargrid::OnLeftPress()
{
    if (flags & UIELEMENT_DISABLED) return;
    if (pItem && pItem->pIcon) cuiItem_OnPickUp(pItem->pIcon, 0);
    else cuiItem_OnGridPress(this, 0);
}

void weargrid::GetCursorCell(int32_t* pColumn, int32_t* pRow)
{
    if (pColumn) *pColumn = 0;
    if (pRow) *pRow = 0;
}

int weargrid::Fits(UiIcon*, int32_t, int32_t) { return 1; }
int weargrid::IsValidCell(int32_t, int32_t) { return 1; }
UiIcon* weargrid::GetIconAt(int32_t, int32_t) { return pItem ? pItem->pIcon : nullptr; }

// Counts the different items the new one would displace, or gives -1 if the icon carries no item.
// For a two-handed item, a sword here and a shield in the twin give 2, while another two-handed
// item across both slots gives 1.
int weargrid::GetNumOverlaps(UiIcon* pIcon, int32_t, int32_t)
{
    GameItem* pNew = ItemOf(pIcon);
    if (!pNew) return -1;
    if (!IsTwoHanded(pNew)) return pItem ? 1 : 0;
    if (!pItem) return pTwin && pTwin->pItem ? 1 : 0;
    if (!pTwin || !pTwin->pItem || pTwin->pItem == pItem) return 1;
    return 2;
}

void weargrid::DrawContent()
{
    if (!pItem || !pItem->pIcon || !pSurface) return;
    UiIcon* pIcon = pItem->pIcon;
    StdBitmap* pImage = bHighlight && pIcon->pRollover ? pIcon->pRollover : pIcon->pNormal;
    if (!pImage) return;
    // Centres the picture: a 28 wide image in a 40 wide slot starts at 6. A picture larger than
    // the slot gets a negative offset.
    int dx = (width - pImage->width) / 2, dy = (height - pImage->height) / 2;
    uiElement_Blit(pSurface, dx, dy, pImage->width, pImage->height, pImage, 0, 0, true);
}

void weargrid::Update()
{
    UiIconGrid::Update();
    if (!pItem) return;
    bool bTwinShares = pTwin && pTwin->pItem == pItem;
    // Slots sharing an item light up together. While the mouse is over the twin, the twin's own
    // Update sets both, and going on here would switch the light off again.
    if (bTwinShares && pTwin->IsHovered()) return;
    int bNow = IsHovered() ? 1 : 0;
    if (bNow == bHighlight) return;
    bHighlight = bNow;
    Redraw();
    if (bTwinShares) {
        pTwin->bHighlight = bNow;
        pTwin->Redraw();
    }
}

// --- soakslice -----------------------------------------------------------------

soakslice::soakslice() { flags |= UIELEMENT_TRANSPARENT; }

soakslice::~soakslice()
{
    for (StdBitmap*& p : apSliceBitmaps) {
        // The draw surface is one of these images, borrowed.
        if (pSurface == p) SetBorrowedSurface(nullptr);
        uiResource_ReleaseBitmap(p);
        p = nullptr;
    }
}

int soakslice::ParseKey(const char* pToken, UiMenu* pBuildMenu)
{
    // The common element keys get the first chance; 1 means the token was used.
    if (UiElement::ParseKey(pToken, pBuildMenu)) return 1;
    if (!STD_ASSERT(pToken)) return 0;
    // A longer token is refused: the prefix and the image number must fit
    // the bitmap name.
    if (std::strlen(pToken) >= CUI_SLICE_TOKEN_LEN) return 0;
    char key[UIMENU_KEY_LEN], value[UIMENU_VALUE_LEN];
    if (!uiMenu_SplitToken(pToken, key, sizeof key, value, sizeof value)) return 0;
    if (std::strcmp(key, "sliceprefix") != 0) return 0;
    for (int i = 0; i < CUI_SLICE_IMAGES; ++i) {
        char name[CUI_SLICE_TOKEN_LEN + 8];
        // A value of "soak" loads "soak0" to "soak6", or "soak0MD" to "soak6MD" with the alternate
        // skin.
        std::snprintf(name, sizeof name, cuiChar_bAltSkinSlices ? "%s%dMD" : "%s%d", value, i);
        uiResource_ReleaseBitmap(apSliceBitmaps[i]);
        apSliceBitmaps[i] = uiResource_LoadBitmap(name, MenuPixelType());
        // A picture the layout names but the data lacks is said so and left
        // out: the bar shows its number without it.
        if (!apSliceBitmaps[i]) stdDebug_ReportMissingFile(name, "ui");
    }
    return 1;
}

int soakslice::ImageIndex(float value)
{
    // Written as a negated test so that NaN also becomes 0 before the cast to int.
    if (!(value >= 0.0f)) value = 0.0f;
    if (value > 100.0f) value = 100.0f;
    // Each picture covers a seventh of the range: 50 gives 3.5 and so image 3. Exactly 100 gives
    // about 7, which the clamp below brings back to 6.
    int index = static_cast<int>(value * 0.01f * 7.0f);
    return index < 0 ? 0 : index > CUI_SLICE_IMAGES - 1 ? CUI_SLICE_IMAGES - 1 : index;
}

void soakslice::SetValue(float value)
{
    // Only the picture is limited to the range 0 to 100: a value of 120 shows the last image with
    // the number 120 beside it.
    StdBitmap* pImage = apSliceBitmaps[ImageIndex(value)];
    if (pImage) SetBorrowedSurface(pImage);
    if (STD_ASSERT(pNumericValue)) {
        // Far outside the int range the number is pinned rather than undefined.
        float v = value < -2.0e9f ? -2.0e9f : value > 2.0e9f ? 2.0e9f : value;
        pNumericValue->Clear();
        UiTextBox::Printf(pNumericValue, "%d", static_cast<int>(v));
    }
    Redraw();
}
