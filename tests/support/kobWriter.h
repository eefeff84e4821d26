#pragma once
// Writes .kob archives: ZIP files with stored or deflated members.
//
// Members keep the names they are given (use "/" as ZIP tools do, or "\"),
// duplicates included. Each member may carry an extra field, and the local
// header may be given a different extra field from the central record, as
// ordinary ZIP tools write them. Build() can report where every record lies so
// that tests patch fields to make malformed archives.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct KobWriterMember {
    std::string name;
    std::vector<uint8_t> data;
    std::vector<uint8_t> extra;       // in the central record
    std::vector<uint8_t> localExtra;  // in the local header
    bool bOwnLocalExtra = false;      // else the local header repeats extra
    uint16_t method = 0;              // 0 stored; other values are written as given
    bool bDeflate = false;            // the data deflated, method 8, as ZIP tools pack by default
    std::string comment;              // the member's comment in its central record
};

struct KobLayout {
    std::vector<size_t> local;    // offset of each local header
    std::vector<size_t> central;  // offset of each central record
    size_t directory = 0;         // offset of the central directory
    size_t endRecord = 0;         // offset of the end record
};

class KobWriter {
public:
    KobWriter& Add(std::string_view name, const std::vector<uint8_t>& data);
    KobWriter& AddText(std::string_view name, std::string_view text);
    KobWriter& Add(const KobWriterMember& member);

    // A ZIP comment after the end record.
    void SetArchiveComment(std::string_view comment) { archiveComment_ = comment; }
    // The entry count the end record announces (else the real count).
    void SetDeclaredCount(uint16_t count) { declaredCount_ = count; bDeclaredCount_ = true; }

    size_t Count() const { return members_.size(); }
    // Whether every offset, size, count and length fits its field: an
    // archive past 4 GB, or with a name, extra field or comment past 64 KB,
    // or with more than 65535 members (and no declared count), does not.
    bool Fits() const;
    // The archive; empty (no archive) when it does not fit.
    std::vector<uint8_t> Build(KobLayout* layout = nullptr) const;
    // False, and nothing written, when it does not fit.
    bool WriteFile(const std::string& path) const;

private:
    std::vector<KobWriterMember> members_;
    std::string archiveComment_;
    uint16_t declaredCount_ = 0;
    bool bDeclaredCount_ = false;
};

// The largest archive the format's 32-bit offsets can hold.
constexpr uint64_t KOBWRITER_MAXSIZE = 0xFFFFFFFFu;
// What a member without extra fields or comment adds to an archive: its local
// header, name and data, and its central record with the name again.
constexpr uint64_t kobWriter_MemberBytes(uint64_t nameSize, uint64_t dataSize)
{
    return 30 + nameSize + dataSize + 46 + nameSize;
}
// What an archive without members and comment is: its end record.
constexpr uint64_t KOBWRITER_ENDBYTES = 22;

uint32_t kobWriter_Crc32(const uint8_t* data, size_t size);
// Raw deflate (no zlib header), as a ZIP member holds it.
std::vector<uint8_t> kobWriter_Deflate(const std::vector<uint8_t>& data);
// Patches a little-endian field of a built archive.
void kobWriter_Patch16(std::vector<uint8_t>& bytes, size_t at, uint16_t value);
void kobWriter_Patch32(std::vector<uint8_t>& bytes, size_t at, uint32_t value);
