#include "Game/RPG/rpgInventory.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <vector>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameArmor.h"
#include "Game/Gamelib/gameCheats.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameSave.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Main/mainPlatform.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgParty.h"
#include "Game/RPG/rpgText.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Gameutil/gameString.h"
#include "UI/uiIcon.h"
#include "UI/uiMain.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdInput.h"

namespace {

constexpr uint32_t WEAPON_MODE_OVERRIDE = 0x20;

void Foley(GameThing* t, const char* pMode)
{
    const int mode = gameFoley_FindMode(pMode);
    if (t && mode >= 0) t->PlayFoley(static_cast<uint32_t>(mode), nullptr, nullptr, 0);
}

bool IsControlled(const GameActor* a) { return a && a == GetCurrentControl(); }

// An item without an icon of its own is one cell, taken by the grids and
// the wear slots of its type.
UiIcon* IconOf(GameItem* item)
{
    if (!item->pIcon) {
        item->pIcon = new UiIcon();
        item->pIcon->pItemThing = item;
        cuiIcon_SetSize(item->pIcon, 0);
        cuiIcon_SetPixelSize(item->pIcon);
        cuiIcon_SetAcceptFlags(item->pIcon, item->itemType);
        cuiIcon_BindItemHandler(item->pIcon);
    }
    return item->pIcon;
}

int32_t Wide(GameItem* item) { return IconOf(item)->cellsWide > 0 ? IconOf(item)->cellsWide : 1; }
int32_t High(GameItem* item) { return IconOf(item)->cellsHigh > 0 ? IconOf(item)->cellsHigh : 1; }

void SetCell(GameItem* item, uint32_t location, int32_t x, int32_t y)
{
    UiIcon* icon = IconOf(item);
    icon->curGrid = location;
    icon->column = x;
    icon->row = y;
    item->curGrid = location;
}

void ClearCell(GameItem* item) { SetCell(item, 0, -1, -1); }

bool IsCash(const GameItem* item) { return (item->itemFlags & 0xFF) >= ITEM_FLAG_CASH; }

bool InOverrideMode(const GameItem* item)
{
    return item->IsWeapon() && (static_cast<const GameWeapon*>(item)->CurMode().flags & WEAPON_MODE_OVERRIDE);
}

bool Wearable(GameItem* item) { return (IconOf(item)->iconGrids & ITEM_SLOT_WEARMASK) != 0; }

// The other slot of a pair that a two-handed item fills both of.
uint32_t TwinSlot(uint32_t slot)
{
    switch (slot) {
        case ITEM_SLOT_RIGHTWEAPON: return ITEM_SLOT_LEFTWEAPON;
        case ITEM_SLOT_LEFTWEAPON: return ITEM_SLOT_RIGHTWEAPON;
        case ITEM_SLOT_RIGHTARM: return ITEM_SLOT_LEFTARM;
        case ITEM_SLOT_LEFTARM: return ITEM_SLOT_RIGHTARM;
        default: return 0;
    }
}

// The wear slot an item asked for at these bits is worn in: a two-handed item
// asked for the slot of a pair it does not list is worn in the one it does,
// as the pane shows it filling both; 0 for a slot it cannot be worn in. An
// item that lists no wear slot at all (a weapon thing of no item type) is
// worn where it is asked.
uint32_t WearPlace(GameItem* item, uint32_t slotBits)
{
    const uint32_t accepted = IconOf(item)->iconGrids & ITEM_SLOT_WEARMASK;
    if (!accepted || (accepted & slotBits)) return slotBits;
    const uint32_t twin = TwinSlot(slotBits);
    if ((item->itemFlags & ITEM_FLAG_TWOHANDED) && (accepted & twin)) return twin;
    return 0;
}

// A free rectangle of the grid for the item's top-left corner, rows from the
// top, each row from the left; the item itself takes no room.
bool FindFreeRect(const GameActor* a, const GameItem* item, int32_t w, int32_t h, uint32_t location, int32_t* pX,
                  int32_t* pY)
{
    int32_t gw = 0, gh = 0;
    if (!rpgInventory_GridSize(location, &gw, &gh)) return false;
    for (int32_t y = 0; y + h <= gh; ++y)
        for (int32_t x = 0; x + w <= gw; ++x) {
            bool free = true;
            for (GameItem* o = a->pInventory; o && free; o = o->pNextInInventory) {
                if (o == item || o->curGrid != location || !o->pIcon || o->pIcon->column < 0) continue;
                const int32_t ox = o->pIcon->column, oy = o->pIcon->row;
                free = x + w <= ox || ox + Wide(o) <= x || y + h <= oy || oy + High(o) <= y;
            }
            if (free) {
                *pX = x;
                *pY = y;
                return true;
            }
        }
    return false;
}

bool FindFreeCell(const GameActor* a, GameItem* item, uint32_t location, int32_t* pX, int32_t* pY)
{
    return FindFreeRect(a, item, Wide(item), High(item), location, pX, pY);
}

void RefreshPane(const GameActor* a);

using ItemPlace = RpgItemPlace;

ItemPlace PlaceOf(GameItem* item)
{
    ItemPlace p;
    p.pOwner = item->pOwner;
    p.pHolder = item->pHolder;
    p.location = item->curGrid;
    p.x = IconOf(item)->column;
    p.y = IconOf(item)->row;
    p.bEquipped = (item->itemFlags & ITEM_FLAG_EQUIPPED) != 0;
    return p;
}

void PutBack(GameItem* item, const ItemPlace& p)
{
    if (p.pHolder) {
        p.pHolder->SetHeldItem(item);
        return;
    }
    if (!p.pOwner) return;
    if (p.bEquipped) {
        p.pOwner->EquipItem(item, p.location, 0, 1);
        return;
    }
    p.pOwner->LinkInventoryItem(item, p.location, 0);
    SetCell(item, p.location, p.x, p.y);
    RefreshPane(p.pOwner);
}

// Restriction kinds 1-17 and 25-26 test a stat: at least the value, or at
// most its negation when negative; the generation is a ceiling.
bool MeetsStat(float stat, float value, bool bCeiling)
{
    if (bCeiling) return stat <= value;
    return value >= 0.0f ? stat >= value : stat <= -value;
}

bool MeetsRestrictions(const GameActor* a, const GameItemRestriction* r)
{
    for (; r; r = r->pNext) {
        const float v = r->value;
        const uint32_t k = r->type;
        bool ok = true;
        if (k >= 1 && k <= 17) ok = MeetsStat(a->stats[k - 1], v, k == 10);
        else if (k == 18) ok = MeetsStat(a->health, v, false);
        else if (k >= 19 && k <= 21) ok = a->actorType == k - 19;
        else if (k >= 22 && k <= 24) ok = a->actorType != k - 22;
        else if (k == 25) ok = MeetsStat(a->stats[RPG_STAT_MANA], v, false);
        else if (k == 26) ok = MeetsStat(a->stats[RPG_STAT_MANAPOOL], v, false);
        if (!ok) return false;
    }
    return true;
}

// The inventory pane (and the vault while it is open) shows the controlled
// actor's items.
void RefreshPane(const GameActor* a)
{
    if (!a || a != GetCurrentControl()) return;
    GameActor* shown = GetCurrentControl();
    cuiInv_Refresh(shown);
    cuiVault_Refresh(shown);
}

}  // namespace

RpgItemPlace rpgInventory_PlaceOf(GameItem* pItem) { return PlaceOf(pItem); }

void rpgInventory_PutBack(GameItem* pItem, const RpgItemPlace& place)
{
    if (pItem) PutBack(pItem, place);
}

bool rpgInventory_GridSize(uint32_t location, int32_t* pWide, int32_t* pHigh)
{
    switch (location) {
        case ITEM_SLOT_QUICKUSE: *pWide = 5, *pHigh = 1; return true;
        case ITEM_SLOT_INVENTORY: *pWide = 10, *pHigh = 4; return true;
        case ITEM_SLOT_VAULT: *pWide = 10, *pHigh = 9; return true;
        default: return false;
    }
}

int rpgInventory_GiveItem(GameItem* pItem, GameActor* pTo)
{
    if (!pItem || !pTo || pItem->pOwner == pTo) return 0;
    GameActor* from = pItem->pOwner ? pItem->pOwner : pItem->pHolder;
    if (!from) return 0;
    const ItemPlace was = PlaceOf(pItem);
    if (!pItem->RemoveFromInventory(0, 1)) return 0;
    if (pTo->PickUpItem(pItem, 1) && (pItem->pOwner == pTo || pItem->pHolder == pTo)) return 1;
    // The other side had no room: the item goes back where it was.
    if (pItem->pHolder) pItem->RemoveFromInventory(0, 1);
    PutBack(pItem, was);
    return 0;
}

// --- the list, the hand and the grids ------------------------------------------------------

void GameActor::LinkInventoryItem(GameItem* pItem, uint32_t location, int bSound)
{
    if (!STD_ASSERT(pItem) || !STD_ASSERT(pItem->IsItem())) return;
    if (pItem->pOwner == this) return;
    if (!STD_ASSERT(!pItem->pOwner) || !STD_ASSERT(!pItem->pPrevInInventory && pInventory != pItem)) return;
    pItem->pPrevInInventory = nullptr;
    pItem->pNextInInventory = pInventory;
    if (pInventory) pInventory->pPrevInInventory = pItem;
    pInventory = pItem;
    pItem->pOwner = this;
    pItem->curGrid = location;
    if (bSound) Foley(pItem, "wear");
}

int GameActor::CountInventory() const
{
    int n = 0;
    for (const GameItem* i = pInventory; i; i = i->pNextInInventory) ++n;
    return n;
}

int GameActor::SetHeldItem(GameItem* pItem)
{
    if (!pItem || pHandItem || !pItem->IsItem()) return 0;
    if (pItem->pOwner && !pItem->RemoveFromInventory(0, 1)) return 0;
    if (pItem->pHolder && !pItem->RemoveFromInventory(0, 1)) return 0;
    pItem->RemoveFromWorld();
    ClearCell(pItem);
    pHandItem = pItem;
    pItem->pHolder = this;
    if (IsControlled(this)) cui_ResetCursor();
    return 1;
}

void GameActor::ClearHeldItem()
{
    if (pHandItem && pHandItem->pHolder == this) pHandItem->pHolder = nullptr;
    pHandItem = nullptr;
    if (IsControlled(this)) cui_ResetCursor();
}

int GameActor::HasFreeGridCell(GameItem* pItem, uint32_t location) const
{
    if (!pItem || (location != ITEM_SLOT_QUICKUSE && location != ITEM_SLOT_INVENTORY)) return 0;
    if (!(IconOf(pItem)->iconGrids & location)) return 0;
    int32_t x, y;
    return FindFreeCell(this, pItem, location, &x, &y) ? 1 : 0;
}

int rpgInventory_HasFreeCell(const GameActor* pActor, int32_t iconShape, uint32_t location)
{
    if (!pActor || (location != ITEM_SLOT_QUICKUSE && location != ITEM_SLOT_INVENTORY)) return 0;
    UiIcon shape;
    cuiIcon_SetSize(&shape, iconShape);
    int32_t x, y;
    return FindFreeRect(pActor, nullptr, shape.cellsWide > 0 ? shape.cellsWide : 1,
                        shape.cellsHigh > 0 ? shape.cellsHigh : 1, location, &x, &y)
               ? 1
               : 0;
}

GameItem* GameActor::FindItemInGrid(uint32_t location, int32_t x, int32_t y) const
{
    for (GameItem* i = pInventory; i; i = i->pNextInInventory) {
        if (i->curGrid != location || !i->pIcon || i->pIcon->column < 0) continue;
        const int32_t ix = i->pIcon->column, iy = i->pIcon->row;
        if (x >= ix && x < ix + Wide(i) && y >= iy && y < iy + High(i)) return i;
    }
    return nullptr;
}

int GameActor::PlaceItemInGrid(GameItem* pItem, uint32_t location, int bSound)
{
    if (!pItem || !pItem->IsItem() || pItem->IsDestroyed() || (pItem->pOwner && pItem->pOwner != this)) return 0;
    if (pItem->pHolder && pItem->pHolder != this) return 0;
    int32_t gw, gh;
    if (!rpgInventory_GridSize(location, &gw, &gh) || !(IconOf(pItem)->iconGrids & location)) return 0;
    int32_t x, y;
    if (!FindFreeCell(this, pItem, location, &x, &y)) return 0;
    // An equipped item of this actor is taken off before it goes to a grid.
    if (pItem->pOwner == this && (pItem->itemFlags & ITEM_FLAG_EQUIPPED) &&
        Unequip(pItem, 1) != ACTION_RESULT_STARTED)
        return 0;
    if (pItem->pHolder == this) ClearHeldItem();
    pItem->RemoveFromWorld();
    LinkInventoryItem(pItem, location, bSound);
    SetCell(pItem, location, x, y);
    return 1;
}

int GameActor::ReturnItemToGrid(GameItem* pItem)
{
    if (!pItem) return 0;
    if (pItem->pOwner == this && (pItem->curGrid == ITEM_SLOT_QUICKUSE || pItem->curGrid == ITEM_SLOT_INVENTORY))
        return 1;
    return PickUpItem(pItem, 1);
}

int GameActor::MoveItemToGrid(GameItem* pItem, uint32_t location)
{
    // Only what the actor carries or holds moves between its grids.
    if (!pItem || (pItem->pOwner != this && pItem->pHolder != this)) return 0;
    if (pItem->pOwner == this && pItem->curGrid == location) return 1;
    const ItemPlace was = PlaceOf(pItem);
    GameItem* displaced = FindItemInGrid(location, 0, 0);
    const ItemPlace displacedWas = displaced ? PlaceOf(displaced) : ItemPlace{};
    if (displaced) ClearCell(displaced);
    auto undoDisplaced = [&] {
        if (displaced) SetCell(displaced, displacedWas.location, displacedWas.x, displacedWas.y);
    };
    if (!PlaceItemInGrid(pItem, location, 1)) {
        undoDisplaced();
        return 0;
    }
    if (!displaced || PickUpItem(displaced, 1)) return 1;
    // The displaced item found no place: both go back where they were.
    pItem->RemoveFromInventory(0, 1);
    PutBack(pItem, was);
    undoDisplaced();
    return 0;
}

void GameActor::ArrangeInventory()
{
    // The new layout is worked out first and taken only when every item has
    // a place in it, so no item is ever left without one.
    std::vector<GameItem*> items;
    for (GameItem* i = pInventory; i; i = i->pNextInInventory)
        if (i->curGrid == ITEM_SLOT_INVENTORY) items.push_back(i);
    if (items.empty()) return;
    std::vector<ItemPlace> old;
    for (GameItem* i : items) old.push_back(PlaceOf(i));
    for (GameItem* i : items) ClearCell(i);
    std::vector<GameItem*> order = items;
    std::stable_sort(order.begin(), order.end(), [](GameItem* a, GameItem* b) {
        return High(a) != High(b) ? High(a) > High(b) : Wide(a) > Wide(b);
    });
    bool whole = true;
    for (GameItem* i : order) {
        int32_t x, y;
        if (FindFreeCell(this, i, ITEM_SLOT_INVENTORY, &x, &y)) {
            SetCell(i, ITEM_SLOT_INVENTORY, x, y);
        } else if (Wide(i) == 1 && High(i) == 1 && (IconOf(i)->iconGrids & ITEM_SLOT_QUICKUSE) &&
                   FindFreeCell(this, i, ITEM_SLOT_QUICKUSE, &x, &y)) {
            SetCell(i, ITEM_SLOT_QUICKUSE, x, y);
        } else {
            whole = false;
            break;
        }
    }
    if (!whole) {
        for (size_t k = 0; k < items.size(); ++k) SetCell(items[k], old[k].location, old[k].x, old[k].y);
        return;
    }
    RefreshPane(this);
}

// --- picking up and dropping ------------------------------------------------------------------

int GameActor::PickUpItem(GameItem* pItem, int)
{
    if (!pItem || !pItem->IsItem() || pItem->IsDestroyed() || (pItem->pOwner && pItem->pOwner != this)) return 0;
    if (pItem->pHolder && pItem->pHolder != this) return 0;
    if (IsCash(pItem)) {
        const uint32_t sum = pItem->amount;
        pItem->RemoveFromInventory(0, 1);
        pItem->RemoveFromWorld();
        AddCash(static_cast<int32_t>(sum > 0x7FFFFFFFu ? 0x7FFFFFFFu : sum));
        if (IsControlled(this) && cuiStatusBar_HasOutput()) {
            char amount[16], args[48] = "";
            std::snprintf(amount, sizeof amount, "%u", sum);
            gameString_AppendArgument(args, sizeof args, 'D', amount);
            const bool md = (gameChronicle.infoFlags & 0x1) != 0;
            const char* text = gameString_Format(md ? "RPG_PICKEDUPCASHMD" : "RPG_PICKEDUPCASHDA", args);
            if (text) cuiStatusBar_PrintColor(0xffffff00u, "%s", text);
        }
        pItem->Destroy(1);
        return 1;
    }
    if (pItem->itemType == ITEM_TYPE_PICKUP) {
        pItem->RemoveFromInventory(0, 1);
        pItem->RemoveFromWorld();
        pItem->Destroy(1);
        return 1;
    }
    const bool bGridFirst = Wearable(pItem) && !InOverrideMode(pItem);
    const uint32_t tries[2] = {bGridFirst ? ITEM_SLOT_INVENTORY : ITEM_SLOT_QUICKUSE,
                               bGridFirst ? ITEM_SLOT_QUICKUSE : ITEM_SLOT_INVENTORY};
    // Every placement shows on the pane, the ones after a rearrangement too:
    // the rearrangement drew the pane before the new item had its cell.
    auto place = [&] {
        if (!PlaceItemInGrid(pItem, tries[0], 0) && !PlaceItemInGrid(pItem, tries[1], 0)) return false;
        RefreshPane(this);
        return true;
    };
    if (place()) return 1;
    if (!IsControlled(this)) {
        ArrangeInventory();
        if (place()) return 1;
    }
    if (pHandItem == pItem) return 1;
    if (!pHandItem) return SetHeldItem(pItem);
    ArrangeInventory();
    if (place()) return 1;
    if (CanAct()) Foley(this, "vox_inventoryfull");
    return 0;
}

int GameActor::AddToInventory(GameItem* pItem, int bFromHost)
{
    // A destroyed item goes at the end of its frame, wherever it is: taken,
    // it would go from the inventory and leave the actor holding nothing.
    if (!pItem || pItem->IsDestroyed() || (netSession.IsClient() && !bFromHost)) return 0;
    if (!codexMessage_SendPickup(pItem, this)) return 0;
    Foley(pItem, "pickup");
    // Cash is gone once taken: the clients hear of it first.
    const bool host = netSession.IsServer();
    const bool cash = IsCash(pItem);
    // With the inventory open, or with Alt held, the player takes the item
    // in hand to put it where it wants it. A client's hand follows the host's
    // word, which places it.
    const bool bAlt = (stdInput_aKeys[SIMKEY_LMENU].down & 0x80) != 0;
    if (this == static_cast<GameActor*>(rpgParty.pCurrent) && !netSession.IsClient() && !uiMain_pDragElement && !cash &&
        pItem->itemType != ITEM_TYPE_PICKUP && !pHandItem && (cuiInv_IsOpen() || bAlt) && SetHeldItem(pItem)) {
        if (host) netSession.SendItemPickup(this, pItem);
        return 1;
    }
    if (host && cash) netSession.SendItemPickup(this, pItem);
    if (PickUpItem(pItem, bFromHost) || (!pHandItem && SetHeldItem(pItem))) {
        if (host && !cash) netSession.SendItemPickup(this, pItem);
        return 1;
    }
    return 0;
}

int GameActor::DropItemAt(GameItem* pItem, const Vector3& point, GameSurface* pSurface)
{
    if (!pItem || (pItem->pOwner != this && pItem->pHolder != this) || !pWorld || !pSector) return 0;
    GameSector* s = pWorld->FindSectorOfPoint({point.x, point.y, point.z + 1.0f});
    if (!s) return 0;
    // The item's script, and those watching it, may refuse the drop at that
    // point. A client replays the host's drop, which was asked on the host.
    if (!netSession.IsClient()) {
        const float at[3] = {point.x, point.y, point.z};
        if (!codexMessage_SendDropped(pItem, at)) return 0;
        // What the script did while it was asked may have taken the item away.
        if (pItem->IsDestroyed() || (pItem->pOwner != this && pItem->pHolder != this)) return 0;
    }
    const ItemPlace was = PlaceOf(pItem);
    if (!pItem->RemoveFromInventory(0, 0)) return 0;
    Matrix34 m = mathMatrix_identity;
    m.pos = point;
    if (!pItem->PlaceInWorld(pWorld, s, m)) {
        // Nowhere to put it: it stays with the actor where it was.
        PutBack(pItem, was);
        return 0;
    }
    pItem->pFloor = pSurface;
    Foley(pItem, "drop");
    if (netSession.IsServer()) netSession.SendItemDrop(this, pItem, point);
    return 1;
}

int GameItem::RemoveFromInventory(int bSound, int bFromHost)
{
    (void)bFromHost;
    GameActor* owner = pOwner;
    if (owner && (owner->actorState & ACTOR_STATE_WEAPONOVERRIDE) &&
        (owner->pWeapon == this || owner->pOverriddenWeapon == this))
        owner->CancelOverrideWeapon();
    if (pHolder) {
        GameActor* h = pHolder;
        // The holder's hand may have let go already (a deleted holder does).
        if (h->pHandItem == this) h->pHandItem = nullptr;
        pHolder = nullptr;
        if (IsControlled(h)) cui_ResetCursor();
        if (!owner) {
            gameThing_QueueIfOrphan(this);
            return 1;
        }
    }
    if (!owner || owner->pShapeShift) return 0;
    if ((itemFlags & ITEM_FLAG_EQUIPPED) && owner->Unequip(this, 1) != ACTION_RESULT_STARTED) return 0;
    if (bSound && !((itemFlags & ITEM_FLAG_DESTROYEMPTY) && amount == 0)) Foley(this, "remove");
    const bool linked = owner->pInventory == this || pPrevInInventory;
    if (linked) {
        if (pPrevInInventory) pPrevInInventory->pNextInInventory = pNextInInventory;
        else owner->pInventory = pNextInInventory;
        if (pNextInInventory) pNextInInventory->pPrevInInventory = pPrevInInventory;
    }
    pNextInInventory = pPrevInInventory = nullptr;
    // Whatever the actor still showed of the item is let go of.
    if (owner->pWeapon == this) owner->pWeapon = nullptr;
    if (owner->pUnarmedWeapon == this) owner->pUnarmedWeapon = nullptr;
    if (owner->pOverriddenWeapon == this) owner->pOverriddenWeapon = nullptr;
    if (owner->pBodyArmor == this) owner->pBodyArmor = nullptr;
    if (owner->pShield == this) owner->pShield = nullptr;
    if (owner->pOverriddenShield == this) owner->pOverriddenShield = nullptr;
    if (owner->pUtilityItem == this) owner->pUtilityItem = nullptr;
    cuiItem_RemoveIcon(pIcon);
    ClearCell(this);
    pOwner = nullptr;
    RefreshPane(owner);
    // A destroyed item nobody carries any more waits for the end of the frame.
    gameThing_QueueIfOrphan(this);
    return 1;
}

// --- who may use and wear what -------------------------------------------------------------

int GameActor::CanUseItem(GameItem* pItem)
{
    if (!STD_ASSERT(pItem)) return 0;
    if (!codexMessage_SendCanUse(pItem, this) || !codexMessage_SendActorCanUse(this, pItem)) return 0;
    if (pShapeShift) return 0;
    if (pItem->itemType == ITEM_TYPE_WEAPON && (actorState & ACTOR_STATE_WEAPONOVERRIDE)) return 0;
    if (!IsPlayer() || (gameCheats_bNoItemStatChecks & 0x1)) return 1;
    return MeetsRestrictions(this, pItem->pRestrictions) ? 1 : 0;
}

int GameActor::MeetsItemRestrictions(const GameItemRestriction* pList) const
{
    return MeetsRestrictions(this, pList) ? 1 : 0;
}

void GameActor::MarkUnusableItems()
{
    for (GameItem* i = pInventory; i; i = i->pNextInInventory) {
        if (CanUseItem(i)) i->itemFlags &= ~ITEM_FLAG_UNUSABLE;
        else i->itemFlags |= ITEM_FLAG_UNUSABLE;
    }
}

int GameActor::CanEquipItem(GameItem* pItem)
{
    if (!pItem || !pItem->IsItem() || !CanUseItem(pItem)) return 0;
    const bool twoHanded = pItem->itemType == ITEM_TYPE_WEAPON && (pItem->itemFlags & ITEM_FLAG_TWOHANDED);
    if (twoHanded && (pShield || pUtilityItem)) return 0;
    const bool wieldsTwoHanded = pWeapon && pWeapon != pUnarmedWeapon && (pWeapon->itemFlags & ITEM_FLAG_TWOHANDED);
    if (wieldsTwoHanded && (pItem->itemType == ITEM_TYPE_SHIELD || pItem->itemType == ITEM_TYPE_UTILITY)) return 0;
    return 1;
}

// --- equipping -------------------------------------------------------------------------------

uint32_t GameActor::EquipItem(GameItem* pItem, uint32_t slotBits, int bSound, int bFromHost)
{
    if (!pItem || !slotBits || (slotBits & ~ITEM_SLOT_WEARMASK)) return ACTION_RESULT_FAILED;
    slotBits = WearPlace(pItem, slotBits);
    if (!slotBits) return ACTION_RESULT_FAILED;
    const bool client = netSession.IsClient();
    if (!client && !CanEquipItem(pItem)) return ACTION_RESULT_FAILED;
    // A client's equip is a request the host answers.
    if (client && !bFromHost) {
        netSession.RequestInventoryAdd(this, pItem, slotBits);
        return ACTION_RESULT_NONE;
    }
    if (pItem->pOwner && pItem->pOwner != this) return ACTION_RESULT_NONE;
    if (pItem->pHolder && pItem->pHolder != this) return ACTION_RESULT_NONE;
    // One item a wear slot; a two-handed item needs the other slot of its pair too.
    const uint32_t twin = (pItem->itemFlags & ITEM_FLAG_TWOHANDED) ? TwinSlot(slotBits) : 0;
    for (GameItem* i = pInventory; i; i = i->pNextInInventory)
        if (i != pItem && (i->curGrid == slotBits || (twin && i->curGrid == twin))) return ACTION_RESULT_FAILED;
    if (pItem->pHolder == this) ClearHeldItem();
    pItem->RemoveFromWorld();
    if (!pItem->pOwner) LinkInventoryItem(pItem, slotBits, 0);
    if (pItem->pIcon) pItem->pIcon->Detach();
    SetCell(pItem, slotBits, -1, -1);
    pItem->itemFlags |= ITEM_FLAG_EQUIPPED;
    // By its item type; a weapon or armor thing of no type is worn as its kind.
    const uint32_t t = pItem->itemType ? pItem->itemType
                       : pItem->IsWeapon() ? ITEM_TYPE_WEAPON
                       : pItem->IsArmor()  ? ITEM_TYPE_BODYARMOR
                                           : 0;
    if (t == ITEM_TYPE_WEAPON && pItem->IsWeapon()) SetWeapon(static_cast<GameWeapon*>(pItem));
    else if (t == ITEM_TYPE_SHIELD && pItem->IsArmor()) SetShield(static_cast<GameArmor*>(pItem));
    else if (t == ITEM_TYPE_BODYARMOR && pItem->IsArmor()) SetBodyArmor(static_cast<GameArmor*>(pItem));
    else if (t == ITEM_TYPE_UTILITY) SetUtilityItem(pItem);
    if (bSound) Foley(pItem, "wear");
    if (netSession.IsServer() && !bFromHost) netSession.SendInventoryAdd(this, pItem, slotBits);
    if (!client) {
        pItem->ApplyEquipEffects();
        codexMessage_SendWorn(pItem, this);
        codexMessage_SendActorWorn(this, pItem);
    }
    RefreshPane(this);
    return ACTION_RESULT_STARTED;
}

uint32_t GameActor::Unequip(GameItem* pItem, int bFromHost)
{
    if (!pItem) return ACTION_RESULT_FAILED;
    const bool client = netSession.IsClient();
    if (!bFromHost) {
        if ((actorState & ACTOR_STATE_WEAPONOVERRIDE) &&
            (pItem == pOverriddenWeapon || pItem == pOverriddenShield))
            return ACTION_RESULT_FAILED;
        if (pShapeShift) return ACTION_RESULT_FAILED;
        if (client) {
            netSession.RequestInventoryRemove(this, pItem);
            return ACTION_RESULT_NONE;
        }
    }
    if (pItem->pOwner != this && pItem->pHolder != this) return ACTION_RESULT_FAILED;
    if (!client) {
        if (!codexMessage_SendUnworn(pItem, this) || !codexMessage_SendActorUnworn(this, pItem))
            return ACTION_RESULT_FAILED;
        pItem->RemoveEquipEffects();
    }
    pItem->itemFlags &= ~ITEM_FLAG_EQUIPPED;
    if (pWeapon == pItem) {
        if (actorState & ACTOR_STATE_WEAPONOVERRIDE) CancelOverrideWeapon();
        else SetWeapon(pUnarmedWeapon);
    }
    if (pShield == pItem) SetShield(nullptr);
    if (pBodyArmor == pItem) SetBodyArmor(nullptr);
    if (pUtilityItem == pItem) SetUtilityItem(nullptr);
    if (netSession.IsServer() && !bFromHost) netSession.SendInventoryRemove(this, pItem);
    // It stays in its slot, taken off, until it is moved to a grid.
    return ACTION_RESULT_STARTED;
}

// --- using ---------------------------------------------------------------------------------

namespace {

// Adds the item's effect list to its owner with the instance flag; the
// equip effects keep their instance ids to be taken off again.
int AddItemEffects(GameItem* item, uint32_t instFlag, bool bKeepIds)
{
    int n = 0;
    GameActor* owner = item->pOwner;
    for (GameItemEffect* e = item->pItemEffects; e && owner; e = e->pNext) {
        const uint32_t id =
            e->level >= 0 ? owner->AddEffectByLevel(e->name, e->time, e->level, item->guid, instFlag, 0, 0.0f)
                          : owner->AddEffectByValue(e->name, e->time, static_cast<float>(static_cast<int32_t>(e->value)),
                                                    item->guid, instFlag, 0, 0.0f);
        if (bKeepIds) e->word = id;
        n += id ? 1 : 0;
    }
    return n;
}

}  // namespace

int GameItem::ApplyEquipEffects() { return AddItemEffects(this, RPGITEM_EFFECT_EQUIP, true); }

int GameItem::ApplyUseEffects() { return AddItemEffects(this, RPGITEM_EFFECT_USE, false); }

int GameItem::RemoveEquipEffects()
{
    int n = 0;
    for (GameItemEffect* e = pItemEffects; e; e = e->pNext, ++n) {
        if (e->word && pOwner) pOwner->RemoveEffect(e->word, 1);
        e->word = 0;
    }
    return n;
}

int GameItem::SpendCharges(int32_t cost)
{
    if (!STD_ASSERT(cost >= 0)) return 0;
    // The charges are counted signed: a cost past what is left runs out too.
    const int64_t left = static_cast<int64_t>(static_cast<int32_t>(amount)) - cost;
    if (left > 0) {
        amount = static_cast<uint32_t>(left);
        return 0;
    }
    if (itemFlags & ITEM_FLAG_DESTROYEMPTY) {
        amount = 0;
        RemoveFromInventory(0, 1);
        RemoveFromWorld();
        Destroy(1);
        return 1;
    }
    amount = 0;
    itemFlags |= ITEM_FLAG_UNUSABLE;
    return 0;
}

int GameItem::Use(int32_t charges, int bFromHost)
{
    if ((itemFlags & ITEM_FLAG_UNUSABLE) || !pOwner || (pOwner->actorFlags & ACTOR_FLAG_DEAD) ||
        itemType == ITEM_TYPE_NOUSE)
        return 0;
    if (Wearable(this) && !InOverrideMode(this)) return 0;
    GameActor* owner = pOwner;
    if (!owner->CanUseItem(this) || itemType == ITEM_TYPE_PICKUP) return 0;
    if ((itemType == ITEM_TYPE_WEAPON && InOverrideMode(this)) || (itemType == ITEM_TYPE_SCROLL && pScrollDiscipline)) {
        if (owner->pHandItem) return 0;
        Foley(this, "use");
        return owner->SetHeldItem(this);
    }
    if (netSession.IsClient() && !bFromHost) {
        netSession.RequestItemUse(owner, this, charges);
        return 0;
    }
    if (!netSession.IsClient() && !codexMessage_SendUsed(this, owner)) return 0;
    if (netSession.IsServer()) netSession.SendItemUse(owner, this, charges);
    Foley(this, "use");
    if (itemType == ITEM_TYPE_DOCUMENT) {
        // Its text opens for its reader; the document is not used up.
        // The document must still be one of those read: a new chronicle's
        // reading frees the old ones.
        const RpgTextDocument* d = rpgText_bStartup ? rpgText_pList : nullptr;
        while (d && d != pText) d = d->pNext;
        if (d) rpgText_Execute(0, owner->GetGUID(), 0, d->name, 0);
        return 0;
    }
    if (itemType != ITEM_TYPE_CHARGED) ApplyUseEffects();
    return SpendCharges(charges);
}

void GameActor::UseQuickUseItem(int32_t x)
{
    if (actorFlags & ACTOR_FLAG_DEAD) return;
    GameItem* i = FindItemInGrid(ITEM_SLOT_QUICKUSE, x, 0);
    if (!i) return;
    char name[sizeof i->templateName];
    std::snprintf(name, sizeof name, "%s", i->templateName);
    if (i->Use(1, 0) && i->IsDestroyed()) FillQuickUseSlot(x, name);
}

int GameActor::FillQuickUseSlot(int32_t x, const char* pTemplate)
{
    if (!pTemplate || !(gameOptions.flags[0] & GAMEOPTIONS_BACKPACKAUTOLOAD)) return 0;
    if (x < 0 || x >= 5 || FindItemInGrid(ITEM_SLOT_QUICKUSE, x, 0)) return 0;
    for (GameItem* i = pInventory; i; i = i->pNextInInventory) {
        if (i->curGrid != ITEM_SLOT_INVENTORY || i->IsDestroyed() || strcasecmp(i->templateName, pTemplate) != 0)
            continue;
        if (Wide(i) != 1 || High(i) != 1 || !(IconOf(i)->iconGrids & ITEM_SLOT_QUICKUSE)) continue;
        SetCell(i, ITEM_SLOT_QUICKUSE, x, 0);
        Foley(i, "wear");
        RefreshPane(this);
        return 1;
    }
    return 0;
}

void GameItem::FreeEffectList()
{
    while (pItemEffects) {
        GameItemEffect* n = pItemEffects->pNext;
        delete pItemEffects;
        pItemEffects = n;
    }
}

void GameItem::FreeRestrictionList()
{
    while (pRestrictions) {
        GameItemRestriction* n = pRestrictions->pNext;
        delete pRestrictions;
        pRestrictions = n;
    }
}

// --- the carried items in the actor's save stream ------------------------------------------------

namespace {

constexpr uint32_t RPGINVENTORY_MAXSAVED = GAMESAVE_MAX_CARRIED;

bool WriteBytes(const StdByteWriter& w, uint32_t file)
{
    return stdFile_Write(w.Data().data(), 1, w.Size(), file) == w.Size();
}

// After each item's own record: where it is in the list and the effect
// instances its wearing added.
bool WriteItemPlace(GameItem* i, uint32_t file)
{
    StdByteWriter w;
    w.U32(i->curGrid);
    w.I32(i->pIcon ? i->pIcon->column : -1);
    w.I32(i->pIcon ? i->pIcon->row : -1);
    uint32_t n = 0;
    for (GameItemEffect* e = i->pItemEffects; e; e = e->pNext) ++n;
    w.U32(n);
    for (GameItemEffect* e = i->pItemEffects; e; e = e->pNext) w.U32(e->word);
    return WriteBytes(w, file);
}

// A carried record of its carrier's own GUID took the number from it while
// it was read: the record is damage, refused with the thing read.
bool CarrierKeepsItsGuid(GameActor* a, GameThing* t, GameSaveCursor& in)
{
    if (!t || a->GetGUID()) return true;
    t->Delete();
    return in.Fail("a carried thing with its carrier's GUID");
}

}  // namespace

int rpgInventory_SaveItems(GameActor* a, uint32_t file)
{
    std::vector<GameItem*> items;
    for (GameItem* i = a->pInventory; i; i = i->pNextInInventory)
        if (gameSave_ShouldSave(i)) items.push_back(i);
    // The list is written from its tail so that reading it back, each item
    // put at the head, gives the same order.
    std::reverse(items.begin(), items.end());
    if (items.size() > RPGINVENTORY_MAXSAVED) items.resize(RPGINVENTORY_MAXSAVED);
    GameItem* hand = a->pHandItem && gameSave_ShouldSave(a->pHandItem) ? a->pHandItem : nullptr;
    StdByteWriter w;
    w.U32(GAMESAVE_TAG_INVENTORY);
    w.U32(static_cast<uint32_t>(items.size()));
    w.U32(hand ? 1 : 0);
    if (!WriteBytes(w, file)) return 0;
    for (GameItem* i : items)
        if (!gameSave_WriteThing(i, file) || !WriteItemPlace(i, file)) return 0;
    return !hand || gameSave_WriteThing(hand, file) ? 1 : 0;
}

int rpgInventory_RestoreItems(GameActor* a, GameSaveCursor& in)
{
    if (!in.Tag(GAMESAVE_TAG_INVENTORY)) return 0;
    uint32_t count = 0;
    if (!in.Count(count, 8, RPGINVENTORY_MAXSAVED)) return 0;
    const uint32_t hasHand = in.U32();
    if (!in.Ok()) return 0;
    if (hasHand > 1) return in.Fail("a hand holds one item at most"), 0;
    for (uint32_t k = 0; k < count; ++k) {
        int skipped = 0;
        GameThing* t = gameSave_RestoreThing(in, nullptr, nullptr, &skipped);
        if (!t && !skipped) return 0;
        if (!CarrierKeepsItsGuid(a, t, in)) return 0;
        const uint32_t location = in.U32();
        const int32_t x = in.I32(), y = in.I32();
        uint32_t numIds = 0;
        if (!in.Count(numIds, 4, 64)) {
            if (t) t->Delete();
            return 0;
        }
        std::vector<uint32_t> ids(numIds);
        for (uint32_t& id : ids) id = in.U32();
        if (!in.Ok()) {
            if (t) t->Delete();
            return 0;
        }
        if (!t) continue;
        if (!t->IsItem()) {
            t->Delete();
            return in.Fail("a carried thing that is no item"), 0;
        }
        GameItem* item = static_cast<GameItem*>(t);
        int32_t gw = 0, gh = 0;
        const bool grid = rpgInventory_GridSize(location, &gw, &gh);
        const bool wear = location && !(location & ~ITEM_SLOT_WEARMASK);
        // A cell outside its grid or one that is taken sends the item to the
        // first free place instead; an unknown location too.
        bool placed = false;
        if (grid && x >= 0 && y >= 0 && x + Wide(item) <= gw && y + High(item) <= gh) {
            bool free = true;
            for (int32_t cx = x; cx < x + Wide(item) && free; ++cx)
                for (int32_t cy = y; cy < y + High(item) && free; ++cy) free = !a->FindItemInGrid(location, cx, cy);
            if (free) {
                a->LinkInventoryItem(item, location, 0);
                SetCell(item, location, x, y);
                placed = true;
            }
        } else if (wear && !a->FindItemInGrid(location, -1, -1)) {
            bool taken = false;
            for (GameItem* o = a->pInventory; o; o = o->pNextInInventory) taken |= o->curGrid == location;
            if (!taken) {
                a->LinkInventoryItem(item, location, 0);
                SetCell(item, location, -1, -1);
                placed = true;
                if (item->itemFlags & ITEM_FLAG_EQUIPPED) {
                    const uint32_t ty = item->itemType;
                    if ((ty == ITEM_TYPE_WEAPON || !ty) && item->IsWeapon()) a->SetWeapon(static_cast<GameWeapon*>(item));
                    else if (ty == ITEM_TYPE_SHIELD && item->IsArmor()) a->SetShield(static_cast<GameArmor*>(item));
                    else if ((ty == ITEM_TYPE_BODYARMOR || !ty) && item->IsArmor())
                        a->SetBodyArmor(static_cast<GameArmor*>(item));
                    else if (ty == ITEM_TYPE_UTILITY) a->SetUtilityItem(item);
                }
            }
        }
        if (!placed) {
            item->itemFlags &= ~ITEM_FLAG_EQUIPPED;
            if (!a->PlaceItemInGrid(item, ITEM_SLOT_INVENTORY, 0) && !a->PlaceItemInGrid(item, ITEM_SLOT_QUICKUSE, 0) &&
                !a->PlaceItemInGrid(item, ITEM_SLOT_VAULT, 0) && !a->SetHeldItem(item)) {
                item->Delete();
                continue;
            }
        }
        GameItemEffect* e = item->pItemEffects;
        for (uint32_t k2 = 0; k2 < numIds && e; ++k2, e = e->pNext) e->word = ids[k2];
    }
    if (hasHand) {
        int skipped = 0;
        GameThing* t = gameSave_RestoreThing(in, nullptr, nullptr, &skipped);
        if (!t && !skipped) return 0;
        if (!CarrierKeepsItsGuid(a, t, in)) return 0;
        if (t && (!t->IsItem() || !a->SetHeldItem(static_cast<GameItem*>(t)))) t->Delete();
    }
    return in.Ok() ? 1 : 0;
}
