#pragma once
// Writers of saved-game files for fixtures and fuzz seeds: the main file's
// header, a location state file's sections, a thing record with its length,
// and a damager that makes the variants a torn or tampered save would have.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// "!main.ksg" up to its sections: title, "KSG", version, advance target.
std::vector<uint8_t> saveWriter_MainHeader(const std::string& title, uint32_t version = 8,
                                           int32_t advanceLocation = -1, int32_t advanceEntry = -1,
                                           const std::string& advanceScene = "");

// A location state file's parts, each as the file lays it out.
struct SaveKswSector {
    uint32_t flags = 0;
    uint32_t id = 0;
    uint16_t surfacePlanes = 0;
    std::vector<uint32_t> regionGuids;
    uint32_t countOverride = 0xFFFFFFFFu;  // the low half of the count word, when set
};
struct SaveKswPoint {
    int32_t sector = -1;
    float matrix[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0};
    uint32_t id = 0;
    uint32_t order = 0;
};
struct SaveKswThing {
    uint32_t kind = 2;  // a prop
    uint32_t guid = 1;
    std::string templateName;
    int32_t scene = -1;
    int32_t sector = -1;
    float position[3] = {};
    std::vector<uint8_t> kindSection;  // the kind's section, tag included
    int64_t lengthOverride = -1;
    // A model by name (empty: the template's), with the action it plays.
    std::string modelName;
    std::string actionName;
    uint32_t actionFlags = 0x10;
    struct Link {
        uint32_t guid;
        uint32_t flags;
        int32_t node;
        float relative[12];
    };
    uint32_t attachedTo = 0;
    std::vector<Link> links;  // things it carries, oldest first
};
// A script timer and a script's capture of a thing, as sections 25 and 26 keep them.
struct SaveKswTimer {
    uint32_t scriptGuid = 0;
    int32_t id = 0;
    uint32_t dueTime = 0;
    float values[4] = {};
};
struct SaveKswCapture {
    uint32_t thingGuid = 0, scriptGuid = 0;
    int32_t argument = 0;
};
struct SaveKswFile {
    uint32_t version = 2;
    std::vector<SaveKswSector> sectors;
    std::vector<SaveKswPoint> starts, talks;
    std::vector<SaveKswThing> things;
    std::vector<SaveKswTimer> timers;
    std::vector<SaveKswCapture> captures;
};
// A record of the stream's version (from 5 the base record says it has no
// light); the kind section is as given.
std::vector<uint8_t> saveWriter_Thing(const SaveKswThing& t, uint32_t version = 4);
std::vector<uint8_t> saveWriter_Ksw(const SaveKswFile& f);
// A prop's kind section (tag 47).
std::vector<uint8_t> saveWriter_PropSection(uint32_t word, uint32_t ownerGuid);

// The kinds' sections (tag first) as each kind's reader expects them.
// From version 5 an item section ends with its restrictions and effects
// (here none).
std::vector<uint8_t> saveWriter_ItemSection(uint32_t itemFlags, uint32_t amount, uint32_t version = 4);
std::vector<uint8_t> saveWriter_WeaponSection(uint32_t itemFlags, const std::vector<uint32_t>& ammo, uint8_t curMode);
std::vector<uint8_t> saveWriter_ArmorSection(uint32_t word, uint32_t armorType);
std::vector<uint8_t> saveWriter_RegionSection(uint32_t regionFlags);
std::vector<uint8_t> saveWriter_ContainerSection(uint32_t flags, float health, uint32_t treasureClass);
// One effect instance of an actor's effects section (tag 39), times relative
// to the clock.
struct SaveEffectRecord {
    std::string name;
    uint32_t expiry = 0, nextTick = 0;
    float iconAlpha = 1.0f;
    uint32_t id = 1, source = 0, flags = 0;
    int32_t level = 0;
    float value = 0;
    int32_t intParam = 0;
    float floatParam = 0;
};
// One discipline instance of an actor's disciplines section (tag 40).
struct SaveDisciplineRecord {
    std::string name;
    uint32_t flags = 0;
    int32_t level = 0, slot = -1;
    uint32_t uses = 0, scriptGuid = 0;
};
// Version 1 records end after the empty section (tag 38); version 2 adds the
// effects section, version 3 the carried items (here none), version 4 the
// disciplines section with the current one's name ("..." for none), version
// 5 the clan after the aura text (none) and the shape-shift (none).
std::vector<uint8_t> saveWriter_ActorSection(float health, const std::string& auraText = "",
                                             const std::vector<SaveEffectRecord>& effects = {}, uint32_t version = 2,
                                             const std::vector<SaveDisciplineRecord>& disciplines = {},
                                             const std::string& current = "...");
// Version 5 adds the total experience (the same) and the head (none); the
// actor section before it is of the same version.
std::vector<uint8_t> saveWriter_PlayerSection(const std::string& name, uint32_t experience, uint32_t version = 2);
// A template file with one template of each kind that has a section,
// named "w_<kind>" (w_actor, w_item, w_prop, w_region, w_weapon, w_armor,
// w_player, w_container).
std::vector<uint8_t> saveWriter_KindTemplates();
// One record of each of those kinds, GUIDs from firstGuid on.
std::vector<SaveKswThing> saveWriter_ThingOfEveryKind(uint32_t firstGuid);

// The main file's sections, each as its reader expects it.
struct SaveLocationRecord {
    uint32_t flags = 0;
    std::string name, level, scene, map, map2;
    struct Exit {
        uint32_t flags = 0;
        int32_t toLocation = -1;
        uint32_t toEntry = 0;
    };
    std::vector<Exit> exits;
};
struct SaveChronicleSection {
    std::string name = "test.ksc";
    uint32_t bActive = 1, infoFlags = 0, curLocation = 0, portalLocation = 0, portalEntry = 0;
    uint32_t reviveLocation = 0, reviveEntry = 0;
    std::string weather, metafile;
    std::vector<SaveLocationRecord> locations;
    std::vector<uint32_t> flags;          // the first of the 32 words of 1024 flags; the rest 0
    std::vector<std::string> scripts;     // chronicle script classes, each with an empty record
    // Their GUIDs, the section after the party (a file of an older program:
    // none, and the file ends with the party).
    std::vector<uint32_t> scriptGuids;
    std::vector<uint8_t> quests;          // the quest section, tag included (kqdWriter); empty: no quests
    int64_t numLocationsOverride = -1;
};
std::vector<uint8_t> saveWriter_Chronicle(const SaveChronicleSection& c);
// Tag 8: sixteen teleporters, each {in location, in portal, out location,
// out portal, flags, owner, lapse time}; count as given.
std::vector<uint8_t> saveWriter_Teleporters(const std::vector<std::array<uint32_t, 7>>& records, uint32_t count = 16);
// Tag 9: the clock's 72-byte record, tag 10 and the next thing GUID, tag 11
// and the script GUID counter.
std::vector<uint8_t> saveWriter_PlayerSection(const std::vector<uint8_t>& clockRecord, uint32_t nextThingGuid,
                                              uint32_t nextScriptGuid);
// Tag 17: the next effect instance number.
std::vector<uint8_t> saveWriter_EffectsSection(uint32_t nextEffectId);
// Tag 14 and the next treasure id; tag 15 and no shops; tag 12 and an empty
// party (its cash, four spare words, the members' modes, no members).
std::vector<uint8_t> saveWriter_TreasureSection(uint32_t nextTreasureId);
std::vector<uint8_t> saveWriter_NoShopsSection();
std::vector<uint8_t> saveWriter_EmptyPartySection(uint32_t cash);
// Tag 12 with members: each a thing record (a player's, of the stream's
// version 5 as the main file reads them), the modes neutral,
// the current one named by its GUID.
std::vector<uint8_t> saveWriter_PartySection(uint32_t cash, const std::vector<SaveKswThing>& members,
                                             uint32_t currentGuid);
// A whole "!main.ksg" of the header and its sections in the order the game
// writes them: chronicle, teleporters, player module, treasure, shops,
// effects and party (its members the given player records, the first the
// current one); then the chronicle's script GUIDs when it names them.
std::vector<uint8_t> saveWriter_MainFile(const std::string& title, const SaveChronicleSection& c,
                                         const std::vector<uint8_t>& clockRecord, uint32_t nextThingGuid,
                                         uint32_t nextScriptGuid, uint32_t nextEffectId = 1,
                                         const std::vector<SaveKswThing>& party = {});

// A location state file of the two-room level (sectors 0 and 1) holding one
// thing of each kind (GUIDs 100 on, the region standing in the second room),
// a start point in the first room and a conversation point in none.
SaveKswFile saveWriter_EveryKindLocation();
// A chronicle of two locations, the hall and the crypt, each with an exit to
// the other, in the crypt, with three flag words set.
SaveChronicleSection saveWriter_TwoLocations();
// The clock's record at a game time (milliseconds).
std::vector<uint8_t> saveWriter_ClockRecord(uint32_t gameTime);

// Variant n of a good file: cut short, bytes flipped, a word made huge or
// negative, a name's terminator removed, a block dropped or doubled.
std::vector<uint8_t> saveWriter_Corrupt(const std::vector<uint8_t>& good, uint32_t n);
