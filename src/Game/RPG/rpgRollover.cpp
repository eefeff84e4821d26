/*
 * Builds the text lines that describe a thing, a ware, a discipline, a quest or a quest item, and
 * adds them to a title box and a detail box. The FillRollover methods pick the title and its
 * colour. Items and wares are first copied into one ItemView, so both go through FillItemLines and
 * read alike. Effect and restriction texts are written one by one by the rpgRollover functions and
 * joined into a single line by Append. Nothing is kept between calls, and effect texts need the
 * effects module to be started.
 */
#include "Game/RPG/rpgRollover.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Game/Gamelib/gameActor.h"
#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameProp.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/Gamelib/gameWeapon.h"
#include "Game/Services/netServices.h"
#include "Game/RPG/rpgDiscipline.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgQuest.h"
#include "Game/RPG/rpgTreasure.h"
#include "Game/Sim/simControl.h"
#include "Gameutil/gameString.h"
#include "UI/uiTextBox.h"
#include "base/stdDebug.h"

namespace {

// Hides the effects and the restrictions together, even on an identified item; see ShowsLists.
constexpr uint32_t ITEM_FLAG_HIDEEFFECTS = 0x40;
constexpr uint32_t ITEM_FLAG_SPECIAL = 0x1000;
constexpr uint32_t WEAPON_FLAG_AMMO = 0x1;
constexpr uint32_t WEAPON_FLAG_SILVERED = 0x10;
// The weapon's own amount is then its ammunition, as for something that is used up by throwing or
// firing it.
constexpr uint32_t WEAPON_FLAG_AMOUNTISAMMO = 0x20;
constexpr uint32_t EFFECT_FLAG_FRACTION = 0x2;
constexpr uint32_t EFFECT_FLAG_HIDDEN = 0x8;
// Looked at only when EFFECT_FLAG_FRACTION is set too; alone it changes nothing in the text.
constexpr uint32_t EFFECT_FLAG_PERCENT = 0x20;
constexpr uint32_t EFFECT_TYPE_SOAK = 6;
// Must stay equal to RPGQUEST_FLAG_DONE, the bit the quest code sets.
constexpr uint32_t QUEST_FLAG_DONE = 0x1;
const char* const kSeparator = "  ";

// A line made of parts, cut at the buffer's end (a rollover line may be cut).
__attribute__((format(printf, 3, 4))) void Format(char* pOut, size_t size, const char* pFormat, ...)
{
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(pOut, size, pFormat, args);
    va_end(args);
}

// Indexed by damage type. FillItemLines tests against 10, the length of this table, so a new entry
// needs that bound raised as well.
const char* const kDamageKeys[] = {"RPG_DAMAGE_NORMAL", "RPG_DAMAGE_LETHAL",   "RPG_DAMAGE_AGGRAVATED",
                                   "RPG_DAMAGE_ELECTRIC", "RPG_DAMAGE_FIRE",   "RPG_DAMAGE_SUN",
                                   "RPG_DAMAGE_FAITH",  "RPG_DAMAGE_COLD",     "RPG_DAMAGE_POISON",
                                   "RPG_DAMAGE_DISEASE"};

// The stat keys of restriction kinds 1 to 18 (and of requirement stats 0 to
// 16, with 17 and 18 the mana keys).
const char* const kStatKeys[] = {
    "RPG_RESTRICT_STRENGTH",     "RPG_RESTRICT_DEXTERITY",    "RPG_RESTRICT_STAMINA",     "RPG_RESTRICT_PERCEPTION",
    "RPG_RESTRICT_INTELLIGENCE", "RPG_RESTRICT_WITS",         "RPG_RESTRICT_BLOOD",       "RPG_RESTRICT_HUMANITY",
    "RPG_RESTRICT_FRENZY",       "RPG_RESTRICT_GENERATION",   "RPG_RESTRICT_FAITH",       "RPG_RESTRICT_CHARISMA",
    "RPG_RESTRICT_MANIPULATION", "RPG_RESTRICT_APPEARANCE",   "RPG_RESTRICT_FRENZYRATING", "RPG_RESTRICT_BLOODRATING",
    "RPG_RESTRICT_BLOODPOOL",    "RPG_RESTRICT_HEALTH"};
// Indexed by restriction kind less 19, so the order has to follow kinds 19 to 24.
const char* const kCreatureKeys[] = {"RPG_RESTRICT_CORVANE",   "RPG_RESTRICT_GHOUL",   "RPG_RESTRICT_HUMAN",
                                     "RPG_RESTRICT_NOCORVANE", "RPG_RESTRICT_NOGHOUL", "RPG_RESTRICT_NOHUMAN"};

void Line(UiTextBox* pBox, const char* pText, uint32_t color)
{
    // A null box is passed over, which lets callers leave out the detail box. A null or empty text
    // still adds an item, so an empty list takes up its row.
    if (pBox) pBox->AddItem(pText ? pText : "", 0, color);
}

// Joins a part to the text already in the buffer, which must be null-terminated on entry. The
// separator goes in only between two parts: an empty part returns first and leaves no stray gap.
// What does not fit is cut.
void Append(char* pOut, size_t size, const char* pPart)
{
    if (!pPart[0]) return;
    const size_t len = std::strlen(pOut);
    // The 2 is the separator's length; the strict comparison leaves room for the terminator.
    if (len > 0 && len + 2 < size) std::snprintf(pOut + len, size - len, "%s", kSeparator);
    const size_t now = std::strlen(pOut);
    if (now + 1 < size) std::snprintf(pOut + now, size - now, "%s", pPart);
}

// A number that is cut to a whole one, pinned inside the int range first.
int Whole(double v)
{
    // Only not-a-number differs from itself. It is turned into 0 here because converting it, or a
    // value outside the int range, to int is undefined.
    if (!(v == v)) return 0;
    if (v > 2147483647.0) return 2147483647;
    if (v < -2147483648.0) return -2147483647 - 1;
    return static_cast<int>(v);
}

// What an item thing and a ware share, read from either.
struct ItemView {
    uint32_t thingType = THING_TYPE_ITEM;
    uint32_t itemFlags = 0, itemType = 0, amount = 0;
    // The text pointers here and in the effects are borrowed from the item or ware, so a view must
    // not outlive its source.
    const char* pName = "";
    const char* pIdentified = nullptr;
    const char* pSpecial = nullptr;
    // For a thing that is no weapon these stay 0; a ware's are copied whatever its type, and
    // FillItemLines reads them only for weapons.
    uint32_t damage = 0, damageType = 0, reloadMs = 0, weaponFlags = 0, ammoShown = 0;
    float accuracy = 0.0f;
    struct Effect {
        const char* pName;
        int32_t level;
        float value;
        uint32_t time;
    };
    std::vector<Effect> effects;
    // Restriction kind first, then its value cut to a whole number.
    std::vector<std::pair<uint32_t, int32_t>> restrictions;
};

const char* Text(const char* p) { return p ? p : ""; }

// A restriction's number as its text shows it, a whole number; one past what
// that holds (or none at all) is shown as the most it holds.
int32_t WholeValue(float v)
{
    // Not-a-number becomes 0, and a stat restriction of 0 prints no text.
    if (v != v) return 0;
    // A float cannot hold 2147483647 exactly, so the test is against the next power of two, the
    // first value that no longer fits.
    if (v >= 2147483648.0f) return INT32_MAX;
    if (v <= -2147483648.0f) return -INT32_MAX;
    return static_cast<int32_t>(v);
}

ItemView ViewOf(GameItem* pItem)
{
    ItemView v;
    v.thingType = pItem->type;
    v.itemFlags = pItem->itemFlags;
    v.itemType = pItem->itemType;
    v.amount = pItem->amount;
    v.pName = Text(pItem->GetName());
    v.pIdentified = pItem->pIdentifiedDesc;
    v.pSpecial = pItem->pSpecialDesc;
    if (pItem->IsWeapon()) {
        GameWeapon* w = static_cast<GameWeapon*>(pItem);
        // The first attack's numbers; the current one is left as it was.
        const GameWeaponMode& m = w->numModes ? w->modes[0] : w->CurMode();
        v.damage = m.damage;
        v.damageType = m.damageType;
        v.reloadMs = m.reloadTime;
        v.weaponFlags = m.flags;
        // The field's bytes are taken over unchanged as a float; no numeric conversion takes
        // place. The effect values below are read the same way.
        std::memcpy(&v.accuracy, &m.accuracy, sizeof v.accuracy);
        v.ammoShown = (m.flags & WEAPON_FLAG_AMOUNTISAMMO) ? pItem->amount : m.ammo;
    }
    // The list's order is the order in which the effects appear in the line.
    for (const GameItemEffect* e = pItem->pItemEffects; e; e = e->pNext) {
        float value;
        std::memcpy(&value, &e->value, sizeof value);
        v.effects.push_back({e->name, e->level, value, e->time});
    }
    for (const GameItemRestriction* r = pItem->pRestrictions; r; r = r->pNext)
        v.restrictions.emplace_back(r->type, WholeValue(r->value));
    return v;
}

ItemView ViewOf(const RpgTreasureProto* p)
{
    ItemView v;
    v.thingType = p->thingType;
    v.itemFlags = p->itemFlags;
    v.itemType = p->itemType;
    v.amount = p->amount;
    v.pName = Text(p->pName);
    v.pIdentified = p->pIdentifiedText;
    v.pSpecial = p->pSpecialText;
    v.damage = p->damage;
    v.damageType = p->damageType;
    v.reloadMs = p->reloadMs;
    v.weaponFlags = p->weaponFlags;
    v.accuracy = p->accuracy;
    // A ware shows its maximum load here, where an item shows the ammunition held by its first
    // mode.
    v.ammoShown = (p->weaponFlags & WEAPON_FLAG_AMOUNTISAMMO) ? p->amount : p->maxAmmo;
    // At most 16 entries are read, whatever count the record gives; the restrictions below have
    // the same limit.
    for (uint32_t i = 0; i < p->numEffects && i < 16; ++i)
        v.effects.push_back({p->aEffects[i].name, p->aEffects[i].level, p->aEffects[i].value,
                             static_cast<uint32_t>(p->aEffects[i].time)});
    for (uint32_t i = 0; i < p->numRestrictions && i < 16; ++i)
        v.restrictions.emplace_back(p->aRestrictions[i].kind, WholeValue(p->aRestrictions[i].value));
    return v;
}

bool ShowsLists(const ItemView& v) { return (v.itemFlags & ITEM_FLAG_IDENTIFIED) && !(v.itemFlags & ITEM_FLAG_HIDEEFFECTS); }

// Decides whether an effect belongs in the wanted part of the list. Soaks are those of index 0 or
// 1 only; a soak effect of a higher index counts among the others. A filter that is neither soaks
// nor others keeps everything.
bool Keeps(int filter, const RpgEffect* rec)
{
    const bool soak = rec->type == EFFECT_TYPE_SOAK && rec->index <= 1;
    if (filter == ROLLOVER_EFFECTS_SOAKS) return soak;
    if (filter == ROLLOVER_EFFECTS_OTHERS) return !soak;
    return true;
}

void EffectsText(const ItemView& v, int filter, char* pOut, size_t size)
{
    pOut[0] = 0;
    if (!ShowsLists(v)) return;
    for (const ItemView::Effect& e : v.effects) {
        // Names without a record are left out, and with the effects module not started that is
        // every one, giving an empty text.
        const RpgEffect* rec = rpgEffects_bStartup ? rpgEffects_Find(e.pName) : nullptr;
        if (!rec || (rec->flags & EFFECT_FLAG_HIDDEN) || !Keeps(filter, rec)) continue;
        char line[ROLLOVER_LINE_LEN];
        rpgRollover_EffectLine(line, sizeof line, e.pName, e.level, e.value, e.time);
        Append(pOut, size, line);
    }
}

void RestrictionsText(const ItemView& v, char* pOut, size_t size)
{
    pOut[0] = 0;
    if (!ShowsLists(v)) return;
    for (const auto& r : v.restrictions) {
        char text[ROLLOVER_LINE_LEN];
        rpgRollover_RestrictionText(text, sizeof text, r.first, r.second);
        // A kind without a text comes back empty, and Append then adds neither text nor separator.
        Append(pOut, size, text);
    }
}

// Adds the lines of an item or ware in a fixed order: title, figures for its type, special text
// with effects, restrictions. The title colour is the caller's choice, since only the caller knows
// whether the item can be used.
void FillItemLines(const ItemView& v, uint32_t titleColor, UiTextBox* pTitle, UiTextBox* pDetail)
{
    char line[ROLLOVER_LINE_LEN];
    // An unidentified item gives away nothing but its plain name.
    if (!(v.itemFlags & ITEM_FLAG_IDENTIFIED)) {
        Line(pTitle, v.pName, titleColor);
        Line(pDetail, gameString_Get("RPG_NOTIDENTIFIED"), ROLLOVER_WHITE);
        return;
    }
    Line(pTitle, v.pIdentified && v.pIdentified[0] ? v.pIdentified : v.pName, titleColor);
    if (!pDetail) return;
    if (v.thingType == THING_TYPE_WEAPON) {
        // A damage type past the table is shown as the first one, which keeps the index in range.
        const char* pType = gameString_Get(kDamageKeys[v.damageType < 10 ? v.damageType : 0]);
        std::snprintf(line, sizeof line, "%s %d (%s)", gameString_Get("RPG_WPNDAMAGE"), Whole(v.damage), pType);
        Line(pDetail, line, ROLLOVER_WHITE);
        // Attacks in 100 seconds: a reload of 2000 ms gives 100 / 2 = 50. A reload of 0 shows 0
        // and avoids the division.
        const double speed = v.reloadMs ? 100.0 / (v.reloadMs / 1000.0) : 0.0;
        std::snprintf(line, sizeof line, "%s %d  %s %d  %s  %s", gameString_Get("RPG_WPNACCURACY"), Whole(v.accuracy),
                      gameString_Get("RPG_WPNSPEED"), Whole(speed), (v.itemFlags & ITEM_FLAG_TWOHANDED) ? "2H" : "1H",
                      (v.weaponFlags & WEAPON_FLAG_SILVERED) ? gameString_Get("RPG_WPNSILVERED") : " ");
        Line(pDetail, line, ROLLOVER_WHITE);
        if (v.weaponFlags & WEAPON_FLAG_AMMO) {
            std::snprintf(line, sizeof line, "%s %d", gameString_Get("RPG_WPNAMMO"), Whole(v.ammoShown));
            Line(pDetail, line, ROLLOVER_WHITE);
        }
    } else if (v.thingType == THING_TYPE_ARMOR) {
        char soaks[ROLLOVER_LIST_LEN];
        // Armour has its soaks on a row of their own; the effects row further down takes the
        // others, so no effect is listed twice.
        EffectsText(v, ROLLOVER_EFFECTS_SOAKS, soaks, sizeof soaks);
        Line(pDetail, soaks, ROLLOVER_WHITE);
    } else if (v.amount > 0) {
        // Cash is tested before ammunition, so the cash flag wins whatever the item type is.
        const char* pKey = (v.itemFlags & ITEM_FLAG_CASH) ? "RPG_CASH" : v.itemType == ITEM_TYPE_AMMO ? "RPG_WPNAMMO"
                                                                                                        : "RPG_CHARGES";
        std::snprintf(line, sizeof line, "%s %d ", gameString_Get(pKey), Whole(v.amount));
        Line(pDetail, line, ROLLOVER_WHITE);
    }
    char effects[ROLLOVER_LIST_LEN];
    EffectsText(v, v.thingType == THING_TYPE_ARMOR ? ROLLOVER_EFFECTS_OTHERS : ROLLOVER_EFFECTS_ALL, effects,
                sizeof effects);
    char both[ROLLOVER_LIST_LEN];
    if (v.pSpecial && v.pSpecial[0]) Format(both, sizeof both, "%s  %s", v.pSpecial, effects);
    else std::snprintf(both, sizeof both, "%s", effects);
    Line(pDetail, both, ROLLOVER_WHITE);
    char restrictions[ROLLOVER_LIST_LEN];
    RestrictionsText(v, restrictions, sizeof restrictions);
    Line(pDetail, restrictions, ROLLOVER_WHITE);
}

uint32_t ItemTitleColor(bool bUsable, uint32_t itemFlags)
{
    // Being unusable outranks being special: such an item is red either way.
    if (!bUsable) return ROLLOVER_RED;
    return (itemFlags & ITEM_FLAG_SPECIAL) ? ROLLOVER_HIGHLIGHT : ROLLOVER_WHITE;
}

// The sign of the value picks the wording and its size is the number shown: 5 asks for at least 5,
// -5 for at most 5, and 0 for at most 0. The value is 64 bits wide so that the lowest 32-bit
// number can be negated.
void StatRequirement(char* pOut, size_t size, const char* pStatKey, int64_t value)
{
    pOut[0] = 0;
    char args[ROLLOVER_LINE_LEN];
    // The doubled percent sign leaves a single one, so a value of -5 gives the argument "%V5" for
    // gameString_Format.
    std::snprintf(args, sizeof args, "%%V%lld", static_cast<long long>(value < 0 ? -value : value));
    gameString_AppendArgument(args, sizeof args, 'S', gameString_Get(pStatKey));
    std::snprintf(pOut, size, "%s", gameString_Format(value > 0 ? "RPG_RESTRICT_MINSTAT" : "RPG_RESTRICT_MAXSTAT", args));
}

}  // namespace

// Fades from near white at full health to pure red at none by lowering green and blue together.
// With 50 of 100 it is 255 * 50 / 101, rounded to 126, giving 0xFFFF7E7E. The added 1 keeps a
// maximum of 0 from dividing by zero.
uint32_t rpgRollover_HealthColor(float health, float maxHealth)
{
    double g = 255.0 * health / (static_cast<double>(maxHealth) + 1.0);
    g = std::round(g);
    // Written as a negated test so that not-a-number ends up as 0 along with negative health.
    const uint32_t c = !(g > 0.0) ? 0u : g > 255.0 ? 255u : static_cast<uint32_t>(g);
    return 0xFFFF0000u | (c << 8) | c;
}

// Leaves an empty text for an unknown or hidden effect. Otherwise the amount is the total over the
// effect's duration, written as a signed whole number, a percentage or two decimals according to
// the record's flags.
void rpgRollover_EffectLine(char* pOut, size_t size, const char* pName, int32_t level, float value, uint32_t time)
{
    pOut[0] = 0;
    const RpgEffect* rec = pName && rpgEffects_bStartup ? rpgEffects_Find(pName) : nullptr;
    if (!rec || (rec->flags & EFFECT_FLAG_HIDDEN)) return;
    // The number of ticks in the duration: a time of 5000 with a period of 1000 counts the value 5
    // times, so -2 reads -10. Without a time or a period it counts once.
    const double m = time && rec->tickPeriod ? static_cast<double>(time) / rec->tickPeriod : 1.0;
    // A level inside the table takes the record's value for it; any other level falls back on the
    // value passed in.
    const bool byLevel = level >= 0 && level < static_cast<int32_t>(EFFECT_NUMLEVELS);
    const double v = m * (byLevel ? rec->levels[level] : value);
    const char* pText = rec->pText ? rec->pText : rec->name;
    if (!(rec->flags & EFFECT_FLAG_FRACTION)) std::snprintf(pOut, size, "%s %+d", pText, Whole(v));
    else if (rec->flags & EFFECT_FLAG_PERCENT) std::snprintf(pOut, size, "%s %d%%", pText, Whole(v * 100.0));
    else std::snprintf(pOut, size, "%s %-.2f", pText, v);
}

// Stat and mana kinds read the value as a minimum or a maximum, while creature kinds 19 to 24 need
// only the kind. Other kinds leave the text empty.
void rpgRollover_RestrictionText(char* pOut, size_t size, uint32_t kind, int32_t value)
{
    pOut[0] = 0;
    const char* pStat = kind >= 1 && kind <= 18 ? kStatKeys[kind - 1]
                        : kind == 25            ? "RPG_RESTRICT_MANA"
                        : kind == 26            ? "RPG_RESTRICT_MANAPOOL"
                                                : nullptr;
    if (pStat) {
        if (value != 0) StatRequirement(pOut, size, pStat, value);
        return;
    }
    // A creature-kind restriction with a value names nobody.
    if (kind >= 19 && kind <= 24 && value == 0) std::snprintf(pOut, size, "%s", gameString_Get(kCreatureKeys[kind - 19]));
}

// Actors are told apart first, then props and containers, then items. A thing of some other type
// adds no line, and only items use the detail box.
void GameThing::FillRollover(UiTextBox* pTitle, UiTextBox* pDetail)
{
    if (!STD_ASSERT(pTitle)) return;
    if (IsActor()) {
        const GameActor* a = static_cast<const GameActor*>(this);
        Line(pTitle, GetName(), rpgRollover_HealthColor(a->health, a->maxHealth));
    } else if (type == THING_TYPE_PROP) {
        Line(pTitle, GetName(), ROLLOVER_WHITE);
        const GameThing* pOwner = gameThing_FindByGUID(static_cast<const GameProp*>(this)->ownerGUID);
        // The owner's name matters only in a network session; in single play the prop shows its
        // name alone.
        if ((netSession.IsServer() || netSession.IsClient()) && pOwner) {
            char line[ROLLOVER_LINE_LEN];
            std::snprintf(line, sizeof line, "(%s)", Text(pOwner->GetName()));
            Line(pTitle, line, ROLLOVER_WHITE);
        }
    } else if (type == THING_TYPE_CONTAINER) {
        Line(pTitle, GetName(), ROLLOVER_WHITE);
    } else if (IsItem()) {
        GameItem* pItem = static_cast<GameItem*>(this);
        GameActor* pControl = GetCurrentControl();
        // With nobody under control there is no one to judge by, so the item counts as usable.
        const bool bUsable = !pControl || pControl->CanUseItem(pItem);
        FillItemLines(ViewOf(pItem), ItemTitleColor(bUsable, pItem->itemFlags), pTitle, pDetail);
    }
}

const char* RpgTreasureProto::GetName() const
{
    // The identified text wins here without a look at the identified flag, unlike in
    // FillItemLines.
    if (pIdentifiedText && pIdentifiedText[0]) return pIdentifiedText;
    return Text(pName);
}

void RpgTreasureProto::FillRollover(UiTextBox* pTitle, UiTextBox* pDetail) const
{
    if (!STD_ASSERT(pTitle)) return;
    GameActor* pControl = GetCurrentControl();
    bool bUsable = true;
    if (pControl && numRestrictions) {
        // MeetsItemRestrictions takes a linked list and a ware has arrays, so a list is strung
        // together on the stack. It holds the uncut values and lives only for this call; the last
        // entry's null link ends it.
        GameItemRestriction list[16];
        const uint32_t n = numRestrictions < 16 ? numRestrictions : 16;
        for (uint32_t i = 0; i < n; ++i) {
            list[i].type = aRestrictions[i].kind;
            list[i].value = aRestrictions[i].value;
            list[i].pNext = i + 1 < n ? &list[i + 1] : nullptr;
        }
        bUsable = pControl->MeetsItemRestrictions(list) != 0;
    }
    FillItemLines(ViewOf(this), ItemTitleColor(bUsable, itemFlags), pTitle, pDetail);
}

void RpgDisciplineInstance::FillRollover(UiTextBox* pTitle, UiTextBox* pDetail) const
{
    if (!STD_ASSERT(pTitle) || !STD_ASSERT(pEntry) || !STD_ASSERT(pOwner)) return;
    // A temporary discipline is shown as usable without checking what it requires.
    const bool bMeets = (flags & DISCINST_FLAG_TEMPORARY) || pEntry->MeetsRequirements(pOwner);
    Line(pTitle, pEntry->pText ? pEntry->pText : pEntry->name, bMeets ? ROLLOVER_WHITE : ROLLOVER_RED);
    if (!pDetail) return;
    Line(pDetail, Text(pEntry->pDescription), ROLLOVER_WHITE);
    Line(pDetail, "", ROLLOVER_WHITE);
    // Bits without an entry here, such as 0x20, name no target in the line.
    static const struct {
        uint32_t bit;
        const char* pKey;
    } kTargets[] = {{0x1, "RPG_DISCTARGET_NONE"},   {0x2, "RPG_DISCTARGET_AREA"},     {0x4, "RPG_DISCTARGET_ITEM"},
                    {0x8, "RPG_DISCTARGET_ENEMY"},  {0x10, "RPG_DISCTARGET_FRIENDLY"}, {0x40, "RPG_DISCTARGET_DEAD"},
                    {0x80, "RPG_DISCTARGET_HEAD"}};
    char targets[ROLLOVER_LIST_LEN] = {};
    for (const auto& t : kTargets) {
        if (!(pEntry->targetFlags & t.bit)) continue;
        const size_t len = std::strlen(targets);
        // Writes at the end of the text so far. The size shrinks with it, so a long list is cut
        // and the length stays below the buffer's size.
        std::snprintf(targets + len, sizeof targets - len, "%s  ", gameString_Get(t.pKey));
    }
    char line[ROLLOVER_LIST_LEN];
    // Levels count from 0 and are shown from 1, so level 0 reads 1. A negative level means none is
    // held, and CostOf is not asked for a cost.
    if (level < 0) {
        Format(line, sizeof line, "%s     %s %s", gameString_Get("RPG_DISCNOLEVEL"),
                      gameString_Get("RPG_DISCCASTON"), targets);
    } else {
        Format(line, sizeof line, "%s %d     %s %d     %s %s", gameString_Get("RPG_DISCLEVEL"), level + 1,
                      gameString_Get(pOwner->actorType == 2 ? "RPG_DISCCOSTMANA" : "RPG_DISCCOSTBLOOD"),
                      static_cast<int>(pEntry->CostOf(level)), gameString_Get("RPG_DISCCASTON"), targets);
    }
    Line(pDetail, line, ROLLOVER_WHITE);
    char reqs[ROLLOVER_LIST_LEN] = {};
    for (uint32_t i = 0; i < pEntry->numRequirements && i < DISCIPLINE_MAXREQUIREMENTS; ++i) {
        const uint32_t stat = pEntry->reqStats[i];
        // Requirement stats count from 0 where restriction kinds count from 1, so stat 0 and kind
        // 1 share a key. The numbering parts at 17, which is mana here and not the table's last
        // key.
        const char* pKey = stat < 17 ? kStatKeys[stat] : stat == 17 ? "RPG_RESTRICT_MANA" : stat == 18 ? "RPG_RESTRICT_MANAPOOL" : nullptr;
        if (!pKey) continue;
        char text[ROLLOVER_LINE_LEN];
        // A value of 0 or below asks for at most its size.
        StatRequirement(text, sizeof text, pKey, Whole(pEntry->reqValues[i]));
        Append(reqs, sizeof reqs, text);
    }
    Line(pDetail, reqs, ROLLOVER_WHITE);
}

void RpgQuest::FillRollover(UiTextBox* pTitle, UiTextBox* pDetail) const
{
    if (!STD_ASSERT(pTitle)) return;
    // Only the quest's own done bit counts; the state of its items does not colour the title.
    Line(pTitle, Text(pName), (flags & QUEST_FLAG_DONE) ? ROLLOVER_HIGHLIGHT : ROLLOVER_WHITE);
    Line(pDetail, Text(pDesc), ROLLOVER_WHITE);
}

void RpgQuestItem::FillRollover(UiTextBox* pTitle, UiTextBox* pDetail) const
{
    if (!STD_ASSERT(pTitle)) return;
    // The item is coloured by its own done bit, so it can be highlighted while its quest is still
    // open.
    Line(pTitle, Text(pName), (flags & QUEST_FLAG_DONE) ? ROLLOVER_HIGHLIGHT : ROLLOVER_WHITE);
    Line(pDetail, Text(pDesc), ROLLOVER_WHITE);
}
