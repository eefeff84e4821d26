#pragma once
// Writer of the network packet format: messages back to back, each
// [u8 size][u8 type][size bytes of payload], little-endian payloads. Tests,
// the fuzz seeds and the loopback tests build what a peer would send with it.

#include <cstdint>
#include <string>
#include <vector>

struct NetPacketEntry {
    uint8_t type = 0;
    std::vector<uint8_t> payload;
};

// A payload, field by field, as a peer writes it.
class NetPayloadWriter {
public:
    NetPayloadWriter& U8(uint8_t v);
    NetPayloadWriter& U16(uint16_t v);
    NetPayloadWriter& U32(uint32_t v);
    NetPayloadWriter& F32(float v);
    // A 32-byte name field; a name of 32 characters or more fills it with no terminator.
    NetPayloadWriter& Name(const std::string& name);
    // A length byte and the text.
    NetPayloadWriter& Text(const std::string& text);
    NetPayloadWriter& Fill(size_t n, uint8_t value);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

// The packet's wire bytes. An entry's size byte is its payload's size
// (payloads of more than 255 bytes are written with the size byte cut, as a
// broken peer would send them).
std::vector<uint8_t> netPacketWriter_Build(const std::vector<NetPacketEntry>& entries);
// A packet whose last entry's size byte claims `extra` more bytes than follow.
std::vector<uint8_t> netPacketWriter_BuildOverlong(const std::vector<NetPacketEntry>& entries, uint8_t extra);
// The transport's own message: three words, type, player type 1 and player id.
std::vector<uint8_t> netPacketWriter_SystemMessage(uint32_t type, uint32_t id);

// Frame kinds of the session transport's streams.
constexpr uint8_t NETSTREAM_ENUM_REQUEST = 1;  // application GUID
constexpr uint8_t NETSTREAM_ENUM_REPLY = 2;    // u8 found; instance GUID, u8 password, u32 current, u32 max, text name
constexpr uint8_t NETSTREAM_JOIN_REQUEST = 3;  // application GUID, instance GUID, text password
constexpr uint8_t NETSTREAM_JOIN_REPLY = 4;    // i32 result, u32 id
constexpr uint8_t NETSTREAM_DATA = 5;          // a packet
constexpr uint8_t NETSTREAM_KEEPALIVE = 6;     // nothing
// One frame of a transport stream: [u32 length][u8 kind][body], the length
// counting the kind and the body.
std::vector<uint8_t> netPacketWriter_StreamFrame(uint8_t kind, const std::vector<uint8_t>& body);

// The session fuzz target's hall, whose GUIDs its seeds name: a thing of
// each kind of the save writer's kind templates at NETFUZZ_THING_GUID plus
// the kind's index, the character of slot s at NETFUZZ_CHARACTER_GUID + s,
// and the item it carries at NETFUZZ_CARRIED_GUID + s.
constexpr const char* NETFUZZ_KINDS[] = {"w_actor", "w_item",  "w_prop",   "w_region",
                                         "w_weapon", "w_armor", "w_player", "w_container"};
constexpr uint32_t NETFUZZ_NUM_KINDS = sizeof NETFUZZ_KINDS / sizeof NETFUZZ_KINDS[0];
constexpr uint32_t NETFUZZ_THING_GUID = 0x100;
constexpr uint32_t NETFUZZ_CHARACTER_GUID = 0x200;
constexpr uint32_t NETFUZZ_CARRIED_GUID = 0x300;
