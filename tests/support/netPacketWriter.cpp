/*
 * Builds packet bytes in two stages: NetPayloadWriter appends the fields of a payload, and the
 * free functions put size and type bytes, or a stream frame's length and kind, in front. The
 * integer writers shift values out low byte first, so the result does not depend on the host's
 * byte order.
 */
#include "support/netPacketWriter.h"

#include <cstring>

NetPayloadWriter& NetPayloadWriter::U8(uint8_t v)
{
    bytes_.push_back(v);
    return *this;
}

NetPayloadWriter& NetPayloadWriter::U16(uint16_t v)
{
    // 0x1234 is written as 34 12.
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
    return *this;
}

NetPayloadWriter& NetPayloadWriter::U32(uint32_t v)
{
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    return *this;
}

NetPayloadWriter& NetPayloadWriter::F32(float v)
{
    uint32_t u;
    // Copies the float's bits, not its value: 1.0f goes out as 00 00 80 3F.
    std::memcpy(&u, &v, 4);
    return U32(u);
}

NetPayloadWriter& NetPayloadWriter::Name(const std::string& name)
{
    // Starts zeroed, so a shorter name is padded with zeros to 32 bytes.
    uint8_t field[32] = {};
    std::memcpy(field, name.data(), name.size() < 32 ? name.size() : 32);
    bytes_.insert(bytes_.end(), field, field + 32);
    return *this;
}

NetPayloadWriter& NetPayloadWriter::Text(const std::string& text)
{
    // The length must fit its byte, so longer text is cut to 255 characters.
    const size_t n = text.size() < 255 ? text.size() : 255;
    bytes_.push_back(static_cast<uint8_t>(n));
    bytes_.insert(bytes_.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    return *this;
}

NetPayloadWriter& NetPayloadWriter::Fill(size_t n, uint8_t value)
{
    bytes_.insert(bytes_.end(), n, value);
    return *this;
}

std::vector<uint8_t> netPacketWriter_Build(const std::vector<NetPacketEntry>& entries)
{
    std::vector<uint8_t> out;
    for (const NetPacketEntry& e : entries) {
        out.push_back(static_cast<uint8_t>(e.payload.size()));
        out.push_back(e.type);
        out.insert(out.end(), e.payload.begin(), e.payload.end());
    }
    return out;
}

std::vector<uint8_t> netPacketWriter_BuildOverlong(const std::vector<NetPacketEntry>& entries, uint8_t extra)
{
    std::vector<uint8_t> out;
    size_t last = 0;
    for (const NetPacketEntry& e : entries) {
        // Remembers where this entry's size byte will go; after the loop it points at the last
        // entry's.
        last = out.size();
        out.push_back(static_cast<uint8_t>(e.payload.size()));
        out.push_back(e.type);
        out.insert(out.end(), e.payload.begin(), e.payload.end());
    }
    // With a last payload of 5 bytes and an extra of 3, the size byte reads 8. An empty packet has
    // no size byte to change.
    if (!out.empty()) out[last] = static_cast<uint8_t>(out[last] + extra);
    return out;
}

std::vector<uint8_t> netPacketWriter_SystemMessage(uint32_t type, uint32_t id)
{
    return NetPayloadWriter().U32(type).U32(1).U32(id).Bytes();
}

std::vector<uint8_t> netPacketWriter_StreamFrame(uint8_t kind, const std::vector<uint8_t>& body)
{
    // A body of 3 bytes gives length 4 and a frame of 8 bytes.
    std::vector<uint8_t> v = NetPayloadWriter().U32(static_cast<uint32_t>(body.size() + 1)).U8(kind).Bytes();
    v.insert(v.end(), body.begin(), body.end());
    return v;
}
