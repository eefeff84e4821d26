/*
 * Turns a text table into random items. rpgTreasure_LoadText reads groups of effects, alterations
 * drawing on a group, categories of templates, and classes whose items join a category to three
 * alterations; a record finds only names read above it. rpgTreasure_PickProto rolls through a
 * class, builds a prototype from a template and adds altered effects, and Spawn makes the game
 * item from it. Prototypes can also be priced, saved and loaded. The tables point into each other
 * and at the effects' records, so they are freed together, and the effects must be loaded first
 * and outlive them.
 */
#include "Game/RPG/rpgTreasure.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <strings.h>
#include <unordered_map>
#include <string>
#include <vector>

#include "Game/Gamelib/gameItem.h"
#include "Game/Gamelib/gameTemplate.h"
#include "Game/Gamelib/gameThing.h"
#include "Game/RPG/rpgEffects.h"
#include "Game/RPG/rpgTable.h"
#include "Gameutil/gameString.h"
#include "base/stdBytes.h"
#include "base/stdDebug.h"
#include "base/stdFile.h"
#include "base/stdString.h"
#include "platform/platTime.h"
#include "math/mathMatrix.h"
#include "math/mathMisc.h"

uint32_t rpgTreasure_bStartup = 0;
// The number the next prototype takes. It starts at 1, and a restored game may not set it to 0.
uint32_t rpgTreasure_nextId = 1;

namespace {

constexpr size_t LINE_MAX = 1023;
constexpr int MAX_TOKENS = 16;

struct Group {
    std::vector<RpgEffect*> effects;
};
struct Alter {
    // 1 when the record's kind begins with "d", 2 for "p", 0 otherwise; only 1 makes a pick draw a
    // time.
    uint32_t kind = 0;
    // Null when the group was not known as the record was read; the alteration can then still set
    // an amount but adds no effect.
    const Group* pGroup = nullptr;
    float valueMin = 0, valueMax = 0;
    int32_t timeMin = 0, timeMax = 0, amountMin = 0, amountMax = 0;
};
struct Categ {
    std::vector<GameTemplateRef> templates;
};
struct ClassItem {
    const Categ* pCateg = nullptr;
    // A share of one, not a percentage: 25 in the table is held as 0.25.
    float chance = 0;
    const Alter* apAlters[3] = {};
    // Bits read by the pick: 0x1 draws a level instead of a value, 0x2 negates the value, 0x4
    // takes its reciprocal.
    int32_t options[3] = {};
};

// Keyed by lower-cased name; the first record of a name wins.
std::unordered_map<std::string, Group> g_groups;
// Class items and alterations keep addresses of the values in these maps. Adding more records does
// not move the values of an unordered_map, so those addresses hold until FreeTables.
std::unordered_map<std::string, Alter> g_alters;
std::unordered_map<std::string, Categ> g_categs;
// Indexed by class number. Class 0 stays empty, as the reader takes 1 and up.
std::vector<ClassItem> g_classes[MAX_TREASURECLASSES];
// Set once a text has been read, even if none of its records was kept.
bool g_loaded = false;

void FreeTables()
{
    g_groups.clear();
    g_alters.clear();
    g_categs.clear();
    for (auto& c : g_classes) c.clear();
    g_loaded = false;
}

// Folds plain ASCII letters only, so names match the same way whatever the locale.
std::string Lower(const char* s)
{
    char buf[TREASURE_NAMELEN];
    stdString_Copy(buf, sizeof buf, s);
    for (char* p = buf; *p; ++p)
        if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p - 'A' + 'a');
    return buf;
}

// Decimal whole numbers ("010" is ten) and decimal fractions, through the
// tables' one number reader; a number past the bounds is refused rather
// than held at them.
bool ParseInt(const char* s, int32_t* out)
{
    int64_t v = 0;
    if (!rpgTable_Decimal(s, INT32_MIN, INT32_MAX, &v)) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

bool ParseFloat(const char* s, float* out) { return rpgTable_Fraction(s, out); }

// A level's bound as a whole number; a bound past what one holds (the
// table's values are any finite float) is held at its end.
int32_t WholeLevel(float v)
{
    // Clamped as a double because a float cannot hold 2147483647: it would round up to 2147483648,
    // which does not fit the cast. Fractions are cut, so 2.9 gives 2.
    return static_cast<int32_t>(std::clamp<double>(v, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

float RandomFloat(float min, float max)
{
    if (!STD_ASSERT(min <= max)) return min;
    // The extra 1 gives the top whole number its full share once the fraction is cut: from 1 to 3,
    // a draw of 0.5 gives 2.5 and one of 0.99 gives 3.97, which cut down are 2 and 3.
    return min + (max + 1.0f - min) * mathMisc_RandomFraction();
}

}  // namespace

uint32_t rpgTreasure_HourMilliseconds() { return platTime_GetHourMilliseconds(); }

int rpgTreasure_Startup()
{
    // A second start gives 0 and leaves the tables, the random state and the ids as they are.
    if (rpgTreasure_bStartup) return 0;
    FreeTables();
    // Seeds the random numbers from the clock, so that picks without a seed differ between runs.
    mathMisc_dwRandomState = platTime_GetHourMilliseconds();
    rpgTreasure_nextId = 1;
    rpgTreasure_bStartup = 1;
    std::vector<uint8_t> bytes;
    // A missing table leaves treasure off: every pick gives nothing.
    if (stdFile_LoadFile("game.ktt", FILE_CATEGORY_TREASURE, bytes, 4u << 20))
        rpgTreasure_LoadText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return 1;
}

void rpgTreasure_Shutdown()
{
    FreeTables();
    rpgTreasure_nextId = 1;
    rpgTreasure_bStartup = 0;
}

int rpgTreasure_IsLoaded() { return g_loaded ? 1 : 0; }

uint32_t rpgTreasure_ClassItemCount(uint32_t c)
{
    return c < MAX_TREASURECLASSES ? static_cast<uint32_t>(g_classes[c].size()) : 0;
}

// Replaces whatever was loaded before and gives the number of classes that ended up with at least
// one item.
int rpgTreasure_LoadText(const char* pText, size_t size)
{
    FreeTables();
    g_loaded = true;
    int32_t open = -1;  // the class being read, or -1 when none
    // A record passed over is told with its line: a class that gives nothing
    // would otherwise leave its chests empty without a word.
    std::string why;
    // Builds the reason in why, which lives outside the line's handler, so the pointer handed back
    // stays good until the next refusal.
    auto ignored = [&why](const char* reason, const char* token) {
        why = std::string(reason) + " \"" + token + "\"";
        return why.c_str();
    };
    rpgTable_ForEachLine(pText, size, LINE_MAX, "game.ktt", [&](char* line) -> const char* {
        char* tokens[MAX_TOKENS + 1];
        int n = 0;
        for (char* p = line; *p;) {
            while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
            if (!*p) break;
            // A record of more than 16 tokens is refused rather than cut.
            if (n == MAX_TOKENS) return ignored("more than 16 tokens in the record", tokens[0]);
            tokens[n++] = p;
            while (*p && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\v' && *p != '\f') ++p;
            // Ends the token inside the line itself, so tokens point into the line and last only
            // while it is handled.
            if (*p) *p++ = 0;
        }
        if (n == 0) return nullptr;
        // Cuts long tokens to what a name field holds; the record's kind in tokens[0] is left
        // whole.
        for (int i = 1; i < n; ++i)
            if (std::strlen(tokens[i]) >= TREASURE_NAMELEN) tokens[i][TREASURE_NAMELEN - 1] = 0;
        const char* key = tokens[0];
        if (!strcasecmp(key, "GROUP:") && n >= 3) {
            std::string name = Lower(tokens[1]);
            if (g_groups.count(name)) {
                return ignored("a group named already:", tokens[1]);
            }
            Group g;
            // An effect that is not known is left out, so a group can end up empty; picks then
            // skip it.
            for (int i = 2; i < n; ++i)
                if (RpgEffect* e = rpgEffects_Find(Lower(tokens[i]).c_str())) g.effects.push_back(e);
            g_groups.emplace(name, std::move(g));
        } else if (!strcasecmp(key, "ALTER:") && n == 10) {
            std::string name = Lower(tokens[1]);
            if (g_alters.count(name)) {
                return ignored("an alteration named already:", tokens[1]);
            }
            // "ALTER: burn d fire 1 3 60 120 2 5" draws from the group fire with a value of 1 to
            // 3, a time of 60 to 120 and an amount of 2 to 5.
            Alter a;
            const char k = static_cast<char>(Lower(tokens[2])[0]);
            a.kind = k == 'd' ? 1 : (k == 'p' ? 2 : 0);
            auto g = g_groups.find(Lower(tokens[3]));
            a.pGroup = g == g_groups.end() ? nullptr : &g->second;
            // The ranges are tested after all six numbers have parsed, since a failed one leaves
            // its field at 0.
            if (!ParseFloat(tokens[4], &a.valueMin) || !ParseFloat(tokens[5], &a.valueMax) ||
                !ParseInt(tokens[6], &a.timeMin) || !ParseInt(tokens[7], &a.timeMax) ||
                !ParseInt(tokens[8], &a.amountMin) || !ParseInt(tokens[9], &a.amountMax)) {
                return ignored("a range that is not a decimal number in the alteration", tokens[1]);
            }
            // A range the wrong way round could never be drawn from.
            if (a.valueMin > a.valueMax || a.timeMin > a.timeMax || a.amountMin > a.amountMax) {
                return ignored("a range the wrong way round in the alteration", tokens[1]);
            }
            // A value is drawn over the width max + 1 - min: a width past
            // what a float holds draws an infinite value, which no saved
            // game can hold.
            if (!std::isfinite(a.valueMax + 1.0f - a.valueMin)) {
                return ignored("a value range too wide to draw from in the alteration", tokens[1]);
            }
            // An effect lasts no less than nothing and no longer than a day.
            if (a.timeMin < 0 || a.timeMax > static_cast<int32_t>(EFFECT_MAXPERIOD)) {
                return ignored("a time range outside 0 to a day in the alteration", tokens[1]);
            }
            // An amount is a count of coins or uses.
            if (a.amountMin < 0) {
                return ignored("a negative amount in the alteration", tokens[1]);
            }
            g_alters.emplace(name, a);
        } else if (!strcasecmp(key, "CATEG:") && n >= 3) {
            std::string name = Lower(tokens[1]);
            if (g_categs.count(name)) {
                return ignored("a category named already:", tokens[1]);
            }
            Categ c;
            // Templates are looked up now, so they must be loaded before this table; unknown names
            // are left out.
            for (int i = 2; i < n; ++i)
                if (GameTemplate* t = gameutilTemplate_Find(Lower(tokens[i]).c_str())) c.templates.emplace_back(t);
            g_categs.emplace(name, std::move(c));
        } else if (!strcasecmp(key, "CLASS:") && n == 2) {
            int32_t number = 0;
            // Closed before the number is tested, so the items under a refused class are not added
            // to the class above it.
            open = -1;
            // A class counts as read once it holds an item; the range test comes first, as the
            // number then indexes g_classes.
            if (!ParseInt(tokens[1], &number) || number <= 0 || number >= static_cast<int32_t>(MAX_TREASURECLASSES) ||
                !g_classes[number].empty())
                return ignored("a class not of 1 to 255 or read already (its items go with it):", tokens[1]);
            open = number;
        } else if (!strcasecmp(key, "CITEM:") && n == 9) {
            // The items of a class refused were told with it.
            if (open < 0) return nullptr;
            if (g_classes[open].size() >= TREASURE_MAXCLASSITEMS) {
                return ignored("more than 16 items in the class, the item", tokens[1]);
            }
            auto c = g_categs.find(Lower(tokens[1]));
            float percent = 0;
            // An item needs its category, while an alteration that is not known just leaves its
            // place empty.
            if (c == g_categs.end()) {
                return ignored("no category", tokens[1]);
            }
            if (!ParseFloat(tokens[2], &percent)) {
                return ignored("a chance that is not a number:", tokens[2]);
            }
            ClassItem item;
            item.pCateg = &c->second;
            item.chance = percent * 0.01f;
            // Names stand at tokens 3, 5 and 7 with their options at 4, 6 and 8. In "CITEM: swords
            // 25 burn 1 - 0 - 0", where no alteration is called "-", only the first place is
            // filled.
            for (int i = 0; i < 3; ++i) {
                auto a = g_alters.find(Lower(tokens[3 + 2 * i]));
                item.apAlters[i] = a == g_alters.end() ? nullptr : &a->second;
                if (!ParseInt(tokens[4 + 2 * i], &item.options[i])) item.options[i] = 0;
            }
            g_classes[open].push_back(item);
        } else {
            return ignored("a record of a kind or a token count the table does not have:", key);
        }
        return nullptr;
    });
    int filled = 0;
    for (const auto& c : g_classes) filled += c.empty() ? 0 : 1;
    return filled;
}

// Gathers a template's own and inherited modifiers into a new prototype that the caller must
// delete. Gives null when there are no modifiers or the type is neither item, weapon nor armour; a
// template without a type modifier passes.
RpgTreasureProto* rpgTreasure_BuildProto(GameTemplate* pTemplate)
{
    if (!pTemplate || !pTemplate->aModifiers) return nullptr;
    const GameTemplateModifier* merged[MAX_TEMPLATE_MODIFIERS] = {};
    // The merge refuses a template that is its own ancestor.
    const uint32_t total = gameTemplate_MergeModifiers(pTemplate->aModifiers, merged, pTemplate->numModifiers, 0);
    if (total == 0) return nullptr;
    const GameTemplateModifier* type = gameTemplate_FindModifier(TEMPLATE_MOD_TYPE, merged, total);
    if (type) {
        const int32_t k = type->IntValue();
        if (k != THING_TYPE_ITEM && k != THING_TYPE_WEAPON && k != THING_TYPE_ARMOR) return nullptr;
    }
    RpgTreasureProto* p = new RpgTreasureProto();
    p->pTemplate = pTemplate;
    RpgProtoEffect* lastEffect = nullptr;
    RpgProtoRestriction* lastRestriction = nullptr;
    for (uint32_t i = 0; i < total; ++i) {
        const GameTemplateModifier* m = merged[i];
        // The id indexes the table of modifier types below, so an empty entry or an id past its
        // end is skipped.
        if (!m || m->id >= TEMPLATE_MODIFIERTYPES) continue;
        const char* name = gameTemplate_aModifierTypes[m->id].name;
        char text[GAMETEMPLATE_NAMELEN];
        m->StringValue(text);
        auto is = [name](const char* s) { return !strcasecmp(name, s); };
        // Matches the prefix and exactly one digit: "ITEM_EFFECTNAME3" matches, "ITEM_EFFECTNAME"
        // and "ITEM_EFFECTNAME12" do not.
        auto numbered = [name](const char* prefix) {
            const size_t l = std::strlen(prefix);
            return !strncasecmp(name, prefix, l) && name[l] >= '0' && name[l] <= '9' && !name[l + 1];
        };
        if (is("type")) p->thingType = static_cast<uint32_t>(m->IntValue());
        else if (is("iconsize")) p->iconSize = static_cast<uint32_t>(m->IntValue());
        else if (is("icon")) stdString_Copy(p->iconName, sizeof p->iconName, text);
        else if (is("item_type")) p->itemType = m->RawValue();
        else if (is("item_flags")) p->itemFlags = m->RawValue();
        else if (is("item_amount")) p->amount = m->RawValue();
        else if (is("ITEM_IDENTIFIEDDESC")) {
            stdString_Copy(p->identifiedDesc, sizeof p->identifiedDesc, text);
            p->pIdentifiedText = text[0] ? gameString_Get(text) : nullptr;
        } else if (is("ITEM_SPECIALDESC")) {
            stdString_Copy(p->specialDesc, sizeof p->specialDesc, text);
            p->pSpecialText = text[0] ? gameString_Get(text) : nullptr;
        } else if (is("WEAPON_DAMAGE1")) p->damage = static_cast<uint32_t>(m->IntValue());
        else if (is("WEAPON_RELOADTIME")) gameTemplate_SetMilliseconds(&p->reloadMs, m->FloatValue());
        else if (is("DESCRIPTIONID")) {
            stdString_Copy(p->descriptionId, sizeof p->descriptionId, text);
            p->pName = gameString_Get(text);
        } else if (is("ITEM_BASECOST")) p->baseCost = m->RawValue();
        else if (is("ITEM_SELLFLAGS")) p->sellFlags = m->RawValue();
        else if (is("WEAPON_DAMAGETYPE1")) p->damageType = static_cast<uint32_t>(m->IntValue());
        else if (is("WEAPON_MAXAMMO1")) p->maxAmmo = static_cast<uint32_t>(m->IntValue());
        else if (is("WEAPON_ACCURACY1")) p->accuracy = m->FloatValue();
        else if (is("WEAPON_FLAGS1")) p->weaponFlags = m->RawValue();
        else if (numbered("ITEM_EFFECTNAME")) {
            RpgProtoEffect e;
            stdString_Copy(e.name, sizeof e.name, text);
            // AddEffect puts the new effect at the front, so it is always entry 0. The level,
            // value and time that follow belong to it, whatever their digit; when the list is
            // full, null makes them fall away.
            lastEffect = p->AddEffect(e) ? &p->aEffects[0] : nullptr;
        } else if (numbered("ITEM_EFFECTLEVEL")) {
            if (lastEffect) lastEffect->level = m->IntValue();
        } else if (numbered("ITEM_EFFECTVALUE")) {
            if (lastEffect) lastEffect->value = m->FloatValue();
        } else if (numbered("ITEM_EFFECTTIME")) {
            if (lastEffect) lastEffect->time = static_cast<int32_t>(m->RawValue());
        } else if (numbered("ITEM_RESTRTYPE")) {
            if (p->numRestrictions < 16) {
                // Moves the earlier restrictions up one place, as AddEffect does for effects, so
                // the newest stands first. The test for 16 keeps the move inside the array.
                std::memmove(&p->aRestrictions[1], &p->aRestrictions[0], p->numRestrictions * sizeof(RpgProtoRestriction));
                p->aRestrictions[0] = RpgProtoRestriction{m->RawValue(), 0.0f};
                ++p->numRestrictions;
                lastRestriction = &p->aRestrictions[0];
            } else {
                lastRestriction = nullptr;
            }
        } else if (numbered("ITEM_RESTRVALUE")) {
            if (lastRestriction) lastRestriction->value = m->FloatValue();
        }
    }
    // Without a description id the template's own name is looked up instead; Load makes the same
    // choice.
    if (!p->descriptionId[0]) p->pName = gameString_Get(pTemplate->name);
    // Each prototype built uses up an id, including one that is spawned and deleted at once.
    p->treasureId = rpgTreasure_nextId++;
    return p;
}

// Newest first: existing effects move up one place. Gives 0 and changes nothing when 16 are held.
// The move shifts entries, so a pointer into aEffects no longer means the same effect afterwards.
int RpgTreasureProto::AddEffect(const RpgProtoEffect& e)
{
    if (numEffects >= 16) return 0;
    std::memmove(&aEffects[1], &aEffects[0], numEffects * sizeof(RpgProtoEffect));
    aEffects[0] = e;
    ++numEffects;
    return 1;
}

const RpgProtoEffect* RpgTreasureProto::FindEffect(const char* pName) const
{
    for (uint32_t i = 0; i < numEffects; ++i)
        if (!strcasecmp(aEffects[i].name, pName)) return &aEffects[i];
    return nullptr;
}

// Picks a template from a class and lays the class item's alterations on it. The caller owns the
// result; null means the class is unknown or empty, no chance came up, or no prototype could be
// built.
RpgTreasureProto* rpgTreasure_PickProto(uint32_t treasureClass, int bAlwaysFirst, int bUseSeed, uint32_t seed)
{
    if (!STD_ASSERT(rpgTreasure_bStartup)) return nullptr;
    if (treasureClass >= MAX_TREASURECLASSES || !g_loaded || g_classes[treasureClass].empty()) return nullptr;
    // Sets the shared random state, so the same seed and tables repeat the same pick. The state is
    // not put back, and later draws go on from there.
    if (bUseSeed) mathMisc_dwRandomState = seed;
    const ClassItem* taken = nullptr;
    // Items are tried in order, each with its own draw, and the first success ends the search. Two
    // items at 0.5 come up about 50% and 25% of the time, leaving about 25% for nothing.
    for (const ClassItem& item : g_classes[treasureClass]) {
        const float r = mathMisc_RandomFraction();
        if (r <= (bAlwaysFirst ? 1.0f : item.chance)) {
            taken = &item;
            break;
        }
    }
    if (!taken || !STD_ASSERT(taken->pCateg)) return nullptr;
    const auto& templates = taken->pCateg->templates;
    if (templates.empty()) return nullptr;
    size_t index = static_cast<size_t>(static_cast<float>(templates.size()) * mathMisc_RandomFraction());
    // Holds the index inside the list should the scaled fraction come out at the full size.
    if (index >= templates.size()) index = templates.size() - 1;
    RpgTreasureProto* p = rpgTreasure_BuildProto(templates[index].Get());
    // An item with flag 0x20 is handed back as its template has it, without alterations.
    if (!p || (p->itemFlags & 0x20)) return p;
    for (int i = 0; i < 3; ++i) {
        const Alter* a = taken->apAlters[i];
        if (!a) continue;
        const int32_t option = taken->options[i];
        // Drawn before the group is looked at, so an alteration without effects can still set the
        // amount. With several alterations the last one decides.
        if (p->itemFlags & (0x1 | 0x80)) p->amount = static_cast<uint32_t>(mathMisc_RandomInt(a->amountMin, a->amountMax));
        if (!a->pGroup || a->pGroup->effects.empty()) continue;
        const auto& effects = a->pGroup->effects;
        size_t ei = static_cast<size_t>(static_cast<float>(effects.size()) * mathMisc_RandomFraction());
        if (ei >= effects.size()) ei = effects.size() - 1;
        const RpgEffect* eff = effects[ei];
        // An effect the item has already, from its template or an earlier alteration, is not added
        // twice.
        if (p->FindEffect(eff->name)) continue;
        RpgProtoEffect e;
        stdString_Copy(e.name, sizeof e.name, eff->name);
        if (option & 0x1) {
            int32_t level = mathMisc_RandomInt(WholeLevel(a->valueMin), WholeLevel(a->valueMax));
            // Held to 0 to 5 before it indexes the effect's levels: a draw of 8 becomes 5.
            if (level > 5) level = 5;
            if (level < 0) level = 0;
            e.level = level;
            e.value = eff->levels[level];
        } else {
            // With a range of 2 to 4 and a fraction of 0.5, v is 2 + 3 * 0.5 = 3.5. Option 0x2
            // makes it -3.5, and 0x4 then makes that about -0.286.
            float v = RandomFloat(a->valueMin, a->valueMax);
            if (option & 0x2) v = -v;
            // Values within 0.01 of zero are left as they are, which avoids dividing by zero.
            if ((option & 0x4) && (v > 0.01f || v < -0.01f)) v = 1.0f / v;
            // Effects without flag 0x2 work in whole numbers. The cut comes last, so it also
            // applies to a reciprocal.
            if (!(eff->flags & 0x2)) v = std::trunc(v);
            // Marks a value that came from no level; rpgTreasure_GetEffectPrice then uses the
            // value itself.
            e.level = -1;
            e.value = v;
        }
        // A time of 0 also decides the price: such an effect is charged by its equip price.
        e.time = a->kind == 1 ? mathMisc_RandomInt(a->timeMin, a->timeMax) : 0;
        p->AddEffect(e);
    }
    return p;
}

// Makes a new item from the template and gives it copies of the prototype's lists, so the
// prototype can be deleted or spawned again. Gives null when the template is gone or makes
// something other than an item.
GameItem* RpgTreasureProto::Spawn() const
{
    if (!STD_ASSERT(rpgTreasure_bStartup) || !pTemplate.Get()) return nullptr;
    GameThing* t = gameThing_CreateFromTemplate(pTemplate.Get());
    if (!t) return nullptr;
    if (!t->IsItem()) {
        t->Delete();
        return nullptr;
    }
    GameItem* item = static_cast<GameItem*>(t);
    item->amount = amount;
    // The new item may carry lists from its template, which the prototype includes already, so
    // they are freed before the tail pointers are taken.
    item->FreeRestrictionList();
    item->FreeEffectList();
    // Points at the link to fill next, which keeps the list in the prototype's order without a
    // case for the first entry.
    GameItemRestriction** rTail = &item->pRestrictions;
    for (uint32_t i = 0; i < numRestrictions; ++i) {
        GameItemRestriction* r = new GameItemRestriction();
        r->type = aRestrictions[i].kind;
        r->value = aRestrictions[i].value;
        *rTail = r;
        rTail = &r->pNext;
    }
    GameItemEffect** eTail = &item->pItemEffects;
    for (uint32_t i = 0; i < numEffects; ++i) {
        GameItemEffect* e = new GameItemEffect();
        std::memcpy(e->name, aEffects[i].name, sizeof e->name);
        e->level = aEffects[i].level;
        // Items keep the value's float bits, as their templates give them.
        std::memcpy(&e->value, &aEffects[i].value, 4);
        e->time = static_cast<uint32_t>(aEffects[i].time);
        *eTail = e;
        eTail = &e->pNext;
    }
    mathMatrix_Identity(&item->matrix);
    return item;
}

// The arrays are part of the prototype itself, so setting the counts to 0 is enough to empty them.
void RpgTreasureProto::FreeContents()
{
    numEffects = 0;
    numRestrictions = 0;
    iconName[0] = 0;
}

// With a time of 0 the price is the equip price times the value. Otherwise a use price of 2, a
// value of 3, a time of 10 and an amount of 4 give 240. An unknown effect costs nothing.
uint32_t rpgTreasure_GetProtoEffectPrice(const RpgProtoEffect* e, uint32_t amount)
{
    if (!STD_ASSERT(e)) return 0;
    const RpgEffect* rec = rpgTreasure_bStartup ? rpgEffects_Find(e->name) : nullptr;
    if (!rec) return 0;
    double price = e->time == 0 ? rec->equipPrice * e->value
                                : static_cast<double>(rec->usePrice) * e->value * e->time * amount;
    // Written this way round so that NaN gives 0 along with zero and negative prices; the next
    // line holds large ones at the 32-bit limit, since casting them would be undefined.
    if (!(price > 0)) return 0;
    return price >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<uint32_t>(price);
}

// Prices an effect on a real item by turning it into a prototype's effect. A valid level takes its
// value from the effect's record; otherwise the item's stored float bits are used.
uint32_t rpgTreasure_GetEffectPrice(const GameItemEffect* pEffect, uint32_t amount)
{
    if (!STD_ASSERT(pEffect)) return 0;
    RpgProtoEffect e;
    std::memcpy(e.name, pEffect->name, sizeof e.name);
    e.name[sizeof e.name - 1] = 0;
    const RpgEffect* rec = rpgEffects_bStartup ? rpgEffects_Find(e.name) : nullptr;
    if (!rec) return 0;
    std::memcpy(&e.value, &pEffect->value, 4);
    if (pEffect->level >= 0 && pEffect->level < static_cast<int32_t>(EFFECT_NUMLEVELS)) e.value = rec->levels[pEffect->level];
    e.time = static_cast<int32_t>(pEffect->time);
    return rpgTreasure_GetProtoEffectPrice(&e, amount);
}

uint32_t RpgTreasureProto::GetPrice() const
{
    // Items with flag 0x4 or 0x8 cost their base cost alone, even 0; others cost at least 1.
    if (itemFlags & (0x4 | 0x8)) return baseCost;
    // Summed in 64 bits, which the base cost and at most 16 effect prices cannot overflow, then
    // held at the 32-bit limit.
    uint64_t price = baseCost;
    for (uint32_t i = 0; i < numEffects; ++i) price += rpgTreasure_GetProtoEffectPrice(&aEffects[i], amount);
    if (price > 0xFFFFFFFFull) price = 0xFFFFFFFFull;
    return price < 2 ? 1 : static_cast<uint32_t>(price);
}

// Load reads the same fields in the same order and widths, so the two must change together. Text
// pointers are not written: their ids are, and Load looks the texts up again.
void RpgTreasureProto::Save(StdByteWriter& w) const
{
    w.U32(TREASURE_PROTO_TAG);
    w.U32(treasureId);
    w.U32(thingType);
    w.U32(amount);
    w.U32(itemFlags);
    w.U32(itemType);
    w.U32(baseCost);
    w.U32(sellFlags);
    w.U32(damage);
    w.U32(damageType);
    w.U32(reloadMs);
    w.F32(accuracy);
    w.U32(maxAmmo);
    w.U32(weaponFlags);
    w.FixedString(descriptionId, TREASURE_NAMELEN);
    w.FixedString(identifiedDesc, TREASURE_NAMELEN);
    w.FixedString(specialDesc, TREASURE_NAMELEN);
    w.FixedString(pTemplate.Get() ? pTemplate.Get()->name : "", TREASURE_NAMELEN);
    // This flag tells Load whether an icon name and size follow.
    w.U32(iconName[0] ? 1 : 0);
    if (iconName[0]) {
        w.FixedString(iconName, TREASURE_NAMELEN);
        w.U32(iconSize);
    }
    w.U32(numRestrictions);
    for (uint32_t i = 0; i < numRestrictions; ++i) {
        w.U32(aRestrictions[i].kind);
        w.F32(aRestrictions[i].value);
    }
    w.U32(numEffects);
    for (uint32_t i = 0; i < numEffects; ++i) {
        w.FixedString(aEffects[i].name, TREASURE_NAMELEN);
        w.I32(aEffects[i].level);
        w.F32(aEffects[i].value);
        w.I32(aEffects[i].time);
        w.U32(aEffects[i].reserved);
    }
}

// Gives 1 on success, 0 for damaged data and -1 when the data is good but its template no longer
// exists. The template is looked up after the last read, so on -1 the reader already stands past
// the record.
int RpgTreasureProto::Load(StdByteReader& r)
{
    if (r.U32() != TREASURE_PROTO_TAG) return 0;
    treasureId = r.U32();
    thingType = r.U32();
    amount = r.U32();
    itemFlags = r.U32();
    itemType = r.U32();
    baseCost = r.U32();
    sellFlags = r.U32();
    damage = r.U32();
    damageType = r.U32();
    reloadMs = r.U32();
    accuracy = r.F32();
    maxAmmo = r.U32();
    weaponFlags = r.U32();
    char templateName[TREASURE_NAMELEN];
    r.FixedString(descriptionId, sizeof descriptionId, TREASURE_NAMELEN);
    r.FixedString(identifiedDesc, sizeof identifiedDesc, TREASURE_NAMELEN);
    r.FixedString(specialDesc, sizeof specialDesc, TREASURE_NAMELEN);
    r.FixedString(templateName, sizeof templateName, TREASURE_NAMELEN);
    iconName[0] = 0;
    iconSize = 0;
    if (r.U32()) {
        r.FixedString(iconName, sizeof iconName, TREASURE_NAMELEN);
        iconSize = r.U32();
    }
    numRestrictions = r.U32();
    // The count is tested before the loop, as the array holds 16 entries, and set to 0 so that a
    // refused prototype does not claim entries it lacks.
    if (!r.Ok() || numRestrictions > 16) return numRestrictions = 0, 0;
    for (uint32_t i = 0; i < numRestrictions; ++i) {
        aRestrictions[i].kind = r.U32();
        aRestrictions[i].value = r.F32();
    }
    numEffects = r.U32();
    if (!r.Ok() || numEffects > 16) return numEffects = 0, 0;
    for (uint32_t i = 0; i < numEffects; ++i) {
        r.FixedString(aEffects[i].name, sizeof aEffects[i].name, TREASURE_NAMELEN);
        aEffects[i].level = r.I32();
        aEffects[i].value = r.F32();
        aEffects[i].time = r.I32();
        aEffects[i].reserved = r.U32();
    }
    // A short read shows up here, before any value is relied on; infinite or NaN numbers are
    // refused too, so they cannot reach play or prices.
    if (!r.Ok() || !std::isfinite(accuracy)) return 0;
    for (uint32_t i = 0; i < numEffects; ++i)
        if (!std::isfinite(aEffects[i].value)) return 0;
    GameTemplate* t = gameutilTemplate_Find(templateName);
    if (!t) return -1;
    pTemplate = t;
    pName = descriptionId[0] ? gameString_Get(descriptionId) : gameString_Get(t->name);
    pIdentifiedText = identifiedDesc[0] ? gameString_Get(identifiedDesc) : nullptr;
    pSpecialText = specialDesc[0] ? gameString_Get(specialDesc) : nullptr;
    return 1;
}

// Picks and spawns in one step. The prototype is deleted afterwards because the item holds its own
// copies; null means that either step gave nothing.
GameThing* rpgTreasure_CreateTreasure(uint32_t treasureClass, int bFirst, int bUseSeed, uint32_t seed)
{
    if (!rpgTreasure_bStartup) return nullptr;
    RpgTreasureProto* p = rpgTreasure_PickProto(treasureClass, bFirst, bUseSeed, seed);
    if (!p) return nullptr;
    GameItem* item = p->Spawn();
    delete p;
    return item;
}

// The tables are not saved, just the id counter, so prototypes built after a restore do not repeat
// the ids given out before the save.
void rpgTreasure_Save(StdByteWriter& w)
{
    w.U32(TREASURE_SAVE_TAG);
    w.U32(rpgTreasure_nextId);
}

int rpgTreasure_Restore(StdByteReader& r)
{
    const uint32_t tag = r.U32();
    const uint32_t next = r.U32();
    // Both words are read and tested before the counter changes, so a refused save leaves it
    // alone.
    if (!r.Ok() || tag != TREASURE_SAVE_TAG || next == 0) return 0;
    rpgTreasure_nextId = next;
    return 1;
}
