#include "Game/RPG/rpgBuySell.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <strings.h>

#include "Game/Codex/codexMessage.h"
#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameChronicle.h"
#include "Game/Gamelib/gameFoley.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgInventory.h"
#include "Game/RPG/rpgTable.h"
#include "Game/Sim/simCamera.h"
#include "Game/Sim/simControl.h"
#include "Game/Services/cuiServices.h"
#include "Gameutil/gameString.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdString.h"
#include "math/mathMisc.h"

uint32_t rpgBuySell_bStartup = 0;
RpgBuySellPlace* rpgBuySell_pActive = nullptr;

uint32_t rpgTreasure_HourMilliseconds();

namespace {

constexpr size_t LIST_LINE_MAX = 510;
constexpr uint32_t ITEM_FLAG_NOSALE = 0x10;

// Newest first.
std::vector<std::unique_ptr<RpgBuySellPlace>> g_places;

void Foley(GameThing* t, const char* pMode)
{
    const int mode = gameFoley_FindMode(pMode);
    if (t && mode >= 0) t->PlayFoley(static_cast<uint32_t>(mode), nullptr, nullptr, 0);
}

float Manipulation(const GameActor* a) { return a->stats[RPG_STAT_MANIPULATION]; }

// Prices are reckoned in decimal: a factor of 0.7 is seven tenths, not the
// float nearest it, so 100 coins at 0.7 are 70, not 69.
constexpr uint64_t kTopPrice = 0x7FFFFFFFu;
using Wide = unsigned __int128;

// A float as the shortest decimal that reads back as it: mantissa x 10^exp.
struct Decimal {
    uint64_t mantissa = 0;
    int exp = 0;
    bool negative = false;
};

Decimal ToDecimal(float f)
{
    char buf[64];
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof buf, f);
    Decimal d;
    const char* s = buf;
    if (s < r.ptr && *s == '-') d.negative = true, ++s;
    int decimals = 0;
    bool point = false;
    for (; s < r.ptr && *s != 'e'; ++s) {
        if (*s == '.') {
            point = true;
            continue;
        }
        d.mantissa = d.mantissa * 10 + static_cast<uint64_t>(*s - '0');
        if (point) ++decimals;
    }
    int e = 0;
    if (s < r.ptr && *s == 'e') {
        ++s;
        if (s < r.ptr && *s == '+') ++s;
        std::from_chars(s, r.ptr, e);
    }
    d.exp = e - decimals;
    return d;
}

uint64_t Capped(Wide v, uint64_t top) { return v >= top ? top : static_cast<uint64_t>(v); }

// trunc(p x f) for a shop's factor (above 0). Only the final price is capped,
// so a huge factor is capped here only where no customer's factor could
// bring it back under the top price.
uint64_t TimesFactor(uint64_t p, float f)
{
    constexpr uint64_t kHuge = ~uint64_t{0};
    if (!std::isfinite(f)) return p ? kHuge : 0;
    const Decimal d = ToDecimal(f);
    Wide v = Wide{p} * d.mantissa;
    for (int e = d.exp; e > 0 && v < kHuge; --e) v *= 10;
    for (int e = d.exp; e < 0 && v; ++e) v /= 10;
    return Capped(v, kHuge);
}

// trunc(p x (base + sign x 0.006 x M)) with base in thousandths (1300 for 1.3,
// 700 for 0.7); at least 1 is the callers' rule. M is taken to a billionth.
uint64_t TimesManipulation(uint64_t p, int64_t base, int sign, float m)
{
    if (std::isnan(m)) return 0;
    // Past a trillion the factor's sign alone decides.
    if (!(std::fabs(m) <= 1e12f)) return (m > 0) == (sign > 0) && p ? kTopPrice : 0;
    const Decimal d = ToDecimal(m);
    // M in billionths, to the nearest.
    __int128 mn = 0;
    if (d.exp >= -9) {
        mn = d.mantissa;
        for (int e = d.exp; e > -9; --e) mn *= 10;
    } else if (d.exp >= -30) {
        Wide div = 1;
        for (int e = d.exp; e < -9; ++e) div *= 10;
        mn = static_cast<__int128>((Wide{d.mantissa} + div / 2) / div);
    }
    if (d.negative) mn = -mn;
    // The factor in trillionths: base x 10^9 + sign x 6 x M in billionths.
    const __int128 f = static_cast<__int128>(base) * 1000000000 + sign * 6 * mn;
    if (f <= 0) return 0;
    const Wide wf = static_cast<Wide>(f);
    if (p && wf > ~Wide{0} / p) return kTopPrice;
    return Capped(Wide{p} * wf / 1000000000000u, kTopPrice);
}

// The chronicle's info bit 0x1 picks the other variant of the shop's sounds.
bool AltVariant() { return (gameChronicle.infoFlags & 0x1) != 0; }

// The host's trades of its clients' players go with the shops.
void ForgetShopOfSlots(const RpgBuySellPlace* pShop)
{
    for (NetPlayerSlot& p : netSession.Players())
        if (p.pShop && (!pShop || p.pShop == pShop)) p.pShop = nullptr;
}

void FreeAll()
{
    ForgetShopOfSlots(nullptr);
    g_places.clear();
    rpgBuySell_pActive = nullptr;
}

// On the host, the client slot whose player is the customer, or -1: its
// trades are told to that player, and its sounds play there.
int RemoteSlot(const GameActor* pCustomer)
{
    return pCustomer ? netSession.FindClientSlotByGuid(pCustomer->GetGUID()) : -1;
}

void PlaySound(const GameActor* pCustomer, uint32_t sound)
{
    if (RemoteSlot(pCustomer) < 0) cuiSound_Play(sound);
}

// A list file's name is a plain name in the stores folder.
bool PlainName(const char* s)
{
    if (!s || !s[0] || std::strlen(s) >= 32 || s[0] == '.') return false;
    for (const char* p = s; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':') return false;
    return stdFile_IsDataName(s);
}

// A ware line the shop cannot offer is left out and named with its file and
// line, so the modder sees why the pane lacks it.
void ReadList(RpgBuySellPlace* place, const char* text, size_t size)
{
    size_t pos = 0;
    int number = 0;
    char line[LIST_LINE_MAX + 1];
    while (pos < size) {
        ++number;
        size_t end = pos;
        while (end < size && text[end] != '\n') ++end;
        size_t len = end - pos;
        if (len > LIST_LINE_MAX) len = LIST_LINE_MAX;
        std::memcpy(line, text + pos, len);
        line[len] = 0;
        pos = end < size ? end + 1 : end;
        if (line[0] == ';' || line[0] == '#' || (line[0] == '/' && line[1] == '/')) continue;
        if (line[0] == ' ' || line[0] == '\t' || line[0] == '\r' || line[0] == 0) continue;
        for (char* p = line; *p; ++p)
            if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
        char kind[32], ware[32], countWord[32];
        const char* p = line;
        if (!rpgTable_Word(p, kind, sizeof kind) || !rpgTable_Word(p, ware, sizeof ware) ||
            !rpgTable_Word(p, countWord, sizeof countWord)) {
            stdDebug_Printf(place->listFile, number, "a ware needs a kind, a ware and a count: line left out\n");
            continue;
        }
        // A count is a decimal number of wares; the largest stands for none
        // left to count, so it is no count.
        int64_t count = 0;
        if (!rpgTable_Decimal(countWord, 0, BUYSELL_UNLIMITED - 1ll, &count) || countWord[0] == '+') {
            stdDebug_Printf(place->listFile, number, "count \"%s\" is not a decimal number of wares: ware left out\n",
                            countWord);
            continue;
        }
        RpgBuySellItem e;
        e.refillCount = count == 0 ? BUYSELL_UNLIMITED : static_cast<uint32_t>(count);
        if (kind[0] == 'd') {
            GameTemplate* t = gameutilTemplate_Find(ware);
            if (!t) {
                stdDebug_Printf(place->listFile, number, "no template \"%s\" is loaded: ware left out\n", ware);
                continue;
            }
            e.kind = 1;
            e.pTemplate = t;
        } else {
            int64_t c = 0;
            if (!rpgTable_Decimal(ware, 1, MAX_TREASURECLASSES - 1, &c) || ware[0] == '+') {
                stdDebug_Printf(place->listFile, number, "treasure class \"%s\" is not a number in 1..%u: ware left out\n",
                                ware, MAX_TREASURECLASSES - 1);
                continue;
            }
            e.kind = 2;
            e.treasureClass = static_cast<uint32_t>(c);
        }
        place->items.push_back(std::move(e));
    }
}

}  // namespace

RpgBuySellPlace::~RpgBuySellPlace()
{
    for (RpgBuySellItem& e : items) delete e.pRecord;
}

int rpgBuySell_Startup()
{
    FreeAll();
    rpgBuySell_bStartup = 1;
    return 1;
}

void rpgBuySell_Shutdown()
{
    FreeAll();
    rpgBuySell_bStartup = 0;
}

void rpgBuySell_Reset()
{
    rpgBuySell_Shutdown();
    rpgBuySell_Startup();
}

int rpgBuySell_Count() { return static_cast<int>(g_places.size()); }

RpgBuySellPlace* rpgBuySell_FindByKeeper(const GameThing* pKeeper)
{
    if (!pKeeper) return nullptr;
    for (auto& p : g_places)
        if (p->keeperGUID == pKeeper->GetGUID()) return p.get();
    return nullptr;
}

int rpgBuySell_AddFromText(const char* pListFile, const char* pText, size_t size, GameThing* pKeeper,
                           const char* pTitleKey, uint32_t flags, float buyFactor, float sellFactor, uint32_t sellMask,
                           int bFromHost, uint32_t seed)
{
    if (!STD_ASSERT(rpgBuySell_bStartup)) return 0;
    if (!pListFile || !pKeeper || !pTitleKey || !(buyFactor > 0) || !(sellFactor > 0)) return 0;
    if (netSession.IsClient() && !bFromHost) return 0;
    RpgBuySellPlace* newest = rpgBuySell_FindByKeeper(pKeeper);
    if (newest && !strcasecmp(newest->listFile, pListFile)) {
        newest->flags = flags;
        newest->buyFactor = buyFactor;
        newest->sellFactor = sellFactor;
        newest->sellMask = sellMask;
        return 1;
    }
    if (!pText) return 0;
    auto place = std::make_unique<RpgBuySellPlace>();
    stdString_Copy(place->listFile, sizeof place->listFile, pListFile);
    place->keeperGUID = pKeeper->GetGUID();
    stdString_Copy(place->titleKey, sizeof place->titleKey, pTitleKey);
    place->pTitle = gameString_Get(place->titleKey);
    place->flags = flags;
    place->buyFactor = buyFactor;
    place->sellFactor = sellFactor;
    place->sellMask = sellMask;
    ReadList(place.get(), pText, size);
    place->seed = bFromHost ? seed : rpgTreasure_HourMilliseconds();
    mathMisc_dwRandomState = place->seed;
    rpgBuySell_Refill(place.get());
    g_places.insert(g_places.begin(), std::move(place));
    return 1;
}

int rpgBuySell_Add(const char* pListFile, GameThing* pKeeper, const char* pTitleKey, uint32_t flags, float buyFactor,
                   float sellFactor, uint32_t sellMask, int bFromHost, uint32_t seed)
{
    if (!STD_ASSERT(rpgBuySell_bStartup)) return 0;
    if (!PlainName(pListFile)) return 0;
    RpgBuySellPlace* newest = rpgBuySell_FindByKeeper(pKeeper);
    if (newest && !strcasecmp(newest->listFile, pListFile))
        return rpgBuySell_AddFromText(pListFile, nullptr, 0, pKeeper, pTitleKey, flags, buyFactor, sellFactor,
                                      sellMask, bFromHost, seed);
    std::vector<uint8_t> bytes;
    if (!stdFile_LoadFile(pListFile, FILE_CATEGORY_STORES, bytes, 1u << 20)) {
        stdDebug_ReportMissingFile(pListFile, "Stores");
        return 0;
    }
    return rpgBuySell_AddFromText(pListFile, reinterpret_cast<const char*>(bytes.data()), bytes.size(), pKeeper,
                                  pTitleKey, flags, buyFactor, sellFactor, sellMask, bFromHost, seed);
}

void rpgBuySell_Refill(RpgBuySellPlace* place)
{
    if (!place) return;
    for (size_t i = 0; i < place->items.size(); ++i) {
        RpgBuySellItem& e = place->items[i];
        if (e.pRecord) continue;
        e.pRecord = e.kind == 1 ? rpgTreasure_BuildProto(e.pTemplate.Get())
                                : rpgTreasure_PickProto(e.treasureClass, 0, 0, 0);
        if (!e.pRecord) continue;
        e.pRecord->itemFlags |= ITEM_FLAG_IDENTIFIED;
        e.pRecord->treasureId = static_cast<uint32_t>(i);
        if (e.refillCount != BUYSELL_UNLIMITED) e.countLeft = static_cast<int32_t>(e.refillCount);
    }
}

void rpgBuySell_RefillAll()
{
    for (auto& p : g_places) rpgBuySell_Refill(p.get());
}

RpgBuySellItem* RpgBuySellPlace::FindEntry(uint32_t recordId)
{
    for (RpgBuySellItem& e : items)
        if (e.pRecord && e.pRecord->treasureId == recordId) return &e;
    return nullptr;
}

uint32_t RpgBuySellPlace::GetBuyPrice(const RpgTreasureProto* r) const
{
    if (!r) return 0;
    // Whole before the customer's factor; a factor from a script, a save or
    // the host may be huge, and the top price stands for any past it. A
    // MANIPULATION past 216 makes the customer's factor negative: such a price
    // is the least one.
    uint64_t p = r->GetPrice();
    if (!(r->itemFlags & 0x8)) p = TimesFactor(p, buyFactor);
    if (pCustomer) p = TimesManipulation(p, 1300, -1, Manipulation(pCustomer));
    return p < 1 ? 1 : static_cast<uint32_t>(p < kTopPrice ? p : kTopPrice);
}

uint32_t RpgBuySellPlace::GetSellPrice(const GameItem* item) const
{
    if (!pCustomer || !item) return 0;
    uint64_t v = TimesFactor(item->GetCost(), sellFactor);
    if (!(item->itemFlags & ITEM_FLAG_IDENTIFIED)) v /= 4;
    const uint64_t s = TimesManipulation(v, 700, 1, Manipulation(pCustomer));
    return s < 1 ? 1 : static_cast<uint32_t>(s);
}

int RpgBuySellPlace::Buy(uint32_t recordId)
{
    if (!STD_ASSERT(rpgBuySell_bStartup)) return 0;
    RpgBuySellItem* e = pCustomer ? FindEntry(recordId) : nullptr;
    if (!e) return 0;
    if (GetBuyPrice(e->pRecord) > pCustomer->GetCash()) {
        if (pCustomer->CanAct()) Foley(pCustomer, "vox_cannotafford");
        PlaySound(pCustomer, AltVariant() ? CUISOUND_SHOPREFUSEDALT : CUISOUND_SHOPREFUSED);
        return 0;
    }
    // A ware with a picture needs a place in the inventory grid; a remote
    // customer's grid is tidied first. This is decided before the sale is
    // heard, so a client is not told "bought" for what its host refuses.
    if (RemoteSlot(pCustomer) > 0) pCustomer->ArrangeInventory();
    if (e->pRecord->iconName[0] &&
        !rpgInventory_HasFreeCell(pCustomer, static_cast<int32_t>(e->pRecord->iconSize), ITEM_SLOT_INVENTORY)) {
        Foley(pCustomer, "vox_inventoryfull");
        return 0;
    }
    PlaySound(pCustomer, CUISOUND_BOUGHT);
    // A client's purchase is the host's to make.
    if (netSession.IsClient()) {
        netSession.RequestBuy(recordId);
        return 1;
    }
    return DoBuy(recordId, 0) ? 1 : 0;
}

namespace {

// A pick-up is used up the moment it is picked up, so one bought with no
// room in the grids would be paid for and gone: it is the ware itself the
// customer takes, into an empty hand.
int HandOver(GameActor* pCustomer, GameItem* item, int bFromHost)
{
    if (item->itemType == ITEM_TYPE_PICKUP) return pCustomer->pHandItem ? 0 : pCustomer->SetHeldItem(item);
    return pCustomer->PickUpItem(item, bFromHost);
}

}  // namespace

int RpgBuySellPlace::DoBuy(uint32_t recordId, uint32_t guid)
{
    RpgBuySellItem* e = FindEntry(recordId);
    if (!e || !pCustomer) return 0;
    const uint32_t price = GetBuyPrice(e->pRecord);
    if (price > pCustomer->GetCash()) return 0;
    GameItem* item = e->pRecord->Spawn();
    if (!item) return 0;
    // A client's copy of the host's purchase goes by the host's GUID.
    if (guid) item->SetGUID(guid);
    item->itemFlags |= ITEM_FLAG_IDENTIFIED;
    // The item goes in first: when it finds no place, no money moves. A
    // remote customer whose grid has no room for it takes it as a pick-up
    // (the quick-use grid or the hand), and that client's copy of the
    // host's purchase goes the same way.
    const bool bHandOver = (netSession.IsServer() && RemoteSlot(pCustomer) > 0) || (netSession.IsClient() && guid);
    if (!pCustomer->PlaceItemInGrid(item, ITEM_SLOT_INVENTORY, 1) &&
        !(bHandOver && HandOver(pCustomer, item, netSession.IsClient() ? 1 : 0))) {
        // A failed pick-up has said so already.
        if (!bHandOver || item->itemType == ITEM_TYPE_PICKUP) Foley(pCustomer, "vox_inventoryfull");
        item->Delete();
        return 0;
    }
    if (e->refillCount != BUYSELL_UNLIMITED && --e->countLeft < 1) {
        delete e->pRecord;
        e->pRecord = nullptr;
    }
    pCustomer->AddCash(-static_cast<int32_t>(price));
    const int remote = RemoteSlot(pCustomer);
    if (remote > 0) netSession.SendBought(recordId, item->GetGUID(), netSession.Player(remote).id);
    if (rpgBuySell_pActive == this) {
        cuiInv_Refresh(GetCurrentControl());
        cuiBuySell_Refresh();
    }
    return 1;
}

int RpgBuySellPlace::Sell(uint32_t itemGUID)
{
    if (!STD_ASSERT(rpgBuySell_bStartup) || !pCustomer || !itemGUID) return 0;
    GameThing* t = gameThing_FindByGUID(itemGUID);
    if (!t || !t->IsItem()) return 0;
    GameItem* item = static_cast<GameItem*>(t);
    const GameActor* carrier = item->pHolder ? item->pHolder : item->pOwner;
    if (carrier != pCustomer || (item->itemFlags & ITEM_FLAG_NOSALE)) return 0;
    if (sellMask && !(item->sellFlags & sellMask)) return 0;
    if (netSession.IsClient()) {
        netSession.RequestSell(itemGUID);
        return 1;
    }
    if ((flags & BUYSELL_FLAG_NOTIFY) && pScript && !codexMessage_SendBuySellQuery(pScript, item)) return 0;
    DoSell(item);
    return 1;
}

int RpgBuySellPlace::DoSell(GameItem* item)
{
    if (!item || !pCustomer) return 0;
    const uint32_t price = GetSellPrice(item);
    // Out of the inventory first: when it will not come out, no money moves.
    if (!item->RemoveFromInventory(1, 1)) return 0;
    pCustomer->AddCash(static_cast<int32_t>(price));
    // The sale reaches the client before the item's destruction does.
    const int remote = RemoteSlot(pCustomer);
    if (remote > 0) netSession.SendSold(item->GetGUID(), netSession.Player(remote).id);
    cuiBuySell_ForgetItem(item);
    item->Destroy(1);
    if (rpgBuySell_pActive == this) cuiInv_Refresh(GetCurrentControl());
    PlaySound(pCustomer, AltVariant() ? CUISOUND_SOLDALT : CUISOUND_SOLD);
    return 1;
}

void RpgBuySellPlace::End(int result)
{
    if ((flags & BUYSELL_FLAG_NOTIFY) && pScript) codexMessage_SendBuySellEnded(pScript, result);
    pCustomer = nullptr;
    ForgetShopOfSlots(this);
    if (rpgBuySell_pActive == this) {
        rpgBuySell_pActive = nullptr;
        if (cuiBuySell_IsOpen()) cuiBuySell_Close();
        if (netSession.IsClient()) netSession.RequestShopDone();
    }
}

int rpgBuySell_Execute(GameThing* pKeeper, uint32_t flags, uint32_t customerGUID, CodexScript* pScript, int bFromHost)
{
    if (!STD_ASSERT(rpgBuySell_bStartup) || !STD_ASSERT(pKeeper)) return 0;
    if (netSession.IsClient() && !bFromHost) return 0;
    RpgBuySellPlace* p = rpgBuySell_FindByKeeper(pKeeper);
    if (!p || p->pCustomer) return 0;
    // A client's player trades on its own machine; the host keeps the shop
    // in the player's slot and makes the trades.
    const int remote = netSession.IsServer() ? netSession.FindClientSlotByGuid(customerGUID) : -1;
    if (remote > 0) {
        NetPlayerSlot& pl = netSession.Player(remote);
        if (pl.pShop || !netSession.SendShopOpen(pKeeper, p, pl.id)) return 0;
        p->flags = flags;
        p->pScript = pScript;
        pl.pShop = p;
        p->pCustomer = pl.pActor;
        return 1;
    }
    if (rpgBuySell_pActive) return 0;
    GameActor* customer = GetCurrentControl();
    if (!customer) return 0;
    if (cui_IsStarted()) cui_CloseGamePanes();
    p->flags = flags;
    p->pScript = pScript;
    p->pCustomer = customer;
    rpgBuySell_pActive = p;
    // Without its pane (a tool, a test without the screens) the trade runs
    // through the script alone.
    if (cui_IsStarted() && !cuiBuySell_Open(p->pTitle)) {
        p->pCustomer = nullptr;
        rpgBuySell_pActive = nullptr;
        return 0;
    }
    if (simCamera_pWorldCamera && simCamera_pWorldCamera->mode == SIMCAMERA_MODE_FIRSTPERSON)
        simCamera_pWorldCamera->SetThirdPerson();
    cuiBuySell_Refresh();
    cuiInv_Refresh(customer);
    return 1;
}

void rpgBuySell_SetCustomer()
{
    if (!rpgBuySell_pActive) return;
    if (GameActor* pControl = GetCurrentControl()) rpgBuySell_pActive->pCustomer = pControl;
    cuiBuySell_Refresh();
}

void rpgBuySell_EndActive()
{
    if (rpgBuySell_pActive) rpgBuySell_pActive->End(1);
}

void rpgBuySell_Save(StdByteWriter& w)
{
    w.U32(BUYSELL_SAVE_TAG);
    w.U32(static_cast<uint32_t>(g_places.size()));
    for (const auto& p : g_places) {
        w.U32(p->keeperGUID);
        w.FixedString(p->titleKey, 32);
        w.U32(p->flags);
        w.F32(p->buyFactor);
        w.F32(p->sellFactor);
        w.U32(p->sellMask);
        // The list file and the seed go too, so that a script adding the
        // same list after a load finds the restored shop.
        w.FixedString(p->listFile, 32);
        w.U32(p->seed);
        w.U32(static_cast<uint32_t>(p->items.size()));
        for (const RpgBuySellItem& e : p->items) {
            w.I32(e.countLeft);
            w.U32(e.refillCount);
            w.U32(e.kind);
            if (e.kind == 1) w.FixedString(e.pTemplate.Get() ? e.pTemplate.Get()->name : "", 32);
            else w.U32(e.treasureClass);
            w.U32(e.pRecord ? 1 : 0);
            if (e.pRecord) e.pRecord->Save(w);
        }
    }
}

namespace {

// Reads the section into places of its own; nothing of the module is touched.
int ReadPlaces(StdByteReader& r, std::vector<std::unique_ptr<RpgBuySellPlace>>& out)
{
    if (r.U32() != BUYSELL_SAVE_TAG) return 0;
    const uint32_t count = r.U32();
    if (!r.Ok() || !r.CanHold(count, 64)) return 0;
    for (uint32_t i = 0; i < count; ++i) {
        auto p = std::make_unique<RpgBuySellPlace>();
        p->keeperGUID = r.U32();
        r.FixedString(p->titleKey, sizeof p->titleKey, 32);
        p->flags = r.U32();
        p->buyFactor = r.F32();
        p->sellFactor = r.F32();
        p->sellMask = r.U32();
        r.FixedString(p->listFile, sizeof p->listFile, 32);
        p->seed = r.U32();
        const uint32_t n = r.U32();
        if (!r.Ok() || !(p->buyFactor > 0) || !(p->sellFactor > 0) || !r.CanHold(n, 16)) return 0;
        p->pTitle = gameString_Get(p->titleKey);
        for (uint32_t k = 0; k < n; ++k) {
            RpgBuySellItem e;
            e.countLeft = r.I32();
            e.refillCount = r.U32();
            e.kind = r.U32();
            bool keep = true;
            if (e.kind == 1) {
                char name[32];
                r.FixedString(name, sizeof name, 32);
                e.pTemplate = gameutilTemplate_Find(name);
                keep = e.pTemplate.Get() != nullptr;
            } else {
                e.treasureClass = r.U32();
                keep = e.kind == 2 && e.treasureClass > 0 && e.treasureClass < MAX_TREASURECLASSES;
            }
            const uint32_t hasRecord = r.U32();
            if (!r.Ok() || hasRecord > 1) return 0;
            if (hasRecord) {
                auto rec = std::make_unique<RpgTreasureProto>();
                // A record whose template is gone is dropped with its entry;
                // one that is cut short or malformed refuses the section.
                const int loaded = rec->Load(r);
                if (loaded == 0) return 0;
                if (loaded < 0) keep = false;
                if (keep) e.pRecord = rec.release();
            }
            if (keep) p->items.push_back(std::move(e));
        }
        out.push_back(std::move(p));  // in the saved order
    }
    return 1;
}

}  // namespace

int rpgBuySell_Load(StdByteReader& r)
{
    FreeAll();
    std::vector<std::unique_ptr<RpgBuySellPlace>> read;
    if (!ReadPlaces(r, read)) return 0;
    g_places = std::move(read);
    return 1;
}

int rpgBuySell_Check(StdByteReader& r)
{
    std::vector<std::unique_ptr<RpgBuySellPlace>> read;
    return ReadPlaces(r, read);
}

RpgBuySellPlace* rpgBuySell_At(int index)
{
    return index >= 0 && index < static_cast<int>(g_places.size()) ? g_places[index].get() : nullptr;
}
