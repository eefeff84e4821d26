#pragma once
// Players of a network session: the slot record that ties a transport
// player to the character it plays, and the multiplayer character files in
// "Crypt", in which a player's character lives between sessions.
//
// A character file is a 108-byte header (magic "qem\0", version 5, the
// character's player name, the file's own name, the clan's text, the total
// experience) followed by the character as one thing record of the save
// stream (kind 7, its length, the player's sections and carried items).
// Every name that becomes part of a path, whether a caller, a file's header
// or a peer gave it, must be a plain name: no folder, drive or ".." in it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Services/netServices.h"

class GameActor;
class GamePlayer;
class SimCamera;
struct RpgConversationInstance;
struct RpgBuySellPlace;

// A joining character whose template is not loaded here is made from this.
constexpr const char* NETPLAYER_DEFAULT_TEMPLATE = "mp_borwen_da";

// What a character coming from another machine may be: a creature kind of
// 0 to 3 and a maximum health of 50 to 500.
constexpr uint8_t NETPLAYER_MAXKIND = 3;
constexpr float NETPLAYER_MINHEALTH = 50.0f;
constexpr float NETPLAYER_MAXHEALTH = 500.0f;

// One of the record states above.
bool netPlayer_IsKnownState(uint32_t state);

struct NetPlayer : NetPlayerSlot {
    // Ties the record to a player thing: role client, state joined, the
    // name from the character's own, the transport id, a camera of its own.
    // The GUID, when not 0, becomes the character's. 0 unless it is a player.
    int Attach(uint32_t newId, GameActor* pPlayer, uint32_t guid);
    // The host's side of a join: a new character from the template, named
    // as the player asked, then attached. 0 (nothing made) unless the
    // template makes a player with a model.
    int CreateActor(uint32_t newId, const char* pTemplate, const char* pPlayerName, uint32_t guid);
    // Host only: the client has loaded its location.
    void SetReady();
    // Host only: places a ready client's character in its location, at the
    // teleporter's end or the entry's start point of order slot + 1 (else
    // 2), and tells the location. 0 when it cannot be placed.
    int EnterLocation();
    // Fresh GUIDs for the character and everything it carries, each item
    // worn again where it was.
    void ReassignGUIDs();
    // Frees the record: the transport's player goes, a character that is not
    // the local player's is destroyed (the local one only leaves the world),
    // the camera is freed, an open shop and talk end, every field cleared.
    void Drop();
    // After a session, the local character made fit for single play again
    // and its file written: no effects, revived whole, no action, target or
    // item in hand.
    static void ResetLocalPlayer(GamePlayer* pPlayer);
};

// --- what the player messages carry ----------------------------------------------
// Each payload is described once, as a function over the message layer's
// field visitor, so that one description writes and reads it; the reader
// checks the length before every field.

// Host to clients: who plays in a slot.
struct NetPlayerInfo {
    uint8_t slot = 0;
    uint8_t state = 0;
    char templateName[32] = {};
    char displayName[32] = {};
    uint32_t guid = 0;
    uint32_t location = 0;  // the location number of the actor's world, 0 when none
    uint8_t originalTeam = 0;
    uint8_t team = 0;
    uint8_t kind = 0;  // the creature kind (actorType)
};
template <class IO>
bool NetPlayerInfo_Fields(IO& io, NetPlayerInfo& m)
{
    return io.U8(m.slot) && io.U8(m.state) && io.Name(m.templateName) && io.Name(m.displayName) && io.U32(m.guid) &&
           io.U32(m.location) && io.U8(m.originalTeam) && io.U8(m.team) && io.U8(m.kind);
}

// Host to clients: a slot's name.
struct NetPlayerName {
    uint8_t slot = 0;
    char name[32] = {};
};
template <class IO>
bool NetPlayerName_Fields(IO& io, NetPlayerName& m)
{
    return io.U8(m.slot) && io.Name(m.name);
}

// The base stats the host tells a player of its character, in their order
// on the wire.
constexpr int NETPLAYER_HOSTSTATS = 16;
extern const int netPlayer_aHostStats[NETPLAYER_HOSTSTATS];
struct NetPlayerStats {
    uint32_t guid = 0;
    uint32_t experience = 0;  // unspent
    uint32_t totalExperience = 0;
    float health = 0.0f;
    float maxHealth = 0.0f;
    float base[NETPLAYER_HOSTSTATS] = {};
    uint8_t generation = 0;
};
template <class IO>
bool NetPlayerStats_Fields(IO& io, NetPlayerStats& m)
{
    bool ok = io.U32(m.guid) && io.U32(m.experience) && io.U32(m.totalExperience) && io.F32(m.health) &&
              io.F32(m.maxHealth);
    for (float& f : m.base) ok = ok && io.F32(f);
    return ok && io.U8(m.generation);
}

// Client to host: what advancement changed of its character.
constexpr int NETPLAYER_CLIENTSTATS = 9;
extern const int netPlayer_aClientStats[NETPLAYER_CLIENTSTATS];
struct NetClientStats {
    float base[NETPLAYER_CLIENTSTATS] = {};
    uint32_t experience = 0;
    uint32_t totalExperience = 0;
    float faith = 0.0f;
    float maxHealth = 0.0f;
    uint8_t kind = 0;
    uint8_t generation = 0;
};
template <class IO>
bool NetClientStats_Fields(IO& io, NetClientStats& m)
{
    bool ok = true;
    for (float& f : m.base) ok = ok && io.F32(f);
    return ok && io.U32(m.experience) && io.U32(m.totalExperience) && io.F32(m.faith) && io.F32(m.maxHealth) &&
           io.U8(m.kind) && io.U8(m.generation);
}

// Host to a player: begin advancement.
struct NetPlayerAdvance {
    uint32_t guid = 0;
    uint32_t experience = 0;
    uint32_t value = 0;
};
template <class IO>
bool NetPlayerAdvance_Fields(IO& io, NetPlayerAdvance& m)
{
    return io.U32(m.guid) && io.U32(m.experience) && io.U32(m.value);
}

// One discipline level; a client packs up to five in a message and ends a
// short one with the name "end".
constexpr uint32_t DISCIPLINES_PER_MESSAGE = 5;
struct NetDisciplineEntry {
    char name[32] = {};
    int8_t level = 0;
};
template <class IO>
bool NetDisciplineEntry_Fields(IO& io, NetDisciplineEntry& m)
{
    return io.Name(m.name) && io.I8(m.level);
}

// --- character files -----------------------------------------------------------

// Version 6 holds a thing record of the stream's version 5; a file of
// version 5, of the stream's version 4, still reads.
constexpr uint32_t NETPLAYER_FILE_VERSION = 6;
constexpr uint32_t NETPLAYER_FILE_VERSION_OLD = 5;
constexpr size_t NETPLAYER_HEADER_SIZE = 108;
constexpr const char* NETPLAYER_FOLDER = "Crypt";
constexpr const char* NETPLAYER_EXTENSION = "qem";

struct NetPlayerFileHeader {
    char magic[4] = {};
    uint32_t version = 0;
    char playerName[32] = {};
    char aFilename[32] = {};  // the file's own name, without extension
    char clanText[32] = {};   // the clan's shown name; empty without a clan
    uint32_t totalExperience = 0;
};

// Why the last character file was refused, for the message a screen shows.
extern char netPlayer_lastError[160];

// Reads the 108 bytes at the file's position: 1 when the magic and version
// are right, the names end inside their fields and the file name is plain.
int netPlayer_ReadHeader(NetPlayerFileHeader* pHeader, uint32_t file);
// The player's header under the session's player file name.
int netPlayer_WriteHeader(GamePlayer* pPlayer, uint32_t file);
// Reads the named file (".qem" added when the name has none) into a new
// player thing, outside any world; null with netPlayer_lastError set when
// the name is not plain, the file is missing or anything in it is wrong.
GamePlayer* netPlayer_LoadCharacter(const char* pName);
// The character files in "Crypt" whose headers are good, by file name; each
// header's file name is the one on disk, whatever the file claims.
struct NetPlayerFileEntry {
    std::string fileName;  // without extension
    NetPlayerFileHeader header;
};
int netPlayer_ListCharacters(std::vector<NetPlayerFileEntry>& out);
// Deletes the named character file; 1 when it was deleted.
int netPlayer_DeleteCharacter(const char* pName);

// Resets the module: no local player, no error.
void netPlayer_Shutdown();
