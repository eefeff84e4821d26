// The item messages on both sides. The host moves a client's items only for
// the character that client plays and only items that character carries,
// through the same inventory rules as alone; the clients repeat what the
// host did. A move that cannot finish puts everything back where it was.

#include "Game/Net/netItem.h"

#include <cmath>
#include <cstdio>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gamePlayer.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWorld.h"
#include "Game/Net/netGame.h"
#include "Game/Sim/simControl.h"
#include "Game/UI/cuiInventory.h"
#include "Game/UI/cuiVault.h"
#include "UI/uiIcon.h"
#include "base/stdDebug.h"
#include "base/stdString.h"

namespace {

// The requester's cursor flashes: the host would not make the move.
constexpr uint32_t NETITEM_ACTION_REFUSED = 29;

GameActor* FindActor(uint32_t guid)
{
    GameThing* t = guid ? gameThing_FindByGUID(guid) : nullptr;
    return t && t->IsActor() ? static_cast<GameActor*>(t) : nullptr;
}

GameItem* FindItem(uint32_t guid)
{
    GameThing* t = guid ? gameThing_FindByGUID(guid) : nullptr;
    return t && t->IsItem() && !t->IsDestroyed() ? static_cast<GameItem*>(t) : nullptr;
}

bool IsWearSlot(uint32_t bits) { return bits && !(bits & ~ITEM_SLOT_WEARMASK); }
bool IsGrid(uint32_t bits) { return bits == ITEM_SLOT_QUICKUSE || bits == ITEM_SLOT_INVENTORY || bits == ITEM_SLOT_VAULT; }

bool Controlled(const GameActor* a) { return a && a == GetCurrentControl(); }

void RefreshPanes(GameActor* a)
{
    if (!Controlled(a)) return;
    cuiInv_Refresh(a);
    cuiVault_Refresh(a);
}

// Where an item of the actor is: a wear slot or a grid (and its cell), or
// the hand.
struct Place {
    uint32_t location = 0;
    bool inHand = false;
};
Place PlaceOf(const GameActor* a, const GameItem* it)
{
    return Place{it->pOwner == a ? it->curGrid : 0, a->pHandItem == it};
}
// Back where it was, as nearly as the rules allow: a wear slot again, its
// grid, the hand, or (last) any free cell.
void PutBack(GameActor* a, GameItem* it, const Place& was)
{
    if (IsWearSlot(was.location) && a->EquipItem(it, was.location, 0, 1) == ACTION_RESULT_STARTED) return;
    if (IsGrid(was.location) && a->PlaceItemInGrid(it, was.location, 0)) return;
    if (was.inHand && a->SetHeldItem(it)) return;
    a->PickUpItem(it, 1);
}

// Host: the sender's own character and an item that character owns; null
// (and *ppActor null) when either is not so.
GameItem* SendersOwnItem(const NetGame& g, const NetMessage& message, uint32_t actorGuid, uint32_t itemGuid,
                         GameActor** ppActor)
{
    GameActor* a = g.CheckSenderActor(static_cast<uint32_t>(message.senderSlot), actorGuid);
    GameItem* it = a ? FindItem(itemGuid) : nullptr;
    *ppActor = it && it->pOwner == a ? a : nullptr;
    return *ppActor ? it : nullptr;
}

}  // namespace

// A client that meets a GUID it does not know drops the message and asks
// the host about the thing; a known thing of the wrong kind is only dropped,
// since the host's answer would make nothing new.
int NetGame::AskAboutThing(uint32_t guid)
{
    if (guid && !gameThing_FindByGUID(guid)) QueryThing(guid);
    return 0;
}

int NetGame::KnownActorAndItem(uint32_t actorGuid, uint32_t itemGuid, GameActor** ppActor, GameItem** ppItem)
{
    *ppActor = FindActor(actorGuid);
    *ppItem = *ppActor ? FindItem(itemGuid) : nullptr;
    if (!*ppActor) return AskAboutThing(actorGuid);
    if (!*ppItem) return AskAboutThing(itemGuid);
    return 1;
}

int NetGame::SendAboutActor(NetMessage& m, const GameActor* pActor, int bGuaranteed)
{
    if (pActor->IsPlayer()) return SendToAllInGame(m, Local().id, bGuaranteed);
    return SendToLocation(m, pActor->GetWorld(), Local().id, bGuaranteed);
}

// --- the host's news -------------------------------------------------------------

void NetGame::SendItemPickup(GameActor* pActor, GameItem* pItem)
{
    if (!IsServer() || !pActor || !pItem) return;
    // Cash is gone once taken: it is sent before, and whoever takes it.
    if (!(pItem->itemFlags & ITEM_FLAG_CASH) && pItem->pOwner != pActor && pItem->pHolder != pActor) return;
    NetItemPickup m{pActor->GetGUID(), pItem->GetGUID()};
    NetMessageWriter w(outMessage, NETMSG_ITEM_PICKUP);
    NetItemPickup_Fields(w, m);
    SendToLocation(outMessage, pActor->GetWorld(), Local().id, 1);
}

void NetGame::SendItemDrop(GameActor* pActor, GameItem* pItem, const Vector3& point)
{
    if (!IsServer() || !pActor || !pItem) return;
    NetItemDrop m;
    m.actorGuid = pActor->GetGUID();
    m.itemGuid = pItem->GetGUID();
    m.point[0] = point.x, m.point[1] = point.y, m.point[2] = point.z;
    NetMessageWriter w(outMessage, NETMSG_ITEM_DROP);
    NetItemDrop_Fields(w, m);
    SendToLocation(outMessage, pActor->GetWorld(), Local().id, 1);
}

void NetGame::SendItemOwner(GameItem* pItem, uint32_t formerGuid, uint32_t location, uint32_t id)
{
    if (!IsServer() || !pItem) return;
    NetItemOwner m;
    GameActor* owner = pItem->pOwner ? pItem->pOwner : pItem->pHolder;
    m.ownerGuid = owner ? owner->GetGUID() : 0;
    stdString_Copy(m.templateName, sizeof m.templateName, pItem->templateName);
    m.itemGuid = pItem->GetGUID();
    m.formerGuid = formerGuid;
    m.location = location;
    NetMessageWriter w(outMessage, NETMSG_ITEM_OWNER);
    NetItemOwner_Fields(w, m);
    if (id) outMessage.SendToId(id, 1);
    else SendToAll(outMessage, Local().id, 1);
}

void NetGame::SendInventoryOwners(uint32_t slot, uint32_t id)
{
    if (!IsServer() || slot >= NETGAME_MAXPLAYERS || !id) return;
    const GameActor* a = aPlayers[slot].pActor;
    if (!a) return;
    for (GameItem* it = a->pInventory; it; it = it->pNextInInventory) SendItemOwner(it, 0, it->curGrid, id);
}

void NetGame::SendInventoryAdd(GameActor* pActor, GameItem* pItem, uint32_t location)
{
    if (!IsServer() || !pActor || !pItem) return;
    NetInventoryMove m{pActor->GetGUID(), pItem->GetGUID(), location};
    NetMessageWriter w(outMessage, NETMSG_INV_ADD);
    NetInventoryMove_Fields(w, m);
    SendAboutActor(outMessage, pActor, 1);
}

void NetGame::SendInventoryRemove(GameActor* pActor, GameItem* pItem)
{
    if (!IsServer() || !pActor || !pItem) return;
    NetInventoryMove m{pActor->GetGUID(), pItem->GetGUID(), 0};
    NetMessageWriter w(outMessage, NETMSG_INV_REMOVE);
    NetInventoryRemove_Fields(w, m);
    SendAboutActor(outMessage, pActor, 1);
}

void NetGame::SendWear(GameActor* pActor, GameItem* pWear, GameItem* pTakeOff, uint32_t location)
{
    if (!IsServer() || !pActor || !pWear || !pTakeOff) return;
    NetInventoryWear m{pActor->GetGUID(), pWear->GetGUID(), pTakeOff->GetGUID(), location};
    NetMessageWriter w(outMessage, NETMSG_INV_WEAR);
    NetInventoryWear_Fields(w, m);
    SendAboutActor(outMessage, pActor, 1);
}

void NetGame::SendContainerMove(GameActor* pActor, GameItem* pIn, GameItem* pOut)
{
    if (!IsServer() || !pActor) return;
    NetVaultMove m{pActor->GetGUID(), pIn ? pIn->GetGUID() : 0, pOut ? pOut->GetGUID() : 0};
    NetMessageWriter w(outMessage, NETMSG_INV_CONTAINER);
    NetVaultMove_Fields(w, m);
    SendAboutActor(outMessage, pActor, 1);
}

void NetGame::SendItemUse(GameActor* pActor, GameItem* pItem, int32_t charges)
{
    if (!IsServer() || !pActor || !pItem) return;
    NetItemUse m{pActor->GetGUID(), pItem->GetGUID(), static_cast<uint32_t>(charges > 0 ? charges : 0)};
    NetMessageWriter w(outMessage, NETMSG_ITEM_USE);
    NetItemUse_Fields(w, m);
    if (FindSlotByActor(pActor) >= 0) SendToAllInGame(outMessage, Local().id, 1);
    else SendToLocation(outMessage, pActor->GetWorld(), Local().id, 1);
}

// --- a client's requests -------------------------------------------------------------

void NetGame::RequestItemOwner(GameItem* pItem)
{
    if (!IsClient() || !pItem) return;
    NetItemOwnerRequest m;
    m.itemGuid = pItem->GetGUID();
    // The item in the hand is the holder's, like the ones it owns.
    const GameActor* owner = pItem->pOwner ? pItem->pOwner : pItem->pHolder;
    m.ownerGuid = owner ? owner->GetGUID() : 0;
    stdString_Copy(m.templateName, sizeof m.templateName, pItem->templateName);
    m.location = pItem->pOwner ? pItem->curGrid : 0;
    NetMessageWriter w(outMessage, NETMSG_ITEM_OWNER_REQUEST);
    NetItemOwnerRequest_Fields(w, m);
    SendToHost(outMessage, 1);
}

void NetGame::RequestInventoryAdd(GameActor* pActor, GameItem* pItem, uint32_t location)
{
    if (!IsClient() || !pActor || !pItem || !location) return;
    NetInventoryMove m{pActor->GetGUID(), pItem->GetGUID(), location};
    NetMessageWriter w(outMessage, NETMSG_INV_ADD);
    NetInventoryMove_Fields(w, m);
    SendToHost(outMessage, 1);
}

void NetGame::RequestInventoryRemove(GameActor* pActor, GameItem* pItem)
{
    if (!IsClient() || !pActor || !pItem) return;
    NetInventoryMove m{pActor->GetGUID(), pItem->GetGUID(), pItem->curGrid};
    NetMessageWriter w(outMessage, NETMSG_INV_REMOVE);
    NetInventoryMove_Fields(w, m);
    SendToHost(outMessage, 1);
}

void NetGame::RequestWear(GameActor* pActor, GameItem* pWear, GameItem* pTakeOff, uint32_t location)
{
    if (!IsClient() || !pActor || !pWear || !pTakeOff || !IsWearSlot(location)) return;
    NetInventoryWear m{pActor->GetGUID(), pWear->GetGUID(), pTakeOff->GetGUID(), location};
    NetMessageWriter w(outMessage, NETMSG_INV_WEAR);
    NetInventoryWear_Fields(w, m);
    SendToHost(outMessage, 1);
}

void NetGame::RequestContainerMove(GameActor* pActor, GameItem* pIn, GameItem* pOut)
{
    if (!IsClient() || !pActor || (!pIn && !pOut)) return;
    NetVaultMove m{pActor->GetGUID(), pIn ? pIn->GetGUID() : 0, pOut ? pOut->GetGUID() : 0};
    NetMessageWriter w(outMessage, NETMSG_INV_CONTAINER);
    NetVaultMove_Fields(w, m);
    SendToHost(outMessage, 1);
}

void NetGame::RequestItemUse(GameActor* pActor, GameItem* pItem, int32_t charges)
{
    if (!IsClient() || !pActor || !pItem) return;
    NetItemUse m{pActor->GetGUID(), pItem->GetGUID(), static_cast<uint32_t>(charges > 0 ? charges : 0)};
    NetMessageWriter w(outMessage, NETMSG_ITEM_USE);
    NetItemUseRequest_Fields(w, m);
    SendToHost(outMessage, 0);
}

// --- where they arrive -------------------------------------------------------------

int NetGame::OnItemPickup(NetMessage& message)
{
    NetMessageReader r(message);
    NetItemPickup m;
    if (!NetItemPickup_Fields(r, m)) return Refuse(message, "a pick-up that does not read");
    if (!IsClient()) return 0;
    GameItem* it = FindItem(m.itemGuid);
    if (!it) return AskAboutThing(m.itemGuid);
    GameActor* a = FindActor(m.actorGuid);
    if (!a) {
        // The host's item went to someone this side does not know yet.
        AskAboutThing(m.actorGuid);
        it->Destroy(1);
        return 0;
    }
    if (!it->GetWorld()) return 0;
    if (a->AddToInventory(it, 1)) return 1;
    a->ArrangeInventory();
    return a->AddToInventory(it, 1);
}

int NetGame::OnItemDrop(NetMessage& message)
{
    NetMessageReader r(message);
    NetItemDrop m;
    if (!NetItemDrop_Fields(r, m) || !std::isfinite(m.point[0]) || !std::isfinite(m.point[1]) ||
        !std::isfinite(m.point[2]))
        return Refuse(message, "a drop that does not read");
    if (!IsClient()) return 0;
    GameThing* t = gameThing_FindByGUID(m.itemGuid);
    if (!t) return AskAboutThing(m.itemGuid);
    if (!t->IsItem()) return 0;
    GameActor* a = FindActor(m.actorGuid);
    if (!a) return 0;
    return a->DropItemAt(static_cast<GameItem*>(t), Vector3{m.point[0], m.point[1], m.point[2]}, nullptr);
}

int NetGame::OnItemOwnerRequest(NetMessage& message)
{
    NetMessageReader r(message);
    NetItemOwnerRequest m;
    if (!NetItemOwnerRequest_Fields(r, m)) return Refuse(message, "an owner report that does not read");
    if (!IsServer()) return 0;
    // A client reports the items of its own character only.
    GameActor* owner = ClientCharacter(static_cast<uint32_t>(message.senderSlot));
    if (!owner || owner->GetGUID() != m.ownerGuid) return Refuse(message, "an item of a character the sender does not play");
    // The items a joining character brings are made here as its program
    // reports them, once, on the join's answer: a report later would make
    // what the game never gave.
    if (aPlayers[message.senderSlot].state != NETPLAYER_STATE_JOINED)
        return Refuse(message, "an item reported after the character joined");
    if (m.location && !IsWearSlot(m.location) && !IsGrid(m.location)) return Refuse(message, "an item at no place");
    GameThing* t = m.templateName[0] ? gameThing_CreateByName(m.templateName, 0) : nullptr;
    if (!t || !t->IsItem()) {
        if (t) {
            t->Destroy(1);
            t->Delete();
        }
        return Refuse(message, "an owner report of no item");
    }
    auto* it = static_cast<GameItem*>(t);
    if (!it->GetGUID()) it->AssignGUID();
    const bool placed = IsGrid(m.location) ? owner->PlaceItemInGrid(it, m.location, 0) || owner->PickUpItem(it, 1)
                                           : owner->PickUpItem(it, 1);
    if (!placed) {
        it->Destroy(1);
        it->Delete();
        return Refuse(message, "an item with no room");
    }
    // An item reported from the hand has no place of its own: the clients
    // hear where it went, since they pass over an owner message of no place
    // and the reporter's item would keep a number the host does not know.
    SendItemOwner(it, m.itemGuid, m.location ? m.location : it->curGrid, 0);
    if (IsWearSlot(m.location)) owner->EquipItem(it, m.location, 1, 0);
    return 1;
}

int NetGame::OnItemOwner(NetMessage& message)
{
    NetMessageReader r(message);
    NetItemOwner m;
    if (!NetItemOwner_Fields(r, m)) return Refuse(message, "an owner message that does not read");
    if (!IsClient() || !m.location || !m.itemGuid) return 0;
    GameActor* owner = FindActor(m.ownerGuid);
    if (!owner) return AskAboutThing(m.ownerGuid);
    if (owner == Local().pActor) {
        // The host made our item again: it takes the host's GUID.
        GameItem* it = FindItem(m.formerGuid);
        if (!it || (it->pOwner != owner && it->pHolder != owner)) return 0;
        it->SetGUID(m.itemGuid);
        return 1;
    }
    if (FindItem(m.itemGuid)) return 1;  // known already
    GameThing* t = m.templateName[0] ? gameThing_CreateByName(m.templateName, 0) : nullptr;
    if (!t || !t->IsItem()) {
        if (t) {
            t->Destroy(1);
            t->Delete();
        }
        return Refuse(message, "an owner message of no item");
    }
    auto* it = static_cast<GameItem*>(t);
    it->SetGUID(m.itemGuid);
    owner->LinkInventoryItem(it, m.location, 0);
    // Worn on the host already: this side shows it worn.
    if (IsWearSlot(m.location)) owner->EquipItem(it, m.location, 1, 1);
    return 1;
}

int NetGame::OnInventoryAdd(NetMessage& message)
{
    NetMessageReader r(message);
    NetInventoryMove m;
    if (!NetInventoryMove_Fields(r, m)) return Refuse(message, "an equip that does not read");
    if (!m.location || (!IsWearSlot(m.location) && !IsGrid(m.location))) return Refuse(message, "an equip at no place");
    if (IsServer()) {
        GameActor* a = CheckSenderActor(static_cast<uint32_t>(message.senderSlot), m.actorGuid);
        GameItem* it = CheckHeldItem(a, m.itemGuid);
        if (!a || !it) return Refuse(message, "an equip of an item the sender's character does not carry");
        // Worn where the rules let it be worn (the equip takes it from the
        // hand), or moved into a grid from the hand or another grid: what
        // cannot be done leaves the item where it was. An item is never put
        // in a wear slot's place without being worn there, nor let go of
        // from the hand into no place at all.
        if (!(it->itemFlags & NETITEM_FLAG_NOMOVE)) {
            if (IsWearSlot(m.location)) {
                if (a->EquipItem(it, m.location, 1, 1) != ACTION_RESULT_STARTED)
                    return Refuse(message, "an equip the sender's character cannot make");
            } else if (!a->MoveItemToGrid(it, m.location)) {
                return Refuse(message, "a move into a grid with no room for the item");
            }
        }
        SendInventoryAdd(a, it, m.location);
        return 1;
    }
    if (!IsClient()) return 0;
    GameActor* a = nullptr;
    GameItem* it = nullptr;
    if (!KnownActorAndItem(m.actorGuid, m.itemGuid, &a, &it)) return 0;
    if (IsWearSlot(m.location)) {
        if (a->EquipItem(it, m.location, 1, 1) != ACTION_RESULT_STARTED) return 0;
    } else if (!a->MoveItemToGrid(it, m.location)) {
        return 0;
    }
    RefreshPanes(a);
    return 1;
}

int NetGame::OnInventoryRemove(NetMessage& message)
{
    NetMessageReader r(message);
    NetInventoryMove m;
    if (IsServer()) {
        if (!NetInventoryMove_Fields(r, m)) return Refuse(message, "a removal that does not read");
        GameActor* a = nullptr;
        GameItem* it = SendersOwnItem(*this, message, m.actorGuid, m.itemGuid, &a);
        if (!it) return Refuse(message, "a removal of an item the sender's character does not own");
        const Place was = PlaceOf(a, it);
        if (!it->RemoveFromInventory(1, 1)) {
            SendAction(a, NETITEM_ACTION_REFUSED);
            return 0;
        }
        // Into the grids, else into an empty hand; with a full hand it stays.
        if (!a->PickUpItem(it, 1)) {
            SendAction(a, NETITEM_ACTION_REFUSED);
            PutBack(a, it, was);
            return 0;
        }
        SendInventoryRemove(a, it);
        return 1;
    }
    if (!NetInventoryRemove_Fields(r, m)) return Refuse(message, "a removal that does not read");
    if (!IsClient()) return 0;
    GameActor* a = nullptr;
    GameItem* it = nullptr;
    if (!KnownActorAndItem(m.actorGuid, m.itemGuid, &a, &it)) return 0;
    if (it->pOwner == a && !it->RemoveFromInventory(0, 1)) return 0;
    if (GameItem* held = a->pHandItem; held && held != it) {
        // The hand's item goes to the grids to make way; when it cannot,
        // it stays and the removed item goes to the grids instead.
        a->ClearHeldItem();
        if (!a->PickUpItem(held, 1)) {
            a->SetHeldItem(held);
            a->PickUpItem(it, 1);
            RefreshPanes(a);
            return 1;
        }
    }
    RefreshPanes(a);
    if (a->pHandItem != it && !a->SetHeldItem(it)) a->PickUpItem(it, 1);
    return 1;
}

int NetGame::OnInventoryWear(NetMessage& message)
{
    NetMessageReader r(message);
    NetInventoryWear m;
    if (!NetInventoryWear_Fields(r, m) || !IsWearSlot(m.location)) return Refuse(message, "a wear that does not read");
    GameActor* a = nullptr;
    GameItem *wear = nullptr, *off = nullptr;
    if (IsServer()) {
        a = CheckSenderActor(static_cast<uint32_t>(message.senderSlot), m.actorGuid);
        wear = CheckHeldItem(a, m.wearGuid);
        off = CheckHeldItem(a, m.takeOffGuid);
        if (!a || !wear || !off || wear == off || (wear->itemFlags & NETITEM_FLAG_NOMOVE) || off->pOwner != a ||
            off->curGrid != m.location || !a->CanEquipItem(wear))
            return Refuse(message, "a wear the sender's character cannot make");
    } else {
        if (!IsClient()) return 0;
        a = FindActor(m.actorGuid);
        if (!a) return AskAboutThing(m.actorGuid);
        wear = FindItem(m.wearGuid);
        if (!wear) return AskAboutThing(m.wearGuid);
        off = FindItem(m.takeOffGuid);
        if (!off) return AskAboutThing(m.takeOffGuid);
        if (wear == off || off->pOwner != a || off->curGrid != m.location || (wear->itemFlags & NETITEM_FLAG_NOMOVE))
            return 0;
    }
    // The host makes sure the item taken off has somewhere to go before
    // anything moves: the hand, when the worn item leaves it or it is empty.
    const bool handFree = !a->pHandItem || a->pHandItem == wear;
    if (IsServer() && !handFree && !a->HasFreeGridCell(off, ITEM_SLOT_INVENTORY) &&
        !a->HasFreeGridCell(off, ITEM_SLOT_QUICKUSE)) {
        SendAction(a, NETITEM_ACTION_REFUSED);
        return 0;
    }
    const Place wearWas = PlaceOf(a, wear);
    if (!off->RemoveFromInventory(0, 1)) return 0;
    if (a->pHandItem == wear) a->ClearHeldItem();
    if (a->EquipItem(wear, m.location, 1, 1) != ACTION_RESULT_STARTED) {
        PutBack(a, wear, wearWas);
        PutBack(a, off, Place{m.location, false});
        return 0;
    }
    // The item taken off: into the empty hand of the player who plays the
    // actor here, else into the grids (or the hand when they are full).
    const bool toHand = !IsServer() && Controlled(a) && !a->pHandItem;
    if (!(toHand && a->SetHeldItem(off)) && !a->PickUpItem(off, 1)) {
        // Nowhere after all: the swap is undone.
        wear->RemoveFromInventory(0, 1);
        PutBack(a, off, Place{m.location, false});
        PutBack(a, wear, wearWas);
        if (IsServer()) SendAction(a, NETITEM_ACTION_REFUSED);
        return 0;
    }
    if (IsServer()) SendWear(a, wear, off, m.location);
    RefreshPanes(a);
    return 1;
}

int NetGame::OnContainerMove(NetMessage& message)
{
    NetMessageReader r(message);
    NetVaultMove m;
    if (!NetVaultMove_Fields(r, m) || (!m.inGuid && !m.outGuid) || m.inGuid == m.outGuid)
        return Refuse(message, "a vault move that does not read");
    GameActor* a = nullptr;
    GameItem *in = nullptr, *out = nullptr;
    if (IsServer()) {
        a = CheckSenderActor(static_cast<uint32_t>(message.senderSlot), m.actorGuid);
        in = m.inGuid ? CheckHeldItem(a, m.inGuid) : nullptr;
        out = m.outGuid ? CheckHeldItem(a, m.outGuid) : nullptr;
        if (!a || (m.inGuid && !in) || (m.outGuid && !out)) return Refuse(message, "a vault move of items the sender's character does not carry");
    } else {
        if (!IsClient()) return 0;
        a = FindActor(m.actorGuid);
        if (!a) return AskAboutThing(m.actorGuid);
        in = FindItem(m.inGuid);
        if (m.inGuid && !in) return AskAboutThing(m.inGuid);
        out = FindItem(m.outGuid);
        if (m.outGuid && !out) return AskAboutThing(m.outGuid);
    }
    const bool outInVault = out && out->pOwner == a && out->curGrid == ITEM_SLOT_VAULT;
    if (outInVault && !out->RemoveFromInventory(1, 1)) return 0;
    if (in && !a->PlaceItemInGrid(in, ITEM_SLOT_VAULT, 1)) {
        if (outInVault) a->PlaceItemInGrid(out, ITEM_SLOT_VAULT, 0);
        if (IsServer()) SendAction(a, NETITEM_ACTION_REFUSED);
        return 0;
    }
    if (out) {
        const bool toHand = !IsServer() && Controlled(a) && !a->pHandItem;
        if (!(toHand && a->SetHeldItem(out)) && !a->ReturnItemToGrid(out)) {
            // No room outside the vault: the item stays in it.
            a->PlaceItemInGrid(out, ITEM_SLOT_VAULT, 0);
        }
    }
    if (IsServer()) SendContainerMove(a, in, out);
    RefreshPanes(a);
    return 1;
}

int NetGame::OnItemUse(NetMessage& message)
{
    NetMessageReader r(message);
    NetItemUse m;
    if (IsServer()) {
        if (!NetItemUseRequest_Fields(r, m)) return Refuse(message, "a use that does not read");
        GameActor* a = nullptr;
        GameItem* it = SendersOwnItem(*this, message, m.actorGuid, m.itemGuid, &a);
        if (!it || (a->actorFlags & ACTOR_FLAG_DEAD))
            return Refuse(message, "a use of an item the sender's character does not own");
        // The vault keeps what is in it: nothing there is used from afar.
        if (it->curGrid == ITEM_SLOT_VAULT) return Refuse(message, "a use of an item in the vault");
        // A use spends what a use spends in the game, one charge, whatever
        // the request says: a request for none would have the effects for
        // free.
        it->Use(1, 0);
        return 1;
    }
    if (!NetItemUse_Fields(r, m) || m.charges > 0x7FFFFFFFu) return Refuse(message, "a use that does not read");
    if (!IsClient()) return 0;
    GameActor* a = nullptr;
    GameItem* it = nullptr;
    if (!KnownActorAndItem(m.actorGuid, m.itemGuid, &a, &it)) return 0;
    if (it->pOwner != a) return 0;
    const bool quick = it->curGrid == ITEM_SLOT_QUICKUSE && it->pIcon && it->pIcon->column >= 0;
    const int32_t x = quick ? it->pIcon->column : -1;
    char name[sizeof it->templateName];
    std::snprintf(name, sizeof name, "%s", it->templateName);
    it->Use(static_cast<int32_t>(m.charges), 1);
    if (quick && Controlled(a) && !a->FindItemInGrid(ITEM_SLOT_QUICKUSE, x, 0)) a->FillQuickUseSlot(x, name);
    return 1;
}
