#pragma once
// What the host's stories show on a player's own screen: floating texts,
// the lines printed to the message box (localized, plain and formatted),
// the vault, and the quests, which every machine keeps as the host has
// them. Each payload is described once, as a function over the message
// layer's field visitor, so that one description writes and reads it.
//
// A text travels as a length byte (1-200, the terminator counted when it
// fits) and that many bytes; the receiver ends the text at its last byte,
// so a text cut to 200 bytes shows its first 199 characters. Keys and
// quest names are 32-byte fields, forced to end at their last byte.

#include <cstdint>

#include "Game/Net/netMessage.h"

constexpr uint32_t NETSEQUENCE_MAXTEXT = 200;

// Where a print goes (the last argument of the host's print operations).
constexpr uint32_t NETPRINT_THING = 0;   // the player whose character is the thing
constexpr uint32_t NETPRINT_HOST = 1;    // the host alone
constexpr uint32_t NETPRINT_ALL = 2;     // every client in game (and the host)
constexpr uint32_t NETPRINT_NEAR = 4;    // the clients within 100 units of the thing
constexpr uint32_t NETPRINT_FAR = 16;    // within 1000 units; any other mode 500
constexpr float NETPRINT_NEARRANGE = 100.0f;
constexpr float NETPRINT_FARRANGE = 1000.0f;
constexpr float NETPRINT_RANGE = 500.0f;

// The host's copy of a print is opaque; clients print the colour sent.
constexpr uint32_t NETPRINT_HOSTALPHA = 0xFF000000;

// A joining player is sent the first quests loaded, this many at most.
constexpr uint32_t NETSEQUENCE_MAXQUESTS = 8;
// A list message holds this many: 1 + 8 x 33 bytes would not fit in a
// payload, so the last of eight follows on its own (added, then its flags).
constexpr uint32_t NETSEQUENCE_QUESTSPERLIST = 7;

// A length byte and the text's bytes; the text ends at its last byte.
template <class IO>
bool NetSequenceText_Fields(IO& io, uint8_t& length, char (&text)[NETSEQUENCE_MAXTEXT])
{
    if (!io.U8(length) || length < 1 || length > NETSEQUENCE_MAXTEXT) return false;
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (!io.U8(c)) return false;
        text[i] = static_cast<char>(c);
    }
    text[length - 1] = 0;
    return true;
}

// Host to a thing's player: a text key floats on its screen.
struct NetFloatText {
    char key[NETMESSAGE_NAMESIZE] = {};
    uint32_t life = 0;     // ms
    uint32_t fadeIn = 0;   // ms
    uint32_t fadeOut = 0;  // ms
    uint32_t lines = 0;    // extra lines
    uint32_t x = 0;
    float y = 0.0f;
    uint8_t fontSize = 0;  // 10, 15 or 20 choose a font of their own
};
template <class IO>
bool NetFloatText_Fields(IO& io, NetFloatText& m)
{
    return io.Name(m.key) && io.U32(m.life) && io.U32(m.fadeIn) && io.U32(m.fadeOut) && io.U32(m.lines) &&
           io.U32(m.x) && io.F32(m.y) && io.U8(m.fontSize);
}

// Host to a thing's player: a key's localized text, printed in a colour.
struct NetPrintKLS {
    char key[NETMESSAGE_NAMESIZE] = {};
    uint32_t color = 0;
};
template <class IO>
bool NetPrintKLS_Fields(IO& io, NetPrintKLS& m)
{
    return io.Name(m.key) && io.U32(m.color);
}

// Host: a text printed in a colour.
struct NetPrint {
    uint8_t length = 0;
    char text[NETSEQUENCE_MAXTEXT] = {};
    uint32_t color = 0;
};
template <class IO>
bool NetPrint_Fields(IO& io, NetPrint& m)
{
    return NetSequenceText_Fields(io, m.length, m.text) && io.U32(m.color);
}

// Host: a key's text formatted with an argument text, in a colour.
struct NetPrintFormatKLS {
    uint8_t length = 0;
    char arguments[NETSEQUENCE_MAXTEXT] = {};
    char key[NETMESSAGE_NAMESIZE] = {};
    uint32_t color = 0;
};
template <class IO>
bool NetPrintFormatKLS_Fields(IO& io, NetPrintFormatKLS& m)
{
    return NetSequenceText_Fields(io, m.length, m.arguments) && io.Name(m.key) && io.U32(m.color);
}

// Host to the clients: a quest loaded, and a quest's flags.
struct NetQuestAdd {
    char name[NETMESSAGE_NAMESIZE] = {};
};
template <class IO>
bool NetQuestAdd_Fields(IO& io, NetQuestAdd& m)
{
    return io.Name(m.name);
}

// The quest's items follow its flags, so that a client's journal shows the
// steps the host's scripts marked: as many as a payload holds
// (32 + 4 + 1 + 18 x 12 bytes). A message that ends after the flags
// carries no items.
constexpr uint32_t NETSEQUENCE_MAXQUESTITEMS = 18;
struct NetQuestFlags {
    char name[NETMESSAGE_NAMESIZE] = {};
    uint32_t flags = 0;
    uint8_t numItems = 0;
    struct Item {
        uint32_t flags = 0;
        uint32_t numSteps = 1;
        uint32_t curStep = 0;
    } items[NETSEQUENCE_MAXQUESTITEMS];
};
template <class IO>
bool NetQuestFlags_Fields(IO& io, NetQuestFlags& m)
{
    if (!io.Name(m.name) || !io.U32(m.flags)) return false;
    if (io.AtEnd()) {
        m.numItems = 0;
        return true;
    }
    if (!io.U8(m.numItems) || m.numItems > NETSEQUENCE_MAXQUESTITEMS) return false;
    for (uint32_t i = 0; i < m.numItems; ++i) {
        NetQuestFlags::Item& it = m.items[i];
        if (!io.U32(it.flags) || !io.U32(it.numSteps) || !io.U32(it.curStep)) return false;
    }
    return true;
}

// Host to a joining player: the quests loaded, each with its flags' low
// byte. A count past what the list can hold, or past what the payload
// holds, does not read.
struct NetQuestList {
    uint8_t count = 0;
    struct Entry {
        char name[NETMESSAGE_NAMESIZE] = {};
        uint8_t flags = 0;
    } entries[NETSEQUENCE_MAXQUESTS];
};
template <class IO>
bool NetQuestList_Fields(IO& io, NetQuestList& m)
{
    if (!io.U8(m.count) || m.count > NETSEQUENCE_MAXQUESTS) return false;
    for (uint32_t i = 0; i < m.count; ++i)
        if (!io.Name(m.entries[i].name) || !io.U8(m.entries[i].flags)) return false;
    return true;
}
