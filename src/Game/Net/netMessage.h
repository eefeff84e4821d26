#pragma once
// Network messages and the packets that carry them.
//
// A message is a type (1 to 83) and a payload of at most 255 bytes. Messages
// are never sent alone: each is appended to the packet of its destination
// (up to 450 bytes), and the packets go out once a frame, or sooner when the
// next message would not fit. On the wire a packet is the messages back to
// back, each [u8 size][u8 type][size bytes], and nothing else.
//
// Payloads are little-endian with no padding; names travel as fixed 32-byte
// fields (not always terminated: a reader forces the last byte to 0), and
// texts as a length byte and that many bytes.
//
// A payload is described once, as a function template over the field
// visitor, and the same description writes (NetMessageWriter) and reads
// (NetMessageReader); the reader checks the length before every field and
// fails for good at the first field that does not fit:
//
//     template <class IO> bool NetPing_Fields(IO& io, uint32_t& stamp) { return io.U32(stamp); }

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr uint32_t NETMESSAGE_MAXSIZE = 255;
constexpr uint32_t NETMESSAGE_MAXPACKET = 450;
constexpr uint32_t NETMESSAGE_NAMESIZE = 32;

// The message types. 2, 47, 57, 58 and 74 are not used.
enum : uint32_t {
    NETMSG_SYSTEM = 1,
    NETMSG_THING_CREATE = 3,
    NETMSG_THING_STATUS = 4,
    NETMSG_THING_PATH = 5,
    NETMSG_ACTOR_VITALS = 6,
    NETMSG_CHAT_REQUEST = 7,
    NETMSG_CHAT = 8,
    NETMSG_WALKER_MOVE = 9,
    NETMSG_PLAYER_LEFT = 10,
    NETMSG_ITEM_PICKUP = 11,
    NETMSG_ATTACK = 12,
    NETMSG_DAMAGE = 13,
    NETMSG_ACTOR_EQUIPMENT = 14,
    NETMSG_ACTOR_HEALTH = 15,
    NETMSG_THING_DESTROY = 16,
    NETMSG_THING_CREATE_REQUEST = 17,
    NETMSG_THING_QUERY = 18,
    NETMSG_INV_ADD = 19,
    NETMSG_INV_REMOVE = 20,
    NETMSG_INV_WEAR = 21,
    NETMSG_INV_CONTAINER = 22,
    NETMSG_ITEM_USE = 23,
    NETMSG_DISCIPLINE_REQUEST = 24,
    NETMSG_EFFECT_ADD = 25,
    NETMSG_EFFECT_CHANGE = 26,
    NETMSG_THING_POSITION = 27,
    NETMSG_ITEM_DROP = 28,
    NETMSG_DROPCASH_REQUEST = 29,
    NETMSG_ACTION_REQUEST = 30,
    NETMSG_ACTION = 31,
    NETMSG_ACTOR_REVIVE = 32,
    NETMSG_TRACK_START = 33,
    NETMSG_TRACK_UPDATE = 34,
    NETMSG_MOTION = 35,
    NETMSG_ANIMATION = 36,
    NETMSG_ATTACH = 37,
    NETMSG_READ_TEXT = 38,
    NETMSG_READ_TEXT_CLOSED = 39,
    NETMSG_FLOAT_TEXT = 40,
    NETMSG_PRINT_KLS = 41,
    NETMSG_PRINT = 42,
    NETMSG_CAMERA_SHOT = 43,
    NETMSG_CAMERA_END = 44,
    NETMSG_CAMERA_PATH = 45,
    NETMSG_CONV_START = 46,
    NETMSG_CONV_EVENT = 48,
    NETMSG_CONV_VOICE = 49,
    NETMSG_PLAYER_INFO = 50,
    NETMSG_PLAYER_TABLE = 51,
    NETMSG_ITEM_OWNER_REQUEST = 52,
    NETMSG_ITEM_OWNER = 53,
    NETMSG_PLAYER_STATS = 54,
    NETMSG_PLAYER_ADVANCE = 55,
    NETMSG_DISCIPLINES = 56,
    NETMSG_JOIN_REQUEST = 59,
    NETMSG_JOIN_RESULT = 60,
    NETMSG_CLIENT_READY = 61,
    NETMSG_PLAYER_ENTER = 62,
    NETMSG_LOCATION_CHANGE = 63,
    NETMSG_LOCATION_REQUEST = 64,
    NETMSG_SCENE_STATE = 65,
    NETMSG_SHOP_OPEN = 66,
    NETMSG_SHOP_TRADE = 67,
    NETMSG_QUEST_ADD = 68,
    NETMSG_QUEST_FLAGS = 69,
    NETMSG_QUEST_LIST = 70,
    NETMSG_VAULT = 71,
    NETMSG_PAUSE = 72,
    NETMSG_REVIVE_REQUEST = 73,
    NETMSG_FOLEY = 75,
    NETMSG_THING_SOUND = 76,
    NETMSG_LAN_GAME = 77,
    NETMSG_LAN_PRESENCE = 78,
    NETMSG_PLAYER_NAME = 79,
    NETMSG_MISSILE = 80,
    NETMSG_PRINT_FORMAT_KLS = 81,
    NETMSG_PING = 82,
    NETMSG_THING_TEXT = 83,
    NETMSG_MAXTYPE = 83,
};
// The host takes types up to this one; the last type goes to clients only.
constexpr uint32_t NETMSG_MAXTYPE_SERVER = 82;

// True for the types the game uses (1 to 83 but 2, 47, 57, 58 and 74).
bool netMessage_IsUsedType(uint32_t type);

struct NetMessage {
    uint32_t cursor = 0;
    uint32_t size = 0;
    uint32_t senderId = 0;  // transport id of the sender; 0 for the transport's own messages
    uint16_t senderPort = 0;  // a lobby datagram's source port (its sender id is the address)
    int32_t senderSlot = -1;
    uint32_t type = 0;
    uint8_t payload[NETMESSAGE_MAXSIZE] = {};

    // Starts a message of a type: cursor 0, nothing written yet.
    void Begin(uint32_t newType)
    {
        type = newType;
        cursor = 0;
        size = 0;
    }
    // Writers store at the cursor and advance it. What would run past the
    // payload is not stored, but the cursor still counts it, so the routing
    // refuses the message instead of sending a cut one.
    void WriteBytes(const void* data, uint32_t n)
    {
        if (cursor <= NETMESSAGE_MAXSIZE && n <= NETMESSAGE_MAXSIZE - cursor && n) std::memcpy(payload + cursor, data, n);
        cursor = n > 0xFFFF || cursor > 0xFFFF ? 0x10000 : cursor + n;
    }
    void WriteU8(uint8_t value) { WriteBytes(&value, 1); }
    void WriteU16(uint16_t value)
    {
        const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        WriteBytes(b, 2);
    }
    void WriteU32(uint32_t value)
    {
        const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        WriteBytes(b, 4);
    }
    void WriteFloat(float value)
    {
        uint32_t u;
        std::memcpy(&u, &value, 4);
        WriteU32(u);
    }
    // A name as a 32-byte field: at most 32 bytes of it, zero-padded.
    void WriteName(const char* pName);
    // A text as a length byte and that many bytes (at most 255).
    void WriteText(const char* pText);
    // Sets the size from the cursor.
    void End();
    // Before a received message is passed on unchanged: the whole payload goes.
    void SetCursorToEnd() { cursor = size; }

    // Routing (the packets are flushed by the frame): to the player with this
    // transport id, or to a player slot 0-7. 1 when packed, 0 when refused.
    int SendToId(uint32_t id, int bGuaranteed);
    int SendToSlot(uint32_t slot, int bGuaranteed);
};

// Writes the fields of a description into a message from its start.
class NetMessageWriter {
public:
    NetMessageWriter(NetMessage& m, uint32_t type) : m_(m) { m_.Begin(type); }
    bool U8(const uint8_t& v) { m_.WriteU8(v); return Fits(); }
    bool I8(const int8_t& v) { m_.WriteU8(static_cast<uint8_t>(v)); return Fits(); }
    bool U16(const uint16_t& v) { m_.WriteU16(v); return Fits(); }
    bool U32(const uint32_t& v) { m_.WriteU32(v); return Fits(); }
    bool I32(const int32_t& v) { m_.WriteU32(static_cast<uint32_t>(v)); return Fits(); }
    bool F32(const float& v) { m_.WriteFloat(v); return Fits(); }
    bool Name(const char (&name)[NETMESSAGE_NAMESIZE]) { m_.WriteName(name); return Fits(); }
    bool Text(const char* text, size_t) { m_.WriteText(text); return Fits(); }
    bool Fits() const { return m_.cursor <= NETMESSAGE_MAXSIZE; }
    // A writer always goes on to the fields that may follow.
    bool AtEnd() const { return false; }

private:
    NetMessage& m_;
};

// Reads the fields of a description out of a received message from its
// cursor, never past its size. After the first field that does not fit,
// every field reads as zero and Ok() is false.
class NetMessageReader {
public:
    explicit NetMessageReader(NetMessage& m) : m_(m) {}
    bool U8(uint8_t& v);
    bool I8(int8_t& v);
    bool U16(uint16_t& v);
    bool U32(uint32_t& v);
    bool I32(int32_t& v);
    bool F32(float& v);
    // 32 bytes, the last forced to 0.
    bool Name(char (&name)[NETMESSAGE_NAMESIZE]);
    // A length byte and the text, into a buffer of bufferSize (cut to fit,
    // always terminated; the whole text is consumed).
    bool Text(char* buffer, size_t bufferSize);
    bool Ok() const { return ok_; }
    uint32_t Left() const { return m_.cursor <= m_.size ? m_.size - m_.cursor : 0; }
    // Nothing left: a message of a form that ends before its last fields.
    bool AtEnd() const { return ok_ && Left() == 0; }

private:
    bool Take(void* out, uint32_t n);
    NetMessage& m_;
    bool ok_ = true;
};

struct NetPacket {
    uint32_t length = 0;
    uint8_t data[NETMESSAGE_MAXPACKET] = {};
    uint32_t guaranteed = 0;
    uint32_t fromId = 0;
    uint32_t count = 0;

    // Appends a message for the destination, flushing first when it would
    // not fit; 0 when the message is larger than 255 bytes.
    int AddMessage(const NetMessage& message, uint32_t destId, int bGuaranteed);
    // Sends and empties the packet; 1 on success or when it was empty.
    int Flush(uint32_t destId);
    // Takes the next waiting packet off the transport; 1 when one came.
    int Receive();
    // The next message of a received packet from *pOffset on; 0 at the end
    // or at an entry that is bad (unknown type, or running past the packet).
    int Unpack(NetMessage* pMessage, uint32_t* pOffset) const;
    void Clear()
    {
        length = 0;
        guaranteed = 0;
        count = 0;
    }
};

// The packets: one per player slot (a client uses only slot 0, the host),
// the scratch packet of immediate sends, and the receive packet.
extern NetPacket netMessage_aPackets[8];
extern NetPacket netMessage_scratchPacket;
extern NetPacket netMessage_receivePacket;

// Empties every outgoing packet (a session ends or begins).
void netMessage_ClearPackets();
// Empties the packets and zeroes the traffic figures.
void netMessage_Reset();

// Bytes sent and received per second since the last call, and the bytes
// waiting to be sent; the transport's result (0 when it answered, a negative
// result without a session).
int netMessage_GetBandwidth(float* pOutPerSecond, float* pInPerSecond, uint32_t* pQueued);
