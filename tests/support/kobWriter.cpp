/*
 * Lays out a ZIP archive in memory: each member's local header and data, then the central
 * directory, then the end record. Add collects members, Fits checks that the sizes suit the
 * fields, and Build fills in the CRCs, packed sizes and offsets on which the two sets of records
 * must agree. The patch functions alter bytes of an archive after it is built.
 */
#include "support/kobWriter.h"

#include <zlib.h>

#include <cstdio>

#include "base/stdBytes.h"

uint32_t kobWriter_Crc32(const uint8_t* data, size_t size)
{
    static uint32_t table[256];
    // The table is filled on the first call and kept for later ones. The check text "123456789"
    // gives 0xCBF43926.
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            // Works from the low bit up, with the polynomial in reversed bit order, as ZIP and
            // zlib do.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

std::vector<uint8_t> kobWriter_Deflate(const std::vector<uint8_t>& data)
{
    z_stream z{};
    // A negative window size asks zlib for raw deflate, without its header and checksum, which a
    // ZIP member must not have.
    if (deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return {};
    // With room for the worst case, the one Z_FINISH call below can take all input and end the
    // stream; the buffer is then cut to total_out.
    std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
    z.next_in = const_cast<Bytef*>(data.data());
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int r = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return r == Z_STREAM_END ? out : std::vector<uint8_t>{};
}

// 0x1234 at 10 puts 0x34 at 10 and 0x12 at 11; at() throws when the field runs past the end.
void kobWriter_Patch16(std::vector<uint8_t>& b, size_t at, uint16_t v)
{
    b.at(at) = v & 0xFF;
    b.at(at + 1) = v >> 8;
}

void kobWriter_Patch32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b.at(at + i) = (v >> (8 * i)) & 0xFF;
}

KobWriter& KobWriter::Add(std::string_view name, const std::vector<uint8_t>& data)
{
    KobWriterMember m;
    m.name = name;
    m.data = data;
    return Add(m);
}

KobWriter& KobWriter::AddText(std::string_view name, std::string_view text)
{
    return Add(name, std::vector<uint8_t>(text.begin(), text.end()));
}

KobWriter& KobWriter::Add(const KobWriterMember& member)
{
    members_.push_back(member);
    return *this;
}

bool KobWriter::Fits() const
{
    // A field that would wrap makes an archive that reads as another one.
    uint64_t size = KOBWRITER_ENDBYTES + archiveComment_.size();
    if (archiveComment_.size() > 0xFFFF || (!bDeclaredCount_ && members_.size() > 0xFFFF)) return false;
    for (const KobWriterMember& m : members_) {
        const std::vector<uint8_t>& lx = m.bOwnLocalExtra ? m.localExtra : m.extra;
        if (m.name.size() > 0xFFFF || lx.size() > 0xFFFF || m.extra.size() > 0xFFFF || m.comment.size() > 0xFFFF)
            return false;
        // The data counts at its size before deflating. A 5-letter name with 10 bytes of data adds
        // 30+5+10+46+5 = 96, so alone it makes an archive of 118 bytes with the end record.
        size += kobWriter_MemberBytes(m.name.size(), m.data.size()) + lx.size() + m.extra.size() + m.comment.size();
        if (size > KOBWRITER_MAXSIZE) return false;
    }
    return true;
}

std::vector<uint8_t> KobWriter::Build(KobLayout* layout) const
{
    if (!Fits()) return {};
    StdByteWriter w;
    KobLayout lay;
    std::vector<uint32_t> crcs;
    std::vector<std::vector<uint8_t>> packed;
    // Packed ahead, since the local header states the packed size before the data and the central
    // record states it again.
    for (const KobWriterMember& m : members_) packed.push_back(m.bDeflate ? kobWriter_Deflate(m.data) : m.data);
    for (size_t i = 0; i < members_.size(); ++i) {
        const KobWriterMember& m = members_[i];
        const std::vector<uint8_t>& lx = m.bOwnLocalExtra ? m.localExtra : m.extra;
        const uint16_t method = m.bDeflate ? 8 : m.method;
        // The CRC covers the data before deflating, as ZIP asks.
        uint32_t crc = kobWriter_Crc32(m.data.data(), m.data.size());
        crcs.push_back(crc);
        lay.local.push_back(w.Size());
        w.U32(0x04034b50);
        w.U16(10);        // version needed
        w.U16(0);         // flags
        w.U16(method);
        w.U16(0);         // time
        w.U16(0x21);      // date: 1980-01-01
        w.U32(crc);
        w.U32(static_cast<uint32_t>(packed[i].size()));
        w.U32(static_cast<uint32_t>(m.data.size()));
        w.U16(static_cast<uint16_t>(m.name.size()));
        w.U16(static_cast<uint16_t>(lx.size()));
        w.Bytes(m.name.data(), m.name.size());
        w.Bytes(lx.data(), lx.size());
        w.Bytes(packed[i].data(), packed[i].size());
    }
    lay.directory = w.Size();
    for (size_t i = 0; i < members_.size(); ++i) {
        const KobWriterMember& m = members_[i];
        lay.central.push_back(w.Size());
        w.U32(0x02014b50);
        w.U16(0x031E);    // made by: version 3.0
        w.U16(10);
        w.U16(0);
        w.U16(m.bDeflate ? uint16_t(8) : m.method);
        w.U16(0);
        w.U16(0x21);
        w.U32(crcs[i]);
        w.U32(static_cast<uint32_t>(packed[i].size()));
        w.U32(static_cast<uint32_t>(m.data.size()));
        w.U16(static_cast<uint16_t>(m.name.size()));
        w.U16(static_cast<uint16_t>(m.extra.size()));
        w.U16(static_cast<uint16_t>(m.comment.size()));
        w.U16(0);         // disk
        w.U16(0);         // internal attributes
        w.U32(0);         // external attributes
        w.U32(static_cast<uint32_t>(lay.local[i]));
        w.Bytes(m.name.data(), m.name.size());
        w.Bytes(m.extra.data(), m.extra.size());
        w.Bytes(m.comment.data(), m.comment.size());
    }
    // Measured before the end record is written, so it covers the central records alone.
    size_t dirSize = w.Size() - lay.directory;
    lay.endRecord = w.Size();
    // A declared count changes just this number; the records of all members are still written.
    uint16_t count = bDeclaredCount_ ? declaredCount_ : static_cast<uint16_t>(members_.size());
    w.U32(0x06054b50);
    w.U16(0);
    w.U16(0);
    w.U16(count);
    w.U16(count);
    w.U32(static_cast<uint32_t>(dirSize));
    w.U32(static_cast<uint32_t>(lay.directory));
    w.U16(static_cast<uint16_t>(archiveComment_.size()));
    w.Bytes(archiveComment_.data(), archiveComment_.size());
    if (layout) *layout = lay;
    return w.Data();
}

bool KobWriter::WriteFile(const std::string& path) const
{
    // Checked before fopen, which would otherwise empty a file already there.
    if (!Fits()) return false;
    std::vector<uint8_t> bytes = Build();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = (std::fclose(f) == 0) && ok;
    return ok;
}
