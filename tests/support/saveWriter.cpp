/*
 * Builds saved-game data in memory, as byte vectors that tests can load or damage. Small functions
 * each write one section, opened by its number, and larger ones join them: saveWriter_Ksw makes a
 * location state file and saveWriter_MainFile the main save. Things pass through saveWriter_Thing,
 * which takes the part that depends on their kind as finished bytes from the section functions. A
 * version decides which fields are present, so the sections and the file around them must be
 * written for the same one.
 */
#include "support/saveWriter.h"

#include <algorithm>
#include <cstring>

#include "base/stdBytes.h"
#include "base/stdClock.h"
#include "support/kotWriter.h"

// The fixed fields come to 120 + 4 + 4 + 4 + 4 + 32 = 168 bytes, with the version at offset 124.
std::vector<uint8_t> saveWriter_MainHeader(const std::string& title, uint32_t version, int32_t advanceLocation,
                                           int32_t advanceEntry, const std::string& advanceScene)
{
    StdByteWriter w;
    w.FixedString(title, 120);
    w.FixedString("KSG", 4);
    w.U32(version);
    w.I32(advanceLocation);
    w.I32(advanceEntry);
    w.FixedString(advanceScene, 32);
    return w.Data();
}

std::vector<uint8_t> saveWriter_PropSection(uint32_t word, uint32_t ownerGuid)
{
    StdByteWriter w;
    w.U32(47);
    w.U32(word);
    w.U32(ownerGuid);
    return w.Data();
}

std::vector<uint8_t> saveWriter_Thing(const SaveKswThing& t, uint32_t version)
{
    StdByteWriter b;
    b.U32(30);
    b.U32(t.guid);
    b.FixedString(t.templateName, 32);
    b.FixedString("", 32);  // description key
    b.U32(0);               // world number
    b.I32(t.scene);
    b.I32(t.sector);
    const float axes[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The same axes and position are written twice, for two matrices in a row. The axes are the
    // identity, so the thing is not turned.
    for (int m = 0; m < 2; ++m) {
        for (float f : axes) b.F32(f);
        for (float f : t.position) b.F32(f);
    }
    b.U32(0);                              // expire time
    b.U32(0);                              // flags
    b.U32(0);                              // render flags
    b.Zeros(40);                           // collision block
    b.U32(0);                              // move type
    b.U32(0);                              // frames
    b.U32(0);                              // no foley
    b.U32(0);                              // scene index
    b.U32(31);
    // An action is written inside the model's branch, so an action name on a thing without a model
    // name is dropped.
    if (t.modelName.empty()) {
        b.U32(0);                          // no model of its own
    } else {
        b.U32(2);                          // a model by name
        b.U32(0);                          // its flags
        b.U32(0);                          // no scene's vertex lighting
        b.FixedString(t.modelName, 32);
        b.U32(t.actionName.empty() ? 0 : 1);
        if (!t.actionName.empty()) {
            b.FixedString(t.actionName, 32);
            b.U32(t.actionFlags);
        }
    }
    b.U32(33);
    b.U32(34);
    // Older versions have no light word at all; writing it there would shift all that follows by
    // four bytes.
    if (version >= 5) b.U32(0);            // no light
    b.U32(35);
    b.U32(t.attachedTo);
    b.U32(static_cast<uint32_t>(t.links.size()));
    for (const SaveKswThing::Link& l : t.links) {
        b.U32(l.guid);
        b.U32(l.flags);
        b.I32(l.node);
        for (float f : l.relative) b.F32(f);
    }
    b.U32(32);
    b.U32(0);                              // no script
    b.Bytes(t.kindSection.data(), t.kindSection.size());
    StdByteWriter w;
    w.U32(t.kind);
    // An override of zero or more changes the stated length and not the bytes, which gives a
    // record that lies about its size. The true length counts from the 30 to the end of the kind
    // section, without the kind and length words themselves.
    w.U32(t.lengthOverride >= 0 ? static_cast<uint32_t>(t.lengthOverride) : static_cast<uint32_t>(b.Size()));
    w.Bytes(b.Data().data(), b.Size());
    return w.Data();
}

namespace {
// Writes a count and then the points; starts and talks share this layout and follow each other
// with no number between.
void Points(StdByteWriter& w, const std::vector<SaveKswPoint>& list)
{
    w.U32(static_cast<uint32_t>(list.size()));
    for (const SaveKswPoint& p : list) {
        w.I32(p.sector);
        for (float f : p.matrix) w.F32(f);
        w.U32(p.id);
        w.U32(p.order);
    }
}
}  // namespace

// Writes a whole location state file, its sections in a fixed order. Lists that are not filled
// from f, such as those after 19 and 23, are written as zero counts or words so that the sections
// stay in place.
std::vector<uint8_t> saveWriter_Ksw(const SaveKswFile& f)
{
    StdByteWriter w;
    w.U32(18);
    w.U32(f.version);
    w.U32(21);
    // No sector count is written: each sector opens with its own 22, and the 20 follows the last
    // one.
    for (const SaveKswSector& s : f.sectors) {
        w.U32(22);
        w.U32(s.flags);
        w.U32(s.id);
        // An override other than 0xFFFFFFFF changes the stated count, while the guids written
        // below stay those of the list.
        const uint32_t n = s.countOverride != 0xFFFFFFFFu ? s.countOverride : static_cast<uint32_t>(s.regionGuids.size());
        // One word holds two numbers, the region count in the low 16 bits and the surface planes
        // in the high 16. One region and two planes give 0x00020001.
        w.U32((n & 0xFFFF) | static_cast<uint32_t>(s.surfacePlanes) << 16);
        for (uint32_t g : s.regionGuids) w.U32(g);
    }
    w.U32(20);
    Points(w, f.starts);
    Points(w, f.talks);
    w.U32(19);
    w.U32(0);
    w.U32(23);
    w.U32(0);
    w.U32(23);
    w.U32(0);
    w.U32(24);
    w.U32(static_cast<uint32_t>(f.things.size()));
    for (const SaveKswThing& t : f.things) {
        // The version reaches the thing's common part here; its kind section was made earlier and
        // must already match.
        const std::vector<uint8_t> r = saveWriter_Thing(t, f.version);
        w.Bytes(r.data(), r.size());
    }
    w.U32(25);
    w.U32(static_cast<uint32_t>(f.timers.size()));
    for (const SaveKswTimer& t : f.timers) {
        w.U32(t.scriptGuid);
        w.I32(t.id);
        w.U32(t.dueTime);
        for (float v : t.values) w.F32(v);
    }
    w.U32(26);
    w.U32(static_cast<uint32_t>(f.captures.size()));
    for (const SaveKswCapture& c : f.captures) {
        w.U32(c.thingGuid);
        w.U32(c.scriptGuid);
        w.I32(c.argument);
    }
    return w.Data();
}

// Takes 28 bytes before version 5 and 36 from it on. Weapons and armor begin with this same
// section and add their own after it.
std::vector<uint8_t> saveWriter_ItemSection(uint32_t itemFlags, uint32_t amount, uint32_t version)
{
    StdByteWriter w;
    w.U32(44);
    w.U32(itemFlags);
    w.U32(amount);
    w.U32(10);  // base cost
    w.U32(0);   // sell flags
    w.U32(0);   // perception needed
    w.U32(0);   // grid
    if (version >= 5) {
        w.U32(0);  // no restrictions
        w.U32(0);  // no effects
    }
    return w.Data();
}

std::vector<uint8_t> saveWriter_WeaponSection(uint32_t itemFlags, const std::vector<uint32_t>& ammo, uint8_t curMode)
{
    std::vector<uint8_t> out = saveWriter_ItemSection(itemFlags, 1);
    StdByteWriter w;
    w.U32(45);
    // The count is a single byte, so a list must keep to 255 entries for the count to match the
    // words after it. Ammo {12, 3} with mode 1 gives 45, the byte 2, two words and the byte 1: 14
    // bytes after the item section.
    w.U8(static_cast<uint8_t>(ammo.size()));
    for (uint32_t a : ammo) w.U32(a);
    w.U8(curMode);
    out.insert(out.end(), w.Data().begin(), w.Data().end());
    return out;
}

std::vector<uint8_t> saveWriter_ArmorSection(uint32_t word, uint32_t armorType)
{
    std::vector<uint8_t> out = saveWriter_ItemSection(0, 1);
    StdByteWriter w;
    w.U32(46);
    w.U32(word);
    w.U32(armorType);
    out.insert(out.end(), w.Data().begin(), w.Data().end());
    return out;
}

std::vector<uint8_t> saveWriter_RegionSection(uint32_t regionFlags)
{
    StdByteWriter w;
    w.U32(48);
    w.U32(regionFlags);
    return w.Data();
}

std::vector<uint8_t> saveWriter_ContainerSection(uint32_t flags, float health, uint32_t treasureClass)
{
    StdByteWriter w;
    w.U32(49);
    w.U32(flags);
    w.F32(health);
    w.U32(treasureClass);
    return w.Data();
}

// Writes an actor's section, also the first part of a player's. The blocks stand in the order 39,
// 40, 41, 42, but came in with versions 2, 4, 5 and 3, so each has its own test. Version 3, for
// one, has effects and carried items with nothing between them. Effects or disciplines passed for
// a version without them are left out silently.
std::vector<uint8_t> saveWriter_ActorSection(float health, const std::string& auraText,
                                             const std::vector<SaveEffectRecord>& effects, uint32_t version,
                                             const std::vector<SaveDisciplineRecord>& disciplines,
                                             const std::string& current)
{
    StdByteWriter w;
    w.U32(36);
    w.U32(0);  // actor flags
    w.U32(0);  // actor state
    w.U8(0);   // actor type
    w.U8(0);   // aura
    w.U32(0);  // treasure class
    w.U32(25); // cash
    // The text is led by its length and has no terminator, unlike the names in fixed fields.
    w.U32(static_cast<uint32_t>(auraText.size()));
    w.Bytes(auraText.data(), auraText.size());
    if (version >= 5) w.U32(0);  // no clan
    w.U8(8);   // team
    w.U8(8);   // original team
    w.F32(health);
    w.F32(100.0f);
    for (float f : {60.0f, 120.0f, 1.0f, 1.0f}) w.F32(f);
    w.U32(100);
    // Four runs of 19, 10, 19 and 10 values, 58 floats or 232 bytes, all 1.
    for (int i = 0; i < 19 + 10 + 19 + 10; ++i) w.F32(1.0f);
    w.U32(0);  // fade time
    w.U32(38);
    // Version 1 ends at the 38: no effects, disciplines or items follow.
    if (version < 2) return w.Data();
    w.U32(39);
    w.U32(static_cast<uint32_t>(effects.size()));
    for (const SaveEffectRecord& e : effects) {
        // Each effect takes 32 + 11 * 4 = 76 bytes, counting the closing word for no script.
        w.FixedString(e.name, 32);
        w.U32(e.expiry);
        w.U32(e.nextTick);
        w.F32(e.iconAlpha);
        w.U32(e.id);
        w.U32(e.source);
        w.U32(e.flags);
        w.I32(e.level);
        w.F32(e.value);
        w.I32(e.intParam);
        w.F32(e.floatParam);
        w.U32(0);  // no script
    }
    if (version >= 4) {
        w.U32(40);
        w.U32(static_cast<uint32_t>(disciplines.size()));
        for (const SaveDisciplineRecord& d : disciplines) {
            w.FixedString(d.name, 32);
            w.U32(d.flags);
            w.I32(d.level);
            w.I32(d.slot);
            w.U32(d.uses);
            w.U32(d.scriptGuid);
        }
        // A name of 32 characters or more fills the field with no end, as a damaged record would.
        if (current.size() >= 32)
            w.Bytes(current.data(), 32);
        else
            w.FixedString(current, 32);
    }
    if (version >= 5) {
        w.U32(41);  // not shifted
        w.U32(0);
    }
    if (version >= 3) {
        w.U32(42);  // carried items: none, nothing in hand
        w.U32(0);
        w.U32(0);
    }
    return w.Data();
}

// The section of a player thing, kind 7. Another function of the same name, told apart by its
// arguments, writes the main file's sections 9 to 11.
std::vector<uint8_t> saveWriter_PlayerSection(const std::string& name, uint32_t experience, uint32_t version)
{
    std::vector<uint8_t> out = saveWriter_ActorSection(90.0f, "", {}, version);
    StdByteWriter w;
    w.U32(43);
    w.FixedString(name, 32);
    w.U32(experience);
    if (version >= 5) {
        // From version 5 the experience is written twice, so the unspent amount and the total are
        // equal here.
        w.U32(experience);  // the total
        w.U32(0);           // no head
    }
    w.FixedString("sheet", 32);
    out.insert(out.end(), w.Data().begin(), w.Data().end());
    return out;
}

std::vector<uint8_t> saveWriter_KindTemplates()
{
    KotWriter kot;
    // The numbers are the kinds that saveWriter_ThingOfEveryKind gives its things, under the same
    // names, so the two lists must change together. Number 4 has no template.
    const std::pair<const char*, int32_t> kinds[] = {{"w_actor", 0},  {"w_item", 1},   {"w_prop", 2},
                                                     {"w_region", 3}, {"w_weapon", 5}, {"w_armor", 6},
                                                     {"w_player", 7}, {"w_container", 8}};
    for (const auto& k : kinds) kot.Add(k.first).modifiers.push_back(KotModifier::Int(16, k.second));
    return kot.Build();
}

// Makes eight things with guids counting up from firstGuid. They lie in sectors 0 and 1 by turns,
// so the location they go into needs at least two sectors, and 10 units apart along the first
// axis, from 20 to 90.
std::vector<SaveKswThing> saveWriter_ThingOfEveryKind(uint32_t firstGuid)
{
    std::vector<SaveKswThing> out;
    auto add = [&](uint32_t kind, const char* name, std::vector<uint8_t> section) {
        SaveKswThing t;
        t.kind = kind;
        t.guid = firstGuid++;
        t.templateName = name;
        // The size is read before the thing is added: the region, fourth in line, sees 3 and lands
        // in sector 1 at 50.
        t.sector = static_cast<int32_t>(out.size() % 2);
        t.position[0] = 20.0f + 10.0f * static_cast<float>(out.size());
        t.position[1] = 50.0f;
        t.kindSection = std::move(section);
        out.push_back(t);
    };
    add(0, "w_actor", saveWriter_ActorSection(42.0f, "glow"));
    add(1, "w_item", saveWriter_ItemSection(0, 3));
    add(2, "w_prop", saveWriter_PropSection(1, 0));
    add(3, "w_region", saveWriter_RegionSection(0x4));
    add(5, "w_weapon", saveWriter_WeaponSection(0, {12, 3}, 1));
    add(6, "w_armor", saveWriter_ArmorSection(0, 2));
    add(7, "w_player", saveWriter_PlayerSection("Hero", 500));
    add(8, "w_container", saveWriter_ContainerSection(1, 30.0f, 2));
    return out;
}

std::vector<uint8_t> saveWriter_Chronicle(const SaveChronicleSection& c)
{
    StdByteWriter w;
    w.U32(2);
    w.FixedString(c.name, 32);
    w.U32(c.bActive);
    w.U32(c.infoFlags);
    // Zero is a valid override, and a negative one means the real count. The records written below
    // do not change with it.
    w.U32(c.numLocationsOverride >= 0 ? static_cast<uint32_t>(c.numLocationsOverride)
                                      : static_cast<uint32_t>(c.locations.size()));
    w.U32(c.curLocation);
    w.U32(c.portalLocation);
    w.U32(c.portalEntry);
    w.U32(c.reviveLocation);
    w.U32(c.reviveEntry);
    w.FixedString(c.weather, 32);
    for (const SaveLocationRecord& l : c.locations) {
        w.U32(l.flags);
        // A location takes 268 bytes and 12 more for each exit, so one with a single exit takes
        // 280.
        w.FixedString(l.name, 128);
        w.FixedString(l.level, 32);
        w.FixedString(l.scene, 32);
        w.FixedString(l.map, 32);
        w.FixedString(l.map2, 32);
        w.U32(0);
        w.U32(static_cast<uint32_t>(l.exits.size()));
        for (const SaveLocationRecord::Exit& e : l.exits) {
            w.U32(e.flags);
            w.I32(e.toLocation);
            w.U32(e.toEntry);
        }
    }
    w.FixedString(c.metafile, 32);
    w.U32(3);
    // The block has 32 words whatever the list holds: a short list is filled up with zeros and
    // words past the 32nd are left out.
    for (uint32_t i = 0; i < 32; ++i) w.U32(i < c.flags.size() ? c.flags[i] : 0);  // 1024 flags
    if (c.quests.empty()) {
        w.U32(4);
        w.U32(0);
    } else {
        // Quest bytes go in as they are, so they must bring their own leading 4.
        w.Bytes(c.quests.data(), c.quests.size());
    }
    w.U32(7);
    w.U32(static_cast<uint32_t>(c.scripts.size()));
    for (const std::string& s : c.scripts) {
        w.FixedString(s, 32);
        w.U32(28);  // the script record: flags, no parameters, an empty data block
        w.U32(1);
        w.U32(0);
        w.U32(29);
        w.U32(0);
        w.U32(29);
    }
    return w.Data();
}

// Writes exactly count records of seven words. Records missing from the list become zeros, and
// those beyond count are not written.
std::vector<uint8_t> saveWriter_Teleporters(const std::vector<std::array<uint32_t, 7>>& records, uint32_t count)
{
    StdByteWriter w;
    w.U32(8);
    w.U32(count);
    for (uint32_t i = 0; i < count; ++i)
        for (uint32_t v : i < records.size() ? records[i] : std::array<uint32_t, 7>{}) w.U32(v);
    return w.Data();
}

// The clock record goes in without a length, so its size must be the one the clock itself reads,
// as saveWriter_ClockRecord makes it.
std::vector<uint8_t> saveWriter_PlayerSection(const std::vector<uint8_t>& clockRecord, uint32_t nextThingGuid,
                                              uint32_t nextScriptGuid)
{
    StdByteWriter w;
    w.U32(9);
    w.Bytes(clockRecord.data(), clockRecord.size());
    w.U32(10);
    w.U32(nextThingGuid);
    w.U32(11);
    w.U32(nextScriptGuid);
    return w.Data();
}

std::vector<uint8_t> saveWriter_EffectsSection(uint32_t nextEffectId)
{
    StdByteWriter w;
    w.U32(17);
    w.U32(nextEffectId);
    return w.Data();
}

std::vector<uint8_t> saveWriter_TreasureSection(uint32_t nextTreasureId)
{
    StdByteWriter w;
    w.U32(14);
    w.U32(nextTreasureId);
    return w.Data();
}

std::vector<uint8_t> saveWriter_NoShopsSection()
{
    StdByteWriter w;
    w.U32(15);
    w.U32(0);
    return w.Data();
}

std::vector<uint8_t> saveWriter_EmptyPartySection(uint32_t cash) { return saveWriter_PartySection(cash, {}, 0); }

// The members' records follow the current guid directly. They are written as version 5, so their
// kind sections must be made for version 5 too.
std::vector<uint8_t> saveWriter_PartySection(uint32_t cash, const std::vector<SaveKswThing>& members,
                                             uint32_t currentGuid)
{
    StdByteWriter w;
    w.U32(12);
    w.U32(cash);
    for (int i = 0; i < 4 + 4; ++i) w.U32(0);
    w.U32(static_cast<uint32_t>(members.size()));
    w.U32(currentGuid);
    std::vector<uint8_t> out = w.Data();
    for (const SaveKswThing& m : members) {
        const std::vector<uint8_t> rec = saveWriter_Thing(m, 5);
        out.insert(out.end(), rec.begin(), rec.end());
    }
    return out;
}

// Joins the header and the sections into a main save. Their numbers do not rise through the file:
// the party's 12 comes after the effects' 17, so the order of this list is what sets the layout.
std::vector<uint8_t> saveWriter_MainFile(const std::string& title, const SaveChronicleSection& c,
                                         const std::vector<uint8_t>& clockRecord, uint32_t nextThingGuid,
                                         uint32_t nextScriptGuid, uint32_t nextEffectId,
                                         const std::vector<SaveKswThing>& party)
{
    std::vector<uint8_t> out = saveWriter_MainHeader(title);
    // The first member is the current one; an empty party has guid 0.
    const uint32_t current = party.empty() ? 0 : party.front().guid;
    for (const std::vector<uint8_t>& part : {saveWriter_Chronicle(c), saveWriter_Teleporters({}),
                                             saveWriter_PlayerSection(clockRecord, nextThingGuid, nextScriptGuid),
                                             saveWriter_TreasureSection(1), saveWriter_NoShopsSection(),
                                             saveWriter_EffectsSection(nextEffectId),
                                             saveWriter_PartySection(0, party, current)})
        out.insert(out.end(), part.begin(), part.end());
    // Section 13 is left out altogether when there are no guids, not written with a count of zero.
    if (!c.scriptGuids.empty()) {
        StdByteWriter w;
        w.U32(13);
        w.U32(static_cast<uint32_t>(c.scriptGuids.size()));
        for (uint32_t g : c.scriptGuids) w.U32(g);
        out.insert(out.end(), w.Data().begin(), w.Data().end());
    }
    return out;
}

// Damages a copy of a file in one of six ways. The same bytes and n give the same result, so a
// failing case can be repeated from its number. n picks the kind of damage and seeds the places
// and values: 8 % 6 = 2 makes a word huge.
std::vector<uint8_t> saveWriter_Corrupt(const std::vector<uint8_t>& good, uint32_t n)
{
    std::vector<uint8_t> b = good;
    // An empty file has no place to damage, and the remainder by its size below would divide by
    // zero.
    if (b.empty()) return b;
    // The product wraps at 32 bits, which spreads neighbouring values of n far apart.
    uint32_t x = n * 2654435761u + 12345u;
    auto next = [&x]() {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    const size_t at = next() % b.size();
    switch (n % 6) {
        case 0: b.resize(at); break;                                    // cut short
        case 1: b[at] ^= static_cast<uint8_t>(1u << (next() % 8)); break;  // one bit flipped
        case 2: {                                                        // a word made huge
            // Rounded down to a multiple of four from the file's start: place 10 hits the word at
            // 8. The value is all ones, which is -1 when read as signed, or lies within 16 of the
            // largest signed number. A word at the end may be written in part.
            const size_t w = at & ~size_t{3};
            const uint32_t v = (next() & 1) ? 0xFFFFFFFFu : 0x7FFFFFF0u + (next() & 0xF);
            for (size_t i = 0; i < 4 && w + i < b.size(); ++i) b[w + i] = static_cast<uint8_t>(v >> (8 * i));
            break;
        }
        case 3:                                                          // terminators gone
            // Zeros in a window of up to 64 bytes become letters, so that a name in a fixed field
            // may run on to the field's end.
            for (size_t i = at; i < b.size() && i < at + 64; ++i)
                if (b[i] == 0) b[i] = 'A';
            break;
        case 4: {                                                        // a block dropped
            const size_t len = 1 + next() % 64;
            b.erase(b.begin() + static_cast<long>(at), b.begin() + static_cast<long>(std::min(b.size(), at + len)));
            break;
        }
        default: {                                                       // a block doubled
            const size_t len = 1 + next() % 64;
            // The block is copied out first because a vector may not insert a range of its own
            // elements.
            std::vector<uint8_t> copy(b.begin() + static_cast<long>(at),
                                      b.begin() + static_cast<long>(std::min(b.size(), at + len)));
            b.insert(b.begin() + static_cast<long>(at), copy.begin(), copy.end());
            break;
        }
    }
    // Needed where damage can change nothing: a window without zeros, or a word that already held
    // the value.
    if (b == good) b.push_back(0);  // never the good file itself
    return b;
}

SaveKswFile saveWriter_EveryKindLocation()
{
    SaveKswFile f;
    f.sectors.resize(2);
    f.sectors[0].id = 0;
    f.sectors[1].id = 1;
    f.things = saveWriter_ThingOfEveryKind(100);
    // Guids start at 100, so the region is 103, and it lies in sector 1; this list must follow if
    // the order of the things changes.
    f.sectors[1].regionGuids = {103};
    SaveKswPoint start;
    start.sector = 0;
    start.order = 1;
    f.starts = {start};
    // The same point is used again for the talks, now with sector -1 and the order still 1.
    start.sector = -1;
    f.talks = {start};
    return f;
}

SaveChronicleSection saveWriter_TwoLocations()
{
    SaveChronicleSection c;
    SaveLocationRecord hall, crypt;
    hall.name = "Hall";
    hall.level = "level01";
    hall.scene = "hall.ksd";
    // The exits join the two locations both ways: the hall's leads to location 1, the crypt's to
    // 0.
    hall.exits = {{0, 1, 0}};
    crypt.name = "Crypt";
    crypt.level = "level02";
    crypt.scene = "crypt.ksd";
    crypt.exits = {{0, 0, 0}};
    c.locations = {hall, crypt};
    // Counts from 0, so the current location is the crypt.
    c.curLocation = 1;
    c.flags = {7, 0, 3};
    return c;
}

// The clock writes its own record, so the bytes follow the program's format without a second copy
// of the layout here.
std::vector<uint8_t> saveWriter_ClockRecord(uint32_t gameTime)
{
    StdClock clock;
    clock.gameTime = gameTime;
    uint8_t record[STDCLOCK_RECORD_SIZE];
    clock.WriteRecord(record);
    return std::vector<uint8_t>(record, record + sizeof record);
}
